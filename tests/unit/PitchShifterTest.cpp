/*
 * Drives the pitch shifter one sample at a time and checks its delay, phase, pitch and state
 * handling. The usual cycle is prepare, then advancePhase followed by processSample for each
 * sample; tests that leave out advancePhase do so to hold the phase still. Near unity the output
 * must be an exact delayed copy, while away from it two taps half a window apart move through the
 * ring. The remaining tests cover the change between those states, reads at odd positions, reset
 * and a second prepare.
 */
#include "processor/dsp/PitchShifter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using tharnly::PitchShifter;

namespace
{
    /** Amplitude of the component at `hertz` in a signal (Goertzel over the whole span). */
    double toneAmplitude (const std::vector<float>& signal, double hertz, double rate)
    {
        // Radians per sample, so the sums below correlate the signal with a cosine and a sine at
        // this frequency.
        const auto w = juce::MathConstants<double>::twoPi * hertz / rate;
        double re = 0.0, im = 0.0;
        for (size_t n = 0; n < signal.size(); ++n)
        {
            re += signal[n] * std::cos (w * (double) n);
            im -= signal[n] * std::sin (w * (double) n);
        }
        // Over whole cycles a sine of amplitude 0.5 gives a magnitude of 0.5 * N / 2; multiplying
        // by 2 / N brings back 0.5.
        return 2.0 * std::sqrt (re * re + im * im) / (double) signal.size();
    }

    /** Runs channel 0 at a fixed ratio over a sine, advancing the phase as the frame does. */
    std::vector<float> shiftSine (PitchShifter& shifter, double hertz, float ratio, int count)
    {
        std::vector<float> out ((size_t) count);
        for (int n = 0; n < count; ++n)
        {
            shifter.advancePhase (ratio);
            const auto x = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * hertz * n / shifter.sampleRate);
            out[(size_t) n] = shifter.processSample (0, x, ratio);
        }
        return out;
    }
} // namespace

TEST (PitchShifter, UnityIsAPlainDelayOfTheReadDelay)
{
    struct Case
    {
        double rate;
        int readDelay, ringLength;
    };
    // The 44100 row fits a window of 2205 samples: 2205 / 2 + 4 = 1106, rounded down, and 2 * 2205
    // + 16 = 4426. The 8000 row fits a window of 512 by the same sums.
    const Case rates[] = { { 44100.0, 1106, 4426 }, { 48000.0, 1204, 4816 }, { 96000.0, 2404, 9616 }, { 8000.0, 260, 1040 } };

    for (const auto& c : rates)
        for (const auto quality : { 0, 1, 2 })
            for (const auto blend : { 0.0f, 0.5f, 1.0f })
                for (const auto ratio : { 1.0f, 1.001f })
                {
                    PitchShifter shifter;
                    shifter.prepare (c.rate);
                    shifter.qualityMode = quality;
                    shifter.pitchBlend = blend;
                    ASSERT_EQ (shifter.getReadDelay(), c.readDelay);
                    ASSERT_EQ (shifter.ringLength, c.ringLength);

                    // Noise from a fixed seed: runs repeat exactly, and a delay wrong by one
                    // sample can't go unnoticed as it might on a smooth signal.
                    juce::Random random (3);
                    std::vector<float> input ((size_t) c.readDelay + 3000);
                    for (auto& x : input)
                        x = random.nextFloat() * 2.0f - 1.0f;
                    for (size_t n = 0; n < input.size(); ++n)
                    {
                        shifter.advancePhase (ratio);
                        const auto y = shifter.processSample (0, input[n], ratio);
                        // Until the read delay has passed, the taps still read the empty ring, so
                        // silence is expected.
                        const auto expected = n >= (size_t) c.readDelay ? input[n - (size_t) c.readDelay] : 0.0f;
                        // Compared bit for bit: neither interpolation nor blending may touch the
                        // samples, even at 1.001, which still counts as unity.
                        ASSERT_EQ (y, expected) << c.rate << " quality " << quality << " blend " << blend << " n " << n;
                    }
                }
}

TEST (PitchShifter, PhaseSnapsToTheNearerTapNearUnity)
{
    struct Case
    {
        float phase, ratio, expected;
    };
    // Phase is circular, so 0.76 is 0.24 from 1 and 0.26 from 0.5 and goes to 1, stored as 0. The
    // NaN row starts at 0.3, which would snap to 0.5, so its 0 shows a restart and not a snap.
    const Case cases[] = {
        { 0.1f, 1.001f, 0.0f },
        { 0.2499f, 1.0f, 0.0f },
        { 0.3f, 1.001f, 0.5f },
        { 0.6f, 0.999f, 0.5f },
        { 0.74f, 1.0f, 0.5f },
        { 0.76f, 1.001f, 0.0f },
        { 0.9f, 1.0f, 0.0f },
        // Away from unity the phase moves by (1 - ratio) / window per sample and wraps.
        { 0.0f, 2.0f, 1.0f - 1.0f / 2205.0f },
        { 0.999f, 0.5f, 0.999f + 0.5f / 2205.0f },
        { 0.9999f, 0.5f, 0.9999f + 0.5f / 2205.0f - 1.0f },
        { 0.3f, std::numeric_limits<float>::quiet_NaN(), 0.0f },
    };

    for (const auto& c : cases)
    {
        PitchShifter shifter;
        shifter.prepare (44100.0);
        shifter.phase = c.phase;
        shifter.advancePhase (c.ratio);
        EXPECT_NEAR (shifter.phase, c.expected, 1.0e-6f) << c.phase << " at " << c.ratio;
        // Checked apart from the tolerance above, which would let a phase of exactly 1 or just
        // below 0 pass where 0 is expected.
        EXPECT_GE (shifter.phase, 0.0f);
        EXPECT_LT (shifter.phase, 1.0f);
    }
}

