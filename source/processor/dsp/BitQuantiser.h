#pragma once

namespace tharnly
{
    /** Bit-depth reduction, Warm (mu-law) or Hard. Passes the sample through for now. */
    class BitQuantiser
    {
    public:
        void setBitDepth (float /*bits*/) noexcept {}
        float processSample (float x) noexcept { return x; }

        bool hard = false;
    };
} // namespace tharnly
