#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace tharnly
{
    /** Gain match: follows the input power and the output power (before this stage) and glides the
        applied gain towards the gain that makes them equal.

        The applied gain is kept in double precision: its per-sample steps are about 2e-5 of the
        remaining distance, which a float stops resolving well before unity, so a float gain never
        returns to exactly 1 and the stage could never switch itself off. */
    class GainMatch
    {
    public:
        /** Bounds of the matching gain: -12..+12 dB. */
        static constexpr float lowestTarget = 0.25f;
        static constexpr float highestTarget = 4.0f;

        /** Below these mean powers the match does not trust its measurement and keeps its target. */
        static constexpr double inputPowerFloor = 1.0e-7;
        static constexpr double outputPowerFloor = 1.0e-9;

        /** Within this distance of unity a gain that is switched off snaps to exactly 1. */
        static constexpr double unitySnap = 1.0e-4;

        /** Time constant of the power measurement, in seconds. */
        static constexpr double powerSeconds = 2.5;

        /** Reported gain floor, in dB. */
        static constexpr float floorDb = -60.0f;

        void prepare (double sampleRate) noexcept
        {
            rate = sampleRate;
            reset();
        }

        /** Powers to 0, target and gain to unity. */
        void reset() noexcept
        {
            inputPower = outputPower = 0.0;
            target = 1.0f;
            gain = 1.0;
        }

        /** Takes the block's switches; the stage runs when delta is off and it is on or not yet back at unity. */
        void beginBlock (bool matchOn, bool deltaOn) noexcept
        {
            enabled = matchOn;
            delta = deltaOn;
            active = ! deltaOn && (matchOn || gain != 1.0);
            // One step per channel and sample: a 1 s time constant of steps.
            step = 1.0 - std::exp (-1.0 / rate);
            outputSum = 0.0;
        }

        bool isActive() const noexcept { return active; }

        /** One channel's sample; call only while the stage is active for the block. */
        float processSample (float y) noexcept
        {
            outputSum += (double) y * (double) y;
            gain += ((double) target - gain) * step;
            if (! enabled && std::abs (gain - 1.0) < unitySnap)
                gain = 1.0;
            return (float) ((double) y * gain);
        }

        /** Power update and new target after a block; inputSum is the block's input sum of squares. */
        void endBlock (double inputSum, int numSamples) noexcept
        {
            const auto frames = (double) juce::jmax (numSamples, 1);
            const auto d = 1.0 - std::exp (-(double) numSamples / (powerSeconds * rate));

            // A block with a non-finite sample is left out of the measurement, which would otherwise never recover.
            if (std::isfinite (inputSum))
                inputPower += d * (inputSum / frames - inputPower);
            if (active && std::isfinite (outputSum))
                outputPower += d * (outputSum / frames - outputPower);

            if (! enabled)
                target = 1.0f;
            else if (! delta && inputPower > inputPowerFloor && outputPower > outputPowerFloor)
                target = (float) juce::jlimit ((double) lowestTarget, (double) highestTarget, std::sqrt (inputPower / outputPower));
        }

        /** The applied gain in dB, floored. */
        float getGainDb() const noexcept
        {
            if (gain <= 0.0)
                return floorDb;
            return juce::jmax (floorDb, (float) (20.0 * std::log10 (gain)));
        }

        double getGain() const noexcept { return gain; }
        float getTarget() const noexcept { return target; }

    private:
        double rate = 44100.0;
        double inputPower = 0.0;
        double outputPower = 0.0;
        float target = 1.0f;
        double gain = 1.0;

        double step = 0.0;
        double outputSum = 0.0;
        bool enabled = true;
        bool delta = false;
        bool active = false;
    };
} // namespace tharnly
