#pragma once

#include "processor/dsp/LanePair.h"
#include "processor/dsp/Smoothing.h"

#include <array>
#include <cmath>

namespace tharnly
{
    /** How much a shifter stays at its plain delay for a ratio: 1 within about 0.02 semitones of unity,
        falling to 0 at about 0.25 semitones. */
    inline float unityWeight (float ratio) noexcept
    {
        // Ratio distance where the weight starts to fall, and the distance over which it falls to 0.
        constexpr float lockedDistance = 0.0012f, fadeDistance = 0.0133f;
        return 1.0f - juce::jlimit (0.0f, 1.0f, (std::abs (ratio - 1.0f) - lockedDistance) / fadeDistance);
    }

    /** The anti-alias one-pole cascade ahead of a ring that is read faster than it is written. It fades in
        from a ratio of 1.05 and is fully in from 1.25; Smooth uses two poles, High four. */
    class AntiAliasPrefilter
    {
    public:
        /** Samples between two recomputations of the blend target and the corner. */
        static constexpr int updateInterval = 64;

        void prepare (double newSampleRate) noexcept
        {
            sampleRate = newSampleRate;
            // Time constant of the blend that fades the filter in and out: 11 ms.
            blendCoeff = 1.0f - std::exp (-1.0f / ((float) newSampleRate * 0.011f));
            clear();
        }

        /** Clears the states, blends and countdown (preparation, reset, a change of quality mode). */
        void clear() noexcept
        {
            for (auto& stage : state)
                stage = LanePair {};
            blend = LanePair {};
            countdown = 0;
        }

        /** Filters x of a channel for the read ratio; quality 1 is Smooth, 2 High (0 never calls this). */
        float process (int channel, float x, float ratio, int quality) noexcept
        {
            const auto c = (size_t) channel;
            if (channel == 0)
                followRatio (ratio, quality);

            Lane<float> lane { blend[c], { state[0][c], state[1][c], state[2][c], state[3][c] } };
            x = step (x, quality, lane);
            blend[c] = lane.blend;
            for (size_t k = 0; k < state.size(); ++k)
                state[k][c] = lane.stages[k];
            return x;
        }

        /** Both channels at once, as process for the left and then the right. */
        LanePair processPair (LanePair x, float ratio, int quality) noexcept
        {
            followRatio (ratio, quality);
            Lane<LanePair> lanes { blend, state };
            x = step (x, quality, lanes);
            blend = lanes.blend;
            state = lanes.stages;
            return x;
        }

        // Each stage's state and the blend, per lane side by side.
        std::array<LanePair, 4> state {};
        LanePair blend {};
        float blendTarget = 0.0f;
        float coeff = 1.0f;
        float blendCoeff = 0.0f;
        int countdown = 0;

    private:
        /** The running state of one lane (floats) or both (pairs). */
        template <typename Value>
        struct Lane
        {
            Value blend;
            std::array<Value, 4> stages;
        };

        /** Every updateInterval samples (counted by the left channel) the blend target and the corner
            follow the ratio. */
        void followRatio (float ratio, int quality) noexcept
        {
            if (--countdown > 0)
                return;
            countdown = updateInterval;
            // Ratio where the filter starts to fade in, and the span over which it fades in fully.
            constexpr float onsetRatio = 1.05f, onsetSpan = 0.2f;
            blendTarget = juce::jlimit (0.0f, 1.0f, (ratio - onsetRatio) / onsetSpan);
            // Corner factor per quality (how far above the shifted Nyquist), and the highest corner.
            const auto cornerFactor = quality == 2 ? 2.3 : 1.55;
            const auto corner = juce::jmin (cornerFactor * 0.45 * sampleRate / juce::jmax ((double) ratio, 1.0),
                                            0.47 * sampleRate);
            coeff = onePoleFromFrequency (sampleRate, corner);
        }

        template <typename Value>
        Value step (Value x, int quality, Lane<Value>& lane) const noexcept
        {
            lane.blend += (blendTarget - lane.blend) * blendCoeff;

            const auto a = coeff;
            auto& s = lane.stages;
            s[0] += (x - s[0]) * a;
            s[1] += (s[0] - s[1]) * a;
            auto y = s[1];
            if (quality == 2)
            {
                s[2] += (s[1] - s[2]) * a;
                s[3] += (s[2] - s[3]) * a;
                y = s[3];
            }

            return x + (y - x) * lane.blend;
        }

        double sampleRate = 44100.0;
    };
} // namespace tharnly
