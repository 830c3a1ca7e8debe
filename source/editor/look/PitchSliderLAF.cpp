/*
 * Paints a vertical fader in layers: groove, track, fill, scale, and last the thumb, which covers
 * what lies under it. JUCE asks getSliderThumbRadius how much room the thumb needs and later calls
 * drawLinearSlider with the value's position. That method picks one of two scales by whether the
 * slider snaps, and one of two thumbs by whether faderThumb holds a picture. The geometry comes
 * from thumbShape, which the radius, the label limit and both thumb painters share, so a change of
 * thumb size there reaches them all.
 */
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
        constexpr float scaleFraction = 0.4f; // the left part of the fader that holds the scale
        constexpr float labelGap = 2.0f;      // between a scale label and the thumb
        constexpr float drawnThumbHeight = 32.0f;

        // A slider of another class counts as not snapping. drawSnapScale casts without a check,
        // so it may run only after this has returned true.
        bool isSnapping (const juce::Slider& slider)
        {
            const auto* snapSlider = dynamic_cast<const SnapSlider*> (&slider);
            return snapSlider != nullptr && snapSlider->snapEnabled;
        }
    } // namespace

    // The fonts are const members built once here, so painting only selects among them.
    PitchSliderLAF::PitchSliderLAF()
        : zeroFontActive (monoFont (9.5f, juce::Font::bold))
        , zeroFont (monoFont (9.5f))
        , tickFontActive (monoFont (8.0f, juce::Font::bold))
        , tickFont (monoFont (8.0f))
        , scaleZeroFont (monoFont (10.0f, juce::Font::bold))
        , scaleFont (monoFont (9.0f, juce::Font::bold))
        , valueFont (monoFont (10.5f))
    {
        // JUCE's slider looks these ids up for its text box, while drawLabel paints from Palette
        // directly; a new text or background colour has to go in both places.
        setColour (juce::Slider::textBoxTextColourId, Palette::gold);
        setColour (juce::Slider::textBoxBackgroundColourId, Palette::inset);
        setColour (juce::Slider::textBoxOutlineColourId, Palette::insetEdge);
    }

    // Replaces the stock label painting, so the label's own font, colours and justification have
    // no effect here. The width is held at zero or more for a label narrower than the two insets.
    void PitchSliderLAF::drawLabel (juce::Graphics& g, juce::Label& label)
    {
        g.fillAll (Palette::inset);
        g.setColour (Palette::gold);
        g.setFont (valueFont);
        constexpr int textInset = 2;
        g.drawText (label.getText(), juce::Rectangle<int> (textInset, 0, juce::jmax (0, label.getWidth() - 2 * textInset), juce::jmax (0, label.getHeight())),
                    juce::Justification::centred, false);
    }

    // Places the thumb body in the zone, which starts at left and holds the track. With a picture
    // the width is 62 % of the zone less 4, and the height follows the picture's proportions;
    // otherwise the body fills the zone but for 2 on each side. For left 40 and zone 60 the
    // picture is 34.72 wide from x 52.64, the drawn thumb 56 wide from x 42.
    PitchSliderLAF::ThumbShape PitchSliderLAF::thumbShape (float left, float zone) const
    {
        if (faderThumb.isValid())
        {
            constexpr float widthFraction = 0.62f, shadowShift = 1.5f, shadowDrop = 2.5f;
            const auto width = (zone - 4.0f) * widthFraction;
            return { left + (zone - width) / 2.0f, width, width * (float) faderThumb.getHeight() / (float) faderThumb.getWidth(), shadowShift, shadowDrop };
        }

        constexpr float shadowShift = 2.0f, shadowDrop = 3.0f;
        return { left + 2.0f, zone - 4.0f, drawnThumbHeight, shadowShift, shadowDrop };
    }

    juce::Rectangle<float> PitchSliderLAF::thumbArea (float faderWidth, float sliderPos) const
    {
        // The same 40 to 60 split as in drawLinearSlider, with the fader starting at x 0; the two
        // must change together.
        const auto thumb = thumbShape (scaleFraction * faderWidth, (1.0f - scaleFraction) * faderWidth);
        const juce::Rectangle<float> body (thumb.x, sliderPos - thumb.height / 2.0f, thumb.width, thumb.height);
        constexpr float outline = 0.5f; // half the edge's line
        // For the drawn thumb at position 0 the body with its edge spans -16.5 to 16.5 and the
        // shadow -13 to 19, so the union runs from -16.5 to 19.
        return body.expanded (outline).getUnion (body.translated (thumb.shadowShift, thumb.shadowDrop));
    }

    int PitchSliderLAF::getSliderThumbRadius (juce::Slider& slider)
    {
        // Symmetric: the thumb reaches this far above its centre at the top and, with its shadow, below it at
        // the bottom.
        const auto area = thumbArea ((float) slider.getWidth(), 0.0f);
        // With the centre at 0 the negated top is the reach upwards. The larger reach counts for
        // both ends and is rounded up, so the drawn thumb gives 19.
        return (int) std::ceil (juce::jmax (-area.getY(), area.getBottom()));
    }

    void PitchSliderLAF::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float, float,
                                           juce::Slider::SliderStyle, juce::Slider& slider)
    {
        // The left 40 % holds the scale, the right 60 % the track and the thumb.
        const auto left = (float) x + scaleFraction * (float) width;
        const auto zone = (1.0f - scaleFraction) * (float) width;
        const auto trackX = left + (zone - trackWidth) / 2.0f;
        const auto snapOn = isSnapping (slider);
        // Labels end short of the thumb, which passes them at the ends of the travel.
        const auto labelRight = thumbShape (left, zone).x - labelGap;

        const auto minimum = slider.getMinimum();
        const auto maximum = juce::jmax (minimum, slider.getMaximum());
        const auto bottom = (float) slider.getPositionOfValue (minimum);
        const auto top = (float) slider.getPositionOfValue (maximum);
        // Maps a value linearly between the positions of the two ends. With a range of -24 to 24,
        // bottom 200 and top 20, the value 12 lands at 200 - 180 * 36 / 48 = 65. An empty range
        // puts everything at the bottom instead of dividing by zero.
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
        // Positions grow downwards, so a value above zero fills from sliderPos down to zero and
        // one below fills from zero down to sliderPos. With zero at 110, positions 65 and 155 both
        // give a length of 45.
        const auto fillTop = juce::jmin (zero, sliderPos);
        const auto fillLength = juce::jmax (zero, sliderPos) - fillTop;
        // A value at or right beside zero gets no fill, as the rounded ends need some length.
        if (fillLength > 1.0f)
        {
            g.setColour (Palette::faderFill);
            g.fillRoundedRectangle (trackX, fillTop, trackWidth, fillLength, 2.0f);
            // A faint glow 2 wider than the fill on each side. The uint8 cast selects the
            // withAlpha that takes 0 to 255; the float one expects 0 to 1.
            g.setColour (Palette::gold.withAlpha ((juce::uint8) 31));
            g.fillRoundedRectangle (trackX - 2.0f, fillTop, trackWidth + 4.0f, fillLength, 3.0f);
        }

        if (snapOn)
            drawSnapScale (g, x, trackX, labelRight, slider, positionOf);
        else
            drawFixedScale (g, x, y, height, trackX, labelRight, slider);

        if (faderThumb.isValid())
            drawThumbPicture (g, left, zone, sliderPos, snapOn);
        else
            drawThumbShape (g, left, zone, sliderPos, snapOn);
    }

    void PitchSliderLAF::drawSnapScale (juce::Graphics& g, int x, float trackX, float labelRight, const juce::Slider& slider,
                                        const std::function<float (double)>& positionOf)
    {
        const auto& snapSlider = static_cast<const SnapSlider&> (slider);
        const auto value = slider.getValue();

        for (const auto& tick : snapSlider.ticks)
        {
            const auto ty = positionOf (tick.value);
            const auto isZero = tick.value == 0.0;
            // Exact comparison: only ticks at precisely 12 or 24, up or down, get the octave look.
            const auto isOctave = std::abs (tick.value) == 12.0 || std::abs (tick.value) == 24.0;
            constexpr double currentTolerance = 0.1; // semitones
            // The tolerance lets a tick light up although the value is not exactly on it: 7.05
            // lights the tick at 7, 7.2 does not.
            const auto isCurrent = std::abs (value - tick.value) < currentTolerance;

            // The first match wins, so zero and the octaves keep their sizes whatever their major
            // flag says. The colour below puts the current tick ahead of them all.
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
            // The dot starts 4 left of the tick's outer end: a small one just meets the tick, a
            // large one overlaps it by 2.
            g.fillEllipse (trackX - length - 4.0f, ty - dotRadius, 2.0f * dotRadius, 2.0f * dotRadius);

            // A minor tick shows its label only while the value is on it.
            if (tick.major || isCurrent)
            {
                g.setFont (isZero && isCurrent ? zeroFontActive : isZero ? zeroFont : isCurrent ? tickFontActive : tickFont);
                g.setColour (isCurrent ? Palette::gold : colour);
                // The text ends 6 before the tick or at labelRight, whichever is further left. On
                // a fader 100 wide at x 0 the track starts at 64, so a major tick 9 long allows
                // 49, but the drawn thumb limits it to 40.
                g.drawText (tick.label, juce::Rectangle<int> (x, (int) (ty - 8.0f), (int) juce::jmin (trackX - length - 6.0f, labelRight) - x, 15),
                            juce::Justification::centredRight, false);
            }
        }

        // Drawn after the fill, so the zero line stays visible across the track when the fill
        // starts there.
        constexpr float zeroLineThickness = 1.6f;
        g.setColour (Palette::gold.withAlpha ((juce::uint8) 128));
        g.fillRect (trackX, positionOf (0.0) - zeroLineThickness / 2.0f, trackWidth, zeroLineThickness);
    }

    void PitchSliderLAF::drawFixedScale (juce::Graphics& g, int x, int y, int height, float trackX, float labelRight, const juce::Slider& slider)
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
            // Heights are measured up from the bottom edge: over -24 to 24 with y 0 and height
            // 200, the mark at 12 sits at 50. An empty range leaves every mark at the bottom.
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
                g.drawText (mark.label, juce::Rectangle<int> (x + 2, (int) (ty - 8.0f), (int) juce::jmin (trackX - length - 4.0f, labelRight) - x, 15),
                            juce::Justification::centredRight, false);
            }
        }
    }

    void PitchSliderLAF::drawThumbPicture (juce::Graphics& g, float left, float zone, float sliderPos, bool snapOn)
    {
        const auto thumb = thumbShape (left, zone);
        const auto thumbWidth = thumb.width, thumbHeight = thumb.height, thumbX = thumb.x;
        const auto thumbY = sliderPos - thumbHeight / 2.0f;
        constexpr float corner = 4.0f;

        g.setColour (juce::Colour (0x88000000));
        g.fillRoundedRectangle (thumbX + thumb.shadowShift, thumbY + thumb.shadowDrop, thumbWidth, thumbHeight, corner);
        // A dark plate under the picture, which shows through wherever the picture is transparent.
        g.setColour (juce::Colour (0xff15110c));
        g.fillRoundedRectangle (thumbX, thumbY, thumbWidth, thumbHeight, corner);
        // The casts cut the picture's rectangle to whole pixels; the plate and the edge keep their
        // fractions.
        g.drawImage (faderThumb, juce::Rectangle<float> ((float) (int) thumbX, (float) (int) thumbY, (float) (int) thumbWidth, (float) (int) thumbHeight),
                     juce::RectanglePlacement::stretchToFit);
        g.setColour (juce::Colour (0xff060504));
        g.drawRoundedRectangle (thumbX, thumbY, thumbWidth, thumbHeight, corner, 1.0f);

        // The line marks the exact value at the thumb's centre, with 18 % of the width free on
        // either side, and is brighter while snapping is on.
        g.setColour (Palette::gold.withAlpha ((juce::uint8) (snapOn ? 217 : 89)));
        g.fillRect (thumbX + 0.18f * thumbWidth, sliderPos - 1.0f, 0.64f * thumbWidth, 2.0f);
    }

    void PitchSliderLAF::drawThumbShape (juce::Graphics& g, float left, float zone, float sliderPos, bool snapOn)
    {
        constexpr float corner = 4.0f, gripInset = 6.0f;
        const auto thumb = thumbShape (left, zone);
        const auto thumbWidth = thumb.width, thumbHeight = thumb.height, thumbX = thumb.x;
        const auto top = sliderPos - thumbHeight / 2.0f;
        const auto middle = top + thumbHeight / 2.0f;

        g.setColour (juce::Colour (0x60000000));
        g.fillRoundedRectangle (thumbX + thumb.shadowShift, top + thumb.shadowDrop, thumbWidth, thumbHeight, corner);

        // The gradient runs across the thumb only, since both its points lie at the same height:
        // steel at the ends, gold at 20 % and 80 %, grey between.
        juce::ColourGradient body (Palette::thumbSteel, thumbX, middle, Palette::thumbSteel, thumbX + thumbWidth, middle, false);
        body.addColour (0.2, Palette::thumbGold);
        body.addColour (0.5, juce::Colour (0xff949080));
        body.addColour (0.8, Palette::thumbGold);
        g.setGradientFill (body);
        g.fillRoundedRectangle (thumbX, top, thumbWidth, thumbHeight, corner);

        constexpr float grooveSpacing = 5.5f;
        // Three grip grooves, 5.5 above, on and below the middle, each a dark line with a thin
        // light one under it.
        for (int k = -1; k <= 1; ++k)
        {
            const auto grooveY = middle + grooveSpacing * (float) k;
            g.setColour (juce::Colour (0x50000000));
            g.fillRect (thumbX + gripInset, grooveY - 1.0f, thumbWidth - 2.0f * gripInset, 2.0f);
            g.setColour (juce::Colour (0x18ffffff));
            g.fillRect (thumbX + gripInset, grooveY + 1.0f, thumbWidth - 2.0f * gripInset, 1.0f);
        }

        // The offsets of this line and its glow fit a thumb 32 high: both centre on top + 16,
        // which is sliderPos. Another drawnThumbHeight would need new ones.
        g.setColour (Palette::gold.withAlpha ((juce::uint8) 217));
        g.fillRect (thumbX + gripInset, top + 15.0f, thumbWidth - 2.0f * gripInset, 2.0f);
        g.setColour (Palette::gold.withAlpha ((juce::uint8) 51));
        g.fillRect (thumbX + gripInset, top + 12.0f, thumbWidth - 2.0f * gripInset, 8.0f);

        g.setColour (juce::Colour (0x30ffffff));
        g.fillRoundedRectangle (thumbX + 3.0f, top + 2.0f, thumbWidth - 6.0f, 5.0f, 2.0f);

        // On the drawn thumb the edge colour alone tells whether snapping is on.
        g.setColour (juce::Colour (snapOn ? 0xff6a5010 : 0xff3a3630));
        g.drawRoundedRectangle (thumbX, top, thumbWidth, thumbHeight, corner, 1.0f);
    }
} // namespace tharnly
