#include "processor/OrvexProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using tharnly::OrvexProcessor;

namespace
{
    using Settings = std::vector<std::pair<const char*, float>>;

    void setParameter (OrvexProcessor& processor, const char* id, float value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** Runs a fresh processor with the settings over a generated stereo input; returns both output channels. */
    std::array<std::vector<float>, 2> render (const Settings& settings,
                                              double rate,
                                              int blockSize,
                                              int totalSamples,
                                              const std::function<float (int channel, int sample)>& input)
    {
        OrvexProcessor processor;
        for (const auto& [id, value] : settings)
            setParameter (processor, id, value);
        processor.prepareToPlay (rate, blockSize);

        std::array<std::vector<float>, 2> output;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int start = 0; start < totalSamples; start += blockSize)
        {
            const auto n = juce::jmin (blockSize, totalSamples - start);
            buffer.setSize (2, n, false, false, true);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (c, i, input (c, start + i));
            processor.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                output[(size_t) c].insert (output[(size_t) c].end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + n);
        }
        return output;
    }

    int latencyAt (double rate)
    {
        OrvexProcessor processor;
        processor.prepareToPlay (rate, 512);
        return processor.getLatencySamples();
    }

    /** A quiet, busy stereo signal that keeps the output guard linear. */
    float testSignal (int channel, int sample)
    {
        const auto t = (double) sample;
        return (float) (0.08 * std::sin (0.031 * t + channel) + 0.05 * std::sin (0.0071 * t) + 0.02 * std::sin (0.37 * t * (1 + channel)));
    }
} // namespace

TEST (MixAndDelta, DryMixDeliversTheImpulseExactlyAtTheLatency)
{
    struct Case
    {
        double rate;
        int blockSize;
    };
    for (const auto& c : { Case { 44100.0, 512 }, Case { 44100.0, 100 }, Case { 48000.0, 256 } })
    {
        const auto latency = latencyAt (c.rate);
        ASSERT_GT (latency, 0);

        // Mix 0 with full stereo width: the width is pulled back to neutral, so channel 1 stays silent.
        const Settings settings { { "mix", 0.0f }, { "machineDrift", 0.0f }, { "autoGain", 0.0f }, { "driftStereo", 100.0f } };
        const auto out = render (settings, c.rate, c.blockSize, latency + 600, [] (int channel, int sample)
                                 { return channel == 0 && sample == 0 ? 0.5f : 0.0f; });

        for (int i = 0; i < latency; ++i)
            ASSERT_NEAR (out[0][(size_t) i], 0.0f, 1.0e-6f) << "sample " << i << " at " << c.rate;
        EXPECT_NEAR (out[0][(size_t) latency], 0.5f, 1.0e-5f) << c.rate << " / " << c.blockSize;
        // The output guard's DC blocker leaves only a tiny tail after the impulse.
        EXPECT_LT (std::abs (out[0][(size_t) latency + 1]), 0.001f);
        for (auto x : out[1])
            ASSERT_NEAR (x, 0.0f, 1.0e-6f);
    }
}

TEST (MixAndDelta, DeltaIsTheWetOutputMinusTheDelayedDry)
{
    constexpr double rate = 44100.0;
    const int total = 20000;
    const Settings common { { "autoGain", 0.0f }, { "driftStereo", 50.0f } };

    auto with = [&common] (Settings extra)
    {
        extra.insert (extra.begin(), common.begin(), common.end());
        return extra;
    };

    const auto wet = render (with ({ { "mix", 100.0f } }), rate, 512, total, testSignal);
    const auto dry = render (with ({ { "mix", 0.0f } }), rate, 512, total, testSignal);
    // The mix is ignored in delta mode.
    const auto delta = render (with ({ { "deltaMode", 1.0f }, { "mix", 30.0f } }), rate, 512, total, testSignal);

    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < (size_t) total; ++i)
            ASSERT_NEAR (delta[c][i], wet[c][i] - dry[c][i], 1.0e-4f) << "channel " << c << " sample " << i;
    // The dry path really is the input, not a copy of the wet signal.
    double dryEnergy = 0.0;
    for (auto x : dry[0])
        dryEnergy += (double) x * x;
    EXPECT_GT (dryEnergy, 1.0);
}

TEST (MixAndDelta, GateBlendAtZeroTakesGateAndEchoOut)
{
    constexpr double rate = 44100.0;
    const int total = 30000;
    const Settings without { { "gateBlend", 0.0f }, { "gateEnable", 0.0f }, { "gateDelayEnable", 0.0f }, { "autoGain", 0.0f } };
    const Settings with { { "gateBlend", 0.0f },
                          { "gateEnable", 1.0f },
                          { "gateThreshold", 0.0f },
                          { "gateRange", 80.0f },
                          { "gateDelayEnable", 1.0f },
                          { "gateDelayMix", 100.0f },
                          { "gateDelayFeedback", 70.0f },
                          { "autoGain", 0.0f } };

    const auto a = render (without, rate, 512, total, testSignal);
    const auto b = render (with, rate, 512, total, testSignal);
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < (size_t) total; ++i)
            ASSERT_NEAR (a[c][i], b[c][i], 1.0e-6f) << "channel " << c << " sample " << i;
}
