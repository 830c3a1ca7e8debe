#pragma once

namespace tharnly
{
    /** Pitch-quality shaping after the shifters. Passes the sample through for now. */
    class QualityShaper
    {
    public:
        void prepare (double sampleRate) { rate = sampleRate; }
        void reset() noexcept {}
        void updateCoefficients() noexcept {}
        float processSample (int /*channel*/, float x) noexcept { return x; }

        int mode = 1;
        float body = 0.35f, antiThin = 0.4f, smooth = 0.35f, recover = 0.2f, transient = 0.3f;
        float upDepth = 0.0f, downDepth = 0.0f;

    private:
        double rate = 44100.0;
    };
} // namespace tharnly
