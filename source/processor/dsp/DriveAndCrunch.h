#pragma once

namespace tharnly
{
    /** Drive and crunch saturation ahead of the sampler. Passes the sample through for now. */
    inline float driveAndCrunch (float x, float /*driveGain*/, float /*crunch*/) noexcept
    {
        return x;
    }
} // namespace tharnly
