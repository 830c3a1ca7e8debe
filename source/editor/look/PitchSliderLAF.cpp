#include "editor/look/PitchSliderLAF.h"

#include "editor/look/MonoFont.h"
#include "editor/look/Palette.h"
#include "editor/look/SnapSlider.h"

#include <cmath>

namespace tharnly
{
    namespace
    {
        constexpr float trackWidth = 12.0f;

        bool isSnapping (const juce::Slider& slider)
        {
            const auto* snapSlider = dynamic_cast<const SnapSlider*> (&slider);
            return snapSlider != nullptr && snapSlider->snapEnabled;
        }
    } // namespace

    PitchSliderLAF::PitchSliderLAF()
        : zeroFontActive (monoFont (9.5f, juce::Font::bold))
        , zeroFont (monoFont (9.5f))
        , tickFontActive (monoFont (8.0f, juce::Font::bold))
        , tickFont (monoFont (8.0f))
        , scaleZeroFont (monoFont (10.0f, juce::Font::bold))
        , scaleFont (monoFont (9.0f, juce::Font::bold))
        , valueFont (monoFont (10.5f))
    {
        setColour (juce::Slider::textBoxTextColourId, Palette::gold);
        setColour (juce::Slider::textBoxBackgroundColourId, Palette::inset);
        setColour (juce::Slider::textBoxOutlineColourId, Palette::insetEdge);
    }

    void PitchSliderLAF::drawLabel (juce::Graphics& g, juce::Label& label)
    {
        g.fillAll (Palette::inset);
        g.setColour (Palette::gold);
        g.setFont (valueFont);
        constexpr int textInset = 2;
        g.drawText (label.getText(), juce::Rectangle<int> (textInset, 0, juce::jmax (0, label.getWidth() - 2 * textInset), juce::jmax (0, label.getHeight())),
                    juce::Justification::centred, false);
    }

