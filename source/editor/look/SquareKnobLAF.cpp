/*
 * Sets the shared widget colours and paints rotary knobs from plain shapes, with an optional
 * picture for the cap. drawRotarySlider turns the slider's box and position into a centre, a side
 * and a pointer angle, then hands them to one of two painters depending on whether knobCap holds a
 * picture. Both painters size their main shapes from a radius that includes capScale, and both
 * work from back to front, so the order of the drawing calls decides what stays visible.
 */
#include "editor/look/SquareKnobLAF.h"

#include "editor/look/KnobGeometry.h"
#include "editor/look/MonoFont.h"
#include "editor/look/Palette.h"

namespace tharnly
{
    SquareKnobLAF::SquareKnobLAF()
    {
        setColour (juce::Label::textColourId, Palette::gold);
        setColour (juce::Slider::textBoxTextColourId, Palette::gold);
        setColour (juce::Slider::textBoxBackgroundColourId, Palette::inset);
        setColour (juce::Slider::textBoxOutlineColourId, Palette::insetEdge);
        setColour (juce::ComboBox::backgroundColourId, Palette::panel);
        setColour (juce::ComboBox::textColourId, Palette::gold);
        setColour (juce::ComboBox::outlineColourId, Palette::outline);
        setColour (juce::ComboBox::arrowColourId, Palette::goldDim);
        setColour (juce::PopupMenu::backgroundColourId, Palette::background);
        setColour (juce::PopupMenu::textColourId, Palette::gold);
        setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::highlight);
        setColour (juce::PopupMenu::highlightedTextColourId, Palette::gold);
        setColour (juce::TextButton::buttonColourId, Palette::buttonFace);
        setColour (juce::TextButton::buttonOnColourId, Palette::highlight);
        setColour (juce::TextButton::textColourOffId, Palette::goldDim);
        setColour (juce::TextButton::textColourOnId, Palette::gold);
    }

    juce::Font SquareKnobLAF::getLabelFont (juce::Label&)
    {
        constexpr float labelHeight = 10.0f;
        return monoFont (labelHeight);
    }

    void SquareKnobLAF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                          float startAngle, float endAngle, juce::Slider& slider)
    {
        const auto cx = (float) x + (float) width / 2.0f;
        const auto cy = (float) y + (float) height / 2.0f;
        const auto side = (float) juce::jmin (width, height);
        // position runs from 0 to 1 across the sweep: with ends at 4 and 8 radians, 0.25 gives 5.
        const auto angle = startAngle + position * (endAngle - startAngle);

        if (knobCap.isValid())
            drawKnobWithCap (g, cx, cy, side, angle, startAngle, endAngle, slider);
        else
            drawKnobWithoutCap (g, cx, cy, side, angle, startAngle, endAngle);
    }

    void SquareKnobLAF::drawKnobWithCap (juce::Graphics& g, float cx, float cy, float side, float angle, float startAngle,
                                         float endAngle, juce::Slider& slider)
    {
        constexpr float defaultDiamScale = 0.8f;
        // The well, the scale and the stroke widths derive from r. A side of 100 with capScale 0.8
        // gives r 40 and a well radius of 36.8.
        const auto r = 0.5f * side * capScale;
        const auto diamScale = (float) slider.getProperties().getWithDefault (diamScaleProperty, defaultDiamScale);
        // capScale enters here as well as in r, so cap and well shrink together, while diamScale
        // resizes the cap and the pointer's length alone. With 0.8 for both, k is 0.64 and a side
        // of 100 gives a cap 64 wide.
        const auto k = diamScale * capScale;
        const auto wellRadius = 0.92f * r;

        // Well, its rim and a shade along its lower edge.
        g.setColour (juce::Colour (0xff0e0c0a));
        g.fillEllipse (cx - wellRadius, cy - wellRadius, 2.0f * wellRadius, 2.0f * wellRadius);

        const auto rimRadius = wellRadius - 1.5f;
        g.setColour (juce::Colour (0x9e000000));
        g.drawEllipse (cx - rimRadius, cy - rimRadius, 2.0f * rimRadius, 2.0f * rimRadius, juce::jmax (0.045f * r, 1.0f));

        constexpr float shadeFrom = 2.2f, shadeTo = 4.08f; // radians: the lower left of the well
        g.setColour (juce::Colour (0x58463a2c));
        g.strokePath (centredArc (cx, cy, wellRadius - 0.5f, shadeFrom, shadeTo), juce::PathStrokeType (juce::jmax (0.028f * r, 1.0f), juce::PathStrokeType::mitered,
                                                   juce::PathStrokeType::butt));

        // The brass scale: 15 ticks, the two ends and the middle brighter.
        constexpr int tickCount = 15;
        for (int i = 0; i < tickCount; ++i)
        {
            const auto major = i == 0 || i == tickCount / 2 || i == tickCount - 1;
            // Dividing by tickCount - 1 puts the first and last ticks exactly on the end angles;
            // tick 7 of 0 to 14 sits halfway, where position 0.5 points.
            const auto tickAngle = startAngle + (endAngle - startAngle) * (float) i / (float) (tickCount - 1);
            g.setColour (juce::Colour (major ? 0xe6eab474 : 0xe6b47e48));
            g.drawLine (juce::Line<float> (pointOnCircle (cx, cy, 0.85f * r, tickAngle), pointOnCircle (cx, cy, 0.965f * r, tickAngle)),
                        major ? 1.8f : 1.1f);
        }

        // The cap picture, unrotated, then the lit pointer over it.
        const auto d = side * k;
        // The casts drop fractions so the picture lands on whole coordinates. The cap does not
        // turn; the pointer drawn after it shows the value.
        g.drawImage (knobCap, juce::Rectangle<float> ((float) (int) (cx - d / 2.0f), (float) (int) (cy - d / 2.0f), (float) (int) d, (float) (int) d),
                     juce::RectanglePlacement::stretchToFit);

        // Tied to the cap's width d, not to r, so the tip stays at 82 percent of the cap's
        // half-width for whatever diamScale is set: a cap 64 wide gets a pointer of 26.24.
        const auto length = 0.82f * d / 2.0f;
        const juce::PathStrokeType pointerStroke (juce::jmax (0.066f * r, 2.2f), juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        constexpr float shadowDrop = 0.9f;
        const auto tip = pointOnCircle (cx, cy, length, angle);

        juce::Path shadow;
        shadow.startNewSubPath (cx, cy + shadowDrop);
        shadow.lineTo (tip.translated (0.0f, shadowDrop));
        g.setColour (juce::Colour (0x66000000));
        g.strokePath (shadow, pointerStroke);

        juce::Path pointer;
        pointer.startNewSubPath (cx, cy);
        pointer.lineTo (tip);
        g.setColour (juce::Colour (0xffeab474));
        g.strokePath (pointer, pointerStroke);
    }

    void SquareKnobLAF::drawKnobWithoutCap (juce::Graphics& g, float cx, float cy, float side, float angle, float startAngle, float endAngle)
    {
        // Smaller than the other painter's 0.5 because the scale sits outside the body here: its
        // ticks end at 1.12 times radius, about 0.43 of the side at capScale 1, which still fits
        // the box.
        const auto radius = 0.38f * side * capScale;

        constexpr float shadowDrop = 3.0f;
        g.setColour (juce::Colour (0x66000000));
        // Painted first and moved down, so the body covers all but a crescent at the bottom.
        g.fillEllipse (cx - radius, cy - radius + shadowDrop, 2.0f * radius, 2.0f * radius);

        constexpr int tickCount = 13;
        g.setColour (juce::Colour (0xe6eab474));
        for (int i = 0; i < tickCount; ++i)
        {
            const auto tickAngle = startAngle + (endAngle - startAngle) * (float) i / (float) (tickCount - 1);
            g.drawLine (juce::Line<float> (pointOnCircle (cx, cy, 1.03f * radius, tickAngle), pointOnCircle (cx, cy, 1.12f * radius, tickAngle)), 1.4f);
        }

        // The radial gradient starts 0.15 radius above the centre and reaches 1.15 radius, so the
        // bottom edge gets the darkest colour, while the top edge, 0.85 radius away, is about 0.74
        // of the way along and stays lighter.
        juce::ColourGradient body (juce::Colour (0xff241e18), cx, cy - 0.15f * radius, juce::Colour (0xff0a0908), cx, cy + radius, true);
        body.addColour (0.7, juce::Colour (0xff15110d));
        g.setGradientFill (body);
        g.fillEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);

        // Both ends share one colour and differ in alpha, so the gloss fades without changing
        // tint. It is gone 0.65 radius from its centre, before the ellipse's lower end, which
        // leaves no hard edge there.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x40ccb8a0), cx, cy - 0.55f * radius,
                                                 juce::Colour (0x00ccb8a0), cx, cy + 0.1f * radius, true));
        g.fillEllipse (cx - 0.8f * radius, cy - radius, 1.6f * radius, 1.2f * radius);

        g.setColour (juce::Colour (0xffb47e48));
        g.drawEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius, 1.8f);

        const juce::PathStrokeType roundStroke (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        constexpr float highlightFrom = -2.3f, highlightTo = -0.5f; // radians: the upper left of the body
        g.setColour (juce::Colour (0xcceab474));
        g.strokePath (centredArc (cx, cy, radius, highlightFrom, highlightTo), roundStroke);

        constexpr float innerRingInset = 4.0f;
        g.setColour (juce::Colour (0xff2a2018));
        g.drawEllipse (cx - radius + innerRingInset, cy - radius + innerRingInset, 2.0f * (radius - innerRingInset),
                       2.0f * (radius - innerRingInset), 1.0f);

        g.setColour (juce::Colour (0x8c6e4a26));
        g.drawEllipse (cx - 0.6f * radius, cy - 0.6f * radius, 1.2f * radius, 1.2f * radius, 1.3f);

        juce::Path pointer;
        // The added half turn puts the pointer's tail on the far side of the centre: with a radius
        // of 50 it runs from 10 behind the centre to 42 in front.
        pointer.startNewSubPath (pointOnCircle (cx, cy, 0.2f * radius, angle + juce::MathConstants<float>::pi));
        pointer.lineTo (pointOnCircle (cx, cy, 0.84f * radius, angle));
        g.setColour (juce::Colour (0xffeab474));
        g.strokePath (pointer, juce::PathStrokeType (2.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
} // namespace tharnly
