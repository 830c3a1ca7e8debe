#include "processor/Parameters.h"
#include "processor/dsp/SpeedReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using tharnly::SpeedReader;

namespace
{
    constexpr double fs = 44100.0;

    /** A reader prepared at 44.1 kHz in Vintage (linear, no prefilter) unless told otherwise. */
    SpeedReader makeReader (int quality = 0)
    {
        SpeedReader reader;
        reader.prepare (fs);
        reader.qualityMode = quality;
        return reader;
    }

    /** Runs channel 0 over a ramp x[n] = n from sample `start`, so every output value names the sample it
        read; `onSample` sees the reader after each sample. Values stay exact in single precision. */
    template <typename OnSample>
    std::vector<float> runRamp (SpeedReader& reader, int start, int count, float ratio, OnSample&& onSample)
    {
        std::vector<float> out ((size_t) count);
        for (int i = 0; i < count; ++i)
        {
            out[(size_t) i] = reader.processSample (0, (float) (start + i), ratio);
            onSample (start + i, reader);
        }
        return out;
    }

    std::vector<float> runRamp (SpeedReader& reader, int start, int count, float ratio)
    {
        return runRamp (reader, start, count, ratio, [] (int, const SpeedReader&) {});
    }

    /** Sample indices at which a crossfade began (the reader has just used its first crossfade step). */
    struct CrossfadeLog
    {
        std::vector<int> starts;
        void operator() (int n, const SpeedReader& reader)
        {
            if (reader.crossfadeLeft[0] == reader.crossfadeLength - 1)
                starts.push_back (n);
        }
    };

    /** Checks one crossfade that starts at `s` (an index into `out`) from a line that reads `oldStep` per
        sample to one offset by `offset` and reading `newStep` per sample: equal-power sin and cos gains,
        then the new line alone. */
    void expectCrossfade (const std::vector<float>& out, int s, double oldStep, double offset, int fadeLength)
    {
        const auto oldLine = [&] (int k) { return (double) out[(size_t) s] + oldStep * k; };
        for (int k = 0; k < fadeLength; ++k)
        {
            const auto g = (double) k / fadeLength * juce::MathConstants<double>::halfPi;
            const auto expected = std::cos (g) * oldLine (k) + std::sin (g) * (oldLine (k) + offset);
            ASSERT_NEAR (out[(size_t) (s + k)], expected, 0.5) << "crossfade step " << k;
        }
        EXPECT_NEAR (out[(size_t) (s + fadeLength)], oldLine (fadeLength) + offset, 1.0e-3);
    }
} // namespace

TEST (SpeedReader, PreparedSizesFollowTheRate)
{
    struct Case
    {
        double rate;
        int ringLength, crossfadeLength;
    };
    for (const auto& c : { Case { 44100.0, 132304, 220 }, Case { 48000.0, 144004, 240 } })
    {
        SpeedReader reader;
        reader.prepare (c.rate);
        EXPECT_EQ (reader.ringLength, c.ringLength);
        EXPECT_EQ (reader.crossfadeLength, c.crossfadeLength);
        EXPECT_EQ (reader.writeIndex[0], 512);
        EXPECT_FLOAT_EQ (reader.window, (float) c.rate * 0.2f);
    }
}

TEST (SpeedReader, UnityIsAnExactDelayOf512Samples)
{
    // Any blend, any quality, and ratios within about 0.02 semitones of unity.
    for (const auto quality : { 0, 1, 2 })
        for (const auto blend : { 0.0f, 0.5f, 1.0f })
            for (const auto ratio : { 1.0f, 1.001f, 0.999f })
            {
                auto reader = makeReader (quality);
                reader.speedBlend = blend;
                juce::Random random (7);
                std::vector<float> input (3000);
                for (auto& x : input)
                    x = random.nextFloat() * 2.0f - 1.0f;

                for (size_t n = 0; n < input.size(); ++n)
                {
                    const auto y = reader.processSample (0, input[n], ratio);
                    const auto expected = n >= 512 ? input[n - 512] : 0.0f;
                    ASSERT_EQ (y, expected) << "quality " << quality << " blend " << blend << " ratio " << ratio << " n " << n;
                }
            }
}

