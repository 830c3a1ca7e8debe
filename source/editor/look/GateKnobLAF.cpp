/*
 * Paints the gate knobs in two parts: a scale of ticks drawn afresh at each paint, and a face kept
 * as an image for each slider. getSliderLayout first decides which square of the slider the knob
 * occupies. drawRotarySlider then sizes the face from that area and passes the start angle and the
 * turn separately, because the picture is rotated by the turn alone while the plain knob needs
 * their sum. drawFace renders into the stored image only when the turn, the scale or the pixel
 * size differs, and otherwise just copies it.
 */
#include "editor/look/GateKnobLAF.h"

#include "editor/drawers/GateLayout.h"
#include "editor/look/KnobGeometry.h"

#include <cmath>

namespace tharnly
{
    GateKnobLAF::GateKnobLAF (juce::Image panel)
        : gatePanel (std::move (panel))
    {
    }

    GateKnobLAF::~GateKnobLAF()
    {
        // juce::Image shares its pixels by reference count, so this gives up only this object's
        // hold on the panel picture; another holder keeps it alive.
        turnedFaces.clear();
        gatePanel = {};
    }

    void GateKnobLAF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                        float sliderStart, float sliderEnd, juce::Slider& slider)
    {
        const auto side = (float) juce::jmin (width, height);
        const juce::Point<float> centre ((float) x + (float) width / 2.0f, (float) y + (float) height / 2.0f);
        // For a side of 100 the face is 82 across, a radius of 41, which leaves room for the ticks
        // that start at 45.
        const auto d = faceShare * side;
        const auto face = juce::Rectangle<float> (d, d).withCentre (centre);

        drawScale (g, centre, side, sliderStart, sliderEnd);

        // The turn is measured from the start angle: position 0 gives no turn, and halfway through
        // the range from startAngle to endAngle gives 0.8 pi, or 144 degrees.
        drawFace (g, slider, face, sliderStart, (sliderEnd - sliderStart) * position);
    }

    juce::Slider::SliderLayout GateKnobLAF::getSliderLayout (juce::Slider& slider)
    {
        auto layout = LookAndFeel_V4::getSliderLayout (slider);
        // Linear sliders and those with a text box keep the layout of the base class.
        if (slider.isRotary() && slider.getTextBoxPosition() == juce::Slider::NoTextBox)
        {
            const auto bounds = slider.getLocalBounds();
            // Limiting the side to the bounds also keeps the upper limit in the next step from
            // going below zero, as jlimit requires.
            const auto side = juce::jmin (GateLayout::knobFaceSide, bounds.getWidth(), bounds.getHeight());
            // The drop gives the face's centre, hence the half side taken off. With a side of 60
            // and a drop of 20 the top would be -10, and is held at 0.
            const auto top = juce::jlimit (0, bounds.getHeight() - side, GateLayout::knobFaceDrop - side / 2);
            // withCentre halves the side in integers too, so adding side / 2 here gives back
            // exactly top, even for an odd side.
            layout.sliderBounds = juce::Rectangle<int> (side, side).withCentre ({ bounds.getCentreX(), top + side / 2 });
        }
        return layout;
    }

    void GateKnobLAF::drawFace (juce::Graphics& g, const juce::Slider& slider, juce::Rectangle<float> face, float fromAngle, float turn)
    {
        // Turning the face resamples it, and the plain knob is a stack of gradients: either is drawn once
        // per value and scale, and each paint copies the result, placed on whole pixels of the screen.
        const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const auto pixels = juce::jmax (1, juce::roundToInt (face.getWidth() * scale));
        // A slider's first paint creates an empty entry, whose invalid image forces a drawing
        // below. The address is only a key and is never followed.
        auto& cached = turnedFaces[&slider];
        // Exact comparison of floats works here because an unmoved knob repeats the same
        // arithmetic and gets the same turn.
        if (! cached.image.isValid() || cached.turn != turn || cached.scale != scale || cached.image.getWidth() != pixels)
        {
            cached.turn = turn;
            cached.scale = scale;
            cached.image = juce::Image (juce::Image::ARGB, pixels, pixels, true, juce::SoftwareImageType());
            juce::Graphics drawn (cached.image);
            // Lets both renderers work in the slider's units, on a face moved to the origin,
            // whatever the pixel scale.
            drawn.addTransform (juce::AffineTransform::scale ((float) pixels / face.getWidth()));
            if (gatePanel.isValid())
                renderTurnedFace (drawn, face.withZeroOrigin(), turn);
            else
                drawPlainKnob (drawn, face.withZeroOrigin(), fromAngle + turn);
        }

        // Rounds in pixels and converts back: at scale 2 an x of 10.3 is pixel 20.6, rounds to 21
        // and becomes 10.5. Unrounded, the copy would be resampled and blurred.
        const auto x = std::round (face.getX() * scale) / scale, y = std::round (face.getY() * scale) / scale;
        g.drawImageTransformed (cached.image, juce::AffineTransform::scale (face.getWidth() / (float) pixels).translated (x, y));
    }

    void GateKnobLAF::renderTurnedFace (juce::Graphics& g, juce::Rectangle<float> face, float turn) const
    {
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path disc;
        disc.addEllipse (face);
        // The clip is set before the rotation and hides the corners of the turned square. The
        // saved state puts clip, quality and transform back on return.
        g.reduceClipRegion (disc);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.addTransform (juce::AffineTransform::rotation (turn, face.getCentreX(), face.getCentreY()));

        // The source square is given on the 860 x 544 rendering; a picture of another size is read in proportion.
        const auto source = GateLayout::knobFaceSource.toFloat();
        // A picture of 1720 by 1088 gives 2 for both factors, so the source square is read at
        // twice the position and size.
        const auto sx = (float) gatePanel.getWidth() / (float) GateLayout::panelWidth;
        const auto sy = (float) gatePanel.getHeight() / (float) GateLayout::panelHeight;
        const auto square = juce::Rectangle<float> (source.getX() * sx, source.getY() * sy, source.getWidth() * sx, source.getHeight() * sy);
        const juce::Rectangle<int> target (juce::roundToInt (face.getX()), juce::roundToInt (face.getY()), juce::roundToInt (face.getWidth()), juce::roundToInt (face.getHeight()));
        g.drawImage (gatePanel, target.getX(), target.getY(), target.getWidth(), target.getHeight(),
                     juce::roundToInt (square.getX()), juce::roundToInt (square.getY()), juce::roundToInt (square.getWidth()), juce::roundToInt (square.getHeight()));

        constexpr float edgeAlpha = 0.52f, edgeWidth = 0.75f;
        g.setColour (juce::Colours::black.withAlpha (edgeAlpha));
        // The clip cuts off the outer half of this stroke, leaving a dark line just inside the
        // edge.
        g.drawEllipse (face, edgeWidth);
    }

    void GateKnobLAF::drawPlainKnob (juce::Graphics& g, juce::Rectangle<float> face, float angle)
    {
        const auto r = face.getWidth() / 2.0f;
        const auto cx = face.getCentreX(), cy = face.getCentreY();

        // The gradient's centre lies above the middle and its last colour at the bottom edge, 1.35
        // r away; the top edge is 0.65 r away and so stays lighter.
        juce::ColourGradient body (juce::Colour (0xff2e261c), cx, cy - 0.35f * r, juce::Colour (0xff0b0907), cx, cy + r, true);
        body.addColour (0.6, juce::Colour (0xff17130e));
        g.setGradientFill (body);
        g.fillEllipse (face);

        // A brass rim, lit along its upper left, and a turned ring round the cap.
        g.setColour (juce::Colour (0xff8a6334));
        // Half the stroke width is taken off each side, because the image is only as large as the
        // face and would crop anything beyond it.
        g.drawEllipse (face.reduced (0.7f), 1.4f);
        constexpr float litFrom = -2.3f, litTo = -0.5f; // radians: the upper left of the rim
        g.setColour (juce::Colour (0xccead08c));
        g.strokePath (centredArc (cx, cy, r - 0.7f, litFrom, litTo), juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        constexpr float capShare = 0.62f;
        g.setColour (juce::Colour (0x8c6e4a26));
        // Taking 0.38 r off each side leaves a ring with a radius of 0.62 r.
        g.drawEllipse (face.reduced (r * (1.0f - capShare)), 1.1f);

        // The floor of 2.2 holds for radii below about 24: at 20 the share would give 1.8.
        const juce::PathStrokeType stroke (juce::jmax (2.2f, 0.09f * r), juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        constexpr float pointerFrom = 0.18f, pointerTo = 0.86f, shadowDrop = 0.9f;
        juce::Path pointer;
        pointer.startNewSubPath (pointOnCircle (cx, cy, pointerFrom * r, angle));
        pointer.lineTo (pointOnCircle (cx, cy, pointerTo * r, angle));
        g.setColour (juce::Colour (0x80000000));
        g.strokePath (pointer, stroke, juce::AffineTransform::translation (0.0f, shadowDrop));
        g.setColour (juce::Colour (0xfff0c27a));
        g.strokePath (pointer, stroke);
    }

    void GateKnobLAF::drawScale (juce::Graphics& g, juce::Point<float> centre, float side, float fromAngle, float toAngle)
    {
        // Eleven ticks just outside the face; the ends and the middle are longer and brighter.
        constexpr int ticks = 11;
        constexpr float inner = 0.45f, outer = 0.485f, majorOuter = 0.5f;
        for (int i = 0; i < ticks; ++i)
        {
            const auto major = i == 0 || i == ticks / 2 || i == ticks - 1;
            // From 1.2 pi to 2.8 pi, tick 5 falls on 2 pi, straight up.
            const auto angle = fromAngle + (toAngle - fromAngle) * (float) i / (float) (ticks - 1);
            g.setColour (juce::Colour (major ? 0xe6eab474 : 0xb3b47e48));
            g.drawLine (juce::Line<float> (pointOnCircle (centre.x, centre.y, inner * side, angle),
                                           pointOnCircle (centre.x, centre.y, (major ? majorOuter : outer) * side, angle)),
                        major ? 1.5f : 1.0f);
        }
    }
} // namespace tharnly
