#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace tharnly
{
    /** Every smoothed value of the chain: a linear ramp of floor(seconds x sample rate) samples. */
    using LinearSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    /** Sets the ramp length and snaps current and target to a value, with no ramp running. */
    inline void initSmoother (LinearSmoother& smoother, double sampleRate, double rampSeconds, float value) noexcept
    {
        smoother.reset (sampleRate, rampSeconds);
        smoother.setCurrentAndTargetValue (value);
    }

    /** One-pole coefficient for a time constant: one step is s += (input - s) x coefficient. */
    inline float onePoleFromTime (double sampleRate, double seconds) noexcept
    {
        return (float) (1.0 - std::exp (-1.0 / (sampleRate * seconds)));
    }

    /** One-pole coefficient for a corner frequency. */
    inline float onePoleFromFrequency (double sampleRate, double hertz) noexcept
    {
        return (float) (1.0 - std::exp (-juce::MathConstants<double>::twoPi * hertz / sampleRate));
    }

    inline float clamp01 (float value) noexcept
    {
        return juce::jlimit (0.0f, 1.0f, value);
    }
} // namespace tharnly