TEST (SpeedReader, DoubleSpeedJumpsBackAFixedSpanWithEqualPowerCrossfades)
{
    auto reader = makeReader();
    CrossfadeLog log;
    const auto total = 420000;
    const auto out = runRamp (reader, 0, total, 2.0f, log);

    // Once the ring has been written through, every jump goes back 1.25 s (55125 samples); the jumped
    // reader advances by the ratio before its first read, so its line lies 55125 - 2 below the old one.
    int checked = 0;
    for (size_t j = 0; j + 1 < log.starts.size(); ++j)
    {
        const auto s = log.starts[j];
        if (s < reader.ringLength + 1000)
            continue;
        expectCrossfade (out, s, 2.0, -(55125.0 - 2.0), 220);
        // Between crossfades the reader plays the ramp at twice its speed.
        for (auto n = s + 221; n < log.starts[j + 1]; ++n)
            ASSERT_EQ (out[(size_t) n] - out[(size_t) n - 1], 2.0f) << n;
        ++checked;
    }
    EXPECT_GE (checked, 3);

    // Outside the crossfades the reader never reads ahead of the writer.
    std::vector<bool> fading ((size_t) total, false);
    for (const auto s : log.starts)
        for (int k = 0; k < 220 && s + k < total; ++k)
            fading[(size_t) (s + k)] = true;
    for (int n = 0; n < total; ++n)
        if (! fading[(size_t) n])
        {
            ASSERT_LE (out[(size_t) n], (float) n) << n;
        }
}

TEST (SpeedReader, HalfSpeedStepsForwardWhenAboutToBeOverwritten)
{
    auto reader = makeReader();
    CrossfadeLog log;
    const auto total = 300000;
    const auto out = runRamp (reader, 0, total, 0.5f, log);

    ASSERT_FALSE (log.starts.empty());
    const auto s = log.starts.front();
    // How far the reader trails the writer at sample n (the ramp value names the sample read).
    const auto trail = [&] (int n) { return (double) n + 1.0 - out[(size_t) n]; };
    const auto limit = (double) reader.ringLength - 220.0 - 128.0;
    EXPECT_GT (trail (s), limit);
    EXPECT_LE (trail (s - 1), limit);
    // For the first seconds it simply lags: a slope of one half.
    for (int n = 2000; n < s; ++n)
        ASSERT_EQ (out[(size_t) n] - out[(size_t) n - 1], 0.5f) << n;

    // It steps forward by (1 - 0.5) x 0.2 s = 4410 samples, plus the half sample of its first advance.
    expectCrossfade (out, s, 0.5, 4410.0 + 0.5, 220);
}

TEST (SpeedReader, StutterAtASyncedQuarterRepeatsAndAges)
{
    auto reader = makeReader();
    // A synced 1/4 at 120 bpm: 500 ms.
    reader.setLoopLengthMs (tharnly::divisionMilliseconds (tharnly::divisionFactors[7], 120.0));
    ASSERT_FLOAT_EQ (reader.loopLength, 22050.0f);
    reader.recycleMode = 1;
    reader.recycleBlend = 1.0f;

    const auto before = 30000;
    runRamp (reader, 0, before, 1.0f);
    reader.stutterMode = 2;
    CrossfadeLog log;
    const auto count = 160000;
    const auto out = runRamp (reader, before, count, 1.0f, log);
    const auto at = [&] (int n) { return (double) out[(size_t) (n - before)]; };

    // The loop restarts at once and then every span + crossfadeLength - 1 samples (the hold runs only
    // while no crossfade runs).
    ASSERT_GE (log.starts.size(), 7u);
    const auto span = 22050;
    const auto period = span + 220 - 1;
    for (size_t k = 0; k < 7; ++k)
        EXPECT_EQ (log.starts[k], before + (int) k * period) << k;

    // Entering stutter re-seats the reader on the dry reference (512 samples behind), then jumps back a span.
    EXPECT_EQ (at (before), (double) (before - 512));
    for (size_t k = 0; k < 5; ++k)
    {
        const auto s = log.starts[k];
        // Its old line continues at slope 1; the new one lies span - 1 below it.
        std::vector<float> segment (out.begin() + (s - before), out.begin() + (s - before) + 221);
        expectCrossfade (segment, 0, 1.0, -(double) (span - 1), 220);
        // Each repeat starts crossfadeLength samples later in the material than the one before.
        if (k > 0)
        {
            EXPECT_EQ (at (s + 220) - at (log.starts[k - 1] + 220), 220.0) << k;
        }
    }

    // The sixth restart would reach beyond the ring: a fresh segment is taken at the live position.
    const auto fresh = log.starts[5];
    EXPECT_EQ (at (fresh + 220), (double) (fresh + 220 - 512 + 1));

    // The loop never plays material the writer has already overwritten.
    for (int n = before; n < before + count; ++n)
        ASSERT_GT (at (n), (double) (n - reader.ringLength)) << n;
}

