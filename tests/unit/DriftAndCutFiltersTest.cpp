/*
 * Checks a modulated delay, a low-pass and high-pass pair and a DC blocker, through both their
 * output and the values they report. Each is prepared with the host rate first, because the base
 * delay, the cutoff limits and the blocker's pole depend on it. The drift tests then set depths
 * and rates through one helper and call advance once per sample, before any processSample, so that
 * both channels read the same motion.
 */
#include "processor/dsp/CutFilterPair.h"
#include "processor/dsp/DcBlocker.h"
#include "processor/dsp/MachineDrift.h"

#include <gtest/gtest.h>

#include <cmath>

using tharnly::CutFilterPair;
using tharnly::DcBlocker;
using tharnly::MachineDrift;

namespace
{
    /** Per-block drift settings as the frame derives them from the drift controls (percent). */
    void setDrift (MachineDrift& drift, double sampleRate, float driftPercent, float motionPercent, float tonePercent)
    {
        const auto m = driftPercent * 0.01f, v = motionPercent * 0.01f, t = tonePercent * 0.01f;
        // Depths are in samples and follow the square of the drift control: at 44100 Hz, 100 %
        // gives 154.35 samples of wow and 50 % gives a quarter of that, about 38.6.
        drift.wowDepth = (float) (sampleRate * 0.0035) * m * m;
        drift.flutterDepth = (float) (sampleRate * 0.0003) * m * m;
        drift.wowRate = 0.3f + 1.5f * v;
        drift.flutterRate = 5.0f + 4.0f * v;
        // The drift factor is included here too, so tone alone does nothing while drift is at
        // zero.
        drift.toneDepth = m * m * t;
    }

    float testSignal (int i)
    {
        // The signal depends only on the index, so a delayed output can be checked against
        // testSignal (i - delay) without a history buffer.
        return 0.5f * std::sin (0.05f * (float) i) + 0.3f * std::sin (0.0131f * (float) i);
    }
} // namespace

TEST (MachineDrift, WithoutDriftIsAFixedBaseDelay)
{
    struct Case
    {
        double sampleRate;
        int expectedDelay;
    };
    // The base delay is 5 ms rounded to whole samples: 220.5 becomes 221 and 110.25 becomes 110.
    const Case cases[] = { { 44100.0, 221 }, { 48000.0, 240 }, { 88200.0, 441 }, { 22050.0, 110 } };

    for (const auto& test : cases)
    {
        MachineDrift drift;
        drift.prepare (test.sampleRate);
        // Motion and tone are at full, to show that zero drift alone stops all movement.
        setDrift (drift, test.sampleRate, 0.0f, 100.0f, 100.0f);
        EXPECT_EQ ((int) drift.getBaseDelay(), test.expectedDelay);

        for (int i = 0; i < 3000; ++i)
        {
            drift.advance();
            const auto y = drift.processSample (0, testSignal (i));
            ASSERT_NEAR (y, i >= test.expectedDelay ? testSignal (i - test.expectedDelay) : 0.0f, 1e-6f) << test.sampleRate << " Hz, sample " << i;
            ASSERT_EQ (drift.getDelayOffset (0), 0.0f);
        }
        EXPECT_EQ (drift.getToneWobble(), 0.0f);
    }
}

// Both channels share the left channel's phases: the same input gives the same output at any setting.
TEST (MachineDrift, LeftAndRightMoveTogether)
{
    for (const auto driftPercent : { 15.0f, 60.0f, 100.0f })
    {
        MachineDrift drift;
        drift.prepare (44100.0);
        setDrift (drift, 44100.0, driftPercent, 80.0f, 100.0f);
        for (int i = 0; i < 20000; ++i)
        {
            // One advance serves both channels; a second one between them would move the phases
            // and the outputs would differ.
            drift.advance();
            const auto left = drift.processSample (0, testSignal (i));
            const auto right = drift.processSample (1, testSignal (i));
            ASSERT_EQ (left, right) << "drift " << driftPercent << ", sample " << i;
            ASSERT_EQ (drift.getDelayOffset (0), drift.getDelayOffset (1));
        }
    }
}

