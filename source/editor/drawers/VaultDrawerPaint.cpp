// The vault drawer's own painting: the header band with its title, recording lamp and status, the
// watermark figure, the divider and the list caption. The widgets paint themselves.

#include "editor/drawers/VaultDrawer.h"

#include "editor/look/MonoFont.h"
#include "editor/look/Palette.h"
#include "processor/OrvexProcessor.h"

#include <algorithm>

namespace tharnly
{
    namespace
    {
        // The first two digits of each literal are the alpha, so these three colours are fully
        // opaque.
        const juce::Colour recordingLamp { 0xffe03020 }, idleLamp { 0xff402018 };
        const juce::Colour recordingText { 0xffe08070 };
        // The uint8 type picks the withAlpha overload that counts from 0 to 255; the float
        // overload expects 0 to 1. So 128 is about half opaque and 178 about 70 percent.
        constexpr juce::uint8 goldLineAlpha = 89, rivetAlpha = 128, captionAlpha = 140, dividerAlpha = 178;
        constexpr juce::uint8 watermarkFillAlpha = 13, watermarkLineAlpha = 26;

        // The header band's rules, from the top.
        constexpr int edgeHeight = 2, bandTop = 3, bandHeight = 23, bandRule = 26;

        // Rivets along the header: every 96 units from 14, 4 units across, while they fit.
        constexpr int firstRivet = 14, rivetPitch = 96, rivetSize = 4, rivetTop = 9, rivetMargin = 10;

        // Measured from the right edge, so the lamp follows the width. It covers w - 256 to w -
        // 247, which leaves 5 units before the status text at w - 242.
        constexpr int lampFromRight = 256, lampTop = 9, lampSize = 9;
        // The classification is drawn in a box 160 wide, so it ends at w - 268, 12 units left of
        // the lamp. Moving one of these offsets means checking its neighbours.
        constexpr int statusFromRight = 242, captionFromRight = 428;

        // The left captions stay put while the right ones follow the width. The subtitle's box
        // ends at 310 and the classification starts at w - 428, so the two boxes are apart from a
        // width of 738 upwards.
        const juce::Rectangle<int> titleArea { 30, 4, 130, 20 };
        const juce::Rectangle<int> subtitleArea { 160, 4, 150, 20 };
        const juce::Rectangle<int> listCaptionArea { 10, 30, 120, 12 };
        constexpr int dividerX = 292, dividerTop = 32, dividerBottomMargin = 8;

        // The watermark's frame: its unit figure is mapped into 150 x 170 units at the bottom right.
        constexpr float watermarkFromRight = 168.0f, watermarkFromBottom = 178.0f;
        // With the offsets above, the figure ends 18 units from the right edge (168 - 150) and 8
        // from the bottom (178 - 170).
        constexpr float watermarkWidth = 150.0f, watermarkHeight = 170.0f;

        // The escapes are the UTF-8 bytes of a middle dot, so this text and the next must go
        // through String::fromUTF8. The space after \xb7 is needed too: a hex escape takes every
        // hex digit that follows, and the E would be read as one.
        const char* const subtitle = "\xc2\xb7 EVIDENCE TRAY";
        const char* const classification = "CLASSIFIED \xc2\xb7 FIELD AUDIO";
        // Only measured, never drawn: the rivets keep clear of this width even while the status is
        // shorter, so they don't come and go as the seconds count up.
        const char* const widestStatus = "REC 60.0s";
        const char* const trashRefusedText = "Could not move to the trash: ";

