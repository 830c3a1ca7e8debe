#include "processor/dsp/NoiseBed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

using tharnly::NoiseBed;

namespace
{
    std::vector<float> render (NoiseBed& noise, int channel, int count, float level = 1.0f)
    {
        std::vector<float> out ((size_t) count);
        for (auto& sample : out)
            sample = noise.processSample (channel, level);
        return out;
    }

    double rms (const std::vector<float>& samples)
    {
        double sum = 0.0;
        for (auto s : samples)
            sum += (double) s * s;
        return std::sqrt (sum / (double) samples.size());
    }

    /** Correlation of neighbouring samples: 0 for white noise, near 1 for noise with little high content. */
    double neighbourCorrelation (const std::vector<float>& samples)
    {
        double product = 0.0, energy = 0.0;
        for (size_t i = 1; i < samples.size(); ++i)
        {
            product += (double) samples[i] * samples[i - 1];
            energy += (double) samples[i] * samples[i];
        }
        return product / energy;
    }

    NoiseBed makeNoise (double sampleRate, int type, float highPass = 20.0f, float lowPass = 20000.0f)
    {
        NoiseBed noise;
        noise.prepare (sampleRate);
        noise.type = type;
        noise.setCutoffs (highPass, lowPass);
        return noise;
    }
} // namespace

// The band filters stay below 0.49 x the host rate, so the 20 kHz low-pass cannot run away at low rates.
TEST (NoiseBed, CutoffsAreLimitedAndStableAtEveryHostRate)
{
    struct Case
    {
        double sampleRate;
        float highPass, lowPass;
        float expectedHighPass, expectedLowPass;
    };
    const Case cases[] = {
        { 44100.0, 20.0f, 20000.0f, 20.0f, 20000.0f },
        { 32000.0, 20.0f, 20000.0f, 20.0f, 15680.0f },
        { 22050.0, 2000.0f, 20000.0f, 2000.0f, 10804.5f },
        { 48000.0, 5.0f, 100.0f, 20.0f, 500.0f },
        { 48000.0, 9000.0f, 90000.0f, 2000.0f, 20000.0f },
        { 192000.0, 2000.0f, 500.0f, 2000.0f, 500.0f },
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE (testing::Message() << test.sampleRate << " Hz");
        for (int type = 0; type <= 4; ++type)
        {
            auto noise = makeNoise (test.sampleRate, type, test.highPass, test.lowPass);
            EXPECT_NEAR (noise.getHighPassCutoff(), test.expectedHighPass, 0.01f);
            EXPECT_NEAR (noise.getLowPassCutoff(), test.expectedLowPass, 0.01f);
            for (int channel = 0; channel < 2; ++channel)
                for (auto s : render (noise, channel, 20000))
                    ASSERT_TRUE (std::isfinite (s) && std::abs (s) < 0.2f) << "type " << type;
        }
    }
}

// Each character and its level at full noise, 44.1 kHz, band fully open. White is 0.85 x uniform noise
// scaled by 0.03: RMS 0.85 / sqrt(3) x 0.03 = 0.0147 and peaks near 0.0255, a little lower in RMS and a
// little correlated because the 20 kHz low-pass takes the top of the band off. The others are told apart by how much
// neighbouring samples agree (dark noise agrees, thin noise does not) and Vinyl by its crackle peaks.
TEST (NoiseBed, TypesHaveTheirCharacterAndLevel)
{
    struct Case
    {
        int type;
        double rmsLow, rmsHigh;
        double correlationLow, correlationHigh;
    };
    const Case cases[] = {
        { NoiseBed::white, 0.0135, 0.0148, 0.0, 0.15 },
        { NoiseBed::pink, 0.003, 0.012, 0.55, 0.95 },
        { NoiseBed::ladder, 0.003, 0.02, 0.95, 1.0 },
        { NoiseBed::vintage, 0.008, 0.016, -0.03, 0.15 },
        { NoiseBed::vinyl, 0.003, 0.012, 0.55, 0.95 },
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << test.type);
        auto noise = makeNoise (44100.0, test.type);
        const auto samples = render (noise, 0, 200000);
        const auto level = rms (samples);
        EXPECT_GT (level, test.rmsLow);
        EXPECT_LT (level, test.rmsHigh);
        const auto correlation = neighbourCorrelation (samples);
        EXPECT_GT (correlation, test.correlationLow);
        EXPECT_LT (correlation, test.correlationHigh);

    }

    // Crackle bursts are sharp clicks: Vinyl's largest sample-to-sample step stands much further out of
    // its typical step than anything in the plain pink bed beneath it.
    const auto largestStepOverTypical = [] (NoiseBed noise)
    {
        const auto s = render (noise, 0, 200000);
        double sum = 0.0, largest = 0.0;
        for (size_t i = 1; i < s.size(); ++i)
        {
            const auto d = std::abs ((double) s[i] - s[i - 1]);
            sum += d * d;
            largest = std::max (largest, d);
        }
        return largest / std::sqrt (sum / (double) (s.size() - 1));
    };
    const auto pinkSteps = largestStepOverTypical (makeNoise (44100.0, NoiseBed::pink));
    const auto vinylSteps = largestStepOverTypical (makeNoise (44100.0, NoiseBed::vinyl));
    EXPECT_LT (pinkSteps, 3.6);
    EXPECT_GT (vinylSteps, 4.2);
}

