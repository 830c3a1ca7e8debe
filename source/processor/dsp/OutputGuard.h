#pragma once

#include "processor/dsp/FastTanh.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cmath>

namespace tharnly
{
    /** What may keep the output loud after the input has stopped without that being a runaway. */
    struct OutputSustain
    {
        /** The echo is on and audible: its repeats replay the input for up to a line's length after
            the input stops, and fed back hard it rings on by itself. */
        bool echoRepeating = false;
        /** The stutter loop replays buffered input. */
        bool stutterLooping = false;
        /** Varispeed away from unity replays buffered input: a slow reader trails it by up to the
            reader's ring, a fast one jumps back into it each time it catches up. */
        bool varispeedReplaying = false;

        bool any() const noexcept { return echoRepeating || stutterLooping || varispeedReplaying; }
    };

    /** The echo outlasts its input whenever it is on and mixed in above 1 %, whatever its feedback:
        even a single repeat plays up to 2.5 s of past input. Takes the echo's settings of the block. */
    inline bool echoOutlastsInput (bool enabled, float mix) noexcept
    {
        constexpr float audibleMix = 0.01f;
        return enabled && mix > audibleMix;
    }

    /** The silence test of a block's input: silent when no finite input sample reaches 0.0015, and
        never while something in the chain may sustain the output. */
    inline bool isSilentInput (const juce::AudioBuffer<float>& input, int numChannels, int numSamples, const OutputSustain& sustain) noexcept
    {
        // Input peak below which a block counts as silent (about -56 dBFS).
        constexpr float silencePeak = 0.0015f;
        if (sustain.any())
            return false;

        const auto channels = juce::jmin (numChannels, input.getNumChannels());
        const auto samples = juce::jmin (numSamples, input.getNumSamples());
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c)
        {
            const auto* x = input.getReadPointer (c);
            for (int i = 0; i < samples; ++i)
                if (std::isfinite (x[i]))
                    peak = juce::jmax (peak, std::abs (x[i]));
        }
        return peak < silencePeak;
    }

    /** Last stage of the output: scrubs non-finite samples, watches for a loud output over a silent input,
        removes DC, soft-clips above 0.95, limits peaks to 0.891 and clamps to 0.945. */
    class OutputGuard
    {
    public:
        /** Where the soft clip starts, the limiter's ceiling and the last-resort clamp. */
        static constexpr float softClipKnee = 0.95f;
        static constexpr float limiterCeiling = 0.891f;
        static constexpr float hardCeiling = 0.945f;

        /** Pole of the output DC blocker (about 3.5 Hz at 44.1 kHz). */
        static constexpr float dcPole = 0.9995f;

        /** Envelope level above which a silent input counts towards a runaway. */
        static constexpr float runawayLevel = 0.3f;

        /** How fast the runaway count falls back while the output is quiet or the input is not silent. */
        static constexpr int runawayDecay = 4;

        static float softClip (float v) noexcept
        {
            // Room above the knee, formed in single precision.
            const auto headroom = 1.0f - softClipKnee;
            if (v > softClipKnee)
                return softClipKnee + headroom * fastTanh ((v - softClipKnee) / headroom);
            if (v < -softClipKnee)
                return headroom * fastTanh ((v + softClipKnee) / headroom) - softClipKnee;
            return v;
        }

        /** `legitimateTailSamples`: how long the chain may keep playing a loud input after it stops (its
            latency and the delays that can swing beyond it). The runaway count must outlast that tail by
            60 ms, or a loud input that stops abruptly reads as a runaway. */
        void prepare (double newSampleRate, int numChannels, int legitimateTailSamples = 0) noexcept
        {
            sampleRate = newSampleRate;
            channels = juce::jlimit (0, maxChannels, numChannels);
            // Limiter release 80 ms, envelope 5 ms, runaway after 60 ms beyond the tail.
            releaseCoef = (float) std::exp (-1.0 / (0.08 * sampleRate));
            envelopeCoef = (float) (1.0 - std::exp (-1.0 / (0.005 * sampleRate)));
            runawayLimit = (int) (0.06 * sampleRate) + juce::jmax (0, legitimateTailSamples);
            reset();
        }

        void reset() noexcept
        {
            dcLastInput.fill (0.0f);
            dcLastOutput.fill (0.0f);
            limiterGain.fill (1.0f);
            outputEnvelope = 0.0f;
            runawayCount = 0;
        }

        struct Report
        {
            /** A non-finite sample was scrubbed. */
            bool scrubbed = false;
            /** The output stayed loud over a silent input for the runaway limit. */
            bool runaway = false;
        };

        /** Treats the first channels of the block in place. */
        Report process (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, bool inputSilent) noexcept
        {
            Report report;
            const auto count = juce::jmin (channels, numChannels, buffer.getNumChannels());
            const auto samples = juce::jmin (numSamples, buffer.getNumSamples());

            for (int j = 0; j < count; ++j)
            {
                auto* x = buffer.getWritePointer (j);
                const auto k = (size_t) j;

                for (int i = 0; i < samples; ++i)
                {
                    auto u = x[i];
                    if (! std::isfinite (u))
                    {
                        u = 0.0f;
                        dcLastInput[k] = dcLastOutput[k] = 0.0f;
                        report.scrubbed = true;
                    }

                    if (j == 0)
                        report.runaway = watchRunaway (u, inputSilent) || report.runaway;

                    auto v = u - dcLastInput[k] + dcPole * dcLastOutput[k];
                    if (! std::isfinite (v))
                    {
                        // Only absurd finite input overflows here; it is scrubbed like a non-finite one.
                        v = 0.0f;
                        u = 0.0f;
                        report.scrubbed = true;
                    }
                    dcLastInput[k] = u;
                    dcLastOutput[k] = v;

                    v = softClip (v);

                    const auto magnitude = std::abs (v);
                    const auto target = magnitude > limiterCeiling ? limiterCeiling / magnitude : 1.0f;
                    if (target < limiterGain[k])
                        limiterGain[k] = target;
                    else
                        limiterGain[k] += (1.0f - releaseCoef) * (target - limiterGain[k]);

                    x[i] = juce::jlimit (-hardCeiling, hardCeiling, v * limiterGain[k]);
                }
            }
            return report;
        }

        int getRunawayLimit() const noexcept { return runawayLimit; }

    private:
        static constexpr int maxChannels = 2;

        bool watchRunaway (float u, bool inputSilent) noexcept
        {
            outputEnvelope += (std::abs (u) - outputEnvelope) * envelopeCoef;
            if (outputEnvelope > runawayLevel && inputSilent)
            {
                if (++runawayCount >= runawayLimit)
                {
                    runawayCount = 0;
                    return true;
                }
                return false;
            }
            runawayCount = juce::jmax (0, runawayCount - runawayDecay);
            return false;
        }

        double sampleRate = 44100.0;
        int channels = 2;
        float releaseCoef = 0.0f;
        float envelopeCoef = 0.0f;
        int runawayLimit = 2646;
        std::array<float, maxChannels> dcLastInput {};
        std::array<float, maxChannels> dcLastOutput {};
        std::array<float, maxChannels> limiterGain { 1.0f, 1.0f };
        float outputEnvelope = 0.0f;
        int runawayCount = 0;
    };
} // namespace tharnly
