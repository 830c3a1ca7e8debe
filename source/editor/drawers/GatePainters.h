#pragma once

#include "editor/drawers/GateLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tharnly::GatePainters
{
    // The faces the gate drawer paints for its invisible controls and under its knobs, in panel units
    // (the drawer moves the graphics origin to the panel's corner first).

    /** A combo box face: a dark field with its text on the left and an arrow on the right. */
    void drawComboFace (juce::Graphics&, juce::Rectangle<float> area, const juce::String& text);

    /** An LED switch face: a dark field with a dot, lit or not, and the switch's text. */
    void drawLedLabel (juce::Graphics&, juce::Rectangle<float> area, const juce::String& text, bool on);

    /** The lamp of the GATE or DELAY button. */
    void drawLamp (juce::Graphics&, juce::Rectangle<float> area, bool on);

    /** A value text made to fit a width: squeezed a little if that is enough, else cut after its last word
        that fits (a tempo text "1/8 250ms@120" keeps "1/8 250ms"), never in the middle of a number. */
    struct FittedText
    {
        juce::String text;
        float horizontalScale = 1.0f;
    };
    FittedText fitValueText (const juce::String& text, const juce::Font&, float width);

    /** The value box under a knob: the slider's text for its value, dimmed when the slider is disabled. */
    void drawValueBox (juce::Graphics&, juce::Slider&, float centreX, float top);

    /** A caption over a group of echo knobs with a line to each end and a tick down at either end. */
    void drawGroupBracket (juce::Graphics&, const GateLayout::GroupBracket&);

    /** The round seat a knob turns in: a dark floor a little wider than its face, with a shaded lip. */
    void drawKnobSeat (juce::Graphics&, juce::Point<float> centre, float faceRadius);

    /** A face for the CLOSE button when the rendering (which carries one) is missing. */
    void drawCloseFace (juce::Graphics&, juce::Rectangle<float> area);
} // namespace tharnly::GatePainters
