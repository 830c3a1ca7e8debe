#pragma once
// The settings the benchmark and the reference render share: 48 kHz, 64-sample blocks, a two-tone
// stereo test signal, and the parameter sets measured (the defaults, and every stage engaged).
#include "processor/OrvexProcessor.h"

#include <map>
#include <string>

namespace tharnly::bench
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 64;

    using Settings = std::map<std::string, float>;

    /** Every stage engaged: sampler, texture, filter, tone, gate, echo and output stages all do real work. */
    inline const Settings& allEngagedSettings()
    {
        static const Settings settings {
            { "crunch", 70.0f },
            { "samplerSpeed", 7.0f },              // varispeed up a fifth
            { "stutterEnable", 1.0f },
            { "recycleBlend", 60.0f },
            { "modernPitch", -5.0f },
            { "sliderQualityMode", 2.0f },         // High
            { "pitchBody", 60.0f },
            { "antiThin", 60.0f },
            { "pitchSmooth", 60.0f },
            { "analogRecover", 60.0f },
            { "transientHold", 60.0f },
            { "bitMode", 1.0f },                   // Hard
            { "jitter", 40.0f },
            { "jitterTrans", 50.0f },
            { "noise", 30.0f },
            { "machineDrift", 50.0f },
            { "driftTone", 50.0f },
            { "driftStereo", 80.0f },              // widener past neutral
            { "filterEnabled", 1.0f },
            { "filterModel", 1.0f },               // Vintage
            { "filterCutoff", 3000.0f },
            { "toneModel", 1.0f },                 // British
            { "toneAmount", 60.0f },
            { "gateEnable", 1.0f },
            { "gateAutoThresh", 1.0f },
            { "gateDelayEnable", 1.0f },
            { "gateDelayRouting", 1.0f },          // Ping Pong
            { "gateDelayMix", 40.0f },
            { "autoGain", 1.0f },
        };
        return settings;
    }

    inline const Settings& defaultSettings()
    {
        static const Settings settings;
        return settings;
    }

    /** Sets each parameter by its id; an unknown id is a fault in the set, not something to skip quietly. */
    inline void applySettings (OrvexProcessor& processor, const Settings& settings)
    {
        for (const auto& [id, value] : settings)
        {
            auto* parameter = processor.apvts.getParameter (id);
            jassert (parameter != nullptr);
            if (parameter == nullptr)
                throw std::runtime_error ("unknown parameter id " + id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }
    }

    /** Two tones, 220 Hz left and 331 Hz right (the third and further channels repeat them), at a moderate
        level; `frame` counts from the start. */
    inline void fillTestSignal (juce::AudioBuffer<float>& buffer, int64_t& frame, double rate = sampleRate)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++frame)
        {
            const auto t = (double) frame / rate;
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            {
                const auto hertz = channel % 2 == 0 ? 220.0 : 331.0;
                buffer.setSample (channel, i, (float) (0.3 * std::sin (juce::MathConstants<double>::twoPi * hertz * t)));
            }
        }
    }
} // namespace tharnly::bench
