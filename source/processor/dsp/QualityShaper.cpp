#include "processor/dsp/QualityShaper.h"

#include "processor/dsp/FastTanh.h"
#include "processor/dsp/Smoothing.h"

#include <cmath>

namespace tharnly
{
    void QualityShaper::prepare (double newSampleRate)
    {
        sampleRate = (float) newSampleRate;
        reset();
        updateCoefficients();
    }

    void QualityShaper::reset() noexcept
    {
        upDepthSmoothed = LanePair {};
        downDepthSmoothed = LanePair {};
        envFast = LanePair {};
        envSlow = LanePair {};
        bodyHigh = LanePair {};
        bodyLow = LanePair {};
        thinLow = LanePair {};
        smoothLow = LanePair {};
    }

    void QualityShaper::updateCoefficients() noexcept
    {
        const auto fs = (double) sampleRate;

        // The body band lies between these two corners (Hz); anti-thin lowers what lies above 5 kHz.
        coeffBodyHigh = onePoleFromFrequency (fs, 450.0);
        coeffBodyLow = onePoleFromFrequency (fs, 120.0);
        coeffThin = onePoleFromFrequency (fs, 5000.0);

        // The smoothing low-pass sits lower the higher the quality mode: Vintage, Smooth, High (Hz).
        const auto smoothCorner = mode == 2 ? 6000.0 : (mode == 1 ? 7500.0 : 9000.0);
        coeffSmooth = onePoleFromFrequency (fs, smoothCorner);

        // Depth smoothing 11 ms; transient envelopes: attack 38 us, release 745 us, slow follower 5.7 ms.
        coeffDepth = onePoleFromTime (fs, 0.011);
        coeffEnvAttack = onePoleFromTime (fs, 0.000038);
        coeffEnvRelease = onePoleFromTime (fs, 0.000745);
        coeffEnvSlow = onePoleFromTime (fs, 0.0057);
    }

    namespace
    {
        /** Below this depth no section runs and nothing is clamped. */
        constexpr float idleDepth = 0.0005f;
    } // namespace

    QualityShaper::Sections<float> QualityShaper::laneSections (size_t lane) const noexcept
    {
        return { envFast[lane], envSlow[lane], bodyHigh[lane], bodyLow[lane], thinLow[lane], smoothLow[lane] };
    }

    void QualityShaper::storeLaneSections (size_t lane, const Sections<float>& sections) noexcept
    {
        envFast[lane] = sections.envFast;
        envSlow[lane] = sections.envSlow;
        bodyHigh[lane] = sections.bodyHigh;
        bodyLow[lane] = sections.bodyLow;
        thinLow[lane] = sections.thinLow;
        smoothLow[lane] = sections.smoothLow;
    }

    template <typename Value>
    Value QualityShaper::shape (Value x, Value up, Value down, Value d, Sections<Value>& state) const noexcept
    {
        if (transient > 0.0f)
        {
            const auto a = absLanes (x);
            state.envFast += (a - state.envFast) * select (a > state.envFast, coeffEnvAttack, coeffEnvRelease);
            state.envSlow += (a - state.envSlow) * coeffEnvSlow;
            // Gain of the onset detector, and the largest emphasis per unit of depth and knob.
            const auto t = limitLanes (0.0f, 1.0f, (state.envFast - state.envSlow) * 4.0f);
            x *= 1.0f + d * transient * t * 0.6f;
        }

        if (body > 0.0f)
        {
            state.bodyHigh += (x - state.bodyHigh) * coeffBodyHigh;
            state.bodyLow += (x - state.bodyLow) * coeffBodyLow;
            // Upward shifts lose more body than downward ones, so they get twice the lift.
            x += (down * 0.45f + up * 0.9f) * body * (state.bodyHigh - state.bodyLow) * 0.9f;
        }

        if (const auto upward = up > 0.0f; antiThin > 0.0f && eitherLane (upward))
        {
            // Only where the shift goes up (a lane shifted down keeps its state and sample).
            const auto thin = state.thinLow + (x - state.thinLow) * coeffThin;
            state.thinLow = select (upward, thin, state.thinLow);
            // At full depth and knob, half of what lies above the corner is taken away.
            x = select (upward, x - up * antiThin * 0.5f * (x - thin), x);
        }

        if (smooth > 0.0f)
        {
            state.smoothLow += (x - state.smoothLow) * coeffSmooth;
            x += d * smooth * 0.6f * (state.smoothLow - x);
        }

        if (recover > 0.0f)
        {
            // Saturation drive rises with the knob; the section is fully in from a depth of 0.05.
            const auto k = recover * 1.2f + 1.0f;
            const auto g = limitLanes (0.0f, 1.0f, d * 20.0f);
            x += (fastTanh (x * k) / k - x) * recover * 0.85f * g;
        }

        // The shaper's own ceiling; a non-finite sample becomes silence.
        return select (finiteLanes (x), limitLanes (-4.0f, 4.0f, x), Value {});
    }

    float QualityShaper::processSample (int channel, float x) noexcept
    {
        const auto c = (size_t) channel;

        upDepthSmoothed[c] += (upDepth - upDepthSmoothed[c]) * coeffDepth;
        downDepthSmoothed[c] += (downDepth - downDepthSmoothed[c]) * coeffDepth;
        const auto up = upDepthSmoothed[c];
        const auto down = downDepthSmoothed[c];
        const auto d = juce::jmax (up, down);
        if (d < idleDepth)
            return x;

        auto sections = laneSections (c);
        x = shape (x, up, down, d, sections);
        storeLaneSections (c, sections);
        return x;
    }

    LanePair QualityShaper::processPair (LanePair x) noexcept
    {
        upDepthSmoothed += (upDepth - upDepthSmoothed) * coeffDepth;
        downDepthSmoothed += (downDepth - downDepthSmoothed) * coeffDepth;
        const auto d = maxLanes (upDepthSmoothed, downDepthSmoothed);
        const auto shaping = d >= idleDepth;
        if (bothLanes (shaping))
        {
            Sections<LanePair> sections { envFast, envSlow, bodyHigh, bodyLow, thinLow, smoothLow };
            x = shape (x, upDepthSmoothed, downDepthSmoothed, d, sections);
            envFast = sections.envFast;
            envSlow = sections.envSlow;
            bodyHigh = sections.bodyHigh;
            bodyLow = sections.bodyLow;
            thinLow = sections.thinLow;
            smoothLow = sections.smoothLow;
            return x;
        }

        // A lane below the idle depth passes untouched (the lanes differ only after a mono stretch).
        for (size_t c = 0; c < 2; ++c)
        {
            if (! (d[c] < idleDepth))
            {
                auto sections = laneSections (c);
                x[c] = shape (x[c], upDepthSmoothed[c], downDepthSmoothed[c], d[c], sections);
                storeLaneSections (c, sections);
            }
        }
        return x;
    }
} // namespace tharnly
