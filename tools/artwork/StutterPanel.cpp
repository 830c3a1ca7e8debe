// The stutter drawer's panel, nearly square: the section's title; a deck with the seats of the STUTTER and
// SYNC switches (they print their own captions) and the recycle mode selector's seat and caption; a deck with
// the printed RATE and BLEND knobs, whose pointer and value rings the drawer's look draws (RATE's value
// window is wide enough for a tempo division; its caption, whose unit SYNC changes, is the drawer's); and in the lower half a printed legend of what the section
// does: a phrase, one slice of it repeated, and the repeats recycled back under the source.

#include "ArtworkRegistry.h"
#include "DrawerArtKit.h"

#include "editor/drawers/StutterDrawer.h"

#include <cmath>

namespace tharnly::artwork
{
    namespace
    {
        // About a pixel a unit.
        constexpr int pixelWidth = 599, pixelHeight = 606;

        const juce::Rectangle<float> switchDeck (22.0f, 92.0f, 258.0f, 256.0f);
        const juce::Rectangle<float> knobDeck (288.0f, 92.0f, 290.0f, 256.0f);
        const juce::Rectangle<float> legend (22.0f, 360.0f, 556.0f, 222.0f);
        constexpr float tempoValueWidth = 96.0f; // RATE's value box while SYNC is on

        /** A made-up phrase: a few decaying hits over a low swell, as a mirrored envelope. */
        float phraseLevel (float share)
        {
            const auto hit = [] (float t, float at, float decay)
            { return t < at ? 0.0f : std::exp (-(t - at) * decay); };
            const auto swell = 0.16f + 0.07f * std::sin (share * 11.0f);
            return juce::jlimit (0.0f, 1.0f, swell + 0.8f * hit (share, 0.02f, 10.0f) + 0.35f * hit (share, 0.14f, 22.0f) + 0.65f * hit (share, 0.34f, 7.0f)
                                                 + 0.3f * hit (share, 0.49f, 25.0f) + 0.5f * hit (share, 0.63f, 16.0f) + 0.75f * hit (share, 0.83f, 9.0f));
        }

        void drawLane (DesignCanvas& canvas, juce::Rectangle<float> lane, juce::Colour ink, float from, float to, int repeats)
        {
            // Bars of the envelope between shares `from` and `to` of the phrase, laid end to end `repeats` times,
            // as many bars to a unit of width in every lane.
            constexpr int barsPerLane = 144;
            const auto barsPerRepeat = barsPerLane / repeats;
            auto& g = canvas.graphics();
            const auto repeatWidth = lane.getWidth() / (float) repeats;
            const auto barWidth = repeatWidth / (float) barsPerRepeat;
            for (int r = 0; r < repeats; ++r)
            {
                for (int i = 0; i < barsPerRepeat; ++i)
                {
                    const auto share = from + (to - from) * ((float) i + 0.5f) / (float) barsPerRepeat;
                    const auto half = 0.5f * lane.getHeight() * juce::jmax (0.06f, phraseLevel (share));
                    g.setColour (ink.withMultipliedAlpha (0.45f + 0.55f * phraseLevel (share)));
                    g.fillRect (lane.getX() + repeatWidth * (float) r + barWidth * ((float) i + 0.15f), lane.getCentreY() - half, 0.7f * barWidth, 2.0f * half);
                }
                if (repeats > 1)
                {
                    g.setColour (ink.withAlpha (0.6f));
                    g.fillRect (lane.getX() + repeatWidth * (float) r - 0.4f, lane.getY() - 3.0f, 0.8f, lane.getHeight() + 6.0f);
                }
            }
        }

