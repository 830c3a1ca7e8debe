#include "processor/dsp/CutFilterPair.h"

#include <algorithm>

namespace tharnly
{
    namespace
    {
        /** Butterworth resonance of both cut filters. */
        constexpr float cutResonance = 0.707f;

        /** Highest cutoff as a share of the host rate: a TPT filter at or above Nyquist is unstable. */
        constexpr double highestCutoffShare = 0.49;

        /** Ranges of the two cutoffs before the rate limit. */
        constexpr float lowestLowpass = 20.0f, highestLowpass = 20000.0f;
        constexpr float lowestHighpass = 10.0f, highestHighpass = 5000.0f;

        /** Applies a finite cutoff; a NaN keeps the one in place. */
        void applyFinite (TptFilter& filter, float cutoff) noexcept
        {
            if (std::isfinite (cutoff))
                filter.setCutoffFrequency (cutoff);
        }
    } // namespace

    void CutFilterPair::prepare (double sampleRate, int maximumBlockSize)
    {
        maxCutoff = (float) (highestCutoffShare * sampleRate);

        juce::ignoreUnused (maximumBlockSize);
        lowpass.setResponse (TptFilter::Response::lowpass);
        highpass.setResponse (TptFilter::Response::highpass);
        for (auto* filter : { &lowpass, &highpass })
        {
            filter->prepare (sampleRate);
            filter->setResonance (cutResonance);
        }
        // Starting points until the first control step: a 12 kHz lowpass and a 20 Hz highpass.
        lowpass.setCutoffFrequency (std::min (maxCutoff, 12000.0f));
        highpass.setCutoffFrequency (20.0f);
        reset();
    }

    void CutFilterPair::reset() noexcept
    {
        lowpass.reset();
        highpass.reset();
    }

    void CutFilterPair::setCutoffs (float lowPassHz, float highPassHz) noexcept
    {
        applyFinite (lowpass, std::clamp (lowPassHz, lowestLowpass, std::min (highestLowpass, maxCutoff)));
        applyFinite (highpass, std::clamp (highPassHz, lowestHighpass, std::min (highestHighpass, maxCutoff)));
    }
} // namespace tharnly