    void PitchSliderLAF::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float, float,
                                           juce::Slider::SliderStyle, juce::Slider& slider)
    {
        // The left 40 % holds the scale, the right 60 % the track and the thumb.
        const auto left = (float) x + 0.4f * (float) width;
        const auto zone = 0.6f * (float) width;
        const auto trackX = left + (zone - trackWidth) / 2.0f;
        const auto snapOn = isSnapping (slider);

        const auto minimum = slider.getMinimum();
        const auto maximum = juce::jmax (minimum, slider.getMaximum());
        const auto bottom = (float) slider.getPositionOfValue (minimum);
        const auto top = (float) slider.getPositionOfValue (maximum);
        const auto positionOf = [=] (double value)
        {
            return maximum > minimum ? bottom + (top - bottom) * (float) ((value - minimum) / (maximum - minimum)) : bottom;
        };

        constexpr float grooveMargin = 3.0f;
        g.setColour (juce::Colour (0xff080604));
        g.fillRoundedRectangle (trackX - grooveMargin, (float) y, trackWidth + 2.0f * grooveMargin, (float) height, 4.0f);
        g.setColour (Palette::track);
        g.fillRoundedRectangle (trackX, (float) y, trackWidth, (float) height, 3.0f);

        // The fill from zero to the value.
        const auto zero = positionOf (0.0);
        const auto fillTop = juce::jmin (zero, sliderPos);
        const auto fillLength = juce::jmax (zero, sliderPos) - fillTop;
        if (fillLength > 1.0f)
        {
            g.setColour (Palette::faderFill);
            g.fillRoundedRectangle (trackX, fillTop, trackWidth, fillLength, 2.0f);
            g.setColour (Palette::gold.withAlpha ((juce::uint8) 31));
            g.fillRoundedRectangle (trackX - 2.0f, fillTop, trackWidth + 4.0f, fillLength, 3.0f);
        }

        if (snapOn)
            drawSnapScale (g, x, trackX, slider, positionOf);
        else
            drawFixedScale (g, x, y, height, trackX, slider);

        if (faderThumb.isValid())
            drawThumbPicture (g, left, zone, sliderPos, snapOn);
        else
            drawThumbShape (g, left, zone, sliderPos, snapOn);
    }

    void PitchSliderLAF::drawSnapScale (juce::Graphics& g, int x, float trackX, const juce::Slider& slider,
                                        const std::function<float (double)>& positionOf)
    {
        const auto& snapSlider = static_cast<const SnapSlider&> (slider);
        const auto value = slider.getValue();

        for (const auto& tick : snapSlider.ticks)
        {
            const auto ty = positionOf (tick.value);
            const auto isZero = tick.value == 0.0;
            const auto isOctave = std::abs (tick.value) == 12.0 || std::abs (tick.value) == 24.0;
            constexpr double currentTolerance = 0.1; // semitones
            const auto isCurrent = std::abs (value - tick.value) < currentTolerance;

            const auto length = isZero ? 16.0f : isOctave ? 12.0f : tick.major ? 9.0f : 6.0f;
            const auto thickness = isZero ? 2.5f : isOctave ? 2.0f : tick.major ? 1.5f : 1.2f;
            const auto colour = isCurrent             ? Palette::gold
                                : isZero              ? Palette::gold.withAlpha ((juce::uint8) 178)
                                : isOctave || tick.major ? Palette::amber
                                                      : Palette::textDim;

            g.setColour (colour);
            g.fillRect (trackX - length, ty - thickness / 2.0f, length, thickness);

            const auto dotRadius = isCurrent || tick.major ? 3.0f : 2.0f;
            g.setColour (isCurrent ? Palette::gold : colour.withAlpha ((juce::uint8) 153));
            g.fillEllipse (trackX - length - 4.0f, ty - dotRadius, 2.0f * dotRadius, 2.0f * dotRadius);

            if (tick.major || isCurrent)
            {
                g.setFont (isZero && isCurrent ? zeroFontActive : isZero ? zeroFont : isCurrent ? tickFontActive : tickFont);
                g.setColour (isCurrent ? Palette::gold : colour);
                g.drawText (tick.label, juce::Rectangle<int> (x, (int) (ty - 8.0f), (int) (trackX - length - 6.0f) - x, 15),
                            juce::Justification::centredRight, false);
            }
        }

        constexpr float zeroLineThickness = 1.6f;
        g.setColour (Palette::gold.withAlpha ((juce::uint8) 128));
        g.fillRect (trackX, positionOf (0.0) - zeroLineThickness / 2.0f, trackWidth, zeroLineThickness);
    }

    void PitchSliderLAF::drawFixedScale (juce::Graphics& g, int x, int y, int height, float trackX, const juce::Slider& slider)
    {
        struct ScaleMark
        {
            double value;
            const char* label; // empty: an unlabelled mark
        };
        static constexpr ScaleMark marks[] = { { 24.0, "24" }, { 12.0, "12" }, { 7.0, "" },    { 0.0, "0" },
                                               { -7.0, "" },   { -12.0, "-12" }, { -24.0, "-24" } };

        // These heights run over the whole component, not the travel.
        const auto minimum = slider.getMinimum();
        const auto range = juce::jmax (0.0, slider.getMaximum() - minimum);

        for (const auto& mark : marks)
        {
            const auto ty = (float) (y + height) - (range > 0.0 ? (float) height * (float) ((mark.value - minimum) / range) : 0.0f);
            const auto isZero = mark.value == 0.0;
            const auto labelled = *mark.label != 0;

            const auto length = isZero ? 15.0f : labelled ? 10.0f : 6.0f;
            const auto thickness = isZero ? 2.0f : 1.4f;
            g.setColour (isZero ? Palette::gold : labelled ? Palette::amber : Palette::textDim);
            g.fillRect (trackX - length, ty - thickness / 2.0f, length, thickness);

            if (labelled)
            {
                g.setFont (isZero ? scaleZeroFont : scaleFont);
                g.setColour (isZero ? Palette::gold : Palette::amber);
                g.drawText (mark.label, juce::Rectangle<int> (x + 2, (int) (ty - 8.0f), (int) (trackX - length - 4.0f) - x, 15),
                            juce::Justification::centredRight, false);
            }
        }
    }

    void PitchSliderLAF::drawThumbPicture (juce::Graphics& g, float left, float zone, float sliderPos, bool snapOn)
    {
        const auto thumbWidth = (zone - 4.0f) * 0.62f;
        const auto thumbHeight = thumbWidth * (float) faderThumb.getHeight() / (float) faderThumb.getWidth();
        const auto thumbX = left + (zone - thumbWidth) / 2.0f;
        const auto thumbY = sliderPos - thumbHeight / 2.0f;
        constexpr float corner = 4.0f;

        g.setColour (juce::Colour (0x88000000));
        g.fillRoundedRectangle (thumbX + 1.5f, thumbY + 2.5f, thumbWidth, thumbHeight, corner);
        g.setColour (juce::Colour (0xff15110c));
        g.fillRoundedRectangle (thumbX, thumbY, thumbWidth, thumbHeight, corner);
        g.drawImage (faderThumb, juce::Rectangle<float> ((float) (int) thumbX, (float) (int) thumbY, (float) (int) thumbWidth, (float) (int) thumbHeight),
                     juce::RectanglePlacement::stretchToFit);
        g.setColour (juce::Colour (0xff060504));
        g.drawRoundedRectangle (thumbX, thumbY, thumbWidth, thumbHeight, corner, 1.0f);

        g.setColour (Palette::gold.withAlpha ((juce::uint8) (snapOn ? 217 : 89)));
        g.fillRect (thumbX + 0.18f * thumbWidth, sliderPos - 1.0f, 0.64f * thumbWidth, 2.0f);
    }

    void PitchSliderLAF::drawThumbShape (juce::Graphics& g, float left, float zone, float sliderPos, bool snapOn)
    {
        constexpr float thumbHeight = 32.0f, corner = 4.0f, gripInset = 6.0f;
        const auto thumbWidth = zone - 4.0f;
        const auto thumbX = left + 2.0f;
        const auto top = sliderPos - thumbHeight / 2.0f;
        const auto middle = top + thumbHeight / 2.0f;

        g.setColour (juce::Colour (0x60000000));
        g.fillRoundedRectangle (thumbX + 2.0f, top + 3.0f, thumbWidth, thumbHeight, corner);

        juce::ColourGradient body (Palette::thumbSteel, thumbX, middle, Palette::thumbSteel, thumbX + thumbWidth, middle, false);
        body.addColour (0.2, Palette::thumbGold);
        body.addColour (0.5, juce::Colour (0xff949080));
        body.addColour (0.8, Palette::thumbGold);
        g.setGradientFill (body);
        g.fillRoundedRectangle (thumbX, top, thumbWidth, thumbHeight, corner);

        constexpr float grooveSpacing = 5.5f;
        for (int k = -1; k <= 1; ++k)
        {
            const auto grooveY = middle + grooveSpacing * (float) k;
            g.setColour (juce::Colour (0x50000000));
            g.fillRect (thumbX + gripInset, grooveY - 1.0f, thumbWidth - 2.0f * gripInset, 2.0f);
            g.setColour (juce::Colour (0x18ffffff));
            g.fillRect (thumbX + gripInset, grooveY + 1.0f, thumbWidth - 2.0f * gripInset, 1.0f);
        }

        g.setColour (Palette::gold.withAlpha ((juce::uint8) 217));
        g.fillRect (thumbX + gripInset, top + 15.0f, thumbWidth - 2.0f * gripInset, 2.0f);
        g.setColour (Palette::gold.withAlpha ((juce::uint8) 51));
        g.fillRect (thumbX + gripInset, top + 12.0f, thumbWidth - 2.0f * gripInset, 8.0f);

        g.setColour (juce::Colour (0x30ffffff));
        g.fillRoundedRectangle (thumbX + 3.0f, top + 2.0f, thumbWidth - 6.0f, 5.0f, 2.0f);

        g.setColour (juce::Colour (snapOn ? 0xff6a5010 : 0xff3a3630));
        g.drawRoundedRectangle (thumbX, top, thumbWidth, thumbHeight, corner, 1.0f);
    }
} // namespace tharnly
