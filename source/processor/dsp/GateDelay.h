#pragma once

namespace tharnly
{
    /** The echo after the gate. Silent for now. */
    class GateDelay
    {
    public:
        void prepare (double sampleRate) { rate = sampleRate; }
        void reset() noexcept {}
        float processSample (int /*channel*/, float x) noexcept { return x; }

    private:
        double rate = 44100.0;
    };
} // namespace tharnly
