// The noise drawer's panel: the section's title, a deck holding the noise-type selector and three printed
// knobs (AMOUNT, HIGH PASS, LOW PASS) whose pointer and value rings the drawer's look draws, and beside the
// deck the perforated grille of the noise source. The knobs are printed where the look turns: left of and
// above the middle of each knob's area, by the look's centre offset.

#include "ArtworkRegistry.h"
#include "DrawerArtKit.h"

#include "editor/drawers/NoiseDrawer.h"

#include <cmath>

namespace tharnly::artwork
{
    namespace
    {
        // 1.55 pixels a unit: the panel stays sharp up to editor scale 1.5.
        constexpr int pixelWidth = 1330, pixelHeight = 757;

        const juce::Rectangle<float> deck (34.0f, 110.0f, 600.0f, 264.0f);
        const juce::Rectangle<float> chart (34.0f, 386.0f, 600.0f, 72.0f);
        const juce::Rectangle<float> grille (650.0f, 110.0f, 176.0f, 348.0f);

        // The band chart's frequency ruler (log scale) and the two filter knobs' ranges on it, in Hz.
        constexpr float lowestHz = 20.0f, highestHz = 20000.0f;
        struct Range
        {
            const char* name;
            float from, to;
        };
        constexpr Range knobRanges[] = { { "HIGH PASS", 20.0f, 2000.0f }, { "LOW PASS", 500.0f, 20000.0f } };

        /** A printed chart under the knobs: where the HIGH PASS and LOW PASS knobs reach on one frequency
            ruler, so the band they leave between them reads at a glance. */
        void drawBandChart (DesignCanvas& canvas, const DrawerTheme& theme)
        {
            constexpr float nameColumn = 86.0f, rightMargin = 22.0f, firstRowY = 14.0f, rowPitch = 15.0f, rulerY = 47.0f;
            drawDeck (canvas, theme, chart);
            auto& g = canvas.graphics();
            const auto left = chart.getX() + nameColumn, right = chart.getRight() - rightMargin;
            const auto xOf = [&] (float hz)
            { return left + (right - left) * std::log (hz / lowestHz) / std::log (highestHz / lowestHz); };

            const auto nameFont = captionFont (8.0f, true, 0.2f);
            for (size_t i = 0; i < std::size (knobRanges); ++i)
            {
                const auto& range = knobRanges[i];
                const auto y = chart.getY() + firstRowY + rowPitch * (float) i;
                engraveCaption (canvas, range.name, nameFont, { chart.getX() + 14.0f, y - 5.0f, nameColumn - 14.0f, 10.0f }, juce::Justification::centredLeft, theme.dimInk().brighter (0.4f), 0.35f);
                const auto x0 = xOf (range.from), x1 = xOf (range.to);
                g.setColour (theme.accent.withAlpha (0.18f));
                g.fillRoundedRectangle (x0, y - 3.0f, x1 - x0, 6.0f, 3.0f);
                g.setColour (theme.accent.withAlpha (0.75f));
                g.fillRoundedRectangle (x0, y - 1.0f, x1 - x0, 2.0f, 1.0f);
                for (const auto x : { x0, x1 })
                    g.fillRect (x - 0.6f, y - 4.0f, 1.2f, 8.0f);
            }

            // The ruler: a tick at every 1, 2 and 5 of each decade, the decades longer and labelled.
            const auto rulerY0 = chart.getY() + rulerY;
            g.setColour (theme.dimInk());
            g.fillRect (left, rulerY0, right - left, 0.8f);
            const auto labelFont = captionFont (7.5f, true, 0.02f);
            for (float decade = 10.0f; decade <= highestHz; decade *= 10.0f)
            {
                for (const auto step : { 1.0f, 2.0f, 5.0f })
                {
                    const auto hz = decade * step;
                    if (hz < lowestHz || hz > highestHz)
                        continue;
                    const auto x = xOf (hz);
                    const auto major = step == 1.0f || hz == lowestHz || hz == highestHz;
                    g.setColour (major ? theme.ink() : theme.dimInk().brighter (0.2f));
                    g.fillRect (x - 0.4f, rulerY0 - (major ? 4.0f : 2.5f), 0.8f, major ? 4.0f : 2.5f);
                    const auto label = hz >= 1000.0f ? juce::String (juce::roundToInt (hz / 1000.0f)) + "K" : juce::String (juce::roundToInt (hz));
                    printCaption (canvas, label, labelFont, juce::Rectangle<float> (24.0f, 8.0f).withCentre ({ x, rulerY0 + 8.0f }), juce::Justification::centred, theme.dimInk().brighter (0.5f));
                }
            }
            printCaption (canvas, "HZ", labelFont, { right + 6.0f, rulerY0 - 4.0f, 16.0f, 8.0f }, juce::Justification::centredLeft, theme.dimInk().brighter (0.3f));
        }

