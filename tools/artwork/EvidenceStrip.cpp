// The evidence strip at the foot of the main panel: the capture vault's plate. It carries the vault's name,
// a record window (a captured waveform over a time scale of the longest capture), the drawn face of the OPEN
// VAULT button exactly under the invisible widget, and at the right end the capture lamp: a small indicator
// lamp, captioned as one, that the editor's pulsing recording glow lights while the vault records. It is
// drawn as a lamp, not a button: nothing there is clicked.

#include "ArtworkKit.h"
#include "ArtworkRegistry.h"

#include "editor/look/Palette.h"

namespace tharnly::artwork
{
    namespace
    {
        // The strip is stretched into 892 x 58 units of the canvas (from (4, 588)); 1.69 pixels a unit.
        constexpr int pixelWidth = 1508, pixelHeight = 98;
        constexpr float designWidth = 892.0f, designHeight = 58.0f;
        const juce::Colour canvasGround (0xff020202); // the editor's background behind the strip's corners

        // In the strip's own units: the OPEN VAULT widget is at (526, 600) on the canvas, and the recording
        // glow is centred on canvas (851, 625).
        const juce::Rectangle<float> openVaultButton (522.0f, 12.0f, 168.0f, 34.0f);
        const juce::Point<float> glowCentre (847.0f, 37.0f);

        constexpr float plateCorner = 6.0f;
        const juce::Rectangle<float> titleArea (18.0f, 11.0f, 170.0f, 20.0f);
        const juce::Rectangle<float> subtitleArea (19.0f, 33.0f, 170.0f, 9.0f);
        const juce::Rectangle<float> recordWindow (206.0f, 10.0f, 292.0f, 38.0f);
        constexpr float lampRadius = 6.5f; // the glass; the bezel around it is a third wider
        const juce::Colour lampGlass (0xffd8502a); // the recording red the glow brings out
        const juce::Rectangle<float> lampCaptionArea (716.0f, 25.0f, 114.0f, 10.0f);
        const juce::Rectangle<float> lampNoteArea (690.0f, 37.0f, 140.0f, 8.0f);

        constexpr int longestCaptureSeconds = 60; // the vault records at most a minute

        void drawPlate (DesignCanvas& canvas)
        {
            auto& g = canvas.graphics();
            const auto plate = canvas.area().reduced (0.5f);
            juce::Path outline;
            outline.addRoundedRectangle (plate, plateCorner);
            fillWithSurface (canvas, outline, brushedMetal (canvas, { juce::Colour (0xff18130e), 0.3f, 60.0f, 0.035f }, 2207));

            g.saveState();
            g.reduceClipRegion (outline);
            juce::ColourGradient shade (juce::Colours::white.withAlpha (0.05f), 0.0f, 0.0f, juce::Colours::black.withAlpha (0.3f), 0.0f, designHeight, false);
            shade.addColour (0.35, juce::Colours::transparentWhite);
            g.setGradientFill (shade);
            g.fillRect (plate);
            drawVignette (canvas, plate, 0.3f);
            g.restoreState();

            drawBevel (canvas, outline, 1.1f, juce::Colours::white.withAlpha (0.14f), juce::Colours::black.withAlpha (0.6f), true);
            g.setColour (juce::Colours::black);
            g.strokePath (outline, juce::PathStrokeType (canvas.hairline()));
        }

        void drawTitle (DesignCanvas& canvas)
        {
            engraveCaption (canvas, "VELL VAULT", captionFont (16.0f, true, 0.16f), titleArea, juce::Justification::centredLeft, goldLeaf (titleArea.getY() + 4.0f, titleArea.getBottom() - 3.0f), 0.6f);
            engraveCaption (canvas, "CAPTURE ARCHIVE", captionFont (7.5f, true, 0.42f), subtitleArea, juce::Justification::centredLeft, Palette::amber, 0.4f);
        }

