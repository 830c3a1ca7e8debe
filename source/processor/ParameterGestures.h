#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tharnly
{
    /** One complete host-notifying gesture writing a normalised value. */
    inline void writeNormalised (juce::AudioProcessorParameter& parameter, float normalised)
    {
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (normalised);
        parameter.endChangeGesture();
    }

    /** The same for a plain value through the parameter's own range; nothing when the tree has no
        parameter of that ID. */
    inline void writePlainValue (juce::AudioProcessorValueTreeState& state, const juce::String& id, float plainValue)
    {
        if (auto* parameter = state.getParameter (id))
            writeNormalised (*parameter, juce::jlimit (0.0f, 1.0f, parameter->convertTo0to1 (plainValue)));
    }

    /** The same for a switch; a parameter of that ID that is not a switch is left alone. */
    inline void writeSwitch (juce::AudioProcessorValueTreeState& state, const juce::String& id, bool isOn)
    {
        if (auto* parameter = dynamic_cast<juce::AudioParameterBool*> (state.getParameter (id)))
            writeNormalised (*parameter, isOn ? 1.0f : 0.0f);
    }
} // namespace tharnly
