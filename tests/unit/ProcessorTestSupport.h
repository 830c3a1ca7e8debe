#pragma once

#include "processor/OrvexProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <functional>
#include <optional>

namespace tharnly::testing
{
    /** A processor whose capture writer the test steps itself, so the test decides when a take is written. */
    struct SteppedProcessor : OrvexProcessor
    {
        SteppedProcessor() { getCaptureWriter().stepOnCallersThread(); }
    };

    /** Sets a parameter to a value in its own units, as a host would, through the normalised range. */
    inline void setParameter (OrvexProcessor& processor, const juce::String& id, float value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        jassert (parameter != nullptr);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** Runs a whole signal through the processor in blocks of a fixed size, in place. */
    inline void processInBlocks (OrvexProcessor& processor, juce::AudioBuffer<float>& signal, int blockSize, bool bypassed = false)
    {
        juce::MidiBuffer midi;
        for (int start = 0; start < signal.getNumSamples(); start += blockSize)
        {
            const auto length = juce::jmin (blockSize, signal.getNumSamples() - start);
            juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), signal.getNumChannels(), start, length);
            if (bypassed)
                processor.processBlockBypassed (block, midi);
            else
                processor.processBlock (block, midi);
        }
    }

    /** A buffer of silence with a unit impulse at one sample on every channel. */
    inline juce::AudioBuffer<float> impulseSignal (int numChannels, int numSamples, int impulseAt = 0)
    {
        juce::AudioBuffer<float> signal (numChannels, numSamples);
        signal.clear();
        for (int channel = 0; channel < numChannels; ++channel)
            signal.setSample (channel, impulseAt, 1.0f);
        return signal;
    }

    /** Index of the sample with the largest magnitude in a channel. */
    inline int peakIndex (const juce::AudioBuffer<float>& signal, int channel)
    {
        int best = 0;
        for (int i = 1; i < signal.getNumSamples(); ++i)
            if (std::abs (signal.getSample (channel, i)) > std::abs (signal.getSample (channel, best)))
                best = i;
        return best;
    }

    inline bool allFinite (const juce::AudioBuffer<float>& signal)
    {
        for (int channel = 0; channel < signal.getNumChannels(); ++channel)
            for (int i = 0; i < signal.getNumSamples(); ++i)
                if (! std::isfinite (signal.getSample (channel, i)))
                    return false;
        return true;
    }

    /** A play head with a fixed tempo (or none) and transport state. */
    class FakePlayHead : public juce::AudioPlayHead
    {
    public:
        std::optional<double> bpm;
        bool playing = true;
        bool hasPosition = true;

        juce::Optional<PositionInfo> getPosition() const override
        {
            if (! hasPosition)
                return {};
            PositionInfo info;
            info.setIsPlaying (playing);
            if (bpm.has_value())
                info.setBpm (*bpm);
            return info;
        }
    };
} // namespace tharnly::testing
