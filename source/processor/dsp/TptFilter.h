#pragma once

#include "processor/dsp/LanePair.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstddef>

namespace tharnly
{
    /** A topology-preserving-transform state-variable filter with one response and two lanes of state, left
        and right side by side, sharing the coefficients. The stages run it once per sample, so its per-sample
        step is inline here. The coefficients are computed with the same arithmetic as
        juce::dsp::StateVariableTPTFilter (tan in double, rounded to float), so it sounds exactly like the
        filter it replaced. A single-channel user runs the first lane with processSample. */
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
            s1 = LanePair {};
            s2 = LanePair {};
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

        /** One sample of the first lane. */
        float processSample (float x) noexcept { return processLane (0, x); }

        /** One sample of one lane; the other lane's state stands still. */
        float processLane (size_t lane, float x) noexcept
        {
            auto a = s1[lane], b = s2[lane];
            x = step (x, a, b);
            s1[lane] = a;
            s2[lane] = b;
            return x;
        }

        /** One sample of the running lanes: the first alone, or both at once. */
        template <int lanes>
        LanePair processLanes (LanePair x) noexcept
        {
            if constexpr (lanes == 2)
                return step (x, s1, s2);
            x[0] = processLane (0, x[0]);
            return x;
        }

    private:
        /** The filter's step for a float or a pair of lanes (the same arithmetic in each lane). */
        template <typename Value>
        Value step (Value x, Value& state1, Value& state2) const noexcept
        {
            const auto highpass = h * (x - state1 * gPlusDamping - state2);
            const auto bandpass = highpass * g + state1;
            state1 = highpass * g + bandpass;
            const auto lowpass = bandpass * g + state2;
            state2 = bandpass * g + lowpass;
            return response == Response::lowpass ? lowpass : highpass;
        }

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
        LanePair s1 {}, s2 {};
    };
} // namespace tharnly
