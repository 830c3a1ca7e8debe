#pragma once

#include <array>

namespace tharnly
{
    /** Restores what large shifts take away, in proportion to how far speed or pitch is shifted: transient
        emphasis, low-mid body, a treble cut against thinning, a smoothing low-pass and a soft recovering
        saturation. With no shift it returns its input untouched. */
    class QualityShaper
    {
    public:
        void prepare (double newSampleRate);

        /** Clears every filter and envelope state and both smoothed depths. */
        void reset() noexcept;

        /** Recomputes the coefficients from the sample rate and the quality mode. */
        void updateCoefficients() noexcept;

        float processSample (int channel, float x) noexcept;

        float sampleRate = 44100.0f;
        int mode = 0;
        float body = 0.0f, antiThin = 0.0f, smooth = 0.0f, recover = 0.0f, transient = 0.0f;
        float upDepth = 0.0f, downDepth = 0.0f;

        std::array<float, 2> upDepthSmoothed {}, downDepthSmoothed {};
        std::array<float, 2> envFast {}, envSlow {};
        std::array<float, 2> bodyHigh {}, bodyLow {}, thinLow {}, smoothLow {};

        float coeffBodyHigh = 0.0f, coeffBodyLow = 0.0f, coeffThin = 0.0f, coeffSmooth = 0.0f;
        float coeffDepth = 0.0f, coeffEnvAttack = 0.0f, coeffEnvRelease = 0.0f, coeffEnvSlow = 0.0f;
    };
} // namespace tharnly
