#pragma once

namespace tharnly
{
    /** Gain match: follows the input and output power and pulls the output level back. Unity for now. */
    struct GainMatch
    {
        double inputPower = 0.0;
        double outputPower = 0.0;
        double target = 1.0;
        double gain = 1.0;

        void reset() noexcept
        {
            inputPower = outputPower = 0.0;
            target = gain = 1.0;
        }
    };
} // namespace tharnly
