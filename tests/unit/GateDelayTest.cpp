#include "processor/dsp/GateDelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

using tharnly::GateDelay;

namespace
{
    constexpr double fs = 44100.0;
    constexpr int blockSize = 64;
    constexpr double d350 = 15435.0; // 350 ms at 44100 Hz

    using Stereo = std::array<std::vector<float>, 2>;

    /** An echo at 44.1 kHz set to a clean single-tap character, fully wet, with no modulation or spread. */
    struct EchoFixture : ::testing::Test
    {
        GateDelay echo;
        int sampleInBlock = 0;
        float openness = 0.0f; // the gate's openness handed over as the ducking source

        void SetUp() override
        {
            echo.enabled = true;
            echo.mode = GateDelay::modern;
            echo.routingRequested = GateDelay::stereo;
            echo.timeMs = 350.0f;
            echo.timeMsR = 350.0f;
            echo.feedback = 0.5f;
            echo.feedbackR = 0.5f;
            echo.mix = 1.0f;
            echo.mod = 0.0f;
            echo.width = 0.0f;
        }

        /** Runs both channels sample by sample (left first), with the block update every 64 samples. */
        Stereo run (const Stereo& input, int channels = 2)
        {
            Stereo output;
            const auto n = input[0].size();
            for (auto& channel : output)
                channel.assign (n, 0.0f);
            for (size_t i = 0; i < n; ++i)
            {
                if (sampleInBlock == 0)
                {
                    echo.channels = channels;
                    echo.updateBlock();
                }
                sampleInBlock = (sampleInBlock + 1) % blockSize;
                for (size_t c = 0; c < (size_t) channels; ++c)
                    output[c][i] = echo.processSample ((int) c, input[c][i], openness);
            }
            return output;
        }

        static Stereo impulses (size_t length, float left, float right)
        {
            Stereo input;
            for (auto& channel : input)
                channel.assign (length, 0.0f);
            input[0][0] = left;
            input[1][0] = right;
            return input;
        }
    };

    /** Where a repeat lies: the first moment of the samples around the loudest one in [from, to). */
    double repeatPosition (const std::vector<float>& y, size_t from, size_t to)
    {
        auto peak = from;
        for (auto i = from; i < to; ++i)
            if (std::abs (y[i]) > std::abs (y[peak]))
                peak = i;
        double moment = 0.0, sum = 0.0;
        for (auto i = peak - 6; i <= peak + 6; ++i)
        {
            moment += (double) i * y[i];
            sum += y[i];
        }
        return moment / sum;
    }

    /** How much of the impulse a repeat carries: the sum of the samples around a position. */
    double repeatAmount (const std::vector<float>& y, double position)
    {
        const auto centre = (size_t) std::lround (position);
        double sum = 0.0;
        for (auto i = centre - 4; i <= centre + 4; ++i)
            sum += y[i];
        return sum;
    }
} // namespace

TEST_F (EchoFixture, FirstRepeatAfterTheSetTimeThenEverySameSpacingScaledByTheFeedback)
{
    echo.prepare (fs);
    const auto y = run (impulses (80000, 1.0f, 0.0f))[0];

    // 350 ms at 44100 Hz: 15435 samples (the wet path's 20 kHz one-pole adds a few hundredths).
    constexpr double d = 15435.0;
    double previousAmount = 1.0;
    for (int repeat = 1; repeat <= 4; ++repeat)
    {
        SCOPED_TRACE (repeat);
        const auto expected = repeat * d;
        const auto position = repeatPosition (y, (size_t) (expected - d / 2), (size_t) (expected + d / 2));
        EXPECT_NEAR (position, expected, 0.3);
        const auto amount = repeatAmount (y, position);
        EXPECT_NEAR (amount / previousAmount, repeat == 1 ? 1.0 : 0.5, 0.06);
        previousAmount = amount;
    }
    for (size_t i = 1; i < 15400; ++i)
        ASSERT_FLOAT_EQ (y[i], 0.0f) << "nothing before the first repeat, at " << i;
}