        /** The watermark figure, a silhouette in a unit square: one outline plus a bar across its chest. */
        const juce::Path& watermarkFigure()
        {
            // Built on the first call and shared by every later one. Callers get a const reference
            // and must copy the path before transforming it.
            static const juce::Path figure = []
            {
                juce::Path p;
                p.startNewSubPath (0.02f, 1.0f);
                p.lineTo (0.05f, 0.8f);
                // Each row is one quadratic curve: control point x and y, then end point x and y.
                // A curve starts where the one before ended, so the order of rows and lines is the
                // outline itself; y grows downwards, with 1 at the bottom.
                const float curves1[][4] = { { 0.07f, 0.72f, 0.16f, 0.67f }, { 0.24f, 0.63f, 0.265f, 0.52f }, { 0.28f, 0.42f, 0.245f, 0.335f },
                                             { 0.13f, 0.325f, 0.115f, 0.295f }, { 0.115f, 0.265f, 0.21f, 0.255f } };
                for (const auto& c : curves1)
                    p.quadraticTo (c[0], c[1], c[2], c[3]);
                p.lineTo (0.315f, 0.235f);
                const float curves2[][4] = { { 0.325f, 0.115f, 0.38f, 0.06f }, { 0.46f, 0.03f, 0.56f, 0.045f }, { 0.65f, 0.07f, 0.685f, 0.2f } };
                for (const auto& c : curves2)
                    p.quadraticTo (c[0], c[1], c[2], c[3]);
                p.lineTo (0.76f, 0.235f);
                const float curves3[][4] = { { 0.89f, 0.255f, 0.885f, 0.29f }, { 0.83f, 0.325f, 0.7f, 0.335f }, { 0.665f, 0.39f, 0.635f, 0.445f },
                                             { 0.685f, 0.47f, 0.715f, 0.55f }, { 0.735f, 0.63f, 0.83f, 0.685f }, { 0.92f, 0.73f, 0.95f, 0.82f } };
                for (const auto& c : curves3)
                    p.quadraticTo (c[0], c[1], c[2], c[3]);
                p.lineTo (0.98f, 1.0f);
                p.closeSubPath();
                // The corner radius is half the bar's height, which gives it round ends before the
                // figure is scaled.
                p.addRoundedRectangle (0.3f, 0.795f, 0.38f, 0.028f, 0.014f);
                return p;
            }();
            return figure;
        }
    } // namespace

    // Both the painted text and the value repaintStatusIfChanged compares, so the two can't
    // disagree on format. A rate of zero counts as no time instead of dividing by it; 66150
    // samples at 44100 give "REC 1.5s".
    juce::String VaultDrawer::statusText() const
    {
        if (! processor.isCapturing())
            return "READY";
        const auto rate = processor.getCaptureSampleRate();
        const auto seconds = rate > 0.0 ? (double) processor.getCapturedSamples() / rate : 0.0;
        return "REC " + juce::String (seconds, 1) + "s";
    }

    // Compares the text as shown, rounded to a tenth of a second, so calling this often costs a
    // repaint only when the reader would see a difference.
    void VaultDrawer::repaintStatusIfChanged()
    {
        const auto status = statusText();
        const auto recording = processor.isCapturing();
        if (status == shownStatus && recording == shownRecording)
            return;

        shownStatus = status;
        shownRecording = recording;
        const auto w = getWidth();
        // The lamp's strip (w - 256 to w - 242) joined with the status box, down to the header
        // rule. The box must match the one paint draws the status in, or old digits would stay on
        // screen.
        repaint (juce::Rectangle<int> (w - lampFromRight, 0, lampFromRight - statusFromRight, bandRule)
                     .getUnion ({ w - statusFromRight, titleArea.getY(), 110, titleArea.getHeight() }));
    }

