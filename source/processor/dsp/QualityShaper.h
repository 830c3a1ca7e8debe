#pragma once

#include "processor/dsp/LanePair.h"

#include <array>
#include <cstddef>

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

        /** One channel's sample; the other channel's state stands still. */
        float processSample (int channel, float x) noexcept;

        /** The running lanes' samples: the first alone, or both side by side. */
        template <int lanes>
        LanePair processLanes (LanePair x) noexcept
        {
            if constexpr (lanes == 2)
                return processPair (x);
            x[0] = processSample (0, x[0]);
            return x;
        }

        LanePair processPair (LanePair x) noexcept;

        float sampleRate = 44100.0f;
        int mode = 0;
        float body = 0.0f, antiThin = 0.0f, smooth = 0.0f, recover = 0.0f, transient = 0.0f;
        float upDepth = 0.0f, downDepth = 0.0f;

        // Each lane's running state, left and right side by side.
        LanePair upDepthSmoothed {}, downDepthSmoothed {};
        LanePair envFast {}, envSlow {};
        LanePair bodyHigh {}, bodyLow {}, thinLow {}, smoothLow {};

        float coeffBodyHigh = 0.0f, coeffBodyLow = 0.0f, coeffThin = 0.0f, coeffSmooth = 0.0f;
        float coeffDepth = 0.0f, coeffEnvAttack = 0.0f, coeffEnvRelease = 0.0f, coeffEnvSlow = 0.0f;

    private:
        /** The state the sections run on, for one lane (floats) or both (pairs). */
        template <typename Value>
        struct Sections
        {
            Value envFast, envSlow, bodyHigh, bodyLow, thinLow, smoothLow;
        };

        Sections<float> laneSections (size_t lane) const noexcept;
        void storeLaneSections (size_t lane, const Sections<float>& sections) noexcept;

        /** The sections after the depth smoothing, for a float or a pair with every lane shaping. */
        template <typename Value>
        Value shape (Value x, Value up, Value down, Value d, Sections<Value>& state) const noexcept;
    };
} // namespace tharnly