TEST_F (EchoFixture, RoutingsPlaceTheFirstRepeatOfEachSide)
{
    struct Case
    {
        const char* name;
        int routing;
        int channels;
        float width;
        double left, right; // first-repeat positions in samples (0: that channel is not run)
    };
    const Case cases[] = {
        { "stereo", GateDelay::stereo, 2, 0.0f, 15435.0, 15435.0 },
        // Full width moves each side by 0.004 x 44100 = 176.4 samples.
        { "stereo full width", GateDelay::stereo, 2, 1.0f, 15435.0 - 176.4, 15435.0 + 176.4 },
        // Dual Mono gives the right side its own 200 ms.
        { "dual mono", GateDelay::dualMono, 2, 0.0f, 15435.0, 8820.0 },
        // A one-channel block plays Stereo whatever is asked, on the left line alone.
        { "mono block", GateDelay::pingPong, 1, 0.0f, 15435.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        echo.routingRequested = c.routing;
        echo.width = c.width;
        echo.timeMsR = 200.0f;
        echo.feedback = echo.feedbackR = 0.0f;
        sampleInBlock = 0;
        echo.prepare (fs);

        const auto y = run (impulses (20000, 1.0f, 1.0f), c.channels);
        const double expected[] = { c.left, c.right };
        for (size_t k = 0; k < 2; ++k)
        {
            if (expected[k] <= 0.0)
                continue;
            const auto position = repeatPosition (y[k], 1000, 20000);
            EXPECT_NEAR (position, expected[k], 0.3) << "channel " << k;
            EXPECT_NEAR (repeatAmount (y[k], position), 1.0, 0.06) << "channel " << k;
        }
    }
}

TEST_F (EchoFixture, PingPongRepeatsAlternateBetweenTheSides)
{
    echo.routingRequested = GateDelay::pingPong;
    echo.prepare (fs);
    const auto y = run (impulses (80000, 1.0f, 0.0f));

    // The left line takes the mono sum (half the impulse); at width 0 each repeat is three quarters on
    // its own side. The left line's repeat comes first, then the right's, and so on.
    constexpr double d = 15435.0;
    for (int repeat = 1; repeat <= 4; ++repeat)
    {
        SCOPED_TRACE (repeat);
        const auto loud = repeat % 2 == 1 ? 0 : 1;
        const auto position = repeatPosition (y[(size_t) loud], (size_t) (repeat * d - d / 2), (size_t) (repeat * d + d / 2));
        EXPECT_NEAR (position, repeat * d, 0.3);
        const auto loudAmount = repeatAmount (y[(size_t) loud], position);
        const auto quietAmount = repeatAmount (y[(size_t) (1 - loud)], position);
        EXPECT_NEAR (loudAmount / quietAmount, 3.0, 0.1);
        // The return is unity and the feedback 0.5: the pair loses half every two repeats.
        const auto expectedLoud = 0.375 * std::pow (0.5, (repeat - 1) / 2);
        EXPECT_NEAR (loudAmount, expectedLoud, 0.08 * expectedLoud);
    }
}

TEST_F (EchoFixture, SyncedLengthsFollowTheTempoAndStayInsideTheLine)
{
    struct Case
    {
        int routing;
        int channel;
        bool sync;
        float bpm;
        int division, divisionR;
        double expected;
    };
    constexpr double top = 110254.0 - 4.0; // line of 4 + 2.5 s, less the cubic read's margin
    const Case cases[] = {
        { GateDelay::stereo, 0, true, 120.0f, 7, 7, 22050.0 },             // 1/4 at 120 bpm: 500 ms
        { GateDelay::stereo, 0, true, 150.0f, 4, 4, 8820.0 },              // 1/8 at 150 bpm: 200 ms
        { GateDelay::stereo, 0, true, 120.0f, 3, 3, 0.1667 * 22050.0 },    // 1/16T with the echo's factor
        { GateDelay::stereo, 1, true, 120.0f, 7, 10, 22050.0 },            // the right follows the left
        { GateDelay::dualMono, 1, true, 120.0f, 7, 10, 44100.0 },          // Dual Mono: its own 1/2
        { GateDelay::dualMono, 1, false, 120.0f, 7, 10, 8820.0 },          // Dual Mono free: its own 200 ms
        { GateDelay::stereo, 1, false, 120.0f, 7, 10, 15435.0 },           // free: the left's 350 ms
        { GateDelay::stereo, 0, true, 20.0f, 11, 11, top },                // 1/1 at 20 bpm asks 12 s
        { GateDelay::stereo, 0, true, 10.0f, 0, 0, 0.125 * 3.0 * 44100.0 }, // below 20 bpm counts as 20
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "routing " << c.routing << " channel " << c.channel << " bpm " << c.bpm);
        echo.routingRequested = c.routing;
        echo.sync = c.sync;
        echo.bpm = c.bpm;
        echo.division = c.division;
        echo.divisionR = c.divisionR;
        echo.timeMsR = 200.0f;
        echo.prepare (fs);
        EXPECT_NEAR (echo.delaySamples (c.channel), c.expected, 0.05);
    }
}

