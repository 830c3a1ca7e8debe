#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tharnly
{
    /** A captioned rotary knob: the slider with its value box, an optional marking plate under it and the
        caption strip at the bottom. The knob's face is drawn by whatever look its slider has. */
    class VellKnob : public juce::Component
    {
    public:
        VellKnob (const juce::String& caption, const juce::String& plateText = {});

        void paint (juce::Graphics&) override;
        void resized() override;

        juce::Slider slider;
        juce::Label captionLabel;
        /** The marking plate's text; empty for no plate. */
        juce::String valueText;

        /** The plate's size in design units. */
        static constexpr int plateWidth = 58, plateHeight = 14;

    private:
        JUCE_DECLARE_NON_COPYABLE (VellKnob)
    };
} // namespace tharnly
