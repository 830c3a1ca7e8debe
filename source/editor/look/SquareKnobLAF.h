#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tharnly
{
    /**
        The editor's own look: the colour scheme of every main-window widget without a look of its own, and
        the main panel's knobs (a dark well with a brass scale, the cap picture and a lit pointer). Without
        the cap picture it draws a complete knob by itself.
    */
    class SquareKnobLAF : public juce::LookAndFeel_V4
    {
    public:
        SquareKnobLAF();

        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float position,
                               float startAngle, float endAngle, juce::Slider&) override;
        juce::Font getLabelFont (juce::Label&) override;

        /** The decoded knob cap picture; null until the editor installs the artwork. */
        juce::Image knobCap;
        /** Scales the knob drawing and the cap picture; the editor sets 0.8 together with the cap. */
        float capScale = 1.0f;

        /** The slider property that sizes the cap picture, as a fraction of the knob's smaller side. */
        static inline const juce::Identifier diamScaleProperty { "diamScale" };

    private:
        void drawKnobWithCap (juce::Graphics&, float cx, float cy, float side, float angle, float startAngle,
                              float endAngle, juce::Slider&);
        void drawKnobWithoutCap (juce::Graphics&, float cx, float cy, float side, float angle, float startAngle,
                                 float endAngle);

        JUCE_DECLARE_NON_COPYABLE (SquareKnobLAF)
    };
} // namespace tharnly
