#pragma once

#include "processor/dsp/FastTanh.h"
#include "processor/dsp/LanePair.h"
#include "processor/dsp/Smoothing.h"

#include <array>
#include <cmath>
#include <type_traits>

namespace tharnly
{
    /** The optional character filter: Ladder, Vintage (a state-variable filter) or Sampler (two
        one-poles with a gritty high band), with cutoff, resonance, drive, a slow movement LFO on the
        cutoff and a dry/wet mix. The frame places it at one of five positions in the chain. */
    class ModelFilter
    {
    public:
        enum Model
        {
            ladderModel = 0,
            vintageModel = 1,
            samplerModel = 2
        };

        void prepare (double newSampleRate);

        /** Clears every model's states and the LFO; the current values are re-derived by the next control step. */
        void reset() noexcept;

        /** Selects a model (0..2); a change resets the states. */
        void setModel (int newModel) noexcept;

        /** Stores the block's targets (cutoff in Hz, the rest 0..1, limited here) and hands them to the smoothers. */
        void setTargets (float newCutoff, float newResonance, float newDrive, float newMovement, float newMix) noexcept;

        /** The control step, once per sample before the channels while the filter is enabled. */
        void advance() noexcept
        {
            currentCutoff = filterCutoffSmoother.getNextValue();
            currentResonance = filterResSmoother.getNextValue();
            currentDrive = filterDriveSmoother.getNextValue();
            currentMovement = filterMovementSmoother.getNextValue();
            currentMix = filterMixSmoother.getNextValue();

            // LFO rates in Hz at no movement, and their rise at full movement, per model.
            float lfoRate = 0.0f;
            switch (model)
            {
                case vintageModel:
                    lfoRate = 0.4f + 2.6f * currentMovement;
                    break;
                case samplerModel:
                    lfoRate = 0.6f + 3.0f * currentMovement;
                    break;
                case ladderModel:
                default:
                    lfoRate = 0.25f + 1.5f * currentMovement;
                    break;
            }
            lfoPhase += lfoRate * invSampleRate;
            if (lfoPhase >= 1.0f)
                lfoPhase -= 1.0f;

            constexpr float twoPi = 6.2831855f;
            float lfo = 0.0f;
            switch (model)
            {
                case vintageModel:
                    lfo = lfoPhase < 0.5f ? 4.0f * lfoPhase - 1.0f : 3.0f - 4.0f * lfoPhase; // triangle
                    break;

                case samplerModel:
                {
                    lfo = std::sin (twoPi * lfoPhase);
                    // Above this movement the Sampler's LFO steps, more coarsely as movement rises.
                    constexpr float steppedMovement = 0.2f;
                    if (currentMovement > steppedMovement)
                    {
                        const auto steps = std::fmax (2.0f, 16.0f - 12.0f * currentMovement);
                        lfo = std::round (lfo * steps) / steps;
                    }
                    break;
                }

                case ladderModel:
                default:
                    lfo = std::sin (twoPi * lfoPhase);
                    break;
            }

            // The LFO swings the cutoff by up to a quarter of itself.
            constexpr float lfoSwing = 0.25f;
            modulatedCutoff = limitCutoff (currentCutoff + currentCutoff * lfoSwing * currentMovement * lfo);
            updateCoefficients();
        }

        /** One sample of one channel; x itself when the filter is off. */
        float processSample (int channel, float x) noexcept
        {
            if (! enabled)
                return x;

            // A non-finite output clears every state anyway, so the lane's states are stepped in place.
            const auto a = filterStep (x, states, (size_t) channel);
            if (! std::isfinite (a))
            {
                ++nonFiniteResets;
                reset();
                return x;
            }
            return x + (softClip (a) - x) * currentMix;
        }

        /** Both channels at once, as processSample for the left and then the right gives them. */
        template <int lanes>
        LanePair processLanes (LanePair x) noexcept
        {
            if (lanes == 1 || ! enabled)
                return forEachLane<lanes> (x, [this] (int channel, float sample) { return processSample (channel, sample); });

            // The models run on a copy: a non-finite output resets the filter and passes the left through, so
            // then the lanes run one by one from where they were.
            auto stepped = states;
            const auto a = filterStep (x, stepped, 0);
            if (! bothLanes (finiteLanes (a)))
                return LanePair { processSample (0, x[0]), processSample (1, x[1]) };
            states = stepped;
            return x + (softClip (a) - x) * currentMix;
        }

        int getModel() const noexcept { return model; }
        float getModulatedCutoff() const noexcept { return modulatedCutoff; }
        float getCurrentMix() const noexcept { return currentMix; }

        /** How often a non-finite output has reset the filter since construction (a diagnostic). */
        int getNonFiniteResets() const noexcept { return nonFiniteResets; }

        bool enabled = false;

    private:
        /** Every model's states, one lane a channel. */
        struct States
        {
            std::array<LanePair, 4> ladder {};
            LanePair svf1 {}, svf2 {};
            LanePair onePole1 {}, onePole2 {};
            LanePair history1 {}, history2 {};
        };

