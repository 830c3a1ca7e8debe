/*
 * Paints the faces, lamps, value boxes, brackets and knob seats of a drawer panel with plain
 * vector drawing. The functions keep no state: what they draw follows from their arguments and the
 * constants here and in GateLayout. Each painter sets its own colours and fonts and leaves the
 * last ones set on the Graphics, so a caller must not count on its earlier colour or font
 * afterwards. Fills go down first, then outlines, then text or symbols on top. Only the value box
 * needs a second function here, which shortens or squeezes its text before drawing.
 */
#include "editor/drawers/GatePainters.h"

#include "editor/look/MonoFont.h"

namespace tharnly::GatePainters
{
    void drawComboFace (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text)
    {
        constexpr float corner = 2.5f;
        g.setColour (juce::Colour (0xe3180f08));
        g.fillRoundedRectangle (area, corner);
        g.setColour (juce::Colour (0xb8c89a54));
        // The stroke is centred on the area's edge, so 0.4 units of it fall outside; a repaint
        // limited to the bare area would miss them.
        g.drawRoundedRectangle (area, corner, 0.8f);

        constexpr float textInset = 8.0f, arrowRoom = 18.0f;
        g.setColour (juce::Colour (0xfff1cb81));
        g.setFont (monoFont (10.5f));
        // Text keeps 8 units from either side and 18 more for the arrow: a face 176 wide leaves
        // 142. The inner and outer floors at zero stop a very narrow face from giving a negative
        // width.
        g.drawText (text, juce::Rectangle<float> (area.getX() + textInset, area.getY(), juce::jmax (0.0f, juce::jmax (0.0f, area.getWidth() - 2.0f * textInset) - arrowRoom), area.getHeight()),
                    juce::Justification::centredLeft, false);

        const auto mid = area.getY() + area.getHeight() / 2.0f;
        juce::Path arrow;
        arrow.addTriangle (area.getRight() - 18.0f, mid - 3.0f, area.getRight() - 7.0f, mid - 3.0f, area.getRight() - 12.5f, mid + 3.0f);
        g.setColour (juce::Colour (0xffeac673));
        g.fillPath (arrow);
    }

    void drawLedLabel (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, bool on)
    {
        constexpr float corner = 3.0f;
        g.setColour (juce::Colour (0xe50e0905));
        g.fillRoundedRectangle (area, corner);
        g.setColour (juce::Colour (0x9d7e5a2d));
        g.drawRoundedRectangle (area, corner, 0.85f);

        const auto mid = area.getY() + area.getHeight() / 2.0f;
        constexpr float dotSize = 6.0f, glowSize = 14.0f;
        if (on)
        {
            // The translucent glow goes under the dot; painted after it, it would tint the dot.
            g.setColour (juce::Colour (0x47ffc84f));
            g.fillEllipse (area.getX() + 7.0f, mid - glowSize / 2.0f, glowSize, glowSize);
        }
        g.setColour (juce::Colour (on ? 0xffffc84f : 0xff49341b));
        g.fillEllipse (area.getX() + 10.0f, mid - dotSize / 2.0f, dotSize, dotSize);

        constexpr float textLeft = 21.0f, textRoom = 24.0f;
        g.setColour (juce::Colour (0xfff0cb80));
        g.setFont (monoFont (9.0f, juce::Font::bold));
        // Text starts 21 units in and gives up 24 of the width, so it ends 3 units before the
        // right edge: a face 51 wide leaves 27. The casts drop fractions.
        g.drawText (text, juce::Rectangle<int> ((int) (area.getX() + textLeft), (int) area.getY(), (int) (area.getWidth() - textRoom), (int) area.getHeight()),
                    juce::Justification::centredLeft, false);
    }

    void drawLamp (juce::Graphics& g, juce::Rectangle<float> area, bool on)
    {
        g.setColour (juce::Colour (on ? 0xffffb84d : 0xff3b210d));
        g.fillRoundedRectangle (area, 3.0f);
        if (on)
        {
            // A highlight over the middle 40 percent.
            g.setColour (juce::Colour (0xb2ffffff));
            g.fillRoundedRectangle (area.getX() + 0.3f * area.getWidth(), area.getY() + 0.3f * area.getHeight(), 0.4f * area.getWidth(), 0.4f * area.getHeight(), 1.5f);
        }
    }

    // Returns the longest leading part of the text that fits at a horizontal scale from 0.85 to 1,
    // cutting at separators from the end. For a width of 52, a text 60 wide passes, since 60 x
    // 0.85 = 51, and gets scale 52 / 60, about 0.87. Empty text returns at once with scale 1.
    FittedText fitValueText (const juce::String& text, const juce::Font& font, float width)
    {
        constexpr float narrowest = 0.85f; // the most a text may be squeezed before it is cut
        auto candidate = text;
        for (;;)
        {
            const auto textWidth = font.getStringWidthFloat (candidate);
            if (textWidth * narrowest <= width)
                return { candidate, textWidth > width ? width / textWidth : 1.0f };

            // Cut before the last separator: a space, or the "@" before a tempo.
            const auto cut = juce::jmax (candidate.lastIndexOfChar (' '), candidate.lastIndexOfChar ('@'));
            // The index is -1 without a separator and 0 when it leads the text, where a cut would
            // leave nothing.
            if (cut <= 0)
                return { candidate, 1.0f }; // one word too long: the box clips it
            // Each pass shortens the text, so the loop ends. "1/4 @ 120" becomes "1/4 @", then
            // "1/4" once the trailing space is trimmed.
            candidate = candidate.substring (0, cut).trimEnd();
        }
    }

