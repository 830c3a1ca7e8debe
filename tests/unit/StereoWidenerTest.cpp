#include "processor/dsp/StereoWidener.h"

#include <gtest/gtest.h>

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