        /** The current model's wet output for a float (the lane `lane` of the states) or a pair; non-finite
            when the model blew up. */
        template <typename Value>
        Value filterStep (Value x, States& s, size_t lane) const noexcept
        {
            const auto r = currentResonance;
            const auto d = currentDrive;
            switch (model)
            {
                case vintageModel:
                {
                    const auto g = warpedGain;
                    // Damping from resonance: 2 (no resonance) down to 0.18 (full).
                    const auto damping = 1.0f / (5.0f * r + 0.5f);
                    const auto e = fastTanh ((3.0f * d + 1.0f) * x * 0.4f) / (0.6f * d + 1.0f) * 2.5f;
                    const auto s1 = laneOf<Value> (s.svf1, lane);
                    const auto s2 = laneOf<Value> (s.svf2, lane);
                    // Topology-preserving state-variable filter: the high-pass solves the loop through both integrators.
                    constexpr float smallestDenominator = 1e-10f;
                    const auto hp = (e - (damping + g) * s1 - s2) / std::fmax (1.0f + damping * g + g * g, smallestDenominator);
                    const auto bp = g * hp + s1;
                    setLane (s.svf1, lane, bp + g * hp);
                    const auto lp = g * bp + s2;
                    setLane (s.svf2, lane, lp + g * bp);
                    // A mostly low-pass blend with some body and edge, levelled against resonance.
                    return (0.06f * hp + 0.78f * lp + 0.16f * bp) / (1.0f + 2.5f * r * r);
                }
                case samplerModel:
                {
                    const auto p = laneOf<Value> (s.onePole1, lane) + (x - laneOf<Value> (s.onePole1, lane)) * firstPoleCoeff;
                    setLane (s.onePole1, lane, p);
                    const auto q = laneOf<Value> (s.onePole2, lane) + (p - laneOf<Value> (s.onePole2, lane)) * secondPoleCoeff;
                    setLane (s.onePole2, lane, q);
                    const auto h = x - p;
                    // Driven grit of the high band, plus a short smear of the last two outputs.
                    const auto a = (fastTanh ((5.0f * d + 1.5f) * h) - 0.5f * h) * d * 0.2f
                                 + 0.92f * q + 0.06f * laneOf<Value> (s.history1, lane) + 0.02f * laneOf<Value> (s.history2, lane);
                    setLane (s.history2, lane, laneOf<Value> (s.history1, lane));
                    setLane (s.history1, lane, q);
                    return a;
                }
                case ladderModel:
                default:
                {
                    const auto g = warpedGain;
                    const auto gain = g / (1.0f + g);
                    // Feedback at full resonance, just below self-oscillation.
                    constexpr float feedback = 3.8f;
                    const auto u = fastTanh ((1.0f + 4.0f * d) * x * 0.5f - feedback * r * laneOf<Value> (s.ladder[3], lane));
                    auto v = u / (1.0f + 0.8f * d);
                    for (auto& stage : s.ladder)
                    {
                        const auto w = gain * (v - laneOf<Value> (stage, lane));
                        const auto y = laneOf<Value> (stage, lane) + w;
                        setLane (stage, lane, y + w);
                        v = y;
                    }
                    // Makes up the pass-band loss that the resonance feedback causes.
                    return (2.0f + feedback * r) * v;
                }
            }
        }

        /** Soft clip of the wet signal above the knee, bounded below 1; lane by lane for a pair. */
        template <typename Value>
        static Value softClip (Value a) noexcept
        {
            // Soft clip of the wet signal above this magnitude, bounded below 1.
            constexpr float knee = 0.6f;
            constexpr float headroom = 1.0f - knee;
            const auto above = a > knee;
            const auto below = a < -knee;
            const auto outside = [&]
            {
                if constexpr (std::is_same_v<Value, float>)
                    return above || below;
                else
                    return above | below;
            }();
            if (! eitherLane (outside))
                return a;
            // Above the knee a - knee goes through the curve, below it a + knee: a - (-knee) is exactly that.
            const auto edge = select (above, knee, -knee);
            return select (outside, edge + headroom * fastTanh ((a - edge) / headroom), a);
        }

        /** This sample's filter coefficients from the modulated cutoff, shared by both channels. */
        void updateCoefficients() noexcept
        {
            constexpr float pi = 3.14159265f;
            const auto fc = limitCutoff (modulatedCutoff);
            if (model == samplerModel)
            {
                constexpr float highestCoefficient = 0.9999f;
                // The second pole sits a little below the cutoff.
                constexpr float secondPoleShare = 0.55f;
                firstPoleCoeff = std::fmin (std::fmax (1.0f - std::exp (-2.0f * pi * fc * invSampleRate), 0.0f), highestCoefficient);
                secondPoleCoeff = std::fmin (std::fmax (1.0f - std::exp (-2.0f * pi * secondPoleShare * fc * invSampleRate), 0.0f), highestCoefficient);
            }
            else
            {
                warpedGain = std::tan (pi * fc * invSampleRate);
            }
        }

        float limitCutoff (float hertz) const noexcept
        {
            // Lowest cutoff, and the highest as a share of the host rate.
            constexpr float lowest = 20.0f, highestShare = 0.45f;
            return std::fmin (std::fmax (hertz, lowest), highestShare * (float) sampleRate);
        }

        double sampleRate = 44100.0;
        float invSampleRate = 1.0f / 44100.0f;
        int model = ladderModel;
        int nonFiniteResets = 0;

        float cutoff = 2000.0f;
        float resonance = 0.0f;
        float drive = 0.0f;
        float movement = 0.0f;
        float mix = 1.0f;
        LinearSmoother filterCutoffSmoother, filterResSmoother, filterDriveSmoother, filterMovementSmoother, filterMixSmoother;

        float lfoPhase = 0.0f;
        float currentCutoff = 12000.0f, currentResonance = 0.0f, currentDrive = 0.0f, currentMovement = 0.0f, currentMix = 0.0f;
        float modulatedCutoff = 12000.0f;
        float warpedGain = 0.0f, firstPoleCoeff = 0.0f, secondPoleCoeff = 0.0f;

        States states;
    };
} // namespace tharnly
