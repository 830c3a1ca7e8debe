// The sampler stages inside the processor: alignment with the reported latency and the classic sound.
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using tharnly::OrvexProcessor;

namespace
{
    constexpr double fs = 44100.0;
    constexpr int blockSize = 512;

    using Settings = std::map<std::string, float>;

    /** Stages outside the sampler that would move or reshape the signal are held still, so only the
        sampler stages and the fixed delays act. */
    const Settings quietSurroundings {
        { "machineDrift", 0.0f }, { "jitter", 0.0f }, { "noise", 0.0f },
        { "gateEnable", 0.0f }, { "gateDelayEnable", 0.0f }, { "autoGain", 0.0f }, { "filterEnabled", 0.0f },
    };

    std::unique_ptr<OrvexProcessor> makeProcessor (const Settings& settings)
    {
        auto processor = std::make_unique<OrvexProcessor>();
        for (const auto* group : { &quietSurroundings, &settings })
            for (const auto& [id, value] : *group)
            {
                EXPECT_NE (processor->apvts.getParameter (id), nullptr) << id;
                tharnly::testing::setParameter (*processor, id, value);
            }
        processor->prepareToPlay (fs, blockSize);
        return processor;
    }

    /** Runs a mono signal through both channels in host-sized blocks and returns channel 0. */
    std::vector<float> process (OrvexProcessor& processor, const std::vector<float>& input)
    {
        std::vector<float> output (input.size());
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (size_t start = 0; start < input.size(); start += blockSize)
        {
            const auto n = (int) juce::jmin ((size_t) blockSize, input.size() - start);
            buffer.setSize (2, n, false, false, true);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (c, i, input[start + (size_t) i]);
            processor.processBlock (buffer, midi);
            for (int i = 0; i < n; ++i)
                output[start + (size_t) i] = buffer.getSample (0, i);
        }
        return output;
    }

    /** Hann bursts of 64 samples every 4096 samples: smooth enough that the converter keeps their shape. */
    std::vector<float> bursts (int length)
    {
        std::vector<float> signal ((size_t) length, 0.0f);
        for (int start = 3000; start + 64 < length; start += 4096)
            for (int k = 0; k < 64; ++k)
                signal[(size_t) (start + k)] = 0.5f * (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * k / 64.0));
        return signal;
    }

    /** Lag (in samples, refined between samples) at which `output` best matches `reference` delayed by
        `delay`, searched within +-8 samples. */
    double alignmentLag (const std::vector<float>& output, const std::vector<float>& reference, int delay)
    {
        const auto correlation = [&] (int lag) {
            double sum = 0.0;
            for (size_t n = (size_t) (delay + 16); n + 16 < output.size(); ++n)
                sum += (double) output[n] * reference[n - (size_t) (delay + lag)];
            return sum;
        };
        int best = -8;
        for (int lag = -8; lag <= 8; ++lag)
            if (correlation (lag) > correlation (best))
                best = lag;
        const auto before = correlation (best - 1), at = correlation (best), after = correlation (best + 1);
        const auto curvature = before - 2.0 * at + after;
        return best + (curvature < 0.0 ? 0.5 * (before - after) / curvature : 0.0);
    }

    /** Amplitude of the component at `hertz` (Goertzel over the whole span). */
    double toneAmplitude (const std::vector<float>& signal, size_t from, double hertz)
    {
        const auto w = juce::MathConstants<double>::twoPi * hertz / fs;
        double re = 0.0, im = 0.0;
        for (size_t n = from; n < signal.size(); ++n)
        {
            re += signal[n] * std::cos (w * (double) n);
            im -= signal[n] * std::sin (w * (double) n);
        }
        return 2.0 * std::sqrt (re * re + im * im) / (double) (signal.size() - from);
    }

    std::vector<float> sine (double hertz, float amplitude, int length)
    {
        std::vector<float> signal ((size_t) length);
        for (int n = 0; n < length; ++n)
            signal[(size_t) n] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hertz * n / fs);
        return signal;
    }
} // namespace

TEST (SamplerChain, ProcessedSignalLinesUpWithTheReportedLatency)
{
    const auto input = bursts (24000);

    // The dry path alone (mix 0) is the input delayed by exactly the reported latency.
    auto dryOnly = makeProcessor ({ { "mix", 0.0f } });
    const auto latency = dryOnly->getLatencySamples();
    ASSERT_GT (latency, 512);
    const auto dry = process (*dryOnly, input);
    for (size_t n = (size_t) latency; n < dry.size(); ++n)
        ASSERT_NEAR (dry[n], input[n - (size_t) latency], 1.0e-6f) << n;

    struct Case
    {
        const char* name;
        Settings settings;
        double tolerance; // samples
    };
    const Case cases[] = {
        // With the converter transparent (full rate, 16 bits, wide cut filter) the stages add no delay.
        { "transparent converter", { { "sampleRate", 44100.0f }, { "bitDepth", 16.0f }, { "lpf", 20000.0f } }, 0.5 },
        { "transparent converter, Vintage", { { "sampleRate", 44100.0f }, { "bitDepth", 16.0f }, { "lpf", 20000.0f }, { "sliderQualityMode", 0.0f } }, 0.5 },
        { "transparent converter, High, half blends", { { "sampleRate", 44100.0f }, { "bitDepth", 16.0f }, { "lpf", 20000.0f }, { "sliderQualityMode", 2.0f }, { "speedBlend", 50.0f }, { "pitchBlend", 50.0f } }, 0.5 },
        // The classic converter holds and filters: about a sample of its own, never more than two.
        { "defaults", {}, 2.0 },
        { "defaults, Hard", { { "bitMode", 1.0f } }, 2.0 },
    };

    for (const auto& c : cases)
    {
        auto processor = makeProcessor (c.settings);
        EXPECT_EQ (processor->getLatencySamples(), latency) << c.name;
        const auto wet = process (*processor, input);
        EXPECT_NEAR (alignmentLag (wet, input, latency), 0.0, c.tolerance) << c.name;

        // The bursts come through at full strength, not just an echo of them.
        float peak = 0.0f;
        for (size_t n = (size_t) latency + 3000; n < (size_t) latency + 3064; ++n)
            peak = juce::jmax (peak, std::abs (wet[n]));
        EXPECT_GT (peak, 0.3f) << c.name;
    }
}

