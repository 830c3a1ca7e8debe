// The quality drawer's panel: the section's title, the quality mode selector's seat and caption, and five
// printed knobs (BODY, ANTI-THIN, SMOOTH, RECOVER, TRANSIENT) whose pointer and value rings the drawer's look
// draws, each with its caption, value window and end values.

#include "ArtworkRegistry.h"
#include "DrawerArtKit.h"

#include "editor/drawers/QualityDrawer.h"

namespace tharnly::artwork
{
    namespace
    {
        // 1.05 pixels a unit.
        constexpr int pixelWidth = 900, pixelHeight = 442;

        const juce::Rectangle<float> deck (24.0f, 108.0f, 812.0f, 284.0f);

        juce::Image drawQualityPanel()
        {
            DrawerPicture<QualityDrawer> picture (pixelWidth, pixelHeight, 5509,
                                                  { "QUALITY", "PITCH QUALITY SHAPING" + dot() + "BODY" + dot() + "SMOOTHING" + dot() + "TRANSIENTS", { 30.0f, 26.0f }, 92.0f });
            auto& drawer = *picture.drawer;
            drawDeck (picture.canvas, picture.theme, deck);
            drawChoiceSeat (picture.canvas, picture.theme, picture.at (drawer.modeBox), "QUALITY MODE");
            drawKnobs (picture.canvas, picture.theme, drawer, drawer.knobLaf,
                       { { drawer.bodyKnob, "0", "100" }, { drawer.antiThinKnob, "0", "100" }, { drawer.smoothKnob, "0", "100" },
                         { drawer.recoverKnob, "0", "100" }, { drawer.transientKnob, "0", "100" } });
            return picture.canvas.finish();
        }
    } // namespace

    THARNLY_ARTWORK ("drawer_quality.png", drawQualityPanel);
} // namespace tharnly::artwork
