#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

using tharnly::OrvexProcessor;

namespace
{
    constexpr double chainRate = 44100.0;
    constexpr int chainBlock = 256;

    using tharnly::testing::FakePlayHead;
    using tharnly::testing::setParameter;

    FakePlayHead transport (bool playing)
    {
        FakePlayHead head;
        head.playing = playing;
        return head;
    }

    /** A processor with the given parameters, prepared, with the gate and gain match out of the way. */
    std::unique_ptr<OrvexProcessor> makeProcessor (const std::map<const char*, float>& parameters, juce::AudioPlayHead* head = nullptr)
    {
        auto processor = std::make_unique<OrvexProcessor>();
        setParameter (*processor, "gateEnable", 0.0f);
        setParameter (*processor, "autoGain", 0.0f);
        for (const auto& [id, value] : parameters)
            setParameter (*processor, id, value);
        processor->setPlayHead (head);
        processor->prepareToPlay (chainRate, chainBlock);
        return processor;
    }

    float inputSample (int channel, int i)
    {
        const auto t = (float) i / (float) chainRate;
        return 0.25f * std::sin (6.2831853f * (channel == 0 ? 110.0f : 165.0f) * t) + 0.1f * std::sin (6.2831853f * 2300.0f * t);
    }

    /** Runs `blocks` blocks of the test input and returns both output channels, interleaved per block. */
    std::vector<float> run (OrvexProcessor& processor, int blocks, bool silent = false)
    {
        std::vector<float> out;
        juce::AudioBuffer<float> buffer (2, chainBlock);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < chainBlock; ++i)
                    buffer.setSample (channel, i, silent ? 0.0f : inputSample (channel, b * chainBlock + i));
            processor.processBlock (buffer, midi);
            for (int channel = 0; channel < 2; ++channel)
                out.insert (out.end(), buffer.getReadPointer (channel), buffer.getReadPointer (channel) + chainBlock);
        }
        return out;
    }

    double rmsOfDifference (const std::vector<float>& a, const std::vector<float>& b, size_t from, size_t to)
    {
        double sum = 0.0;
        for (auto i = from; i < to; ++i)
            sum += ((double) a[i] - b[i]) * ((double) a[i] - b[i]);
        return std::sqrt (sum / (double) (to - from));
    }
} // namespace

// The model filter at After Vell and at Before Tone runs in the same place: identical output. Before Vell
// runs it somewhere else, so the output differs.
TEST (TextureChain, ModelFilterAfterVellAndBeforeToneAreIdentical)
{
    const std::map<const char*, float> common { { "filterEnabled", 1.0f }, { "filterModel", 1.0f }, { "filterCutoff", 900.0f }, { "filterRes", 60.0f }, { "toneAmount", 80.0f } };
    auto withPosition = [&] (float position)
    {
        auto parameters = common;
        parameters["filterPosition"] = position;
        auto processor = makeProcessor (parameters);
        return run (*processor, 40);
    };

    const auto afterVell = withPosition (1.0f);
    EXPECT_EQ (afterVell, withPosition (2.0f));
    EXPECT_GT (rmsOfDifference (afterVell, withPosition (0.0f), 0, afterVell.size()), 1e-3);
    EXPECT_GT (rmsOfDifference (afterVell, withPosition (3.0f), 0, afterVell.size()), 1e-4);
}

// The transport fade acts on the noise bed alone: with no noise a stopped host changes nothing; with noise
// a stopped host fades the noise out over 20 ms while a playing one keeps it.
TEST (TextureChain, TransportFadeTouchesOnlyTheNoise)
{
    auto playing = transport (true), stopped = transport (false);
    const auto quietPlaying = run (*makeProcessor ({ { "noise", 0.0f } }, &playing), 60);
    const auto quietStopped = run (*makeProcessor ({ { "noise", 0.0f } }, &stopped), 60);
    EXPECT_EQ (quietPlaying, quietStopped);

    const auto noisyPlaying = run (*makeProcessor ({ { "noise", 100.0f }, { "noiseType", 0.0f } }, &playing), 60);
    const auto noisyStopped = run (*makeProcessor ({ { "noise", 100.0f }, { "noiseType", 0.0f } }, &stopped), 60);

    // Compare the last 20 blocks (about 116 ms, well after the fade and the chain's 43 ms latency).
    const auto from = quietPlaying.size() - 20 * 2 * chainBlock;
    const auto noiseWhilePlaying = rmsOfDifference (noisyPlaying, quietPlaying, from, quietPlaying.size());
    const auto noiseWhileStopped = rmsOfDifference (noisyStopped, quietStopped, from, quietStopped.size());
    EXPECT_GT (noiseWhilePlaying, 0.003);
    EXPECT_LT (noiseWhileStopped, 0.01 * noiseWhilePlaying);
}