TEST (SamplerChain, ClassicConverterIsAudibleByDefault)
{
    // A 15 kHz tone through the default 26.04 kHz converter folds down to 26040 - 15000 = 11040 Hz;
    // at the full rate nothing appears there.
    const auto input = sine (15000.0, 0.25f, 32768);
    const auto skip = (size_t) 8192;

    auto classic = makeProcessor ({});
    const auto folded = toneAmplitude (process (*classic, input), skip, 11040.0);

    auto fullRate = makeProcessor ({ { "sampleRate", 44100.0f }, { "bitDepth", 16.0f } });
    const auto clean = toneAmplitude (process (*fullRate, input), skip, 11040.0);

    EXPECT_GT (folded, 0.03);
    EXPECT_LT (clean, 0.003);
}

TEST (SamplerChain, HardModeSilencesMaterialBelowHalfAStepWarmKeepsIt)
{
    // About a third of a 12-bit step: Hard rounds it away, Warm's fine steps near zero keep it.
    const auto input = sine (1000.0, 1.0e-4f, 16384);
    const auto rms = [] (const std::vector<float>& signal, size_t from) {
        double sum = 0.0;
        for (size_t n = from; n < signal.size(); ++n)
            sum += (double) signal[n] * signal[n];
        return std::sqrt (sum / (double) (signal.size() - from));
    };

    auto warm = makeProcessor ({ { "bitMode", 0.0f } });
    auto hard = makeProcessor ({ { "bitMode", 1.0f } });
    const auto warmLevel = rms (process (*warm, input), 4096);
    const auto hardLevel = rms (process (*hard, input), 4096);

    EXPECT_GT (warmLevel, 0.5 * 1.0e-4 / std::sqrt (2.0));
    EXPECT_LT (warmLevel, 2.0 * 1.0e-4 / std::sqrt (2.0));
    EXPECT_LT (hardLevel, 0.05 * warmLevel);
}

TEST (SamplerChain, StutterLoopFollowsTempoAndDivision)
{
    // Once a loop runs, each repeat replays the material of the one before, crossfadeLength (220) samples
    // later, so the output repeats itself at a lag of span - 1 samples.
    struct Case
    {
        const char* name;
        std::optional<double> bpm;
        bool synced;
        float division, rateMs;
        int span;
    };
    const Case cases[] = {
        { "1/4 at 120 bpm", 120.0, true, 7.0f, 250.0f, 22050 },
        { "1/8 without a host tempo (120 bpm)", std::nullopt, true, 4.0f, 250.0f, 11025 },
        { "1/16 at 10 bpm plays at the 20 bpm floor", 10.0, true, 1.0f, 250.0f, 33075 },
        { "free rate of 100 ms", 120.0, false, 4.0f, 100.0f, 4410 },
    };

    // Low-level noise, not periodic at any of these lags; the converter is transparent so the
    // chain after the reader is time-invariant.
    juce::Random random (11);
    std::vector<float> noise (200000);
    for (auto& x : noise)
        x = 0.3f * (random.nextFloat() * 2.0f - 1.0f);

    for (const auto& c : cases)
    {
        tharnly::testing::FakePlayHead playHead;
        playHead.bpm = c.bpm;
        auto processor = makeProcessor ({ { "sampleRate", 44100.0f }, { "bitDepth", 16.0f }, { "stutterSync", c.synced ? 1.0f : 0.0f },
                                          { "stutterDivision", c.division }, { "stutterRateMs", c.rateMs } });
        processor->setPlayHead (&playHead);

        // 1.5 s of material before the stutter, engaged at a block boundary.
        const auto engageAt = 129 * blockSize;
        const std::vector<float> before (noise.begin(), noise.begin() + engageAt);
        const std::vector<float> after (noise.begin() + engageAt, noise.end());
        process (*processor, before);
        tharnly::testing::setParameter (*processor, "stutterEnable", 1.0f);
        const auto out = process (*processor, after);

        // Compare the steady part of the second repeat with the third; the stages after the reader delay
        // its output by the latency less the reader's own look-behind.
        const auto period = c.span + 220 - 1;
        const auto from = (size_t) (processor->getLatencySamples() - 512 + period + 500);
        const auto length = (size_t) juce::jmin (10000, c.span - 900);
        const auto correlationAt = [&] (int lag) {
            double xy = 0.0, xx = 0.0, yy = 0.0;
            for (size_t n = from; n < from + length; ++n)
            {
                const double x = out[n], y = out[n + (size_t) lag];
                xy += x * y;
                xx += x * x;
                yy += y * y;
            }
            return xy / std::sqrt (xx * yy + 1.0e-30);
        };

        auto best = c.span - 1 - 20;
        for (auto lag = best; lag <= c.span - 1 + 20; ++lag)
            if (correlationAt (lag) > correlationAt (best))
                best = lag;
        EXPECT_EQ (best, c.span - 1) << c.name;
        EXPECT_GT (correlationAt (c.span - 1), 0.99) << c.name;
        processor->setPlayHead (nullptr);
    }
}
