#pragma once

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

        /** One band-limited noise sample scaled by the level (0..1). Silent and standing still at level 0. */
        float processSample (int channel, float level) noexcept
        {
            if (! (level > 0.0f))
                return 0.0f;

            const auto c = (size_t) channel;
            auto& state = randomState[c];
            const auto u = lcgBipolar (nextLcg (state));

            float v = 0.0f;
            switch (type)
            {
                case pink:
                    v = pinkSample (channel, u);
                    break;

                case ladder:
                {
                    const auto p = pinkSample (channel, u);
                    ladderState[c] += (p - ladderState[c]) * ladderCoeff;
                    v = 1.7f * ladderState[c]; // makes up the level the 2500 Hz darkening takes away
                    break;
                }

                case vintage:
                    vintageState[c] += (u - vintageState[c]) * vintageCoeff;
                    // Most of the content below 1200 Hz removed: a thin hiss.
                    v = 0.9f * (u - 0.85f * vintageState[c]);
                    break;

                case vinyl:
                {
                    const auto p = pinkSample (channel, u);
                    // Chance per sample that a crackle starts (one every ~38 ms at 44.1 kHz).
                    constexpr float crackleChance = 0.0006f;
                    // Per-sample decay of a crackle burst.
                    constexpr float crackleDecay = 0.55f;
                    if (lcgUnipolar (nextLcg (state)) < crackleChance)
                        crackle[c] = 1.0f;
                    crackle[c] *= crackleDecay;
                    const auto u2 = lcgBipolar (nextLcg (state));
                    v = 1.1f * u2 * crackle[c] + 0.8f * p;
                    break;
                }

                case white:
                default:
                    v = 0.85f * u;
                    break;
            }

            v = highPass[c].processSample (v);
            v = lowPass[c].processSample (v);
            // Level of the noise bed at full noise: about -32 dBFS peak.
            constexpr float bedLevel = 0.03f;
            return v * level * bedLevel;
        }

        /** Pink noise from a white sample: the refined seven-section pinking filter. */
        float pinkSample (int channel, float w) noexcept
        {
            auto& b = pinkState[(size_t) channel];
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

        float getHighPassCutoff() const noexcept { return highPass[0].getCutoffFrequency(); }
        float getLowPassCutoff() const noexcept { return lowPass[0].getCutoffFrequency(); }

        int type = pink;

    private:
        using Filter = TptFilter;

        double sampleRate = 44100.0;
        std::array<std::uint32_t, 2> randomState {};
        std::array<std::array<float, 7>, 2> pinkState {};
        std::array<float, 2> ladderState {}, vintageState {}, crackle {};
        float ladderCoeff = 0.0f;
        float vintageCoeff = 0.0f;
        std::array<Filter, 2> highPass, lowPass;
    };
} // namespace tharnly
