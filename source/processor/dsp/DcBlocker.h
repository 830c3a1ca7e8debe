#pragma once

namespace tharnly
{
    /** First-order DC blocker of one channel. Passes the sample through for now. */
    class DcBlocker
    {
    public:
        void prepare (double /*sampleRate*/) noexcept {}
        void reset() noexcept {}
        float processSample (float x) noexcept { return x; }
    };
} // namespace tharnly
