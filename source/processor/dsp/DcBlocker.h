#pragma once

#include <algorithm>
#include <cmath>

namespace tharnly
{
    /** First-order DC blocker of one channel, corner about 10 Hz. */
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
            lastInput = 0.0f;
            lastOutput = 0.0f;
        }

        float processSample (float x) noexcept
        {
            const auto y = pole * lastOutput + x - lastInput;
            lastInput = x;
            lastOutput = y;
            return y;
        }

        float getPole() const noexcept { return pole; }

    private:
        float lastInput = 0.0f;
        float lastOutput = 0.0f;
        float pole = 0.9975f;
    };
} // namespace tharnly
