#pragma once

namespace tharnly
{
    /** Sample-and-hold at the reduced rate. Passes the sample through for now. */
    class RateReducer
    {
    public:
        void prepare (double sampleRate) { rate = sampleRate; reset(); }
        void reset() noexcept {}
        void setReducedRate (float /*hertz*/) noexcept {}
        float processSample (float x) noexcept { return x; }

    private:
        double rate = 44100.0;
    };
} // namespace tharnly
