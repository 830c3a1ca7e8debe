#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tharnly
{
    /** An on/off switch drawn as a small panel with a lamp and a caption. */
    class LEDButton : public juce::ToggleButton
    {
    public:
        explicit LEDButton (const juce::String& caption);
        ~LEDButton() override;

        /** Called after a click that switched the LED on (not when anything else changes its state). */
        std::function<void()> onSwitchedOn;
        /** With useCustomColour, the lamp and text colours derive from this one. */
        juce::Colour ledColour { 0x00000000 };
        bool useCustomColour = false;

        void mouseUp (const juce::MouseEvent&) override;
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    private:
        JUCE_DECLARE_NON_COPYABLE (LEDButton)
    };
} // namespace tharnly
