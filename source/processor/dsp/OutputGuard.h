#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tharnly
{
    /** Keeps the output finite and below full scale. For now a plain clamp. */
    class OutputGuard
    {
    public:
        void prepare (double sampleRate, int /*numChannels*/) { rate = sampleRate; }
        void reset() noexcept {}

        /** Processes the block in place; returns true when it met a fault. */
        bool process (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
        {
            bool fault = false;
            for (int c = 0; c < numChannels; ++c)
            {
                auto* samples = buffer.getWritePointer (c);
                for (int i = 0; i < numSamples; ++i)
                {
                    if (! std::isfinite (samples[i]))
                    {
                        samples[i] = 0.0f;
                        fault = true;
                    }
                    samples[i] = juce::jlimit (-1.0f, 1.0f, samples[i]);
                }
            }
            return fault;
        }

    private:
        double rate = 44100.0;
    };
} // namespace tharnly
