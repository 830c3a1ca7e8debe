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
        upDepthSmoothed = { 0.0f, 0.0f };
        downDepthSmoothed = { 0.0f, 0.0f };
        envFast = { 0.0f, 0.0f };
        envSlow = { 0.0f, 0.0f };
        bodyHigh = { 0.0f, 0.0f };
        bodyLow = { 0.0f, 0.0f };
        thinLow = { 0.0f, 0.0f };
        smoothLow = { 0.0f, 0.0f };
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

    float QualityShaper::processSample (int channel, float x) noexcept
    {
        const auto c = (size_t) channel;

        upDepthSmoothed[c] += (upDepth - upDepthSmoothed[c]) * coeffDepth;
        downDepthSmoothed[c] += (downDepth - downDepthSmoothed[c]) * coeffDepth;
        const auto up = upDepthSmoothed[c];
        const auto down = downDepthSmoothed[c];
        const auto d = juce::jmax (up, down);

        // Below this depth no section runs and nothing is clamped.
        constexpr float idleDepth = 0.0005f;
        if (d < idleDepth)
            return x;

        if (transient > 0.0f)
        {
            const auto a = std::abs (x);
            envFast[c] += (a - envFast[c]) * (a > envFast[c] ? coeffEnvAttack : coeffEnvRelease);
            envSlow[c] += (a - envSlow[c]) * coeffEnvSlow;
            // Gain of the onset detector, and the largest emphasis per unit of depth and knob.
            const auto t = juce::jlimit (0.0f, 1.0f, (envFast[c] - envSlow[c]) * 4.0f);
            x *= 1.0f + d * transient * t * 0.6f;
        }

        if (body > 0.0f)
        {
            bodyHigh[c] += (x - bodyHigh[c]) * coeffBodyHigh;
            bodyLow[c] += (x - bodyLow[c]) * coeffBodyLow;
            // Upward shifts lose more body than downward ones, so they get twice the lift.
            x += (down * 0.45f + up * 0.9f) * body * (bodyHigh[c] - bodyLow[c]) * 0.9f;
        }

        if (antiThin > 0.0f && up > 0.0f)
        {
            thinLow[c] += (x - thinLow[c]) * coeffThin;
            // At full depth and knob, half of what lies above the corner is taken away.
            x -= up * antiThin * 0.5f * (x - thinLow[c]);
        }

        if (smooth > 0.0f)
        {
            smoothLow[c] += (x - smoothLow[c]) * coeffSmooth;
            x += d * smooth * 0.6f * (smoothLow[c] - x);
        }

        if (recover > 0.0f)
        {
            // Saturation drive rises with the knob; the section is fully in from a depth of 0.05.
            const auto k = recover * 1.2f + 1.0f;
            const auto g = juce::jlimit (0.0f, 1.0f, d * 20.0f);
            x += (fastTanh (x * k) / k - x) * recover * 0.85f * g;
        }

        if (! std::isfinite (x))
            return 0.0f;
        // The shaper's own ceiling.
        return juce::jlimit (-4.0f, 4.0f, x);
    }
} // namespace tharnly
