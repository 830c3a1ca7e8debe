#pragma once

#include <juce_core/juce_core.h>

namespace tharnly
{
    /** Lowest and highest rate of the sampler's converter clock, in Hz. */
    inline constexpr float lowestReducedRate = 1000.0f;
    inline constexpr float highestReducedRate = 44100.0f;

    /** The converter clock of a sample: the Sample Rate setting, or, with the sampler linked, the setting
        scaled by the speed ratio and kept in the converter's range. */
    inline float reducedRateFor (float rateSetting, float speedRatio, bool samplerLinked) noexcept
    {
        return samplerLinked ? juce::jlimit (lowestReducedRate, highestReducedRate, rateSetting * speedRatio)
                             : rateSetting;
    }

    /** Sample-and-hold decimation without any filter before it, so it aliases like an old converter. */
    class RateReducer
    {
    public:
        void prepare (double newSampleRate) noexcept
        {
            sampleRate = newSampleRate;
            reset();
        }

        void reset() noexcept
        {
            phase = 0.0f;
            held = 0.0f;
        }

        /** Sets the hold period from the converter clock of this sample. */
        void setReducedRate (float rate) noexcept
        {
            period = periodFor (rate, sampleRate);
        }

        /** The hold period of a converter clock: the frame computes it once per sample for both channels. */
        static float periodFor (float rate, double hostRate) noexcept
        {
            // The period's divisor never falls below 10 Hz.
            constexpr float slowestDivisor = 10.0f;
            return (float) hostRate / juce::jmax (juce::jlimit (lowestReducedRate, highestReducedRate, rate), slowestDivisor);
        }

        void setPeriod (float newPeriod) noexcept { period = newPeriod; }

        /** Captures x once per period and returns the held sample. */
        float process (float x) noexcept
        {
            phase += 1.0f;
            if (phase >= period)
            {
                phase -= period;
                held = x;
            }
            return held;
        }

        double sampleRate = 44100.0;
        float period = 1.0f;
        float phase = 0.0f;
        float held = 0.0f;
    };
} // namespace tharnly
