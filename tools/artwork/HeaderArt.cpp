// The header band: the product's mark and name on the left, and on the right the drawn faces of the MANUAL
// button, the preset window and the two preset arrows, each exactly under the invisible widget that catches
// its clicks. The editor stretches the picture over the canvas's top 900 x 96 units; the recording animation
// is drawn over it, so everything between the name and the controls is left plain.

#include "ArtworkKit.h"
#include "ArtworkRegistry.h"

#include "editor/look/Palette.h"

namespace tharnly::artwork
{
    namespace
    {
        // Picture and design size: 1.78 pixels per unit, so the band stays sharp at editor scale 2 (the 0.2 %
        // difference between the two axes is invisible).
        constexpr int pixelWidth = 1600, pixelHeight = 171;
        constexpr float designWidth = 900.0f, designHeight = 96.0f;

        // Where the editor's invisible widgets lie on the band (canvas units).
        const juce::Rectangle<float> manualButton (582.0f, 30.0f, 88.0f, 36.0f);
        const juce::Rectangle<float> presetBox (680.0f, 33.0f, 128.0f, 30.0f);
        const juce::Rectangle<float> previousPresetButton (816.0f, 34.0f, 28.0f, 28.0f);
        const juce::Rectangle<float> nextPresetButton (848.0f, 34.0f, 28.0f, 28.0f);

        // The recessed field that holds the controls, and the mark and name on the left.
        const juce::Rectangle<float> controlField (568.0f, 20.0f, 318.0f, 58.0f);
        const juce::Point<float> markCentre (54.0f, 46.0f);
        constexpr float markRadius = 22.0f;
        const juce::Rectangle<float> wordmarkArea (88.0f, 20.0f, 300.0f, 38.0f);
        const juce::Rectangle<float> makerArea (91.0f, 58.0f, 300.0f, 11.0f);

        // The band's lowest rows stay quiet above the tab strip: a thin trim line and a fade to the strip's
        // near-black.
        constexpr float trimY = 86.0f;

        const juce::Colour plateBase (0xff1b1610); // warm dark brushed steel

