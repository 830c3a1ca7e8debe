#pragma once

namespace tharnly
{
    /** The multi-model filter. Passes the sample through for now. */
    class ModelFilter
    {
    public:
        void prepare (double sampleRate) { rate = sampleRate; }
        void reset() noexcept {}
        void advance() noexcept {}
        float processSample (int /*channel*/, float x) noexcept { return x; }

    private:
        double rate = 44100.0;
    };
} // namespace tharnly
