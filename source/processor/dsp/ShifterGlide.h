#pragma once

#include "processor/dsp/Smoothing.h"

#include <cmath>

namespace tharnly
{
    /** Gives a ratio smoother a new glide: the ramp freezes where it is, takes the new length and heads for
        the target from the present ratio (at once for a glide of 0). */
    inline void applyRatioGlide (LinearSmoother& smoother, float targetRatio, double sampleRate, float milliseconds) noexcept
    {
        const auto steps = std::isfinite (milliseconds)
                             ? juce::jmax (0, (int) std::floor ((double) milliseconds / 1000.0 * sampleRate))
                             : 0;
        // JUCE's reset snaps to the old target, so freeze the ramp at its present value first.
        smoother.setCurrentAndTargetValue (smoother.getCurrentValue());
        smoother.reset (steps);
        smoother.setTargetValue (targetRatio);
    }
} // namespace tharnly
