/*
 * Paints rotary knobs with gradients and stroked paths, and picks the fonts for labels and combo
 * boxes. Each slider paint enters through drawRotarySlider, which turns the slider's position into
 * an angle and hands it, with a centre and a radius, to one of two painters. Both painters stack
 * translucent layers from back to front, so the order of their draw calls decides what stays
 * visible. Most sizes are fractions of the knob radius and scale with the slider; shadow drops and
 * thin outlines are fixed. Angles count clockwise from twelve o'clock, in radians.
 */
#include "editor/look/FolderKnobLAF.h"

#include "editor/look/KnobGeometry.h"
#include "editor/look/MonoFont.h"

namespace tharnly
{
    namespace
    {
        // Rounded ends reach half the stroke width past each end of the path, so a stroked line
        // looks longer than its two points.
        juce::PathStrokeType roundStroke (float width)
        {
            return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
        }

        // Butt ends stop exactly at the path's ends, so an arc covers just the angles it was
        // given.
        juce::PathStrokeType squareStroke (float width)
        {
            return { width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
        }

        juce::Path line (juce::Point<float> from, juce::Point<float> to)
        {
            juce::Path path;
            path.startNewSubPath (from);
            path.lineTo (to);
            return path;
        }

        void fillCircle (juce::Graphics& g, juce::Point<float> centre, float radius)
        {
            g.fillEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
        }

        void outlineCircle (juce::Graphics& g, juce::Point<float> centre, float radius, float width)
        {
            g.drawEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius, width);
        }

        constexpr float labelHeight = 13.5f;
        constexpr float comboFontShare = 0.85f, comboFontLargest = 16.0f; // of the combo box's height
        constexpr float shadowDrop = 0.9f;                                // pointer shadows, design units
    } // namespace

