#pragma once

#include <juce_core/juce_core.h>

namespace tharnly
{
    /** Number of fade shapes: "Linear", "Exp", "Log", "S-Curve", "Equal Pwr". */
    inline constexpr int numFadeShapes = 5;

    /** The gain of a fade shape at x in 0..1; one formula for the preview, the drawing and the export. */
    inline float fadeCurve (int shape, float x) noexcept
    {
        // Written so that NaN falls to 0 instead of slipping past both comparisons.
        x = x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;

        switch (shape)
        {
            case 1:
                return x * x;
            case 2:
                return std::sqrt (x);
            case 3:
                return x * x * (3.0f - 2.0f * x);
            case 4:
                return std::sin (x * 1.5707964f); // pi / 2 in single precision
            default:
                return x;
        }
    }
} // namespace tharnly