    void VaultDrawer::paint (juce::Graphics& g)
    {
        const auto w = getWidth(), h = getHeight();

        g.setGradientFill (juce::ColourGradient (Palette::band, 0.0f, 0.0f, Palette::black, 0.0f, (float) h, false));
        g.fillAll();

        // The header's rows stack without a gap: steel on 0 and 1, the gold line on 2, the panel
        // on 3 to 25, the rule on 26.
        g.setColour (Palette::steel);
        g.fillRect (0, 0, w, edgeHeight);
        g.setColour (Palette::goldLine.withAlpha (goldLineAlpha));
        g.fillRect (0, edgeHeight, w, 1);
        g.setColour (Palette::panel);
        g.fillRect (0, bandTop, w, bandHeight);
        g.setColour (Palette::rule);
        g.fillRect (0, bandRule, w, 1);

        // A rivet never sits in a caption (the status as wide as it gets while recording).
        const auto plain = monoFont (9.0f), bold = monoFont (9.0f, juce::Font::bold);
        // Takes the text's measured width but the rivets' own top and height, so the intersection
        // test below depends on x alone.
        const auto textSpan = [] (const juce::Font& font, const juce::String& text, int x)
        { return juce::Rectangle<float> ((float) x, (float) rivetTop, font.getStringWidthFloat (text), (float) rivetSize); };
        // The fonts here must be those the captions are drawn with further down, or the measured
        // spans would be wrong.
        const juce::Rectangle<float> captions[] = {
            textSpan (plain, juce::String::fromUTF8 (subtitle), subtitleArea.getX()),
            textSpan (bold, juce::String::fromUTF8 (classification), w - captionFromRight),
            textSpan (bold, widestStatus, w - statusFromRight),
        };
        g.setColour (Palette::brass.withAlpha (rivetAlpha));
        // At a width of 400 the candidates are 14, 110, 206 and 302; 398 is past the limit of 390.
        for (auto x = firstRivet; x < w - rivetMargin; x += rivetPitch)
        {
            const juce::Rectangle<float> rivet ((float) x, (float) rivetTop, (float) rivetSize, (float) rivetSize);
            if (std::none_of (std::begin (captions), std::end (captions), [&] (const auto& caption) { return caption.intersects (rivet); }))
                g.fillEllipse (rivet);
        }

        g.setFont (monoFont (11.0f, juce::Font::bold));
        g.setColour (Palette::gold);
        g.drawText ("VELL VAULT", titleArea, juce::Justification::centredLeft, false);
        g.setFont (monoFont (9.0f));
        g.setColour (Palette::textDim);
        g.drawText (juce::String::fromUTF8 (subtitle), subtitleArea, juce::Justification::centredLeft, false);

        const auto recording = processor.isCapturing();
        g.setColour (recording ? recordingLamp : idleLamp);
        g.fillEllipse ((float) (w - lampFromRight), (float) lampTop, (float) lampSize, (float) lampSize);

        g.setFont (monoFont (9.0f, juce::Font::bold));
        g.setColour (recording ? recordingText : Palette::textDim);
        g.drawText (statusText(), juce::Rectangle<int> (w - statusFromRight, titleArea.getY(), 110, titleArea.getHeight()),
                    juce::Justification::centredLeft, false);

        g.setColour (Palette::blue.withAlpha (captionAlpha));
        // Still the bold font set for the status, as measured for the rivets.
        g.drawText (juce::String::fromUTF8 (classification), juce::Rectangle<int> (w - captionFromRight, titleArea.getY(), 160, titleArea.getHeight()),
                    juce::Justification::centredLeft, false);

        // A copy, since auto drops the reference: transforming the shared figure would scale it
        // again at each paint.
        auto figure = watermarkFigure();
        // Scaled first, then moved, so the offsets are in view units and not multiplied by the
        // scale.
        figure.applyTransform (juce::AffineTransform::scale (watermarkWidth, watermarkHeight)
                                   .translated ((float) w - watermarkFromRight, (float) h - watermarkFromBottom));
        g.setColour (Palette::blue.withAlpha (watermarkFillAlpha));
        g.fillPath (figure);
        g.setColour (Palette::blue.withAlpha (watermarkLineAlpha));
        g.strokePath (figure, juce::PathStrokeType (1.0f));

        g.setColour (Palette::rule.withAlpha (dividerAlpha));
        // In a view less than 40 units high the divider shrinks to nothing instead of getting a
        // negative height.
        g.fillRect (dividerX, dividerTop, 1, juce::jmax (0, h - dividerTop - dividerBottomMargin));

        g.setFont (monoFont (9.0f, juce::Font::bold));
        g.setColour (Palette::amber);
        g.drawText ("CASE FILES", listCaptionArea, juce::Justification::centredLeft, false);

        if (trashRefusedName.isNotEmpty())
        {
            const auto font = monoFont (9.0f);
            const auto told = juce::String (trashRefusedText);
            g.setFont (font);
            g.setColour (recordingText);
            // The name gets what the message leaves of the notice, and loses characters from its
            // front when it is too long. If not even an ellipsis fits, the message stands alone.
            g.drawText (told + shortenedName (trashRefusedName, font, (float) noticeArea.getWidth() - font.getStringWidthFloat (told)),
                        noticeArea, juce::Justification::centredLeft, false);
        }
    }
} // namespace tharnly