    FolderKnobLAF::FolderKnobLAF (juce::Colour accentColour)
        : accent (accentColour)
    {
        // The uint8 type selects the withAlpha overload that counts from 0 to 255; a float would
        // select the one from 0 to 1.
        constexpr juce::uint8 outlineAlpha = 115; // 0.45
        // These colours are computed once here. Changing accent later recolours the knobs at their
        // next paint, but not the text boxes and labels.
        setColour (juce::Slider::textBoxTextColourId, accent.brighter (0.35f));
        setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff0d0a0f));
        setColour (juce::Slider::textBoxOutlineColourId, accent.withAlpha (outlineAlpha));
        setColour (juce::Label::textColourId, accent.brighter (0.4f));
    }

    juce::Font FolderKnobLAF::getLabelFont (juce::Label& label)
    {
        // The text of a combo box is a label too: it keeps the sans-serif face its box gave it.
        if (dynamic_cast<juce::ComboBox*> (label.getParentComponent()) != nullptr)
            return label.getFont();
        // A label with no parent fails the cast above as well and gets this face.
        return monoFont (labelHeight, juce::Font::bold);
    }

    juce::Font FolderKnobLAF::getComboBoxFont (juce::ComboBox& box)
    {
        // The cap takes over just below a height of 19: a box 18 high gives 15.3, while one 20
        // high would give 17 and is held at 16.
        return sansFont (juce::jmin (comboFontShare * (float) box.getHeight(), comboFontLargest));
    }

    juce::Point<float> FolderKnobLAF::overlayCentre (juce::Rectangle<float> area) const noexcept
    {
        // This must be the same radius that drawRotarySlider uses, so the offset keeps step with
        // the pointer and rings. In an area of 100 by 80 the radius is 40, and an offset of (0.1,
        // -0.05) moves the centre 4 right and 2 up.
        const auto radius = juce::jmin (area.getWidth(), area.getHeight()) / 2.0f;
        return area.getCentre() + centreOffset * radius;
    }

    void FolderKnobLAF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                          float startAngle, float endAngle, juce::Slider& slider)
    {
        const juce::Rectangle<float> area ((float) x, (float) y, (float) width, (float) height);
        const auto radius = (float) juce::jmin (width, height) / 2.0f;
        const auto angle = startAngle + position * (endAngle - startAngle);

        // The mode is read at each paint. A slider that lacks the glow property counts as false
        // and gets the pointer alone.
        if (overlayMode)
            drawOverlay (g, overlayCentre (area), radius, angle, startAngle, endAngle, (bool) slider.getProperties().getWithDefault (glowRingProperty, false));
        else
            drawWholeKnob (g, area.getCentre(), radius, angle, startAngle, endAngle);
    }

    void FolderKnobLAF::drawOverlay (juce::Graphics& g, juce::Point<float> centre, float radius, float angle, float startAngle,
                                     float endAngle, bool withRings) const
    {
        if (withRings)
        {
            // With the default shares and a radius of 50 the ring runs at 36 and is 11 wide. The
            // widest glow, 1.9 times that, then ends at about 46.5, still inside the knob's area.
            const auto rr = radius * ringRadius, w = radius * ringWidth;
            const auto track = centredArc (centre.x, centre.y, rr, startAngle, endAngle);
            g.setColour (accent.withMultipliedSaturation (0.8f).withMultipliedBrightness (0.16f));
            g.strokePath (track, roundStroke (w));
            g.setColour (juce::Colour (0x66000000));
            g.strokePath (track, roundStroke (0.5f * w));

            // At the lowest value the value arcs have no length: nothing of them shows, not even a dot.
            if (angle > startAngle)
            {
                // Same centre, radius and start as the track, so the lit part lies exactly on it.
                // The strokes go from widest to narrowest; in another order the wide ones would
                // tint the bright core.
                const auto value = centredArc (centre.x, centre.y, rr, startAngle, angle);
                g.setColour (accent.withAlpha (0.16f));
                g.strokePath (value, roundStroke (1.9f * w));
                g.setColour (accent.withAlpha (0.85f));
                g.strokePath (value, roundStroke (w));
                g.setColour (accent.brighter (0.5f).withAlpha (0.9f));
                g.strokePath (value, roundStroke (0.42f * w));
                g.setColour (juce::Colours::white.withAlpha (0.16f));
                g.strokePath (value, roundStroke (0.16f * w));
            }
        }

        // The floor of 3 applies below a radius of about 43: at 30 the share alone would give 2.1.
        const auto pw = juce::jmax (0.07f * radius, 3.0f);
        const auto pointer = line (centre, pointOnCircle (centre.x, centre.y, radius * pointerLength, angle));
        g.setColour (accent.withAlpha (0.15f));
        g.strokePath (pointer, roundStroke (1.85f * pw));
        g.setColour (juce::Colour (0x80000000));
        // The shadow is moved straight down whatever the angle, so the light seems to come from
        // above at each setting. It goes on before the pointer, which would otherwise be darkened
        // by it.
        g.strokePath (pointer, roundStroke (pw), juce::AffineTransform::translation (0.0f, shadowDrop));
        g.setColour (accent.brighter (0.12f));
        g.strokePath (pointer, roundStroke (pw));
        g.setColour (juce::Colours::white.withAlpha (0.16f));
        g.strokePath (pointer, roundStroke (0.32f * pw));
    }

    void FolderKnobLAF::drawWholeKnob (juce::Graphics& g, juce::Point<float> centre, float radius, float angle, float startAngle, float endAngle) const
    {
        const auto cx = centre.x, cy = centre.y;
        // At a radius of 50 the body reaches 36.5 and the cap 27.5, and the ticks run from 40 to
        // 45, clear of the body.
        const auto rb = 0.73f * radius; // body
        const auto cr = 0.55f * radius; // cap

        // A radial gradient centred below the middle, with its last colour at the body's top, 1.34
        // rb away. The bottom edge is only 0.66 rb from that centre, about halfway along, so it
        // stays lighter than the top.
        juce::ColourGradient body (juce::Colour (0xff16121d), cx, cy + 0.34f * rb, juce::Colour (0xff040308), cx, cy - rb, true);
        body.addColour (0.6, juce::Colour (0xff0a0811));
        g.setGradientFill (body);
        fillCircle (g, centre, rb);

        // A shaded rim all round but the top, and a faint glint of the accent on the lower left.
        constexpr float rimFrom = -2.15f, rimTo = 2.15f, glintFrom = 2.4f, glintTo = 3.9f; // radians
        g.setColour (juce::Colour (0xbe000000));
        // Insetting the radius by half the stroke width puts the outer edge of the stroke exactly
        // on the body's edge.
        g.strokePath (centredArc (cx, cy, rb - 1.3f, rimFrom, rimTo), squareStroke (2.6f));
        g.setColour (accent.withAlpha (0.12f));
        g.strokePath (centredArc (cx, cy, rb - 1.0f, glintFrom, glintTo), squareStroke (1.3f));

        // Eleven ticks, the ends and the middle brighter.
        constexpr int tickCount = 11;
        for (int i = 0; i < tickCount; ++i)
        {
            // Integer halving makes 5 the middle of 0 to 10, so the major ticks mark positions 0,
            // 0.5 and 1.
            const auto major = i == 0 || i == tickCount / 2 || i == tickCount - 1;
            // The same interpolation as the pointer's angle, so tick 3 sits where the pointer
            // stands at position 0.3.
            const auto tickAngle = startAngle + (endAngle - startAngle) * (float) i / (float) (tickCount - 1);
            g.setColour (accent.withAlpha (major ? 0.52f : 0.24f));
            g.drawLine ({ pointOnCircle (cx, cy, 0.8f * radius, tickAngle), pointOnCircle (cx, cy, 0.9f * radius, tickAngle) }, major ? 1.8f : 1.0f);
        }

        constexpr float capShadowDrop = 3.4f;
        g.setColour (juce::Colour (0x9c000000));
        // Larger than the cap by 0.8 and 3.4 lower, so it shows 4.2 below the cap while its top
        // stays 2.6 inside and is covered. It has to be painted before the cap.
        fillCircle (g, { cx, cy + capShadowDrop }, cr + 0.8f);

        juce::ColourGradient cap (juce::Colour (0xff34303e), cx - 0.55f * cr, cy - 0.55f * cr, juce::Colour (0xff08070d), cx + 0.6f * cr, cy + 0.62f * cr, false);
        cap.addColour (0.5, juce::Colour (0xff1a1725));
        g.setGradientFill (cap);
        fillCircle (g, centre, cr);

        // Both colours are white and only the alpha falls to zero, so the gloss fades out without
        // a grey fringe.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x30ffffff), cx - 0.42f * cr, cy - 0.52f * cr, juce::Colour (0x00ffffff), cx + 0.05f * cr, cy + 0.12f * cr, true));
        g.fillEllipse (cx - 0.9f * cr, cy - 0.92f * cr, 1.2f * cr, cr);

        g.setColour (juce::Colour (0x70000000));
        outlineCircle (g, centre, cr + 0.6f, 1.0f);
        constexpr juce::uint8 capRingAlpha = 71; // 0.28
        g.setColour (accent.withAlpha (capRingAlpha));
        outlineCircle (g, centre, cr, 1.1f);

        const auto pw = juce::jmax (0.072f * radius, 3.0f);
        // The pointer stays on the cap: at a radius of 50 it ends at 23.1, and its rounded end
        // adds 1.8, short of the cap's 27.5.
        const auto pointer = line (pointOnCircle (cx, cy, 0.06f * cr, angle), pointOnCircle (cx, cy, 0.84f * cr, angle));
        g.setColour (juce::Colour (0x82000000));
        g.strokePath (pointer, roundStroke (pw), juce::AffineTransform::translation (0.0f, shadowDrop));
        g.setColour (accent.withMultipliedSaturation (0.85f).brighter (0.1f));
        g.strokePath (pointer, roundStroke (pw));
        g.setColour (juce::Colours::white.withAlpha (0.16f));
        g.strokePath (pointer, roundStroke (0.38f * pw));
    }
} // namespace tharnly
