#pragma once

#include "processor/dsp/LanePair.h"
#include "processor/dsp/RingRead.h"
#include "processor/dsp/SampleGuards.h"

#include <array>
#include <cmath>
#include <vector>

namespace tharnly
{
    /** Machine drift: a short delay whose length follows a slow wow and a faster flutter, plus the
        drift-tone depth that makes the lowpass cutoff wander with the wow. Both channels share the
        left channel's phases, so the wobble is the same on both. The base delay is part of the
        reported latency; each sample's distance from it is published for the dry path. */
    class MachineDrift
    {
    public:
        void prepare (double newSampleRate);

        /** Zero-fills the rings and clears positions, phases, offsets and the smoothed depths. */
        void reset() noexcept;

        /** The drift clock: advances the LFOs and smooths the depths, once per sample before the channels. */
        void advance() noexcept
        {
            // 2 pi in single precision.
            constexpr float twoPi = 6.2831855f;
            const auto rate = (float) sampleRate;

            wowPhase[0] += wowRate * twoPi / rate;
            if (wowPhase[0] >= twoPi)
                wowPhase[0] -= twoPi;
            flutterPhase[0] += flutterRate * twoPi / rate;
            if (flutterPhase[0] >= twoPi)
                flutterPhase[0] -= twoPi;

            wowPhase[1] = wowPhase[0];
            flutterPhase[1] = flutterPhase[0];

            // Per-sample glide of the wow and flutter depths (time constant about 667 samples).
            constexpr float depthGlide = 0.0015f;
            wowDepthSmoothed += (wowDepth - wowDepthSmoothed) * depthGlide;
            flutterDepthSmoothed += (flutterDepth - flutterDepthSmoothed) * depthGlide;

            toneDepthSmoothed += (toneDepth - toneDepthSmoothed) * toneDepthCoef;
            // Below this the drift tone is taken as switched off.
            constexpr float silentToneDepth = 0.00001f;
            if (toneDepth <= 0.0f && toneDepthSmoothed < silentToneDepth)
                toneDepthSmoothed = 0.0f;

            // Both channels share the phases, so this sample's delay is worked out once for both. A depth of
            // nothing adds nothing, so its sine is skipped.
            const auto wow = wowDepthSmoothed != 0.0f ? std::sin (wowPhase[0]) * wowDepthSmoothed : 0.0f;
            const auto flutter = flutterDepthSmoothed != 0.0f ? std::sin (flutterPhase[0]) * flutterDepthSmoothed : 0.0f;
            sampleDelay = clampNanToLowest (wow + baseDelay + flutter, 1.0f, maxDelay);
        }

        /** The wow's pull on the lowpass cutoff, in units of 0.35 octave (0 when the drift tone is off). */
        float getToneWobble() const noexcept
        {
            return toneDepthSmoothed > 0.0f ? std::cos (wowPhase[0]) * toneDepthSmoothed : 0.0f;
        }

        /** Writes x and returns the sample read at this sample's modulated delay. */
        float processSample (int channel, float x) noexcept
        {
            const auto k = (size_t) channel;
            auto& ring = rings[k];
            const auto w = writeIndex[k];
            ring[(size_t) w] = x;

            const auto d = sampleDelay;
            delayOffset[k] = d - baseDelay;

            const auto position = (float) w - d;
            // At the whole-sample base delay (no wow or flutter) the tap needs no interpolation.
            const auto y = d == baseDelay ? ring[(size_t) ringIndex (w, -(int) baseDelay, ringLength)]
                                          : readRingLinear (ring.data(), ringLength, std::isfinite (position) ? position : 0.0f);

            writeIndex[k] = w + 1 == ringLength ? 0 : w + 1;
            return y;
        }

        /** Both channels at once, as processSample gives each: the rings are written in step, so the tap is
            worked out once. A mono stretch that moved the left on alone sends the pair lane by lane. */
        template <int lanes>
        LanePair processLanes (LanePair x) noexcept
        {
            if (lanes == 1 || writeIndex[0] != writeIndex[1])
                return forEachLane<lanes> (x, [this] (int channel, float sample) { return processSample (channel, sample); });

            const auto w = writeIndex[0];
            writeRingLanes (rings, w, x);
            const auto d = sampleDelay;
            delayOffset[0] = delayOffset[1] = d - baseDelay;
            const auto position = (float) w - d;
            LanePair y;
            if (d == baseDelay)
            {
                const auto tap = (size_t) ringIndex (w, -(int) baseDelay, ringLength);
                y = LanePair { rings[0][tap], rings[1][tap] };
            }
            else
            {
                y = readRingsLinear (rings[0].data(), rings[1].data(), ringLength, std::isfinite (position) ? position : 0.0f);
            }
            writeIndex[0] = writeIndex[1] = w + 1 == ringLength ? 0 : w + 1;
            return y;
        }

        /** This sample's delay beyond the base delay, which the dry path follows. */
        float getDelayOffset (int channel) const noexcept { return delayOffset[(size_t) channel]; }

        float getBaseDelay() const noexcept { return baseDelay; }
        /** The centre delay preparation gives at a rate: 5 ms, rounded half away from zero. */
        static float baseDelayAt (double sampleRate) noexcept { return std::round ((float) (sampleRate * 0.005)); }
        float getMaxDelay() const noexcept { return maxDelay; }
        float getWowDepthSmoothed() const noexcept { return wowDepthSmoothed; }
        float getToneDepthSmoothed() const noexcept { return toneDepthSmoothed; }

        // Per-block settings from the frame.
        float wowRate = 0.5f;
        float flutterRate = 6.0f;
        float wowDepth = 0.0f;
        float flutterDepth = 0.0f;
        float toneDepth = 0.0f;

    private:
        double sampleRate = 44100.0;
        float baseDelay = 220.0f;
        float maxDelay = 485.0f;
        int ringLength = 1;
        float wowDepthSmoothed = 0.0f;
        float flutterDepthSmoothed = 0.0f;
        float toneDepthSmoothed = 0.0f;
        float toneDepthCoef = 0.0f;
        float sampleDelay = 220.0f;
        std::array<std::vector<float>, 2> rings { std::vector<float> (1, 0.0f), std::vector<float> (1, 0.0f) };
        std::array<int, 2> writeIndex {};
        std::array<float, 2> wowPhase {}, flutterPhase {};
        std::array<float, 2> delayOffset {};
    };
} // namespace tharnly