    void drawValueBox (juce::Graphics& g, juce::Slider& slider, float centreX, float top)
    {
        constexpr float dimmed = 0.35f, corner = 1.5f;
        const auto box = juce::Rectangle<float> (GateLayout::valueBoxWidth, GateLayout::valueBoxHeight).withPosition (centreX - GateLayout::valueBoxWidth / 2.0f, top);
        g.setColour (juce::Colour (0xee130c06));
        g.fillRoundedRectangle (box, corner);
        g.setColour (juce::Colour (0xc9c48d42));
        g.drawRoundedRectangle (box, corner, 0.75f);

        // Too long a text (a tempo division with its length) is squeezed or cut, never ellipsised.
        constexpr float textInset = 2.0f;
        const auto font = monoFont (9.5f, juce::Font::bold);
        // The text is measured in the same unscaled font that is then squeezed for drawing; with
        // another font the scale would not match. The box leaves 56 - 4 = 52 units.
        const auto fitted = fitValueText (slider.getTextFromValue (slider.getValue()), font, box.getWidth() - 2.0f * textInset);
        // A disabled slider dims only its text, not the box.
        g.setColour (juce::Colour (0xffffd37b).withAlpha (slider.isEnabled() ? 1.0f : dimmed));
        g.setFont (font.withHorizontalScale (fitted.horizontalScale));
        g.drawText (fitted.text, box, juce::Justification::centred, false);
    }

    // Draws the line in two halves around the caption, with a tick down at each end. The heights
    // are fixed in panel units, so the Graphics must have the panel's origin.
    void drawGroupBracket (juce::Graphics& g, const GateLayout::GroupBracket& bracket)
    {
        constexpr int lineY = 388, tickBottom = 396, captionTop = 382, captionHeight = 12, charWidth = 8, padding = 10, gap = 4;
        const auto mid = (bracket.left + bracket.right) / 2;
        // Width is estimated from the character count, not measured. LEFT, from 18 to 194, has its
        // middle at 106 and a width of 4 x 8 + 10 = 42, so the line stops at 81 and resumes at
        // 131.
        const auto width = charWidth * (int) juce::String (bracket.caption).length() + padding;

        g.setColour (juce::Colour (0xc2d3a65d));
        g.setFont (monoFont (9.0f, juce::Font::bold));
        g.drawText (bracket.caption, juce::Rectangle<int> (mid - width / 2, captionTop, width, captionHeight), juce::Justification::centred, false);

        g.setColour (juce::Colour (0xff564326));
        g.drawLine ((float) bracket.left, (float) lineY, (float) (mid - width / 2 - gap), (float) lineY, 1.0f);
        g.drawLine ((float) (mid + width / 2 + gap), (float) lineY, (float) bracket.right, (float) lineY, 1.0f);
        g.drawLine ((float) bracket.left, (float) lineY, (float) bracket.left, (float) tickBottom, 1.0f);
        g.drawLine ((float) bracket.right, (float) lineY, (float) bracket.right, (float) tickBottom, 1.0f);
    }

    // The seat is opaque and wider than the face, so it must be painted before the knob face it
    // surrounds.
    void drawKnobSeat (juce::Graphics& g, juce::Point<float> centre, float faceRadius)
    {
        constexpr float gap = 2.2f, lipWidth = 1.1f;
        const auto radius = faceRadius + gap;
        const auto seat = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);
        g.setColour (juce::Colour (0xff0a0705));
        g.fillEllipse (seat);
        // The lip is in shade above and catches the light below.
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.75f), centre.x, seat.getY(), juce::Colour (0x40e6c28c), centre.x, seat.getBottom(), false));
        // Growing the ellipse by half the stroke puts the lip's inner edge on the seat's rim
        // instead of over it.
        g.drawEllipse (seat.expanded (lipWidth / 2.0f), lipWidth);
    }

    void drawCloseFace (juce::Graphics& g, juce::Rectangle<float> area)
    {
        constexpr float corner = 4.0f;
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2c241b), 0.0f, area.getY(), juce::Colour (0xff15110c), 0.0f, area.getBottom(), false));
        g.fillRoundedRectangle (area, corner);
        g.setColour (juce::Colour (0xb36a4820));
        // Pulled in by half the stroke's width, the outline stays within the area.
        g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);
        g.setColour (juce::Colour (0xffe7c07a));
        g.setFont (monoFont (10.0f, juce::Font::bold));
        g.drawText ("CLOSE", area, juce::Justification::centred, false);
    }
} // namespace tharnly::GatePainters
