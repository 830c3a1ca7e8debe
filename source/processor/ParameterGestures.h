#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tharnly
{
    /** One complete host-notifying gesture writing a plain value through the parameter's own range;
        nothing when the tree has no parameter of that ID. */
    inline void writePlainValue (juce::AudioProcessorValueTreeState& state, const juce::String& id, float plainValue)
    {
        auto* parameter = state.getParameter (id);
        if (parameter == nullptr)
            return;

        const auto normalised = juce::jlimit (0.0f, 1.0f, parameter->convertTo0to1 (plainValue));
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (normalised);
        parameter->endChangeGesture();
    }

    /** The same for a switch; a parameter of that ID that is not a switch is left alone. */
    inline void writeSwitch (juce::AudioProcessorValueTreeState& state, const juce::String& id, bool isOn)
    {
        auto* parameter = dynamic_cast<juce::AudioParameterBool*> (state.getParameter (id));
        if (parameter == nullptr)
            return;

        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (isOn ? 1.0f : 0.0f);
        parameter->endChangeGesture();
    }
} // namespace tharnly
