#pragma once

#include "processor/dsp/RateReducer.h"

#include "processor/dsp/TptFilter.h"

namespace tharnly
{
    /** The alias filter's cutoff for a converter clock: half the clock, never under 200 Hz nor above
        0.49 of the host rate. */
    inline float aliasCutoffFor (float reducedRate, double hostRate) noexcept
    {
        constexpr float lowestCutoff = 200.0f;
        const auto half = 0.5f * juce::jlimit (lowestReducedRate, highestReducedRate, reducedRate);
        return juce::jlimit (lowestCutoff, juce::jmax (lowestCutoff, (float) (hostRate * 0.49)), half);
    }

    /** The low-pass after the converter that softens its staircase: a state-variable filter, both lanes
        sharing the cutoff. */
    class AliasFilter
    {
    public:
        AliasFilter() { prepare (44100.0); }

        void prepare (double sampleRate)
        {
            filter.prepare (sampleRate);
            filter.setResponse (TptFilter::Response::lowpass);
            // Butterworth resonance.
            filter.setResonance (0.707f);
            filter.reset();
        }

        void reset() noexcept { filter.reset(); }

        void setCutoff (float hertz) noexcept { filter.setCutoffFrequency (hertz); }
        float getCutoff() const noexcept { return filter.getCutoffFrequency(); }

        /** One sample of the first lane. */
        float process (float x) noexcept { return filter.processSample (x); }

        template <int lanes>
        LanePair processLanes (LanePair x) noexcept { return filter.processLanes<lanes> (x); }

    private:
        TptFilter filter;
    };
} // namespace tharnly