        void drawGrille (DesignCanvas& canvas, const DrawerTheme& theme)
        {
            constexpr float holeRadius = 3.1f, pitch = 11.0f, margin = 14.0f, captionBand = 30.0f;
            drawDeck (canvas, theme, grille);
            engraveCaption (canvas, "NOISE SOURCE", captionFont (9.0f, true, 0.3f), grille.withTop (grille.getBottom() - captionBand).translated (0.0f, -6.0f),
                            juce::Justification::centred, mix (theme.ink(), theme.metal(), 0.2f), 0.45f);

            // Staggered rows of holes, each a dark bore with a lit lower lip.
            auto& g = canvas.graphics();
            const auto field = grille.withTrimmedBottom (captionBand).reduced (margin);
            const auto columns = (int) (field.getWidth() / pitch), rows = (int) (field.getHeight() / (0.87f * pitch));
            const auto left = field.getCentreX() - 0.5f * pitch * (float) (columns - 1), top = field.getCentreY() - 0.5f * 0.87f * pitch * (float) (rows - 1);
            for (int row = 0; row < rows; ++row)
            {
                const auto shift = (row % 2 == 0) ? 0.0f : 0.5f * pitch;
                for (int column = 0; column < columns - (row % 2); ++column)
                {
                    const juce::Point<float> c (left + shift + pitch * (float) column, top + 0.87f * pitch * (float) row);
                    g.setColour (juce::Colours::white.withAlpha (0.1f));
                    g.fillEllipse (juce::Rectangle<float> (2.0f * holeRadius, 2.0f * holeRadius).withCentre (c.translated (0.0f, 0.6f)));
                    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff010101), c.x, c.y - holeRadius, theme.accent.withAlpha (0.25f).overlaidWith (juce::Colour (0xcc050405)), c.x, c.y + holeRadius, false));
                    g.fillEllipse (juce::Rectangle<float> (2.0f * holeRadius, 2.0f * holeRadius).withCentre (c));
                }
            }
        }

        juce::Image drawNoisePanel()
        {
            DrawerPicture<NoiseDrawer> picture (pixelWidth, pixelHeight, 5101, { "NOISE", "NOISE BED" + dot() + "TYPE" + dot() + "LEVEL" + dot() + "BAND", { 30.0f, 26.0f }, 92.0f });
            auto& drawer = *picture.drawer;
            drawDeck (picture.canvas, picture.theme, deck);
            drawChoiceSeat (picture.canvas, picture.theme, picture.at (drawer.noiseTypeBox), "NOISE TYPE");
            drawKnobs (picture.canvas, picture.theme, drawer, drawer.knobLaf,
                       { { drawer.amountKnob, "0", "100" }, { drawer.highPassKnob, "20", "2K" }, { drawer.lowPassKnob, "500", "20K" } });
            drawBandChart (picture.canvas, picture.theme);
            drawGrille (picture.canvas, picture.theme);
            return picture.canvas.finish();
        }
    } // namespace

    THARNLY_ARTWORK ("drawer_noise.png", drawNoisePanel);
} // namespace tharnly::artwork
