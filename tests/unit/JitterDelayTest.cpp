#include "processor/dsp/JitterDelay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using tharnly::JitterDelay;

namespace
{
    /** The jitter depth the frame derives from the jitter control (0..100). */
    float depthFor (double sampleRate, float jitterPercent)
    {
        const auto j = jitterPercent * 0.01f;
        return (float) (sampleRate * 0.0007) * j * j;
    }

    void configure (JitterDelay& jitter, double sampleRate, float jitterPercent, float ratePercent, float transientPercent, float blendPercent)
    {
        jitter.depth = depthFor (sampleRate, jitterPercent);
        jitter.active = jitter.depth > 0.0001f;
        jitter.transient = transientPercent * 0.01f;
        jitter.blendTarget = blendPercent * 0.01f;
        jitter.prepare (sampleRate);
        jitter.setRate (ratePercent);
    }

    /** First value of a generator seeded with `seed`, computed here from the published recurrence. */
    float firstDraw (std::uint32_t seed)
    {
        const auto state = (std::uint32_t) ((std::uint64_t) seed * 1664525u + 1013904223u);
        return (float) (double) (std::int32_t) state / 2147483648.0f;
    }
} // namespace

// With no depth, or with the wet share at 0, the stage is a plain delay of its base length: 1.5 ms rounded.
TEST (JitterDelay, IsAFixedBaseDelayWithoutDepthOrWithoutBlend)
{
    struct Case
    {
        double sampleRate;
        float jitterPercent, blendPercent, transientPercent;
        int expectedDelay;
    };
    const Case cases[] = {
        { 44100.0, 0.0f, 100.0f, 0.0f, 66 },
        { 44100.0, 0.0f, 37.0f, 100.0f, 66 },
        { 48000.0, 0.0f, 100.0f, 0.0f, 72 },
        { 96000.0, 0.0f, 100.0f, 0.0f, 144 },
        { 44100.0, 100.0f, 0.0f, 100.0f, 66 },
        { 192000.0, 100.0f, 0.0f, 0.0f, 288 },
    };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (testing::Message() << test.sampleRate << " Hz, jitter " << test.jitterPercent << ", blend " << test.blendPercent);
        JitterDelay jitter;
        configure (jitter, test.sampleRate, test.jitterPercent, 100.0f, test.transientPercent, test.blendPercent);
        EXPECT_EQ ((int) jitter.getBaseDelay(), test.expectedDelay);

        // A ramp makes every sample distinct, so any other delay or a blend of two shows.
        for (int i = 0; i < 2000; ++i)
        {
            const auto input = (float) ((i * 37) % 101) / 101.0f - 0.5f;
            const auto expected = i >= test.expectedDelay ? (float) (((i - test.expectedDelay) * 37) % 101) / 101.0f - 0.5f : 0.0f;
            for (int channel = 0; channel < 2; ++channel)
                ASSERT_NEAR (jitter.processSample (channel, input), expected, 1e-6f) << "sample " << i << " channel " << channel;
        }
    }
}

TEST (JitterDelay, StepIntervalFollowsRateAndHostRate)
{
    struct Case
    {
        double sampleRate;
        float rate;
        int expected;
    };
    const Case cases[] = {
        { 44100.0, 0.0f, 1600 }, { 44100.0, 50.0f, 860 }, { 44100.0, 100.0f, 120 },
        { 48000.0, 100.0f, 130 }, { 96000.0, 0.0f, 3482 }, { 44100.0, -20.0f, 1600 },
        { 44100.0, 250.0f, 120 }, { 1000.0, 100.0f, 8 },
    };
    for (const auto& test : cases)
    {
        JitterDelay jitter;
        jitter.prepare (test.sampleRate);
        jitter.setRate (test.rate);
        EXPECT_EQ (jitter.getStepInterval(), test.expected) << test.sampleRate << " Hz, rate " << test.rate;
    }
}

// Channel 0 draws its first target on the first sample after a reset, channel 1 on the 51st; each glides
// there by target / interval per sample. The targets come from the fixed seeds, so they can be pinned.
TEST (JitterDelay, FirstRandomTargetsComeFromTheFixedSeeds)
{
    JitterDelay jitter;
    configure (jitter, 44100.0, 100.0f, 100.0f, 0.0f, 100.0f);
    const auto depth = depthFor (44100.0, 100.0f);
    const auto interval = (float) jitter.getStepInterval();
    ASSERT_NEAR (depth, 30.87f, 1e-3f);

    jitter.processSample (0, 0.0f);
    EXPECT_NEAR (jitter.getOffset (0), firstDraw (0x1234567u) * depth / interval, 1e-5f);

    for (int i = 0; i < 50; ++i)
    {
        jitter.processSample (1, 0.0f);
        ASSERT_EQ (jitter.getOffset (1), 0.0f) << "sample " << i;
    }
    jitter.processSample (1, 0.0f);
    EXPECT_NEAR (jitter.getOffset (1), firstDraw (0x89ABCDEFu) * depth / interval, 1e-5f);

    // A reset restarts the countdowns but not the generators: the next draw is the second value.
    jitter.reset();
    jitter.processSample (0, 0.0f);
    EXPECT_NE (jitter.getOffset (0), firstDraw (0x1234567u) * depth / interval);
}

// Full jitter with full transient boost on a hard-hitting signal: the delay stays inside the ring and the
// output stays within the input's range (a linear read of past input samples).
TEST (JitterDelay, ExtremeSettingsStayInsideTheRing)
{
    for (const auto sampleRate : { 22050.0, 44100.0, 192000.0 })
    {
        JitterDelay jitter;
        configure (jitter, sampleRate, 100.0f, 100.0f, 100.0f, 100.0f);
        float largest = 0.0f;
        bool moved = false;
        for (int i = 0; i < 20000; ++i)
        {
            // Bursts of full-scale clicks between silences: the strongest transients the follower sees.
            const auto input = (i / 300) % 2 == 0 ? ((i % 2) == 0 ? 1.0f : -1.0f) : 0.0f;
            for (int channel = 0; channel < 2; ++channel)
            {
                const auto y = jitter.processSample (channel, input);
                ASSERT_TRUE (std::isfinite (y));
                largest = std::max (largest, std::abs (y));
            }
            moved = moved || std::abs (jitter.getOffset (0)) > 1.0f;
        }
        EXPECT_LE (largest, 1.0f + 1e-5f) << sampleRate;
        EXPECT_TRUE (moved) << sampleRate;
    }
}