        void drawLegend (DesignCanvas& canvas, const DrawerTheme& theme)
        {
            constexpr float nameColumn = 92.0f, laneHeight = 34.0f, sliceShare = 0.25f;
            drawDeck (canvas, theme, legend);
            auto& g = canvas.graphics();
            const auto nameFont = captionFont (8.5f, true, 0.25f);
            const auto nameInk = mix (theme.ink(), theme.metal(), 0.2f);
            const auto lanes = legend.reduced (18.0f, 22.0f);
            const auto laneArea = lanes.withTrimmedLeft (nameColumn);
            const auto pitch = (lanes.getHeight() - laneHeight) / 2.0f;

            // The source phrase with the first slice marked, the slice repeated, and the repeats recycled.
            const char* names[] = { "SOURCE", "STUTTER", "RECYCLE" };
            for (int row = 0; row < 3; ++row)
            {
                const auto lane = laneArea.withY (lanes.getY() + pitch * (float) row).withHeight (laneHeight);
                engraveCaption (canvas, names[row], nameFont, { lanes.getX(), lane.getY(), nameColumn - 8.0f, laneHeight }, juce::Justification::centredLeft, nameInk, 0.4f);
                g.setColour (theme.dimInk().withAlpha (0.6f));
                g.fillRect (lane.getX(), lane.getCentreY() - 0.3f, lane.getWidth(), 0.6f);
                if (row == 0)
                {
                    drawLane (canvas, lane, theme.dimInk().brighter (0.6f), 0.0f, 1.0f, 1);
                    g.setColour (theme.accent.withAlpha (0.14f));
                    g.fillRect (lane.withWidth (sliceShare * lane.getWidth()).expanded (0.0f, 3.0f));
                    g.setColour (theme.accent.withAlpha (0.8f));
                    g.drawRect (lane.withWidth (sliceShare * lane.getWidth()).expanded (0.0f, 3.0f), 0.8f);
                }
                else if (row == 1)
                {
                    drawLane (canvas, lane, theme.accent.brighter (0.3f), 0.0f, sliceShare, 4);
                }
                else
                {
                    // Each repeat a little fainter and softer, mixed under the source.
                    drawLane (canvas, lane, theme.dimInk().brighter (0.4f), 0.0f, 1.0f, 1);
                    g.saveState();
                    g.setOpacity (0.7f);
                    drawLane (canvas, lane.reduced (0.0f, 5.0f), theme.accent, 0.0f, sliceShare, 4);
                    g.restoreState();
                }
            }
        }

        /** What SYNC does to RATE, in the room between the switches and the recycle mode. */
        void drawSyncNote (DesignCanvas& canvas, const DrawerTheme& theme, juce::Rectangle<float> between)
        {
            const auto noteFont = captionFont (8.0f, true, 0.12f);
            const auto ink = theme.dimInk().brighter (0.5f);
            auto& g = canvas.graphics();
            auto area = between.withSizeKeepingCentre (between.getWidth(), 40.0f);
            g.setColour (theme.accent.withAlpha (0.35f));
            g.fillRect (area.getX() + 12.0f, area.getY(), area.getWidth() - 24.0f, 0.7f);
            area.removeFromTop (8.0f);
            engraveCaption (canvas, "SYNC ON: RATE IN NOTE VALUES", noteFont, area.removeFromTop (11.0f), juce::Justification::centred, ink, 0.35f);
            engraveCaption (canvas, "SYNC OFF: RATE IN MILLISECONDS", noteFont, area.removeFromTop (11.0f), juce::Justification::centred, ink, 0.35f);
            g.setColour (theme.accent.withAlpha (0.35f));
            g.fillRect (area.getX() + 12.0f, area.getBottom() - 0.7f, area.getWidth() - 24.0f, 0.7f);
        }

        juce::Image drawStutterPanel()
        {
            DrawerPicture<StutterDrawer> picture (pixelWidth, pixelHeight, 5611, { "STUTTER", "SLICE" + dot() + "REPEAT" + dot() + "RECYCLE", { 26.0f, 20.0f }, 78.0f, 11.0f });
            auto& drawer = *picture.drawer;
            auto& canvas = picture.canvas;
            drawDeck (canvas, picture.theme, switchDeck);
            drawButtonSeat (canvas, picture.at (drawer.stutterLed));
            drawButtonSeat (canvas, picture.at (drawer.syncLed));
            drawChoiceSeat (canvas, picture.theme, picture.at (drawer.modeBox), "RECYCLE MODE");
            const auto switches = picture.at (drawer.stutterLed).getUnion (picture.at (drawer.syncLed));
            drawSyncNote (canvas, picture.theme, { switches.getX(), switches.getBottom(), switches.getWidth(), picture.at (drawer.modeBox).getY() - 18.0f - switches.getBottom() });

            drawDeck (canvas, picture.theme, knobDeck);
            drawKnobs (canvas, picture.theme, drawer, drawer.knobLaf, { { drawer.rateKnob, "FAST", "SLOW", tempoValueWidth, false }, { drawer.blendKnob, "0", "100" } });

            drawLegend (canvas, picture.theme);
            return canvas.finish();
        }
    } // namespace

    THARNLY_ARTWORK ("drawer_stutter.png", drawStutterPanel);
} // namespace tharnly::artwork