        void drawBand (DesignCanvas& canvas)
        {
            auto& g = canvas.graphics();
            const auto band = canvas.area();
            juce::Path whole;
            whole.addRectangle (band);
            fillWithSurface (canvas, whole, brushedMetal (canvas, { plateBase, 0.3f, 70.0f, 0.035f }, 1201));

            // Light from above: a faint lift at the top, a deepening towards the trim.
            juce::ColourGradient shade (juce::Colours::white.withAlpha (0.05f), 0.0f, 0.0f, juce::Colours::black.withAlpha (0.3f), 0.0f, trimY, false);
            shade.addColour (0.4, juce::Colours::transparentWhite);
            g.setGradientFill (shade);
            g.fillRect (band.withBottom (trimY));
            g.setColour (juce::Colours::white.withAlpha (0.09f));
            g.fillRect (0.0f, 0.0f, designWidth, 0.8f);

            // Trim: an engraved line with a brass lower lip, then the fade into the tab strip.
            g.setColour (juce::Colours::black.withAlpha (0.7f));
            g.fillRect (0.0f, trimY, designWidth, 1.0f);
            g.setColour (Palette::brass.withAlpha (0.35f));
            g.fillRect (0.0f, trimY + 1.0f, designWidth, 0.6f);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff100d0a), 0.0f, trimY + 1.6f, juce::Colour (0xff060504), 0.0f, designHeight, false));
            g.fillRect (0.0f, trimY + 1.6f, designWidth, designHeight - trimY - 1.6f);

            drawVignette (canvas, band.withBottom (trimY), 0.35f);
        }

        /** The product mark: a brass ring round a dark dial that shows a sine and the steps a twelve-bit
            converter would make of it (coarsened so the steps read at a glance). */
        void drawMark (DesignCanvas& canvas)
        {
            constexpr float innerShare = 0.78f; // dial radius as a share of the ring's
            constexpr int steps = 10;           // samples across the dial
            constexpr float amplitudeShare = 0.5f;
            auto& g = canvas.graphics();
            const auto c = markCentre;
            const auto innerRadius = innerShare * markRadius;

            juce::Path ring;
            ring.addEllipse (juce::Rectangle<float> (2.0f * markRadius, 2.0f * markRadius).withCentre (c));
            drawSoftShadow (canvas, ring, juce::Colours::black.withAlpha (0.85f), 2.5f, { 0.6f, 1.6f });
            juce::ColourGradient brassFace (juce::Colour (0xffe8c27a), c.x - 0.6f * markRadius, c.y - markRadius, juce::Colour (0xff5a3c18), c.x + 0.6f * markRadius, c.y + markRadius, false);
            brassFace.addColour (0.5, Palette::brass);
            g.setGradientFill (brassFace);
            g.fillPath (ring);
            drawBevel (canvas, ring, 1.0f, juce::Colours::white.withAlpha (0.35f), juce::Colours::black.withAlpha (0.5f), true);

            juce::Path dial;
            dial.addEllipse (juce::Rectangle<float> (2.0f * innerRadius, 2.0f * innerRadius).withCentre (c));
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff16110c), c.x, c.y - innerRadius, juce::Colour (0xff070504), c.x, c.y + innerRadius, false));
            g.fillPath (dial);
            drawInnerShadow (canvas, dial, juce::Colours::black, 2.5f, { 0.3f, 1.2f });
            drawBevel (canvas, dial, 0.7f, juce::Colours::white.withAlpha (0.25f), juce::Colours::black.withAlpha (0.6f), false);

            // The wave spans the dial's middle three quarters.
            const auto left = c.x - 0.75f * innerRadius, width = 1.5f * innerRadius;
            const auto amplitude = amplitudeShare * innerRadius;

            juce::Path stepped;
            const auto levels = 2.0f; // quantisation levels each side of zero
            for (int i = 0; i < steps; ++i)
            {
                const auto share = ((float) i + 0.5f) / (float) steps;
                const auto y = c.y - amplitude * std::round (std::sin (share * juce::MathConstants<float>::twoPi) * levels) / levels;
                const auto x0 = left + width * (float) i / (float) steps, x1 = left + width * (float) (i + 1) / (float) steps;
                i == 0 ? stepped.startNewSubPath (x0, y) : stepped.lineTo (x0, y);
                stepped.lineTo (x1, y);
            }
            g.setColour (Palette::gold.withAlpha (0.25f));
            g.strokePath (stepped, juce::PathStrokeType (3.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
            g.setColour (Palette::gold);
            g.strokePath (stepped, juce::PathStrokeType (1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }

        void drawName (DesignCanvas& canvas)
        {
            raiseCaption (canvas, "THARNLY", captionFont (38.0f, true, 0.1f), wordmarkArea, juce::Justification::centredLeft, goldLeaf (wordmarkArea.getY() + 8.0f, wordmarkArea.getBottom() - 8.0f), 0.9f);

            const auto makerFont = captionFont (9.5f, true, 0.55f);
            engraveCaption (canvas, "BRANNOCH", makerFont, makerArea, juce::Justification::centredLeft, Palette::amber, 0.45f);
            const auto makerWidth = makerFont.getStringWidthFloat ("BRANNOCH");

            auto& g = canvas.graphics();
            const auto ruleX = makerArea.getX() + makerWidth + 6.0f;
            g.setColour (Palette::brass.withAlpha (0.7f));
            g.fillRect (ruleX, makerArea.getCentreY() - 0.4f, 16.0f, 0.8f);
            engraveCaption (canvas, "TWELVE-BIT SAMPLING PROCESSOR", captionFont (8.0f, false, 0.25f), makerArea.withLeft (ruleX + 22.0f), juce::Justification::centredLeft, Palette::textDim.brighter (0.15f), 0.4f);
        }

        void drawArrowButton (DesignCanvas& canvas, juce::Rectangle<float> area, Direction direction)
        {
            drawBevelButton (canvas, area, 5.0f, {});
            constexpr float glyphInset = 9.5f;
            auto glyphArea = area.reduced (glyphInset);
            glyphArea.translate (direction == Direction::left ? -0.6f : 0.6f, 0.0f); // a triangle's weight sits at its base
            engraveShape (canvas, arrowGlyph (glyphArea, direction), goldLeaf (glyphArea.getY(), glyphArea.getBottom()));
        }

        void drawControls (DesignCanvas& canvas)
        {
            drawRecess (canvas, controlField, 8.0f, juce::Colour (0xff0e0b08));

            ButtonFace manual;
            manual.caption = "MANUAL";
            manual.font = captionFont (10.5f, true, 0.18f);
            drawBevelButton (canvas, manualButton, 5.0f, manual);

            drawWindow (canvas, presetBox, 3.0f, 3.5f, Palette::amber);

            drawArrowButton (canvas, previousPresetButton, Direction::left);
            drawArrowButton (canvas, nextPresetButton, Direction::right);
        }

        juce::Image drawHeaderArt()
        {
            DesignCanvas canvas (pixelWidth, pixelHeight, designWidth, designHeight, true);
            drawBand (canvas);
            drawMark (canvas);
            drawName (canvas);
            drawControls (canvas);
            return canvas.finish();
        }
    } // namespace

    THARNLY_ARTWORK ("header_art.png", drawHeaderArt);
} // namespace tharnly::artwork