// The refined pinking filter falls by 10 dB per decade across the audio band (within a fraction of a dB).
TEST (NoiseBed, PinkFilterFallsThreeDecibelsPerOctave)
{
    NoiseBed noise;
    noise.prepare (44100.0);
    std::vector<float> impulseResponse (44100 * 4);
    for (size_t i = 0; i < impulseResponse.size(); ++i)
        impulseResponse[i] = noise.pinkSample (0, i == 0 ? 1.0f : 0.0f);

    const auto magnitudeDb = [&] (double hertz)
    {
        std::complex<double> sum;
        for (size_t i = 0; i < impulseResponse.size(); ++i)
            sum += (double) impulseResponse[i] * std::polar (1.0, -6.283185307179586 * hertz * (double) i / 44100.0);
        return 20.0 * std::log10 (std::abs (sum));
    };

    const auto at100 = magnitudeDb (100.0);
    EXPECT_NEAR (magnitudeDb (31.6227766) - at100, 5.0, 0.5);
    EXPECT_NEAR (magnitudeDb (1000.0) - at100, -10.0, 0.5);
    EXPECT_NEAR (magnitudeDb (3162.27766) - at100, -15.0, 0.5);
    EXPECT_NEAR (magnitudeDb (10000.0) - at100, -20.0, 0.5);
}

// The level scales the noise linearly; at level 0 nothing is added and the generators stand still, so
// turning the noise up continues the sequence where it stopped.
TEST (NoiseBed, LevelScalesAndZeroLevelHoldsTheSequence)
{
    auto reference = makeNoise (44100.0, NoiseBed::vinyl);
    auto paused = makeNoise (44100.0, NoiseBed::vinyl);
    auto half = makeNoise (44100.0, NoiseBed::vinyl);

    const auto full = render (reference, 0, 1000);
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ (paused.processSample (0, 0.0f), 0.0f);
    EXPECT_EQ (render (paused, 0, 1000), full);

    const auto halved = render (half, 0, 1000, 0.5f);
    for (size_t i = 0; i < full.size(); ++i)
        ASSERT_NEAR (halved[i], 0.5f * full[i], 1e-9f);
}

// Fixed seeds: two prepared instances agree, a reset restarts the sequence, and the channels differ.
TEST (NoiseBed, SequencesAreRepeatableAndDecorrelated)
{
    auto first = makeNoise (48000.0, NoiseBed::white);
    auto second = makeNoise (48000.0, NoiseBed::white);
    const auto left = render (first, 0, 4000);
    EXPECT_EQ (left, render (second, 0, 4000));

    const auto right = render (first, 1, 4000);
    double product = 0.0;
    for (size_t i = 0; i < left.size(); ++i)
        product += (double) left[i] * right[i];
    EXPECT_LT (std::abs (product / (double) left.size()) / (rms (left) * rms (right)), 0.1);

    first.reset();
    first.setCutoffs (20.0f, 20000.0f);
    EXPECT_EQ (render (first, 0, 4000), left);
}