        /** The record window: the envelope of a made-up capture, drawn as mirrored bars like a printed trace,
            over a scale of seconds up to the longest capture. */
        void drawRecordWindow (DesignCanvas& canvas)
        {
            constexpr float traceHeightShare = 0.62f; // the trace's band, from the top of the glass
            constexpr int bars = 146;
            auto& g = canvas.graphics();
            drawWindow (canvas, recordWindow, 2.5f, 3.0f, Palette::amber);

            const auto glass = recordWindow.reduced (4.0f, 0.0f);
            const auto traceCentre = recordWindow.getY() + 0.5f * traceHeightShare * recordWindow.getHeight();
            const auto traceHalf = 0.42f * traceHeightShare * recordWindow.getHeight();

            // Faint grid: a centre line and a line every ten seconds.
            g.setColour (Palette::amber.withAlpha (0.14f));
            g.fillRect (glass.getX(), traceCentre - 0.25f, glass.getWidth(), 0.5f);

            juce::Random random (5113);
            float level = 0.5f;
            const auto barWidth = glass.getWidth() / (float) bars;
            for (int i = 0; i < bars; ++i)
            {
                // A phrase-like envelope: a slow swell with hits that decay.
                const auto share = (float) i / (float) bars;
                const auto swell = 0.45f + 0.3f * std::sin (share * 9.0f) * std::sin (share * 2.3f + 0.4f);
                level = juce::jmax (level * 0.82f, random.nextFloat() < 0.12f ? 0.7f + 0.3f * random.nextFloat() : 0.0f);
                const auto amplitude = juce::jlimit (0.05f, 1.0f, 0.55f * swell + 0.5f * level + 0.12f * (random.nextFloat() - 0.5f));
                const auto x = glass.getX() + ((float) i + 0.15f) * barWidth;
                g.setColour (Palette::gold.withAlpha (0.22f + 0.4f * amplitude));
                g.fillRect (x, traceCentre - amplitude * traceHalf, 0.7f * barWidth, 2.0f * amplitude * traceHalf);
            }

            // Seconds scale along the bottom of the glass.
            TickScale seconds;
            seconds.ticks = longestCaptureSeconds + 1;
            seconds.majorEvery = 10;
            seconds.innerRadius = 0.0f;
            seconds.outerRadius = 2.0f;
            seconds.majorExtra = 1.8f;
            seconds.minorWidth = 0.5f;
            seconds.majorWidth = 0.8f;
            seconds.minor = Palette::amber.withAlpha (0.55f);
            seconds.major = Palette::gold.withAlpha (0.85f);
            const auto scaleY = recordWindow.getBottom() - 1.0f;
            const auto from = glass.reduced (6.0f, 0.0f);
            drawLinearScale (canvas, { from.getX(), scaleY }, { from.getRight(), scaleY }, { 0.0f, -1.0f }, seconds);

            const auto labelFont = captionFont (6.5f, true, 0.05f);
            for (int second = 0; second <= longestCaptureSeconds; second += 10)
            {
                const auto x = from.getX() + from.getWidth() * (float) second / (float) longestCaptureSeconds;
                const auto text = second == longestCaptureSeconds ? juce::String ("60S") : juce::String (second);
                printCaption (canvas, text, labelFont, juce::Rectangle<float> (20.0f, 7.0f).withCentre ({ x, scaleY - 8.0f }), juce::Justification::centred, Palette::amber);
            }
        }

        void drawOpenVaultButton (DesignCanvas& canvas)
        {
            ButtonFace face;
            face.caption = "OPEN VAULT";
            face.font = captionFont (11.5f, true, 0.16f);
            drawBevelButton (canvas, openVaultButton, 5.0f, face);

            // Small chevrons either side of the caption: the vault opens below the panel.
            constexpr float chevronInset = 12.0f, chevronSize = 6.0f;
            for (const auto x : { openVaultButton.getX() + chevronInset, openVaultButton.getRight() - chevronInset - chevronSize })
                engraveShape (canvas, arrowGlyph ({ x, openVaultButton.getCentreY() - chevronSize / 2.0f, chevronSize, chevronSize }, Direction::down), Palette::amber);
        }

        /** The capture lamp, dark until the editor's glow lights it, with a caption that says what it shows. */
        void drawCaptureLamp (DesignCanvas& canvas)
        {
            drawLamp (canvas, glowCentre, lampRadius, lampGlass, 0.0f);
            engraveCaption (canvas, "CAPTURE", captionFont (7.5f, true, 0.35f), lampCaptionArea, juce::Justification::centredRight, Palette::amber, 0.4f);
            printCaption (canvas, "LIT WHILE THE VAULT RECORDS", captionFont (5.5f, true, 0.12f), lampNoteArea, juce::Justification::centredRight, Palette::amber.withAlpha (0.7f));
        }

        juce::Image drawEvidenceStrip()
        {
            DesignCanvas canvas (pixelWidth, pixelHeight, designWidth, designHeight, false, canvasGround);
            drawPlate (canvas);
            drawTitle (canvas);
            drawRecordWindow (canvas);
            drawOpenVaultButton (canvas);
            drawCaptureLamp (canvas);
            return canvas.finish();
        }
    } // namespace

    THARNLY_ARTWORK ("main_evidence_strip.png", drawEvidenceStrip);
} // namespace tharnly::artwork