// Dry only (mix 0): without drift the output is the input delayed by exactly the reported latency; with full
// drift the dry path follows the drift's wobble, so it moves away from the fixed delay, but by no more
// than the drift's largest swing (3.8 ms) allows for these tones.
TEST (TextureChain, DryPathFollowsTheDrift)
{
    const auto still = makeProcessor ({ { "mix", 0.0f }, { "machineDrift", 0.0f } });
    const auto latency = still->getLatencySamples();
    ASSERT_EQ (latency, 1905);
    // Long enough for the output guard's 3.5 Hz DC blocker to settle after the dry signal starts.
    constexpr int blocks = 200;
    constexpr int settled = 16000;
    const auto stillOut = run (*still, blocks);
    // In its steady state that blocker leads the 110 Hz tone by up to 0.25 x 3.5 / 110 (about 0.008);
    // a dry path one sample off misses the 2300 Hz tone alone by 0.1 x 2 pi x 2300 / 44100 (about 0.033).
    constexpr float dcBlockerDeviation = 0.012f;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = latency + settled; i < blocks * chainBlock; ++i)
        {
            const auto index = (size_t) ((i / chainBlock) * 2 * chainBlock + channel * chainBlock + i % chainBlock);
            ASSERT_NEAR (stillOut[index], inputSample (channel, i - latency), dcBlockerDeviation) << "channel " << channel << " sample " << i;
        }

    const auto drifting = run (*makeProcessor ({ { "mix", 0.0f }, { "machineDrift", 100.0f }, { "driftMotion", 100.0f } }), blocks);
    const auto from = stillOut.size() / 2;
    const auto wander = rmsOfDifference (drifting, stillOut, from, stillOut.size());
    EXPECT_GT (wander, 0.005);
    // Largest slope of the test tones times the largest swing in samples.
    const auto largestSlope = 0.25 * 6.2831853 * 165.0 / chainRate + 0.1 * 6.2831853 * 2300.0 / chainRate;
    for (auto i = from; i < stillOut.size(); ++i)
        ASSERT_LE (std::abs (drifting[i] - stillOut[i]), largestSlope * 0.0038 * chainRate + 1e-4);
}

// The noise sidechain: the bed rides the gate's gain. On silent input the gate closes to its 60 dB floor;
// with the gated signal blended out (gate blend 0) only the sidechain can take the noise down with it.
TEST (TextureChain, NoiseSidechainRidesTheGate)
{
    const std::map<const char*, float> closedGate { { "gateEnable", 1.0f }, { "gateRange", 60.0f }, { "gateThreshold", -40.0f },
                                                    { "gateBlend", 0.0f }, { "noise", 100.0f }, { "noiseType", 0.0f } };
    auto withSidechain = [&] (float on)
    {
        auto parameters = closedGate;
        parameters["gateNoiseSC"] = on;
        auto processor = makeProcessor ({});
        for (const auto& [id, value] : parameters)
            setParameter (*processor, id, value);
        return run (*processor, 80, true);
    };

    const std::vector<float> silence (80 * 2 * chainBlock, 0.0f);
    const auto from = silence.size() - 20 * 2 * chainBlock;
    const auto freeNoise = rmsOfDifference (withSidechain (0.0f), silence, from, silence.size());
    const auto riddenNoise = rmsOfDifference (withSidechain (1.0f), silence, from, silence.size());
    EXPECT_GT (freeNoise, 0.003);
    EXPECT_LT (riddenNoise, 0.01 * freeNoise);
}
