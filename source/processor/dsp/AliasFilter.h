#pragma once

namespace tharnly
{
    /** The filter after the rate reducer. Passes the sample through for now. */
    class AliasFilter
    {
    public:
        void prepare (double sampleRate) { rate = sampleRate; }
        void reset() noexcept {}
        void forgetCutoff() noexcept {}
        void setReducedRate (float /*hertz*/) noexcept {}
        float processSample (float x) noexcept { return x; }

    private:
        double rate = 44100.0;
    };
} // namespace tharnly
