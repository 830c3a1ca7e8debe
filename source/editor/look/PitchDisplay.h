#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace tharnly
{
    /** A readout under a fader: the parameter as signed semitones, or in musical mode as an interval name
        with a direction. Refreshes itself every 41 ms. */
    class PitchDisplay : public juce::Label,
                         private juce::Timer
    {
    public:
        PitchDisplay (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, const juce::String& caption);
        ~PitchDisplay() override;

        /** Asked at every refresh whether to show interval names. */
        std::function<bool()> isMusicalMode;

        /** The text for a value in semitones. */
        juce::String textFor (float semitones, bool musical) const;
        /** Reads the parameter and shows it (what the timer does). */
        void refresh();

        void resized() override
        {
            juce::Label::resized();
            refresh();
        }

    private:
        void timerCallback() override { refresh(); }

        const juce::String paramId;
        const juce::String caption;
        std::atomic<float>* value = nullptr;

        JUCE_DECLARE_NON_COPYABLE (PitchDisplay)
    };

    /** The name of an interval of a whole number of semitones, without direction. */
    juce::String intervalName (int semitones);
} // namespace tharnly
