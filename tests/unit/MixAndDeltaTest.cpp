/*
 * Runs the whole processor offline on generated stereo signals and checks how the mix, delta, gate
 * blend and gain match settings shape its output. Nearly every run goes through one helper that
 * sets the parameters, prepares, then processes in blocks. A new processor serves each run, so no
 * state carries over and two outputs can be compared sample by sample. Such comparisons hold only
 * while both runs share rate, block size, length and input.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using tharnly::OrvexProcessor;
using namespace tharnly::testing;

namespace
{
    using Settings = std::vector<std::pair<const char*, float>>;

    /** Runs a fresh processor with the settings over a generated stereo input; returns the output. */
    juce::AudioBuffer<float> render (const Settings& settings,
                                     double rate,
                                     int blockSize,
                                     int totalSamples,
                                     const std::function<float (int channel, int sample)>& input)
    {
        OrvexProcessor processor;
        for (const auto& [id, value] : settings)
            setParameter (processor, id, value);
        processor.prepareToPlay (rate, blockSize);

        // A new buffer's contents are undefined, so the loops below must write every sample of
        // both channels.
        juce::AudioBuffer<float> signal (2, totalSamples);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < totalSamples; ++i)
                signal.setSample (c, i, input (c, i));
        // Processing is in place, so the result keeps the input's length: it starts with the
        // latency, and the input's last samples never come out.
        processInBlocks (processor, signal, blockSize);
        return signal;
    }

    // Measured with default settings and blocks of 512, yet used for blocks of 100 and 256 too, so
    // the impulse test also requires a latency that does not depend on block size.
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
        // The amplitudes add up to at most 0.15. Channel 1 has a shifted first tone and a doubled
        // third one, so swapped channels would show.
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
        // With zero latency the silence loop below would run no checks and pass.
        ASSERT_GT (latency, 0);

        // Mix 0 with full stereo width: the width is pulled back to neutral, so channel 1 stays silent.
        const Settings settings { { "mix", 0.0f }, { "machineDrift", 0.0f }, { "autoGain", 0.0f }, { "driftStereo", 100.0f } };
        const auto out = render (settings, c.rate, c.blockSize, latency + 600, [] (int channel, int sample)
                                 { return channel == 0 && sample == 0 ? 0.5f : 0.0f; });

        for (int i = 0; i < latency; ++i)
            ASSERT_NEAR (out.getSample (0, i), 0.0f, 1.0e-6f) << "sample " << i << " at " << c.rate;
        EXPECT_NEAR (out.getSample (0, latency), 0.5f, 1.0e-5f) << c.rate << " / " << c.blockSize;
        // The output guard's DC blocker leaves only a tiny tail after the impulse.
        EXPECT_LT (std::abs (out.getSample (0, latency + 1)), 0.001f);
        EXPECT_LT (out.getMagnitude (1, 0, out.getNumSamples()), 1.0e-6f);
    }
}

TEST (MixAndDelta, DeltaIsTheWetOutputMinusTheDelayedDry)
{
    constexpr double rate = 44100.0;
    const int total = 20000;
    const Settings common { { "autoGain", 0.0f }, { "driftStereo", 50.0f } };

    auto with = [&common] (Settings extra)
    {
        // The common settings go in front, so an extra with the same id would be set after them.
        extra.insert (extra.begin(), common.begin(), common.end());
        return extra;
    };

    const auto wet = render (with ({ { "mix", 100.0f } }), rate, 512, total, testSignal);
    // The input's RMS is about sqrt((0.0064 + 0.0025 + 0.0004) / 2) = 0.068, which leaves the
    // closing 0.05 check room for the silent start.
    const auto dry = render (with ({ { "mix", 0.0f } }), rate, 512, total, testSignal);
    // The mix is ignored in delta mode.
    const auto delta = render (with ({ { "deltaMode", 1.0f }, { "mix", 30.0f } }), rate, 512, total, testSignal);

    // Subtracting finished outputs works only while the guard is linear: a louder signal reaching
    // its limiter would break the equality.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < total; ++i)
            ASSERT_NEAR (delta.getSample (c, i), wet.getSample (c, i) - dry.getSample (c, i), 1.0e-4f) << "channel " << c << " sample " << i;
    // The dry path really carries the input.
    EXPECT_GT (dry.getRMSLevel (0, 0, total), 0.05f);
}

TEST (MixAndDelta, GateBlendAtZeroTakesGateAndEchoOut)
{
    constexpr double rate = 44100.0;
    const int total = 30000;
    const Settings without { { "gateBlend", 0.0f }, { "gateEnable", 0.0f }, { "gateDelayEnable", 0.0f }, { "autoGain", 0.0f } };
    // The gate and echo are set strongly, so any leak past a zero blend should exceed the 1e-6
    // tolerance.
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
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < total; ++i)
            ASSERT_NEAR (a.getSample (c, i), b.getSample (c, i), 1.0e-6f) << "channel " << c << " sample " << i;
}

TEST (MixAndDelta, GainMatchHoldsTheInputLevelAndPublishesWhatItApplies)
{
    constexpr double rate = 44100.0;
    const int total = (int) (10.0 * rate);
    // The window starts at sample 396900 of 441000, giving the gain match nine seconds to settle.
    const int lastSecond = total - (int) rate;
    auto quietSine = [] (int channel, int sample) { return 0.05f * (float) std::sin (0.06 * sample + channel); };

    // Drive raises the level ahead of the match (by how much depends on the drive stage).
    const Settings louder { { "drive", 12.0f }, { "crunch", 0.0f }, { "machineDrift", 0.0f }, { "driftStereo", 50.0f } };
    auto matchedSettings = louder, unmatchedSettings = louder;
    matchedSettings.push_back ({ "autoGain", 1.0f });
    unmatchedSettings.push_back ({ "autoGain", 0.0f });

    // The processor is built here because render() destroys its own, and autoGainDb is read after
    // the run.
    OrvexProcessor processor;
    for (const auto& [id, value] : matchedSettings)
        setParameter (processor, id, value);
    processor.prepareToPlay (rate, 512);
    juce::AudioBuffer<float> matched (2, total);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < total; ++i)
            matched.setSample (c, i, quietSine (c, i));
    // Must be read before processing overwrites the buffer.
    const auto inputRms = matched.getRMSLevel (0, lastSecond, total - lastSecond);
    processInBlocks (processor, matched, 512);

    const auto unmatched = render (unmatchedSettings, rate, 512, total, quietSine);

    const auto matchedRms = matched.getRMSLevel (0, lastSecond, total - lastSecond);
    const auto unmatchedRms = unmatched.getRMSLevel (0, lastSecond, total - lastSecond);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (matchedRms / inputRms), 0.0f, 1.0f);
    // The two runs differ only in autoGain, so their level ratio is the applied gain: half the
    // unmatched level would have to read about -6.02 dB.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (matchedRms / unmatchedRms), processor.autoGainDb.load(), 0.2f);
}
