// The jitter drawer's panel: the section's title and a deck of four wells. The drawer's look draws whole
// knobs (body, cap, tick scale and pointer) into the wells, so the picture carries only the wells, the
// captions, the value windows and the values at the ends of each scale.

#include "ArtworkRegistry.h"
#include "DrawerArtKit.h"

#include "editor/drawers/JitterDrawer.h"

namespace tharnly::artwork
{
    namespace
    {
        // 1.05 pixels a unit.
        constexpr int pixelWidth = 900, pixelHeight = 442;

        const juce::Rectangle<float> deck (34.0f, 108.0f, 792.0f, 284.0f);

        juce::Image drawJitterPanel()
        {
            DrawerPicture<JitterDrawer> picture (pixelWidth, pixelHeight, 5207, { "JITTER", "PITCH WOBBLE" + dot() + "DEPTH" + dot() + "RATE" + dot() + "BLEND", { 30.0f, 26.0f }, 92.0f });
            auto& drawer = *picture.drawer;
            drawDeck (picture.canvas, picture.theme, deck);
            drawKnobs (picture.canvas, picture.theme, drawer, drawer.knobLaf,
                       { { drawer.depthKnob, "0", "100" }, { drawer.rateKnob, "SLOW", "FAST" }, { drawer.transientKnob, "0", "100" }, { drawer.blendKnob, "0", "100" } });
            return picture.canvas.finish();
        }
    } // namespace

    THARNLY_ARTWORK ("drawer_jitter.png", drawJitterPanel);
} // namespace tharnly::artwork