TEST (SpeedReader, RecycleModesShapeTheStutter)
{
    // Depth with 50 %: span = 8820 + (22050 - 8820) x 0.5 = 15435 samples.
    {
        auto reader = makeReader();
        reader.loopLength = 22050.0f;
        reader.recycleMode = 0;
        reader.recycleBlend = 0.5f;
        // Enter stutter with enough material in the ring for the loop to replay.
        const auto before = 40000;
        runRamp (reader, 0, before, 1.0f);
        reader.stutterMode = 2;
        CrossfadeLog log;
        const auto out = runRamp (reader, before, 40000, 1.0f, log);
        ASSERT_GE (log.starts.size(), 2u);
        EXPECT_EQ (log.starts[0], before);
        EXPECT_EQ (log.starts[1] - log.starts[0], 15435 + 219);
        for (const auto s : { log.starts[0], log.starts[1] })
        {
            std::vector<float> segment (out.begin() + (s - before), out.begin() + (s - before) + 221);
            expectCrossfade (segment, 0, 1.0, -15434.0, 220);
        }
    }

    // Depth with less than 1 %: no loop at all, the output is the dry reference.
    {
        auto reader = makeReader();
        reader.loopLength = 22050.0f;
        reader.stutterMode = 2;
        reader.recycleMode = 0;
        reader.recycleBlend = 0.005f;
        const auto out = runRamp (reader, 0, 60000, 1.0f);
        for (int n = 512; n < 60000; ++n)
            ASSERT_EQ (out[(size_t) n], (float) (n - 512)) << n;
    }

    // Mix: (1 - blend) x dry reference + blend x loop, then scaled by the speed blend; the loop itself is
    // the same whatever the blend.
    {
        struct Case
        {
            float recycleBlend, speedBlend;
        };
        const Case cases[] = { { 1.0f, 1.0f }, { 0.5f, 1.0f }, { 0.5f, 0.5f }, { 0.0f, 1.0f } };
        std::vector<std::vector<float>> outputs;
        for (const auto& c : cases)
        {
            auto reader = makeReader();
            reader.loopLength = 5000.0f;
            reader.stutterMode = 2;
            reader.recycleMode = 1;
            reader.recycleBlend = c.recycleBlend;
            reader.speedBlend = c.speedBlend;
            outputs.push_back (runRamp (reader, 0, 30000, 1.0f));
        }
        for (size_t i = 1; i < outputs.size(); ++i)
            for (int n = 512; n < 30000; ++n)
            {
                const auto dry = (double) (n - 512);
                const auto v = (1.0 - cases[i].recycleBlend) * dry + cases[i].recycleBlend * outputs[0][(size_t) n];
                ASSERT_NEAR (outputs[i][(size_t) n], dry + cases[i].speedBlend * (v - dry), 0.05) << i << " " << n;
            }
    }
}

TEST (SpeedReader, RecycleSettingsDoNotTouchVarispeed)
{
    std::vector<std::vector<float>> outputs;
    for (const auto mode : { 0, 1 })
    {
        auto reader = makeReader();
        reader.recycleMode = mode;
        reader.recycleBlend = mode == 1 ? 0.3f : 0.0f;
        outputs.push_back (runRamp (reader, 0, 80000, 1.5f));
    }
    EXPECT_EQ (outputs[0], outputs[1]);
}

