#pragma once

#include "processor/dsp/LanePair.h"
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
            const auto t = clampUnit ((envFast[c] - envSlow[c]) * transientSensitivity);

            if (active)
            {
                if (--stepCounter[c] <= 0)
                    drawTarget (c);
                offset[c] += offsetStep[c];
            }
            else
            {
                offset[c] += (0.0f - offset[c]) * offsetDecay;
            }

            sidechainGain[c] += (sidechainTarget - sidechainGain[c]) * sidechainCoeff;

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

        /** Both channels at once, as processSample for the left and then the right gives them: the rings are
            written in step and everything but each lane's random walk and read runs in pairs. A mono stretch
            that moved the left on alone sends the pair lane by lane. */
        template <int lanes>
        LanePair processLanes (LanePair x) noexcept
        {
            if (lanes == 1 || writeIndex[0] != writeIndex[1])
                return forEachLane<lanes> (x, [this] (int channel, float sample) { return processSample (channel, sample); });

            const auto w = writeIndex[0];
            writeRingLanes (rings, w, x);
            writeIndex[0] = writeIndex[1] = w + 1 == ringLength ? 0 : w + 1;

            const auto level = absLanes (x);
            envFast += (level - envFast) * envFastCoeff;
            envSlow += (level - envSlow) * envSlowCoeff;
            const auto t = clampNanToLowestLanes ((envFast - envSlow) * transientSensitivity, 0.0f, 1.0f);

            if (active)
            {
                for (size_t c = 0; c < 2; ++c)
                    if (--stepCounter[c] <= 0)
                        drawTarget (c);
                offset += offsetStep;
            }
            else
            {
                offset += (0.0f - offset) * offsetDecay;
            }

            sidechainGain += (sidechainTarget - sidechainGain) * sidechainCoeff;
            const auto mod = (1.0f + t * transient * transientBoost) * offset * sidechainGain;
            blend += (blendTarget - blend) * blendCoeff;

            const auto position = (float) w;
            const auto dryTap = (size_t) ringIndex (w, -(int) baseDelay, ringLength);
            const LanePair dry { rings[0][dryTap], rings[1][dryTap] };
            const auto delay = clampNanToLowestLanes (baseDelay + mod, 1.0f, maxDelay);
            const auto atBase = delay == baseDelay;
            auto wet = dry;
            if (! bothLanes (atBase))
                wet = select (atBase, dry, readLinearLanes (position - delay));
            return blend * wet + (1.0f - blend) * dry;
        }

        /** Linear read of a channel's ring; a non-finite position reads silence. */
        float readLinear (int channel, float position) const noexcept
        {
            if (! std::isfinite (position))
                return 0.0f;
            return readRingLinear (rings[(size_t) channel].data(), ringLength, position);
        }

        float getBaseDelay() const noexcept { return baseDelay; }
        /** The base delay preparation gives at a rate: 1.5 ms, rounded half away from zero. */
        static float baseDelayAt (double sampleRate) noexcept { return std::round ((float) (sampleRate * 0.0015)); }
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
        // Gain from the envelope difference to the full transient weight.
        static constexpr float transientSensitivity = 6.0f;
        // Per-sample pull of a switched-off offset back to zero.
        static constexpr float offsetDecay = 0.002f;
        // A full transient multiplies the offset by four.
        static constexpr float transientBoost = 3.0f;

        /** A channel's next random target, and the step that glides its offset there. */
        void drawTarget (size_t c) noexcept
        {
            stepCounter[c] = stepInterval;
            offsetTarget[c] = lcgBipolar (nextLcg (randomState[c])) * depth;
            offsetStep[c] = (offsetTarget[c] - offset[c]) / (float) stepInterval;
        }

        /** readLinear of each lane's ring at its own position. */
        LanePair readLinearLanes (LanePair position) const noexcept
        {
            LaneIndex index;
            LanePair fraction;
            if (! bothLanes (finiteLanes (position)) || ! ringTapLanes (position, ringLength, index, fraction))
                return LanePair { readLinear (0, position[0]), readLinear (1, position[1]) };
            const LanePair a { rings[0][(size_t) index[0]], rings[1][(size_t) index[1]] };
            const LanePair b { rings[0][(size_t) nextRingIndex (index[0], ringLength)], rings[1][(size_t) nextRingIndex (index[1], ringLength)] };
            return a + (b - a) * fraction;
        }

        static float clampUnit (float value) noexcept { return clampNanToLowest (value, 0.0f, 1.0f); }

        double sampleRate = 44100.0;
        float baseDelay = 66.0f;
        float maxDelay = 176.4f;
        int ringLength = 1;
        std::array<std::vector<float>, 2> rings { std::vector<float> (1, 0.0f), std::vector<float> (1, 0.0f) };
        std::array<int, 2> writeIndex {};

        float rate = 50.0f;
        int stepInterval = 860;
        // One lane a channel, side by side.
        LanePair blend { 1.0f, 1.0f };
        float blendCoeff = 0.0f;
        float envFastCoeff = 0.0f;
        float envSlowCoeff = 0.0f;
        float sidechainCoeff = 0.0f;
        LanePair sidechainGain { 1.0f, 1.0f };
        LanePair offset {}, offsetTarget {}, offsetStep {};
        LanePair envFast {}, envSlow {};
        std::array<int, 2> stepCounter { 1, 51 };
        std::array<std::uint32_t, 2> randomState { 0x1234567u, 0x89ABCDEFu };
    };
} // namespace tharnly
