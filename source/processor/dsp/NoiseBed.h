#pragma once

#include "processor/dsp/LanePair.h"
#include "processor/dsp/LcgRandom.h"
#include "processor/dsp/TptFilter.h"

#include <array>
#include <cstdint>

namespace tharnly
{
    /** The noise floor added after the converter stages: White, Pink, Ladder, Vintage or Vinyl with
        crackle, band-limited by its own high-pass and low-pass and scaled by the noise level. Each
        channel has its own generator, so left and right are decorrelated. */
    class NoiseBed
    {
    public:
        enum Type
        {
            white = 0,
            pink = 1,
            ladder = 2,
            vintage = 3,
            vinyl = 4
        };

        void prepare (double newSampleRate);

        /** Restarts both noise sequences from their seeds and clears every filter. */
        void reset() noexcept;

        /** Limits and applies the band of the noise; recomputes all four filters. */
        void setCutoffs (float highPassHz, float lowPassHz) noexcept;

        /** One band-limited noise sample of a channel scaled by the level (0..1). Silent and standing still at
            level 0. */
        float processSample (int channel, float level) noexcept
        {
            if (! (level > 0.0f))
                return 0.0f;

            const auto c = (size_t) channel;
            auto state = randomState[c];
            auto crackleLevel = crackle[c];
            auto ladderLevel = ladderState[c];
            auto vintageLevel = vintageState[c];
            const auto v = shapeNoise (state, crackleLevel, ladderLevel, vintageLevel,
                                       [this, c] (float w) { return pinkSample ((int) c, w); });
            randomState[c] = state;
            crackle[c] = crackleLevel;
            ladderState[c] = ladderLevel;
            vintageState[c] = vintageLevel;

            return lowPass.processLane (c, highPass.processLane (c, v)) * level * bedLevel;
        }

        /** Both channels' samples at once (each as processSample gives it), or the first alone. */
        template <int lanes>
        LanePair processLanes (float level) noexcept
        {
            if constexpr (lanes == 1)
                return LanePair { processSample (0, level), 0.0f };

            if (! (level > 0.0f))
                return LanePair {};

            const auto v = shapeNoise (randomState, crackle, ladderState, vintageState,
                                       [this] (LanePair w) { return pinkPair (w); });
            return lowPass.processLanes<2> (highPass.processLanes<2> (v)) * level * bedLevel;
        }

        /** Pink noise from a white sample: the refined seven-section pinking filter. */
        float pinkSample (int channel, float w) noexcept
        {
            const auto c = (size_t) channel;
            std::array<float, pinkSections> b;
            for (size_t k = 0; k < pinkSections; ++k)
                b[k] = pinkState[k][c];
            const auto out = pinkStep (b, w);
            for (size_t k = 0; k < pinkSections; ++k)
                pinkState[k][c] = b[k];
            return out;
        }

        float getHighPassCutoff() const noexcept { return highPass.getCutoffFrequency(); }
        float getLowPassCutoff() const noexcept { return lowPass.getCutoffFrequency(); }

        int type = pink;

    private:
        using Filter = TptFilter;

        // Level of the noise bed at full noise: about -32 dBFS peak.
        static constexpr float bedLevel = 0.03f;
        static constexpr size_t pinkSections = 7;

        /** The type's shaping of one white sample, for one channel (floats) or both (pairs). */
        template <typename Random, typename Value, typename Pink>
        Value shapeNoise (Random& state, Value& crackleLevel, Value& ladderLevel, Value& vintageLevel,
                          Pink&& pinkOf) const noexcept
        {
            const Value u = lcgBipolar (nextLcg (state));
            switch (type)
            {
                case pink:
                    return pinkOf (u);

                case ladder:
                {
                    const Value p = pinkOf (u);
                    ladderLevel += (p - ladderLevel) * ladderCoeff;
                    return 1.7f * ladderLevel; // makes up the level the 2500 Hz darkening takes away
                }

                case vintage:
                    vintageLevel += (u - vintageLevel) * vintageCoeff;
                    // Most of the content below 1200 Hz removed: a thin hiss.
                    return 0.9f * (u - 0.85f * vintageLevel);

                case vinyl:
                {
                    const Value p = pinkOf (u);
                    // Chance per sample that a crackle starts (one every ~38 ms at 44.1 kHz).
                    constexpr float crackleChance = 0.0006f;
                    // Per-sample decay of a crackle burst.
                    constexpr float crackleDecay = 0.55f;
                    const Value chance = lcgUnipolar (nextLcg (state));
                    crackleLevel = select (chance < crackleChance, Value {} + 1.0f, crackleLevel);
                    crackleLevel *= crackleDecay;
                    const Value u2 = lcgBipolar (nextLcg (state));
                    return 1.1f * u2 * crackleLevel + 0.8f * p;
                }

                case white:
                default:
                    return 0.85f * u;
            }
        }

        template <typename Value>
        static Value pinkStep (std::array<Value, pinkSections>& b, Value w) noexcept
        {
            b[0] = 0.99886f * b[0] + w * 0.0555179f;
            b[1] = 0.99332f * b[1] + w * 0.0750759f;
            b[2] = 0.96900f * b[2] + w * 0.1538520f;
            b[3] = 0.86650f * b[3] + w * 0.3104856f;
            b[4] = 0.55000f * b[4] + w * 0.5329522f;
            b[5] = -0.7616f * b[5] - w * 0.0168980f;
            const auto out = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362f;
            b[6] = w * 0.115926f;
            // Brings the filter's gain of about 5 back near the white level.
            constexpr float pinkGain = 0.2f;
            return out * pinkGain;
        }

        LanePair pinkPair (LanePair w) noexcept { return pinkStep (pinkState, w); }

        double sampleRate = 44100.0;
        LcgPair randomState {};
        // Each section's state of both channels side by side.
        std::array<LanePair, pinkSections> pinkState {};
        LanePair ladderState {}, vintageState {}, crackle {};
        float ladderCoeff = 0.0f;
        float vintageCoeff = 0.0f;
        // Each filter keeps one lane of state per channel.
        Filter highPass, lowPass;
    };
} // namespace tharnly
