// The thumb of the speed and pitch faders. The fader look fills a dark rounded base under it, outlines it and
// draws a gold value line across its middle (bright while the fader snaps, faint otherwise), so the thumb's
// middle is a recessed channel with a brass inlay that the line lies in and that still marks the value when
// the line is faint. Ribbed grips above and below; transparent outside its rounded outline.

#include "ArtworkKit.h"
#include "ArtworkRegistry.h"

#include "editor/look/Palette.h"

namespace tharnly::artwork
{
    namespace
    {
        // Drawn in the units the thumb has on a 128-unit fader at editor scale 1 (45.1 x 55), on 302 x 368
        // pixels: 6.7 pixels a unit.
        constexpr int pixelWidth = 302, pixelHeight = 368;
        constexpr float designWidth = 45.136f, designHeight = 55.0f;
        constexpr float corner = 4.0f; // the fader look's base and outline corner

        // Layout from the top: grip, channel round the middle, grip.
        constexpr float railWidth = 3.6f;     // the bevelled side rails
        constexpr float channelHeight = 9.0f; // the recessed middle channel
        constexpr float inlayHeight = 1.1f;   // the brass inlay in the channel
        constexpr int ribsPerGrip = 4;
        constexpr float endSlope = 3.4f;   // the sloped top and bottom ends
        constexpr float gripMargin = 4.6f; // from the ends to the grips

        const juce::Colour bodyTop (0xff3a3128), bodyBottom (0xff16120e);

        void drawBody (DesignCanvas& canvas, const juce::Path& outline)
        {
            auto& g = canvas.graphics();
            const auto area = canvas.area();
            g.setGradientFill (juce::ColourGradient (bodyTop, 0.0f, 0.0f, bodyBottom, 0.0f, designHeight, false));
            g.fillPath (outline);
            fillWithSurface (canvas, outline, brushedMetal (canvas, { juce::Colour (0xff2a231b), 0.4f, 12.0f, 0.04f }, 4411), 0.45f);

            // The two ends slope away: the upper one catches the light, the lower one falls into shade.
            g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.16f), 0.0f, 0.0f, juce::Colours::white.withAlpha (0.0f), 0.0f, endSlope, false));
            g.fillRect (area.withHeight (endSlope));
            g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.0f), 0.0f, designHeight - endSlope, juce::Colours::black.withAlpha (0.45f), 0.0f, designHeight, false));
            g.fillRect (area.withTop (designHeight - endSlope));

            // Side rails: a narrow lit face on the left, a shaded one on the right.
            g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.1f), 0.0f, 0.0f, juce::Colours::white.withAlpha (0.0f), railWidth, 0.0f, false));
            g.fillRect (area.withWidth (railWidth));
            g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.0f), designWidth - railWidth, 0.0f, juce::Colours::black.withAlpha (0.4f), designWidth, 0.0f, false));
            g.fillRect (area.withLeft (designWidth - railWidth));
            g.setColour (juce::Colours::black.withAlpha (0.3f));
            g.fillRect (railWidth, endSlope, 0.35f, designHeight - 2.0f * endSlope);
            g.fillRect (designWidth - railWidth - 0.35f, endSlope, 0.35f, designHeight - 2.0f * endSlope);

            drawBevel (canvas, outline, 0.9f, juce::Colour (0xffe8d0a0).withAlpha (0.32f), juce::Colours::black.withAlpha (0.6f), true);
        }

        /** A grip between two heights: a gently dished face (shading runs towards the channel: darker above
            it, lighter below it, as a concave face lit from above shows) crossed by fine ribs, each a dark
            cut with a lit edge under it. */
        void drawGrip (DesignCanvas& canvas, float top, float bottom, bool aboveChannel)
        {
            auto& g = canvas.graphics();
            const auto left = railWidth + 1.0f, right = designWidth - railWidth - 1.0f;
            const juce::Rectangle<float> face (left, top, right - left, bottom - top);
            const auto dish = aboveChannel ? juce::Colours::black.withAlpha (0.28f) : juce::Colours::white.withAlpha (0.07f);
            g.setGradientFill (juce::ColourGradient (dish.withAlpha (0.0f), 0.0f, aboveChannel ? top : bottom, dish, 0.0f, aboveChannel ? bottom : top, false));
            g.fillRect (face);

            const auto ribLight = aboveChannel ? 0.12f : 0.2f;
            for (int i = 0; i < ribsPerGrip; ++i)
            {
                const auto y = top + (bottom - top) * ((float) i + 0.5f) / (float) ribsPerGrip;
                g.setColour (juce::Colours::black.withAlpha (0.55f));
                g.fillRoundedRectangle (left, y - 0.35f, right - left, 0.6f, 0.3f);
                g.setColour (juce::Colour (0xfff0d8a8).withAlpha (ribLight));
                g.fillRoundedRectangle (left, y + 0.3f, right - left, 0.35f, 0.17f);
            }
        }

        void drawChannel (DesignCanvas& canvas)
        {
            auto& g = canvas.graphics();
            const auto middle = designHeight / 2.0f;
            const juce::Rectangle<float> channel (railWidth + 0.6f, middle - channelHeight / 2.0f, designWidth - 2.0f * railWidth - 1.2f, channelHeight);
            drawRecess (canvas, channel, 1.6f, juce::Colour (0xff0c0a07));

            // The inlay: brass with a lit upper edge, across the channel's floor.
            const auto inlay = channel.reduced (1.8f, 0.0f).withSizeKeepingCentre (channel.getWidth() - 3.6f, inlayHeight);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe2bd72), 0.0f, inlay.getY(), juce::Colour (0xff6a4820), 0.0f, inlay.getBottom(), false));
            g.fillRoundedRectangle (inlay, inlayHeight / 2.0f);
            g.setColour (Palette::gold.withAlpha (0.18f));
            g.fillRoundedRectangle (inlay.expanded (0.0f, 1.2f), 1.0f);
        }

        juce::Image drawFaderThumb()
        {
            DesignCanvas canvas (pixelWidth, pixelHeight, designWidth, designHeight, true);
            juce::Path outline;
            outline.addRoundedRectangle (canvas.area(), corner);
            canvas.graphics().reduceClipRegion (outline);

            drawBody (canvas, outline);
            const auto middle = designHeight / 2.0f;
            drawGrip (canvas, gripMargin, middle - channelHeight / 2.0f - 1.4f, true);
            drawGrip (canvas, middle + channelHeight / 2.0f + 1.4f, designHeight - gripMargin, false);
            drawChannel (canvas);
            return canvas.finish();
        }
    } // namespace

    THARNLY_ARTWORK ("fader_thumb.png", drawFaderThumb);
} // namespace tharnly::artwork