TEST (SpeedReader, PrefilterEngagesOnlyWhenSpeedingUp)
{
    // A 15 kHz tone read four times faster: Vintage plays it unfiltered (integer positions read the
    // samples themselves); the prefilter takes most of it away. Measured once the reader has gone round the
    // ring, so it reads only material written while the prefilter was in. Below a ratio of 1.05 High and
    // Smooth do not filter at all and read alike.
    const auto tone = [] (int n) { return 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 15000.0 * n / fs); };
    const auto rms = [&] (int quality, float ratio) {
        auto reader = makeReader (quality);
        double sum = 0.0;
        int counted = 0;
        for (int n = 0; n < 200000; ++n)
        {
            const auto y = reader.processSample (0, tone (n), ratio);
            if (n >= 100000)
            {
                sum += (double) y * y;
                ++counted;
            }
        }
        return std::sqrt (sum / counted);
    };

    const auto vintage = rms (0, 4.0f);
    EXPECT_NEAR (vintage, 0.5 / std::sqrt (2.0), 0.02);
    EXPECT_LT (rms (2, 4.0f), 0.5 * vintage);
    EXPECT_LT (rms (1, 4.0f), 0.6 * vintage);

    auto smooth = makeReader (1);
    auto high = makeReader (2);
    for (int n = 0; n < 20000; ++n)
        ASSERT_EQ (smooth.processSample (0, tone (n), 1.04f), high.processSample (0, tone (n), 1.04f)) << n;
}

TEST (SpeedReader, GlideRampsFromThePresentRatio)
{
    auto reader = makeReader();
    reader.targetRatio = 2.0f;
    reader.setGlideMs (10.0f); // 441 samples
    for (int i = 0; i < 100; ++i)
        reader.ratioSmoother.getNextValue();
    const auto midRamp = reader.ratioSmoother.getCurrentValue();
    EXPECT_NEAR (midRamp, 1.0f + 100.0f / 441.0f, 1.0e-4f);

    // A new glide in the middle of a ramp restarts it from here with the new length.
    reader.setGlideMs (1.0f); // 44 samples
    EXPECT_FLOAT_EQ (reader.ratioSmoother.getCurrentValue(), midRamp);
    for (int i = 0; i < 43; ++i)
        reader.ratioSmoother.getNextValue();
    EXPECT_LT (reader.ratioSmoother.getCurrentValue(), 2.0f);
    EXPECT_FLOAT_EQ (reader.ratioSmoother.getNextValue(), 2.0f);

    // A glide of 0 jumps at once.
    reader.targetRatio = 0.5f;
    reader.setGlideMs (0.0f);
    EXPECT_FLOAT_EQ (reader.ratioSmoother.getCurrentValue(), 0.5f);
}

TEST (SpeedReader, ResetClearsTheRingAndReseatsTheReader)
{
    auto reader = makeReader();
    runRamp (reader, 1, 5000, 1.7f);
    reader.targetRatio = 1.7f;
    reader.reset();
    EXPECT_EQ (reader.writeIndex[0], 512);
    EXPECT_EQ (reader.readPos[0], 0.0);
    EXPECT_EQ (reader.crossfadeLeft[0], 0);
    EXPECT_FLOAT_EQ (reader.ratioSmoother.getCurrentValue(), 1.7f);
    // After a reset at unity the first 512 samples are silence again.
    const auto out = runRamp (reader, 1, 600, 1.0f);
    for (int n = 0; n < 512; ++n)
        ASSERT_EQ (out[(size_t) n], 0.0f) << n;
    EXPECT_EQ (out[512], 1.0f);
}

TEST (SpeedReader, UnpreparedPassesThroughAndBadRatiosPlayAtUnity)
{
    SpeedReader unprepared;
    EXPECT_EQ (unprepared.processSample (0, 0.25f, 2.0f), 0.25f);

    auto reader = makeReader();
    std::vector<float> out;
    for (int n = 0; n < 1000; ++n)
        out.push_back (reader.processSample (0, (float) n, n % 2 == 0 ? std::numeric_limits<float>::quiet_NaN()
                                                                     : std::numeric_limits<float>::infinity()));
    for (int n = 512; n < 1000; ++n)
        ASSERT_EQ (out[(size_t) n], (float) (n - 512)) << n;
}
