#include "processor/dsp/NoiseBed.h"

#include "processor/dsp/Smoothing.h"

#include <algorithm>

namespace tharnly
{
    namespace
    {
        /** Butterworth resonance of the band filters. */
        constexpr float bandResonance = 0.707f;

        /** Highest cutoff of the band filters as a share of the host rate: above Nyquist they blow up. */
        constexpr double highestCutoffShare = 0.49;
    } // namespace

    void NoiseBed::prepare (double newSampleRate)
    {
        sampleRate = newSampleRate;

        highPass.setResponse (TptFilter::Response::highpass);
        highPass.setResonance (bandResonance);
        highPass.prepare (sampleRate);
        lowPass.setResponse (TptFilter::Response::lowpass);
        lowPass.setResonance (bandResonance);
        lowPass.prepare (sampleRate);

        ladderCoeff = onePoleFromFrequency (sampleRate, 2500.0);  // Ladder's darkening corner
        vintageCoeff = onePoleFromFrequency (sampleRate, 1200.0); // Vintage's thinning corner

        reset();
        // Fully open; the first block applies the band of the parameters.
        setCutoffs (20.0f, 20000.0f);
    }

    void NoiseBed::reset() noexcept
    {
        // Seeds 4096 and 4096 - 0x61C88647 (the golden-ratio step), modulo 2^32.
        randomState = LcgPair { 4096u, 4096u - 0x61C88647u };
        pinkState.fill (LanePair {});
        ladderState = LanePair {};
        vintageState = LanePair {};
        crackle = LanePair {};
        highPass.reset();
        lowPass.reset();
    }

    void NoiseBed::setCutoffs (float highPassHz, float lowPassHz) noexcept
    {
        // Ranges of the band controls.
        constexpr float lowestHighPass = 20.0f, highestHighPass = 2000.0f;
        constexpr float lowestLowPass = 500.0f, highestLowPass = 20000.0f;

        const auto ceiling = (float) (highestCutoffShare * sampleRate);
        const auto limit = [ceiling] (float hertz, float lowest, float highest, float fallback)
        {
            if (! std::isfinite (hertz))
                hertz = fallback;
            return std::min (std::clamp (hertz, lowest, highest), ceiling);
        };

        const auto hp = limit (highPassHz, lowestHighPass, highestHighPass, lowestHighPass);
        const auto lp = limit (lowPassHz, lowestLowPass, highestLowPass, highestLowPass);
        highPass.setCutoffFrequency (hp);
        lowPass.setCutoffFrequency (lp);
    }
} // namespace tharnly
