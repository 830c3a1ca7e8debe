#pragma once

namespace tharnly
{
    /** Mid/side width after the chain. Leaves the signal alone for now. */
    class StereoWidener
    {
    public:
        void prepare (double sampleRate) { rate = sampleRate; }
        void reset() noexcept {}
        void process (float* /*left*/, float* /*right*/, int /*numSamples*/) noexcept {}

    private:
        double rate = 44100.0;
    };
} // namespace tharnly
