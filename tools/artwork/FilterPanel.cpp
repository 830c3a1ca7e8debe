// The filter drawer's panel: the section's title, the seats and captions of the model and position
// selectors, the ENABLE switch's seat, and five wells for the whole knobs the drawer's look draws, each
// with its caption, value window and end values. The drawer lays a faint green tint over all of it.

#include "ArtworkRegistry.h"
#include "DrawerArtKit.h"

#include "editor/drawers/FilterDrawer.h"

namespace tharnly::artwork
{
    namespace
    {
        // 1.05 pixels a unit.
        constexpr int pixelWidth = 900, pixelHeight = 442;

        const juce::Rectangle<float> deck (20.0f, 108.0f, 820.0f, 284.0f); // wide enough for the ENABLE switch's seat

        juce::Image drawFilterPanel()
        {
            DrawerPicture<FilterDrawer> picture (pixelWidth, pixelHeight, 5303,
                                                 { "FILTER", "MODEL FILTER" + dot() + "CUTOFF" + dot() + "RESONANCE" + dot() + "DRIVE", { 30.0f, 26.0f }, 92.0f });
            auto& drawer = *picture.drawer;
            auto& canvas = picture.canvas;
            drawDeck (canvas, picture.theme, deck);
            drawChoiceSeat (canvas, picture.theme, picture.at (drawer.modelBox), "FILTER MODEL");
            drawChoiceSeat (canvas, picture.theme, picture.at (drawer.positionBox), "POSITION IN CHAIN");
            drawButtonSeat (canvas, picture.at (drawer.enableLed));
            drawKnobs (canvas, picture.theme, drawer, drawer.knobLaf,
                       { { drawer.cutoffKnob, "20", "20K" }, { drawer.resKnob, "0", "100" }, { drawer.driveKnob, "0", "100" },
                         { drawer.movementKnob, "0", "100" }, { drawer.mixKnob, "0", "100" } });
            return canvas.finish();
        }
    } // namespace

    THARNLY_ARTWORK ("drawer_filter.png", drawFilterPanel);
} // namespace tharnly::artwork
