#include "processor/dsp/StereoWidener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using tharnly::StereoWidener;

namespace
{
    constexpr double rate = 44100.0;

    /** Settles the widener at a width, then returns the pair after one more second of the given signal. */
    void runAtWidth (StereoWidener& widener, float width, std::vector<float>& left, std::vector<float>& right)
    {
        widener.prepare (rate);
        widener.setWidthTarget (width);
        auto warmLeft = left, warmRight = right;
        widener.process (warmLeft.data(), warmRight.data(), (int) warmLeft.size());
        widener.process (left.data(), right.data(), (int) left.size());
    }

    std::vector<float> sine (float amplitude, double hertz)
    {
        std::vector<float> samples ((size_t) rate);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hertz * (double) i / rate);
        return samples;
    }
} // namespace

TEST (StereoWidener, WidthFollowsTheSettingAndIsPulledToNeutralByADryMix)
{
    struct Case
    {
        float stereoWidth, mix, width;
    };
    for (const auto& c : { Case { 100.0f, 100.0f, 1.0f },
                           Case { 100.0f, 50.0f, 0.75f },
                           Case { 100.0f, 0.0f, 0.5f },
                           Case { 0.0f, 100.0f, 0.0f },
                           Case { 0.0f, 50.0f, 0.25f },
                           Case { 50.0f, 100.0f, 0.5f },
                           Case { 100.0f, 150.0f, 1.0f } })
        EXPECT_NEAR (StereoWidener::widthFor (c.stereoWidth, c.mix), c.width, 1.0e-6f) << c.stereoWidth << " at mix " << c.mix;
}

TEST (StereoWidener, SideGainAtEachWidth)
{
    // A pure side signal has no mid, so no decorrelated mid is added: only the side gain and trim act.
    struct Case
    {
        float width, sideGain;
    };
    for (const auto& c : { Case { 0.0f, 0.0f },
                           Case { 0.25f, 0.5f },
                           Case { 0.5f, 1.0f },
                           Case { 0.75f, 0.96f * 1.5f },
                           Case { 1.0f, 0.92f * 2.0f } })
    {
        std::vector<float> left (4096, 0.3f), right (4096, -0.3f);
        StereoWidener widener;
        runAtWidth (widener, c.width, left, right);
        EXPECT_NEAR (left.back(), 0.3f * c.sideGain, 1.0e-5f) << "width " << c.width;
        EXPECT_NEAR (right.back(), -0.3f * c.sideGain, 1.0e-5f) << "width " << c.width;
    }
}

TEST (StereoWidener, FullWidthAddsADecorrelatedHighPassedMid)
{
    auto rms = [] (const std::vector<float>& a, const std::vector<float>& b, float sign)
    {
        double sum = 0.0;
        for (size_t i = 0; i < a.size(); ++i)
            sum += std::pow (0.5 * ((double) a[i] + sign * (double) b[i]), 2.0);
        return std::sqrt (sum / (double) a.size());
    };

    const float amplitude = 0.4f;
    const auto amplitudeRms = (double) amplitude / std::sqrt (2.0);

    auto left = sine (amplitude, 1000.0), right = left;
    StereoWidener widener;
    runAtWidth (widener, 1.0f, left, right);

    // The mid is only trimmed by 8 %; the side carries 0.7 of the allpassed mid above 150 Hz.
    EXPECT_NEAR (rms (left, right, 1.0f), 0.92 * amplitudeRms, 0.01 * amplitudeRms);
    EXPECT_NEAR (rms (left, right, -1.0f), 0.92 * 0.7 * amplitudeRms, 0.05 * amplitudeRms);

    // Low bass stays centred.
    auto lowLeft = sine (amplitude, 20.0), lowRight = lowLeft;
    runAtWidth (widener, 1.0f, lowLeft, lowRight);
    EXPECT_LT (rms (lowLeft, lowRight, -1.0f), 0.1 * 0.7 * amplitudeRms);

    // Neutral width leaves the pair exactly as it was.
    auto neutralLeft = sine (amplitude, 1000.0), neutralRight = sine (0.1f, 300.0);
    const auto originalLeft = neutralLeft, originalRight = neutralRight;
    runAtWidth (widener, 0.5f, neutralLeft, neutralRight);
    EXPECT_TRUE (widener.isNeutral());
    EXPECT_EQ (neutralLeft, originalLeft);
    EXPECT_EQ (neutralRight, originalRight);
}

// Leaving neutral must be as smooth as the 20 ms width ramp: the decorrelated mid has to hold the current
// signal already, not silence (the first departure) or audio from the last time it was heard. A widener
// held a hair off neutral, so it never stops, gives the output to expect.
TEST (StereoWidener, LeavingNeutralStartsFromTheCurrentSignal)
{
    constexpr float amplitude = 0.251f; // -12 dBFS
    constexpr float justOffNeutral = 0.50000006f; // the next float above 0.5

    struct Case
    {
        const char* what;
        bool wideBefore; // heard once already, with other material, before the neutral stretch
        double hertz;    // of the material while neutral and after
    };
    for (const auto& c : { Case { "first departure", false, 440.0 }, Case { "departure after an earlier one", true, 440.0 },
                           Case { "departure after an earlier one, lower", true, 150.0 } })
    {
        SCOPED_TRACE (c.what);
        StereoWidener widener, reference;
        widener.prepare (rate);
        reference.prepare (rate);
        reference.setWidthTarget (justOffNeutral);

        std::vector<float> left, right, expectedLeft, expectedRight;
        const auto run = [&] (std::vector<float> newLeft, std::vector<float> newRight, float width, float referenceWidth)
        {
            auto refLeft = newLeft, refRight = newRight;
            widener.setWidthTarget (width);
            reference.setWidthTarget (referenceWidth);
            widener.process (newLeft.data(), newRight.data(), (int) newLeft.size());
            reference.process (refLeft.data(), refRight.data(), (int) refLeft.size());
            left.insert (left.end(), newLeft.begin(), newLeft.end());
            right.insert (right.end(), newRight.begin(), newRight.end());
            expectedLeft.insert (expectedLeft.end(), refLeft.begin(), refLeft.end());
            expectedRight.insert (expectedRight.end(), refRight.begin(), refRight.end());
        };

        if (c.wideBefore)
        {
            // Wide, then back to neutral while the same material goes on a little, so what the allpass lines
            // last heard is not what plays when the width leaves neutral again.
            run (sine (amplitude, 1000.0), sine (amplitude, 1300.0), 1.0f, 1.0f);
            run (sine (amplitude, 1000.0), sine (amplitude, 1300.0), 0.5f, justOffNeutral);
        }

        // A second at neutral, then a second at full width; mono material, so only the decorrelated mid
        // makes the side.
        run (sine (amplitude, c.hertz), sine (amplitude, c.hertz), 0.5f, justOffNeutral);
        ASSERT_TRUE (widener.isNeutral());
        run (sine (amplitude, c.hertz), sine (amplitude, c.hertz), 1.0f, 1.0f);

        float largest = 0.0f;
        for (size_t i = 0; i < left.size(); ++i)
            largest = std::max ({ largest, std::abs (left[i] - expectedLeft[i]), std::abs (right[i] - expectedRight[i]) });
        EXPECT_LT (largest, 1.0e-5f);
    }
}