TEST_F (EchoFixture, FullFeedbackNeverRunsAwayInAnyCharacterOrRouting)
{
    // Uniform noise from the chain's random generator, louder than the loop's ceiling, with
    // non-finite samples mixed in.
    uint32_t state = 12345u;
    const auto next = [&state]
    {
        state = state * 1664525u + 1013904223u;
        return (float) (int32_t) state * 4.656613e-10f;
    };
    const size_t loud = 22050, length = 176400, window = 4410;
    Stereo input;
    for (auto& channel : input)
    {
        channel.assign (length, 0.0f);
        for (size_t i = 0; i < loud; ++i)
            channel[i] = 6.0f * next();
        channel[100] = std::numeric_limits<float>::quiet_NaN();
        channel[200] = std::numeric_limits<float>::infinity();
    }

    for (int mode = GateDelay::drum; mode <= GateDelay::modern; ++mode)
    {
        for (int routing = GateDelay::stereo; routing <= GateDelay::motion; ++routing)
        {
            SCOPED_TRACE (::testing::Message() << "character " << mode << " routing " << routing);
            echo.mode = mode;
            echo.routingRequested = routing;
            echo.feedback = echo.feedbackR = 0.98f;
            echo.timeMs = 40.0f;
            echo.timeMsR = 27.0f;
            echo.mod = 1.0f;
            echo.width = 1.0f;
            echo.tone = 1.0f;
            sampleInBlock = 0;
            echo.prepare (fs);

            const auto y = run (input);
            for (const auto& channel : y)
                for (const auto sample : channel)
                    ASSERT_TRUE (std::isfinite (sample) && std::abs (sample) <= 4.0f) << sample;

            // Drum and Tape saturate with more than unity gain for small signals and may sustain
            // themselves; the other two must die away once the input stops.
            const auto directFeedback = routing == GateDelay::stereo || routing == GateDelay::dualMono;
            if (directFeedback && (mode == GateDelay::rack || mode == GateDelay::modern))
            {
                float early = 0.0f, late = 0.0f;
                for (const auto& channel : y)
                {
                    for (auto i = loud; i < loud + window; ++i)
                        early = std::max (early, std::abs (channel[i]));
                    for (auto i = length - window; i < length; ++i)
                        late = std::max (late, std::abs (channel[i]));
                }
                EXPECT_LT (late, 0.5f * early);
            }
        }
    }
}

TEST_F (EchoFixture, SwitchedOffItFadesSleepsAndClearsItsLinesBeforeWakingAgain)
{
    echo.feedback = 0.9f;
    echo.timeMs = 100.0f;
    echo.prepare (fs);

    // A burst leaves a long feedback tail.
    auto burst = impulses (22050, 0.0f, 0.0f);
    for (size_t i = 0; i < 441; ++i)
        burst[0][i] = burst[1][i] = 0.5f * std::sin (0.1f * (float) i);
    run (burst);

    // Switched off: the wet part fades with 15 ms and the channels fall asleep after about 0.11 s.
    echo.enabled = false;
    echo.mix = 0.0f;
    const auto silence = impulses (blockSize, 0.0f, 0.0f);
    sampleInBlock = 0;
    int samplesToSleep = 0;
    while (! echo.isIdle (0) && samplesToSleep < 44100)
    {
        run (silence);
        samplesToSleep += blockSize;
    }
    EXPECT_GT (samplesToSleep, 0.08 * fs);
    EXPECT_LT (samplesToSleep, 0.14 * fs);
    EXPECT_TRUE (echo.isIdle (1));
    EXPECT_FALSE (echo.isRunning());
    EXPECT_TRUE (echo.isClearing (0));

    // Switched on at once: no echo while the lines are cleared, 16384 samples per block (7 blocks
    // for a 110254-sample line), and the repeats then start from silence.
    echo.enabled = true;
    echo.mix = 1.0f;
    int clearingBlocks = 0;
    while (echo.isClearing (0))
    {
        sampleInBlock = 0;
        const auto y = run (silence);
        for (const auto& channel : y)
            for (const auto sample : channel)
                ASSERT_EQ (sample, 0.0f);
        ++clearingBlocks;
        ASSERT_LT (clearingBlocks, 100);
    }
    EXPECT_EQ (clearingBlocks, 7);

    const auto after = run (impulses (8820, 0.0f, 0.0f));
    for (const auto& channel : after)
        for (const auto sample : channel)
            ASSERT_EQ (sample, 0.0f) << "the old tail must not come back";
    EXPECT_FALSE (echo.isIdle (0));

    const auto y = run (impulses (8820, 1.0f, 0.0f))[0];
    EXPECT_NEAR (repeatPosition (y, 2000, 8000), 4410.0, 0.3);
}

