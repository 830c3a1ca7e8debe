#pragma once

#include "processor/dsp/LanePair.h"

#include <algorithm>
#include <cmath>

namespace tharnly
{
    /** First-order DC blocker, corner about 10 Hz, with two lanes of state side by side. A single-channel
        user runs the first lane with processSample. */
    class DcBlocker
    {
    public:
        void prepare (double sampleRate) noexcept
        {
            // A rate that is not positive keeps the previous pole.
            if (sampleRate > 0.0)
            {
                // Pole of a 10 Hz corner, kept between a fast and an almost-open blocker.
                constexpr float twoPi = 6.2831855f;
                pole = std::clamp (1.0f - twoPi * 10.0f / (float) sampleRate, 0.9f, 0.99999f);
            }
            reset();
        }

        void reset() noexcept
        {
            lastInput = LanePair {};
            lastOutput = LanePair {};
        }

        /** One sample of the first lane. */
        float processSample (float x) noexcept
        {
            auto input = lastInput[0], output = lastOutput[0];
            x = step (x, input, output);
            lastInput[0] = input;
            lastOutput[0] = output;
            return x;
        }

        template <int lanes>
        LanePair processLanes (LanePair x) noexcept
        {
            if constexpr (lanes == 2)
                return step (x, lastInput, lastOutput);
            x[0] = processSample (x[0]);
            return x;
        }

        float getPole() const noexcept { return pole; }

    private:
        /** The blocker's step for a float or a pair of lanes. */
        template <typename Value>
        Value step (Value x, Value& input, Value& output) const noexcept
        {
            const auto y = pole * output + x - input;
            input = x;
            output = y;
            return y;
        }

        LanePair lastInput {};
        LanePair lastOutput {};
        float pole = 0.9975f;
    };
} // namespace tharnly