TEST (PitchShifter, ShiftsAnOctaveEitherWayWithoutChangingTime)
{
    struct Case
    {
        float ratio;
        double expectedHertz;
    };
    // 440 Hz fits the 2205-sample window a whole number of times (and half of it), so the taps meet in phase.
    for (const auto& c : { Case { 2.0f, 880.0 }, Case { 0.5f, 220.0 } })
        for (const auto quality : { 0, 1, 2 })
        {
            PitchShifter shifter;
            shifter.prepare (44100.0);
            shifter.qualityMode = quality;
            const auto out = shiftSine (shifter, 440.0, c.ratio, 44100);
            // Dropping the first 0.1 s removes the start-up. The 0.9 s left holds 198, 396 and 792
            // whole cycles of 220, 440 and 880 Hz, so one tone doesn't leak into another's
            // measurement.
            const std::vector<float> settled (out.begin() + 4410, out.end());

            EXPECT_GT (toneAmplitude (settled, c.expectedHertz, 44100.0), 0.35) << c.ratio << " quality " << quality;
            EXPECT_LT (toneAmplitude (settled, 440.0, 44100.0), 0.05) << c.ratio << " quality " << quality;
        }
}

TEST (PitchShifter, LeavingUnityStartsWithoutAJump)
{
    PitchShifter shifter;
    shifter.prepare (44100.0);
    shifter.qualityMode = 1;

    // A slow sine: any jump of the read position shows as a step far larger than the sine's own.
    const auto sine = [] (int n) { return 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 100.0 * n / 44100.0); };
    // Steepest slope of the sine times one sample, about 0.0071. The limit at the end allows half
    // as much again.
    const auto largestNaturalStep = 0.5 * juce::MathConstants<double>::twoPi * 100.0 / 44100.0;

    float previous = 0.0f;
    double largestStep = 0.0;
    for (int n = 0; n < 12000; ++n)
    {
        // The phase rests at 0 until sample 5000, then steps down by 0.02 / 2205 and wraps to just
        // under 1 at once, so the wrap is covered too.
        const auto ratio = n < 5000 ? 1.0f : 1.02f;
        shifter.advancePhase (ratio);
        const auto y = shifter.processSample (0, sine (n), ratio);
        if (n > 4000)
            largestStep = juce::jmax (largestStep, (double) std::abs (y - previous));
        previous = y;
    }
    EXPECT_LT (largestStep, 1.5 * largestNaturalStep);
}

TEST (PitchShifter, TapsReadZeroForNonFinitePositionsAndResetClears)
{
    PitchShifter shifter;
    shifter.prepare (44100.0);
    // More samples than the 4426-slot ring holds, so every slot contains 1 and a read of 0 can't
    // come from an unwritten one.
    for (int n = 0; n < 5000; ++n)
        shifter.processSample (0, 1.0f, 1.0f);
    EXPECT_EQ (shifter.readInterpolated (0, std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ (shifter.readInterpolated (0, std::numeric_limits<float>::infinity()), 0.0f);
    // In float, -1e-7 plus the ring length rounds to exactly 4426, one past the last slot, so a
    // single wrap by addition would not be enough.
    EXPECT_EQ (shifter.readInterpolated (0, -1.0e-7f), 1.0f);

    // Set before reset, which makes the smoother start at the target instead of gliding towards
    // it.
    shifter.targetRatio = 1.5f;
    shifter.phase = 0.3f;
    shifter.reset();
    EXPECT_EQ (shifter.phase, 0.0f);
    EXPECT_EQ (shifter.writeIndex[0], 0);
    EXPECT_FLOAT_EQ (shifter.ratioSmoother.getCurrentValue(), 1.5f);
    EXPECT_EQ (shifter.readInterpolated (0, 100.5f), 0.0f);

    // Without prepare the input passes through unchanged, even at a ratio of 2.
    PitchShifter unprepared;
    EXPECT_EQ (unprepared.processSample (0, 0.25f, 2.0f), 0.25f);
}

// Preparing at another rate changes the window: nothing worked out for the old window may survive.
TEST (PitchShifter, PreparingAgainPlaysLikeAFreshShifter)
{
    PitchShifter reused, fresh;
    reused.prepare (44100.0);
    // One sample away from unity makes the shifter work with the old window before the rate
    // changes.
    reused.processSample (0, 0.5f, 1.5f);
    reused.prepare (96000.0);
    fresh.prepare (96000.0);

    // The phase stays at 0, so the second tap sits half the new window behind the writer.
    for (int n = 0; n < 3000; ++n)
    {
        const auto x = 0.5f * (float) std::sin (0.01 * n);
        // 3000 samples outlast the 2404-sample read delay at 96000, so the comparison reaches real
        // signal and not just the initial silence.
        ASSERT_EQ (reused.processSample (0, x, 1.5f), fresh.processSample (0, x, 1.5f)) << n;
    }
}