TEST_F (EchoFixture, PreparedAtALowerRateMidClearItStartsSilentWithNoClearPending)
{
    // At 176.4 kHz the lines are four times longer than at 44.1 kHz; the background clear is left past
    // where the shorter lines end, then the host re-prepares at 44.1 kHz.
    echo.timeMs = 100.0f;
    echo.prepare (4.0 * fs);
    auto burst = impulses (22050, 0.0f, 0.0f);
    for (size_t i = 0; i < 441; ++i)
        burst[0][i] = burst[1][i] = 0.5f * std::sin (0.1f * (float) i);
    run (burst);

    echo.enabled = false;
    echo.mix = 0.0f;
    const auto silence = impulses (blockSize, 0.0f, 0.0f);
    for (int block = 0; block < 20000 && ! echo.isClearing (0); ++block)
        run (silence);
    ASSERT_TRUE (echo.isClearing (0));
    for (int block = 0; block < 8; ++block)
    {
        sampleInBlock = 0;
        run (silence);
    }
    ASSERT_TRUE (echo.isClearing (0));

    echo.enabled = true;
    echo.mix = 1.0f;
    echo.prepare (fs);
    EXPECT_FALSE (echo.isClearing (0));
    EXPECT_FALSE (echo.isClearing (1));

    sampleInBlock = 0;
    const auto y = run (impulses (8820, 1.0f, 0.0f))[0];
    EXPECT_NEAR (repeatPosition (y, 2000, 8000), 4410.0, 0.3);
}

TEST_F (EchoFixture, DrumAndTapeSpreadTheRepeatOverTheirTapPatterns)
{
    struct Case
    {
        const char* name;
        int mode;
        std::vector<std::pair<double, double>> taps; // fraction of the time, amount relative to the full-time tap
    };
    const Case cases[] = {
        { "drum", GateDelay::drum, { { 0.25, 0.35 }, { 0.5, 0.5 }, { 0.75, 0.7 }, { 1.0, 1.0 } } },
        { "tape", GateDelay::tape, { { 0.25, 0.0 }, { 0.5, 0.35 }, { 0.75, 0.55 }, { 1.0, 1.0 } } },
    };

    constexpr double d = 15435.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        echo.mode = c.mode;
        echo.feedback = 0.0f;
        sampleInBlock = 0;
        echo.prepare (fs);
        // A small impulse keeps the character's saturation in its linear range.
        const auto y = run (impulses (20000, 0.01f, 0.0f))[0];

        // Every tap has the same shape (the modulation only moves it by a few samples), so the same
        // window around each tap's peak compares their amounts.
        const auto amountAt = [&y] (double position)
        {
            auto peak = (size_t) position - 60;
            for (auto i = peak; i <= (size_t) position + 60; ++i)
                if (std::abs (y[i]) > std::abs (y[peak]))
                    peak = i;
            double sum = 0.0;
            for (auto i = peak - 10; i <= peak + 40; ++i)
                sum += y[i];
            return sum;
        };
        const auto full = amountAt (d);
        EXPECT_GT (full, 0.001);
        for (const auto& [fraction, amount] : c.taps)
            EXPECT_NEAR (amountAt (fraction * d) / full, amount, 0.02) << "tap at " << fraction;
    }
}

TEST_F (EchoFixture, AnOpenGateDucksTheRepeats)
{
    struct Case
    {
        float ducking;
        float openness;
        double expected; // amount of the first repeat
    };
    for (const auto& c : { Case { 0.0f, 1.0f, 1.0 }, Case { 1.0f, 0.0f, 1.0 }, Case { 0.5f, 1.0f, 0.5 }, Case { 1.0f, 1.0f, 0.0 } })
    {
        SCOPED_TRACE (::testing::Message() << "ducking " << c.ducking << " openness " << c.openness);
        echo.ducking = c.ducking;
        echo.feedback = 0.0f;
        openness = c.openness;
        sampleInBlock = 0;
        echo.prepare (fs);
        const auto y = run (impulses (20000, 1.0f, 0.0f))[0];
        EXPECT_NEAR (repeatAmount (y, d350), c.expected, 0.03);
    }
}
