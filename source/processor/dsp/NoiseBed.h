#pragma once

namespace tharnly
{
    /** The noise bed added after the alias filter. Silent for now. */
    class NoiseBed
    {
    public:
        void prepare (double sampleRate) { rate = sampleRate; }
        void reset() noexcept {}
        void setCutoffs (float /*highPassHz*/, float /*lowPassHz*/) noexcept {}
        float nextSample (int /*channel*/) noexcept { return 0.0f; }

        int type = 1;

    private:
        double rate = 44100.0;
    };
} // namespace tharnly
