#pragma once

#include "processor/dsp/ShiftPrefilter.h"
#include "processor/dsp/Smoothing.h"

#include <array>
#include <cmath>
#include <vector>

namespace tharnly
{
    /** Pitch without time: a short ring per channel read by two taps half a window apart whose delays sweep
        at a rate set by the ratio, cross-faded by a Hann window so each tap's jump back is silent. Near unity
        the taps lock and the stage is a plain delay of `readDelay` samples. */
    class PitchShifter
    {
    public:
        void prepare (double newSampleRate);

        /** Clears the rings, phase and prefilter; the ratio jumps to its target. */
        void reset();

        void setGlideMs (float milliseconds);

        /** Clears the prefilter (a change of quality mode). */
        void clearQualityState() noexcept { prefilter.clear(); }

        /** Once per sample, before the channels: moves the tap phase, and snaps it near unity. */
        void advancePhase (float ratio) noexcept;

        float processSample (int channel, float x, float ratio) noexcept;

        /** Both channels at once, as processSample for the left and then the right. */
        LanePair processPair (LanePair x, float ratio) noexcept;

        template <int lanes>
        LanePair processLanes (LanePair x, float ratio) noexcept
        {
            if constexpr (lanes == 2)
                return processPair (x, ratio);
            x[0] = processSample (0, x[0], ratio);
            return x;
        }

        /** The ring of a channel at a fractional position; a non-finite position reads 0. */
        float readInterpolated (int channel, float position) const noexcept;

        int getReadDelay() const noexcept { return readDelay; }
        /** The read delay preparation gives at a rate: half a window behind the writer, plus the tap offset. */
        static int readDelayAt (double sampleRate) noexcept;
        /** The furthest a tap reads behind the writer while shifting: a whole window. */
        int getLongestDelay() const noexcept { return (int) std::ceil (windowLength + tapOffset); }

        double sampleRate = 44100.0;
        float windowLength = 2205.0f;
        float tapOffset = 4.0f;
        int ringLength = 0;
        int readDelay = 1106;
        std::array<std::vector<float>, 2> rings;
        std::array<int, 2> writeIndex {};
        float phase = 0.0f;

        float targetRatio = 1.0f;
        LinearSmoother ratioSmoother { 1.0f };
        float pitchBlend = 1.0f;
        int qualityMode = 0;

        AntiAliasPrefilter prefilter;

    private:
        /** The two taps' delays behind the writer and the first tap's Hann weight, for one phase. */
        struct Taps
        {
            float phase = -1.0f; // no phase yet: worked out on first use
            float firstDelay = 0.0f, secondDelay = 0.0f, firstWeight = 0.0f;
        };

        Taps tapsAt (float tapPhase) const noexcept;

        /** A channel's shift after the prefilter. */
        float shiftLane (size_t lane, float x, float ratio) noexcept;

        /** Both rings at one fractional position (a non-finite position reads 0). */
        LanePair readInterpolatedPair (float position) const noexcept;

        Taps taps;
    };
} // namespace tharnly
