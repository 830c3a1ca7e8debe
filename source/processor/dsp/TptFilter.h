#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace tharnly
{
    /** A topology-preserving-transform state-variable filter of one channel with one response. The stages
        run it once per sample, so its per-sample step is inline here. The coefficients are computed with the
        same arithmetic as juce::dsp::StateVariableTPTFilter (tan in double, rounded to float), so it sounds
        exactly like the filter it replaced. */
    class TptFilter
    {
    public:
        enum class Response
        {
            lowpass,
            highpass
        };

        void setResponse (Response newResponse) noexcept { response = newResponse; }

        /** Sets the host rate and clears the state; the cutoff and resonance are kept. */
        void prepare (double newSampleRate) noexcept
        {
            sampleRate = newSampleRate;
            updateCoefficients();
            reset();
        }

        void reset() noexcept
        {
            s1 = 0.0f;
            s2 = 0.0f;
        }

        /** A cutoff below Nyquist; the caller keeps it there. */
        void setCutoffFrequency (float hertz) noexcept
        {
            // Callers set their cutoff every block; one that has not moved keeps its coefficients.
            if (hertz == cutoff)
                return;
            cutoff = hertz;
            updateCoefficients();
        }

        /** Q of the response; 0.707 is Butterworth. */
        void setResonance (float newResonance) noexcept
        {
            resonance = newResonance;
            updateCoefficients();
        }

        float getCutoffFrequency() const noexcept { return cutoff; }

        float processSample (float x) noexcept
        {
            const auto highpass = h * (x - s1 * gPlusDamping - s2);
            const auto bandpass = highpass * g + s1;
            s1 = highpass * g + bandpass;
            const auto lowpass = bandpass * g + s2;
            s2 = bandpass * g + lowpass;
            return response == Response::lowpass ? lowpass : highpass;
        }

    private:
        void updateCoefficients() noexcept
        {
            g = (float) std::tan (juce::MathConstants<double>::pi * (double) cutoff / sampleRate);
            damping = (float) (1.0 / (double) resonance);
            h = (float) (1.0 / (1.0 + damping * g + g * g));
            gPlusDamping = g + damping;
        }

        Response response = Response::lowpass;
        // JUCE's starting point: 1 kHz, Butterworth, 44.1 kHz until prepared.
        double sampleRate = 44100.0;
        float cutoff = 1000.0f;
        float resonance = 0.70710678f;
        float g = 0.0f, damping = 0.0f, h = 0.0f, gPlusDamping = 0.0f;
        float s1 = 0.0f, s2 = 0.0f;
    };
} // namespace tharnly
