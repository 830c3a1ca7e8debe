#pragma once

namespace tharnly
{
    /** Low and high cut of one channel. Passes the sample through for now. */
    class CutFilterPair
    {
    public:
        void prepare (double sampleRate, int /*maximumBlockSize*/) { rate = sampleRate; }
        void reset() noexcept {}
        void setCutoffs (float /*lowPassHz*/, float /*highPassHz*/) noexcept {}
        float processSample (float x) noexcept { return x; }

    private:
        double rate = 44100.0;
    };
} // namespace tharnly
