#pragma once

#include "processor/dsp/TptFilter.h"

namespace tharnly
{
    /** Low and high cut of both lanes: the lowpass (the lpf knob tilted by tone and the drift tone), then
        the highpass (the hpf knob). Coefficients change only when a cutoff does. */
    class CutFilterPair
    {
    public:
        void prepare (double sampleRate, int maximumBlockSize);

        /** Clears both filters; the cutoffs stay. */
        void reset() noexcept;

        /** Applies the cutoffs of one control step; a non-finite one keeps the cutoff in place. */
        void setCutoffs (float lowPassHz, float highPassHz) noexcept;

        /** One sample of the first lane. */
        float processSample (float x) noexcept
        {
            return highpass.processSample (lowpass.processSample (x));
        }

        template <int lanes>
        LanePair processLanes (LanePair x) noexcept
        {
            return highpass.processLanes<lanes> (lowpass.processLanes<lanes> (x));
        }

        float getLowpassCutoff() const noexcept { return lowpass.getCutoffFrequency(); }
        float getHighpassCutoff() const noexcept { return highpass.getCutoffFrequency(); }
        float getMaxCutoff() const noexcept { return maxCutoff; }

    private:
        TptFilter lowpass, highpass;
        float maxCutoff = 20000.0f;
    };
} // namespace tharnly
