#pragma once

namespace tharnly
{
    /** The five tone voicings. Passes the sample through for now. */
    class ToneModel
    {
    public:
        void prepare (double sampleRate) { rate = sampleRate; }
        void reset() noexcept {}
        float processSample (int /*channel*/, float x) noexcept { return x; }

    private:
        double rate = 44100.0;
    };
} // namespace tharnly