// Full drift: the depths fade in (one-pole, ~667 samples) and the delay then swings by up to
// 3.5 ms of wow plus 0.3 ms of flutter around the 5 ms base.
TEST (MachineDrift, FullDriftSwingsAroundTheBaseDelay)
{
    const auto fs = 44100.0;
    MachineDrift drift;
    drift.prepare (fs);
    setDrift (drift, fs, 100.0f, 100.0f, 0.0f);

    drift.advance();
    drift.processSample (0, 0.0f);
    // The limit is 1 % of the full swing, about 1.7 samples, so a depth that jumped to its target
    // instead of fading in could fail here.
    EXPECT_LT (std::abs (drift.getDelayOffset (0)), 0.01f * (float) fs * 0.0038f);

    float lowest = 0.0f, highest = 0.0f;
    // At full motion the wow runs at 1.8 Hz, so three seconds hold over five cycles, enough to
    // reach both extremes after the fade.
    for (int i = 0; i < (int) fs * 3; ++i)
    {
        drift.advance();
        drift.processSample (0, 0.0f);
        lowest = std::min (lowest, drift.getDelayOffset (0));
        highest = std::max (highest, drift.getDelayOffset (0));
    }
    const auto wow = (float) fs * 0.0035f, flutter = (float) fs * 0.0003f;
    EXPECT_LE (highest, wow + flutter + 0.01f);
    EXPECT_GE (lowest, -(wow + flutter) - 0.01f);
    // Only 90 % of the wow is required, because the flutter need not peak at the same moment and
    // may pull against it.
    EXPECT_GT (highest, 0.9f * wow);
    EXPECT_LT (lowest, -0.9f * wow);
}

// The drift tone follows the wow's cosine and is zero when either drift or drift tone is zero.
TEST (MachineDrift, ToneWobbleFollowsTheSmoothedToneDepth)
{
    MachineDrift drift;
    drift.prepare (44100.0);
    setDrift (drift, 44100.0, 100.0f, 0.0f, 100.0f);
    float largest = 0.0f;
    // With motion at zero the wow runs at 0.3 Hz, a cycle of 3.3 seconds, so four seconds include
    // a full peak after the fade.
    for (int i = 0; i < 44100 * 4; ++i)
    {
        drift.advance();
        largest = std::max (largest, std::abs (drift.getToneWobble()));
    }
    EXPECT_NEAR (drift.getToneDepthSmoothed(), 1.0f, 1e-4f);
    EXPECT_NEAR (largest, 1.0f, 1e-3f);

    setDrift (drift, 44100.0, 0.0f, 0.0f, 100.0f);
    for (int i = 0; i < 44100; ++i)
        drift.advance();
    // A one-pole fade only approaches its target, so exact zero requires the depth to settle there
    // and not linger at a tiny remainder.
    EXPECT_EQ (drift.getToneWobble(), 0.0f);
}

TEST (CutFilterPair, CutoffsAreLimitedByRangeAndHostRate)
{
    struct Case
    {
        double sampleRate;
        float lowpassRequest, highpassRequest;
        float expectedLowpass, expectedHighpass;
    };
    // The low-pass is limited to 20 to 20000 Hz and to 0.49 of the host rate, whichever is lower:
    // 22050 x 0.49 = 10804.5. The high-pass is limited to 10 to 5000 Hz.
    const Case cases[] = {
        { 44100.0, 20000.0f, 20.0f, 20000.0f, 20.0f },
        { 32000.0, 20000.0f, 20.0f, 15680.0f, 20.0f },  // 0.49 x the host rate
        { 22050.0, 20000.0f, 8000.0f, 10804.5f, 5000.0f },
        { 44100.0, 25000.0f, 9000.0f, 20000.0f, 5000.0f },
        { 44100.0, 5.0f, 1.0f, 20.0f, 10.0f },
        { 192000.0, 1234.5f, 321.0f, 1234.5f, 321.0f },
    };
    for (const auto& test : cases)
    {
        CutFilterPair filters;
        filters.prepare (test.sampleRate, 512);
        EXPECT_NEAR (filters.getMaxCutoff(), 0.49f * (float) test.sampleRate, 0.01f);
        filters.setCutoffs (test.lowpassRequest, test.highpassRequest);
        EXPECT_NEAR (filters.getLowpassCutoff(), test.expectedLowpass, 0.01f) << test.sampleRate;
        EXPECT_NEAR (filters.getHighpassCutoff(), test.expectedHighpass, 0.01f) << test.sampleRate;

        // Stable at the limits: a full-scale square stays bounded.
        for (int i = 0; i < 20000; ++i)
        {
            const auto y = filters.processSample ((i / 7) % 2 == 0 ? 1.0f : -1.0f);
            ASSERT_TRUE (std::isfinite (y));
            // The bound leaves room for overshoot at the square's edges, while a growing
            // instability would pass it within the 20000 samples.
            ASSERT_LT (std::abs (y), 4.0f);
        }
    }
}

