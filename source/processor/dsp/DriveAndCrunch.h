#pragma once

#include <cmath>

namespace tharnly
{
    /** Drive and crunch: a tanh drive into saturation, then an asymmetric curve that bends the positive half
        harder (even harmonics), and above 45 % crunch a biased, offset-free tanh blended in. Stateless. */
    inline float driveAndCrunch (float x, float driveGain, float crunch) noexcept
    {
        auto y = std::tanh (x * driveGain);

        // Crunch below this is off.
        constexpr float crunchFloor = 0.001f;
        if (crunch > crunchFloor)
        {
            // Extra slope of the positive half per unit of crunch; the negative half gets 0.35 of it.
            const auto k = 0.45f * crunch;
            const auto slope = y > 0.0f ? 1.0f + k : 1.0f + 0.35f * k;
            y = std::tanh (slope * y) / std::tanh (slope);
        }

        // Crunch above which the biased tanh blends in.
        constexpr float biasOnset = 0.45f;
        if (crunch > biasOnset)
        {
            const auto m = (crunch - biasOnset) / 0.55f; // 0.55 = 1 - the onset
            // Slope and bias of the shifted curve at full crunch: 3.6 and 0.24.
            const auto a = 1.0f + 2.6f * m;
            const auto b = 0.24f * m;
            const auto t = std::tanh (a * b);
            const auto z = (std::tanh (a * (y + b)) - t) / (a * (1.0f - t * t));
            // At full crunch 90 % of the result is the biased curve scaled by 0.7.
            y += 0.9f * m * ((1.0f - 0.3f * m) * z - y);
        }

        return y;
    }
} // namespace tharnly
