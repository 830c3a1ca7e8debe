#include "processor/dsp/OutputGuard.h"

#include <gtest/gtest.h>

#include <limits>

using tharnly::OutputGuard;
using tharnly::OutputSustain;

namespace
{
    constexpr double rate = 44100.0;
}

TEST (OutputGuard, FullScaleSquareIsSoftClippedAndLimitedAtOnce)
{
    EXPECT_NEAR (OutputGuard::softClip (1.0f), 0.95f + 0.05f * std::tanh (1.0f), 1.0e-6f);
    EXPECT_NEAR (OutputGuard::softClip (1.0f), 0.988f, 0.0005f);
    EXPECT_NEAR (OutputGuard::softClip (-1.0f), -0.988f, 0.0005f);
    EXPECT_EQ (OutputGuard::softClip (0.95f), 0.95f);
    EXPECT_LE (OutputGuard::softClip (100.0f), 1.0f);

    OutputGuard guard;
    guard.prepare (rate, 2);

    // A +-1 square of 441 samples per period, for a second, on both channels.
    const int n = (int) rate;
    juce::AudioBuffer<float> buffer (2, n);
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, (i / 220) % 2 == 0 ? 1.0f : -1.0f);

    const auto report = guard.process (buffer, 2, n, false);
    EXPECT_FALSE (report.scrubbed);
    EXPECT_FALSE (report.runaway);

    // The first sample passes the DC blocker unchanged, is soft-clipped to about 0.988 and limited to 0.891.
    EXPECT_NEAR (buffer.getSample (0, 0), 0.891f, 1.0e-4f);
    EXPECT_NEAR (buffer.getSample (1, 0), 0.891f, 1.0e-4f);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_LE (buffer.getMagnitude (c, 0, n), OutputGuard::hardCeiling);
        EXPECT_NEAR (buffer.getMagnitude (c, 0, n), 0.891f, 0.002f);
    }
}

TEST (OutputGuard, AnyInputLeavesFiniteAndWithinTheCeiling)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    const auto huge = std::numeric_limits<float>::max();

    OutputGuard guard;
    guard.prepare (rate, 2);

    const std::vector<float> pattern { 0.2f, nan, 5.0f, -inf, inf, huge, -huge, huge, 1.0e-30f, -24.0f, 24.0f, 0.0f };
    juce::AudioBuffer<float> buffer (2, (int) pattern.size() * 50);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        buffer.setSample (0, i, pattern[(size_t) i % pattern.size()]);
        buffer.setSample (1, i, -pattern[(size_t) (i + 5) % pattern.size()]);
    }

    const auto report = guard.process (buffer, 2, buffer.getNumSamples(), false);
    EXPECT_TRUE (report.scrubbed);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto x = buffer.getSample (c, i);
            ASSERT_TRUE (std::isfinite (x)) << "channel " << c << " sample " << i;
            ASSERT_LE (std::abs (x), OutputGuard::hardCeiling) << "channel " << c << " sample " << i;
        }

    // After the storm a plain quiet signal is finite again and unscrubbed.
    juce::AudioBuffer<float> quiet (2, 64);
    quiet.clear();
    EXPECT_FALSE (guard.process (quiet, 2, 64, false).scrubbed);
}

TEST (OutputGuard, ConstantOffsetDecaysWithTheFixedPole)
{
    OutputGuard guard;
    guard.prepare (rate, 1);

    const int n = 10000;
    juce::AudioBuffer<float> buffer (1, n);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.5f, n);
    guard.process (buffer, 1, n, false);

    EXPECT_NEAR (buffer.getSample (0, 0), 0.5f, 1.0e-6f);
    EXPECT_NEAR (buffer.getSample (0, n - 1), 0.5f * std::pow (0.9995f, (float) (n - 1)), 1.0e-4f);
}

// A runaway is a loud output over a silent input for 60 ms beyond the longest tail the chain may
// legitimately play after its input stops (none here, or a tail of 3382 samples).
TEST (OutputGuard, RunawayNeedsALoudOutputOverASilentInputFor60MsBeyondTheTail)
{
    struct Case
    {
        float level;
        bool inputSilent;
        int tail;
        bool runaway;
    };
    for (const auto& c : { Case { 0.5f, true, 0, true }, Case { 0.5f, false, 0, false }, Case { 0.25f, true, 0, false },
                           Case { 0.5f, true, 3382, true } })
    {
        SCOPED_TRACE (juce::String (c.level) + (c.inputSilent ? " silent" : " not silent") + ", tail " + juce::String (c.tail));
        OutputGuard guard;
        guard.prepare (rate, 2, c.tail);
        const auto limit = 2646 + c.tail;
        ASSERT_EQ (guard.getRunawayLimit(), limit);

        // One sample per block, so the sample that completes the count is known exactly.
        std::vector<int> runawaySamples;
        juce::AudioBuffer<float> one (2, 1);
        for (int i = 0; i < 2 * limit + 500; ++i)
        {
            const auto x = (i / 50) % 2 == 0 ? c.level : -c.level;
            one.setSample (0, 0, x);
            one.setSample (1, 0, x);
            if (guard.process (one, 2, 1, c.inputSilent).runaway)
                runawaySamples.push_back (i);
        }

        if (! c.runaway)
        {
            EXPECT_TRUE (runawaySamples.empty());
            continue;
        }

        // The 5 ms envelope passes 0.3 after about 203 samples; the count then needs the limit more.
        ASSERT_EQ (runawaySamples.size(), 2u);
        EXPECT_NEAR (runawaySamples[0], 202 + limit - 1, 2);
        EXPECT_EQ (runawaySamples[1] - runawaySamples[0], limit);
    }
}

TEST (OutputGuard, SilenceTestAndWhatSustainsTheOutput)
{
    juce::AudioBuffer<float> input (2, 256);
    auto silentWith = [&input] (float peak, const OutputSustain& sustain)
    {
        input.clear();
        input.setSample (1, 100, -peak);
        input.setSample (0, 7, std::numeric_limits<float>::quiet_NaN());
        return tharnly::isSilentInput (input, 2, 256, sustain);
    };

    EXPECT_TRUE (silentWith (0.0014f, {}));
    EXPECT_FALSE (silentWith (0.0015f, {}));

    OutputSustain echo, stutter, varispeed;
    echo.echoRepeating = true;
    stutter.stutterLooping = true;
    varispeed.varispeedReplaying = true;
    for (const auto& sustain : { echo, stutter, varispeed })
        EXPECT_FALSE (silentWith (0.0f, sustain));

    // A mono block looks at channel 0 only.
    input.clear();
    input.setSample (1, 0, 0.5f);
    EXPECT_TRUE (tharnly::isSilentInput (input, 1, 256, {}));

    // Any audible echo replays past input, whatever its feedback.
    struct EchoCase
    {
        bool enable;
        float mix;
        bool outlasts;
    };
    for (const auto& c : { EchoCase { true, 0.5f, true },
                           EchoCase { true, 0.015f, true },
                           EchoCase { true, 0.01f, false },
                           EchoCase { false, 1.0f, false } })
        EXPECT_EQ (tharnly::echoOutlastsInput (c.enable, c.mix), c.outlasts) << c.enable << " " << c.mix;
}