// The lowpass passes a low tone and removes a high one; the highpass removes a very low one.
TEST (CutFilterPair, ShapesTheBand)
{
    const auto fs = 44100.0;
    const auto gainAt = [fs] (float hertz, float lowpass, float highpass)
    {
        CutFilterPair filters;
        filters.prepare (fs, 512);
        filters.setCutoffs (lowpass, highpass);
        double in = 0.0, out = 0.0;
        for (int i = 0; i < 44100; ++i)
        {
            const auto x = std::sin (6.2831853f * hertz * (float) i / (float) fs);
            const auto y = filters.processSample (x);
            // Both sums skip the first half second, so the start-up is left out and the ratio is
            // the steady gain.
            if (i > 22050)
            {
                in += (double) x * x;
                out += (double) y * y;
            }
        }
        return std::sqrt (out / in);
    };

    EXPECT_NEAR (gainAt (1000.0f, 12000.0f, 20.0f), 1.0, 0.02);
    EXPECT_NEAR (gainAt (3000.0f, 3000.0f, 20.0f), std::sqrt (0.5), 0.03);  // -3 dB at the corner
    // Three octaves at 12 dB are 36 dB, a gain of about 0.016; a 6 dB slope would leave about 0.12
    // and fail.
    EXPECT_LT (gainAt (16000.0f, 2000.0f, 20.0f), 0.03);                    // 12 dB/octave, three octaves up
    EXPECT_LT (gainAt (30.0f, 20000.0f, 500.0f), 0.01);
}

TEST (DcBlocker, PoleFollowsTheHostRateAndRemovesDc)
{
    struct Case
    {
        double sampleRate;
        float expectedPole;
    };
    // The poles fit 1 - 2 pi x 10 / rate: at 44100 Hz that is 1 - 0.001425. At 100 Hz it would be
    // 0.37, so the floor of 0.9 applies, and a zero or negative rate gives 0.9975.
    const Case cases[] = {
        { 44100.0, 0.998575f }, { 96000.0, 0.99934550f }, { 100.0, 0.9f }, { 0.0, 0.9975f }, { -44100.0, 0.9975f },
    };
    for (const auto& test : cases)
    {
        DcBlocker blocker;
        blocker.prepare (test.sampleRate);
        EXPECT_NEAR (blocker.getPole(), test.expectedPole, 2e-6f) << test.sampleRate;
    }

    DcBlocker blocker;
    blocker.prepare (44100.0);
    float y = 0.0f;
    for (int i = 0; i < 44100; ++i)
        y = blocker.processSample (0.5f + 0.1f * std::sin (0.3f * (float) i));
    // The 0.1 sine may remain, but a leftover offset of 0.5 would keep the output at 0.4 or more.
    EXPECT_LT (std::abs (y), 0.12f);
    double mean = 0.0;
    // The blocker carries on from its settled state with a pure offset, which would average 0.5 if
    // it passed.
    for (int i = 0; i < 44100; ++i)
        mean += blocker.processSample (0.5f);
    EXPECT_LT (std::abs (mean / 44100.0), 0.01);
}
