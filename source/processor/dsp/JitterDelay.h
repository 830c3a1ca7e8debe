#pragma once

#include "processor/dsp/LcgRandom.h"
#include "processor/dsp/RingRead.h"
#include "processor/dsp/SampleGuards.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tharnly
{
    /** Jitter: a short delay per channel whose read delay wanders randomly around a fixed base delay.
        Every few milliseconds each channel draws a new offset and glides linearly to it; transients
        enlarge the offset, the gate's openness can scale it, and the result is blended with the
        signal read at the base delay. The base delay is part of the reported latency. */
    class JitterDelay
    {
    public:
        void prepare (double newSampleRate);

        /** Clears the running state; the random states carry on where they were. */
        void reset() noexcept;

        /** Takes the raw rate control (0..100) and derives the samples between random targets. */
        void setRate (float newRate) noexcept;

        float processSample (int channel, float x) noexcept
        {
            const auto c = (size_t) channel;
            auto& ring = rings[c];

            const auto w = writeIndex[c];
            ring[(size_t) w] = x;
            writeIndex[c] = w + 1 == ringLength ? 0 : w + 1;

            const auto level = std::abs (x);
            envFast[c] += (level - envFast[c]) * envFastCoeff;
            envSlow[c] += (level - envSlow[c]) * envSlowCoeff;
            // Gain from the envelope difference to the full transient weight.
            constexpr float transientSensitivity = 6.0f;
            const auto t = clampUnit ((envFast[c] - envSlow[c]) * transientSensitivity);

            if (active)
            {
                if (--stepCounter[c] <= 0)
                {
                    stepCounter[c] = stepInterval;
                    offsetTarget[c] = lcgBipolar (nextLcg (randomState[c])) * depth;
                    offsetStep[c] = (offsetTarget[c] - offset[c]) / (float) stepInterval;
                }
                offset[c] += offsetStep[c];
            }
            else
            {
                // Per-sample pull of a switched-off offset back to zero.
                constexpr float offsetDecay = 0.002f;
                offset[c] += (0.0f - offset[c]) * offsetDecay;
            }

            sidechainGain[c] += (sidechainTarget - sidechainGain[c]) * sidechainCoeff;

            // A full transient multiplies the offset by four.
            constexpr float transientBoost = 3.0f;
            const auto mod = (1.0f + t * transient * transientBoost) * offset[c] * sidechainGain[c];

            blend[c] += (blendTarget - blend[c]) * blendCoeff;

            const auto position = (float) w;
            // The base delay is a whole number of samples: its tap needs no interpolation.
            const auto dry = ring[(size_t) ringIndex (w, -(int) baseDelay, ringLength)];
            const auto delay = clampNanToLowest (baseDelay + mod, 1.0f, maxDelay);
            // An offset of nothing reads the same tap twice.
            const auto wet = delay == baseDelay ? dry : readLinear (channel, position - delay);
            return blend[c] * wet + (1.0f - blend[c]) * dry;
        }

        /** Linear read of a channel's ring; a non-finite position reads silence. */
        float readLinear (int channel, float position) const noexcept
        {
            if (! std::isfinite (position))
                return 0.0f;
            return readRingLinear (rings[(size_t) channel].data(), ringLength, position);
        }

        float getBaseDelay() const noexcept { return baseDelay; }
        float getMaxDelay() const noexcept { return maxDelay; }
        int getStepInterval() const noexcept { return stepInterval; }
        float getOffset (int channel) const noexcept { return offset[(size_t) channel]; }

        // Per-block settings from the frame.
        float depth = 0.0f;
        bool active = false;
        float transient = 0.0f;
        float blendTarget = 1.0f;
        float sidechainTarget = 1.0f;

    private:
        static float clampUnit (float value) noexcept { return clampNanToLowest (value, 0.0f, 1.0f); }

        double sampleRate = 44100.0;
        float baseDelay = 66.0f;
        float maxDelay = 176.4f;
        int ringLength = 1;
        std::array<std::vector<float>, 2> rings { std::vector<float> (1, 0.0f), std::vector<float> (1, 0.0f) };
        std::array<int, 2> writeIndex {};

        float rate = 50.0f;
        int stepInterval = 860;
        std::array<float, 2> blend { 1.0f, 1.0f };
        float blendCoeff = 0.0f;
        float envFastCoeff = 0.0f;
        float envSlowCoeff = 0.0f;
        float sidechainCoeff = 0.0f;
        std::array<float, 2> sidechainGain { 1.0f, 1.0f };
        std::array<float, 2> offset {}, offsetTarget {}, offsetStep {};
        std::array<float, 2> envFast {}, envSlow {};
        std::array<int, 2> stepCounter { 1, 51 };
        std::array<std::uint32_t, 2> randomState { 0x1234567u, 0x89ABCDEFu };
    };
} // namespace tharnly
