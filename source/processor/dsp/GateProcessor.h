#pragma once

#include "processor/dsp/GateDelay.h"

namespace tharnly
{
    /** The gate with its detector; holds the echo. Passes the sample through for now. */
    class GateProcessor
    {
    public:
        void prepare (double sampleRate)
        {
            rate = sampleRate;
            echo.prepare (sampleRate);
            updateCoefficients();
            reset();
        }

        void reset() noexcept { echo.reset(); }
        void updateCoefficients() noexcept {}
        float processSample (int /*channel*/, float x, float /*detectorInput*/) noexcept { return x; }

        GateDelay echo;

    private:
        double rate = 44100.0;
    };
} // namespace tharnly
