#pragma once

#include "processor/dsp/FastTanh.h"
#include "processor/dsp/LcgRandom.h"
#include "processor/dsp/Smoothing.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace tharnly
{
    /** The tone model: the input stage and equaliser of one of five machines (Punch, British, Console,
        Ladder, Vell), a gentle asymmetric saturation followed by three fixed biquad bands, blended in
        by an amount. */
    class ToneModel
    {
    public:
        enum Voicing
        {
            punch = 0,
            british = 1,
            console = 2,
            ladder = 3,
            vell = 4
        };

        /** One biquad's coefficients, normalised so that a0 = 1. */
        struct Coefficients
        {
            float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        };

        static constexpr int maxStages = 3;

        void prepare (double newSampleRate);

        /** Clears the biquad states only. */
        void reset() noexcept;

        /** Selects a voicing (0..4); a change recomputes the bands and clears their states. */
        void selectVoicing (int newVoicing) noexcept;

        /** Stores the target amount (limited to 0..1) and hands it to the smoother. */
        void setAmount (float newAmount) noexcept;

        /** Computes the current voicing's bands and saturation constants. */
        void setVoicing() noexcept;

        void makePeak (int stage, float frequency, float gainDb, float q) noexcept;
        void makeLowShelf (int stage, float frequency, float gainDb, float slope) noexcept;
        void makeHighShelf (int stage, float frequency, float gainDb, float slope) noexcept;

        /** One sample of one channel. The amount smoother steps on every call. */
        float processSample (int channel, float x) noexcept
        {
            const auto a = amountSmoother.getNextValue();
            // Below this amount the stage is bypassed and its states stand still.
            constexpr float silentAmount = 0.001f;
            if (a < silentAmount)
                return x;

            const auto k = (size_t) channel;
            const auto c = 1.0f + a * (drive - 1.0f);
            const auto e = c * x;
            const auto s = a * asymmetry;
            auto g = (e >= 0.0f ? fastTanh (e * (1.0f + s)) : fastTanh (e * (1.0f - s))) / c;

            if (voicing == vell)
            {
                // Peak level of the machine's hiss at full amount.
                constexpr float hissLevel = 0.0008f;
                g += a * lcgBipolar (nextLcg (noiseSeed[k])) * hissLevel;
            }

            for (size_t i = 0; i < (size_t) stageCount; ++i)
            {
                const auto& q = coefficients[i];
                const auto y = q.b0 * g + q.b1 * x1[i][k] + q.b2 * x2[i][k] - q.a1 * y1[i][k] - q.a2 * y2[i][k];
                if (! std::isfinite (y))
                {
                    ++nonFiniteResets;
                    reset();
                    return x;
                }
                x2[i][k] = x1[i][k];
                x1[i][k] = g;
                y2[i][k] = y1[i][k];
                y1[i][k] = y;
                g = y;
            }

            // Bound of the stage's output.
            constexpr float ceiling = 1.5f;
            return std::fmin (std::fmax (x + a * (g * makeup - x), -ceiling), ceiling);
        }

        const Coefficients& getCoefficients (int stage) const noexcept { return coefficients[(size_t) stage]; }
        int getStageCount() const noexcept { return stageCount; }
        int getVoicing() const noexcept { return voicing; }
        float getDrive() const noexcept { return drive; }
        float getAsymmetry() const noexcept { return asymmetry; }
        float getMakeup() const noexcept { return makeup; }

        /** How often a non-finite band has cleared the states since construction (a diagnostic). */
        int getNonFiniteResets() const noexcept { return nonFiniteResets; }

    private:
        using StageStates = std::array<std::array<float, 2>, maxStages>;

        /** Divides by a0 (kept away from zero) and stores the stage. */
        void storeStage (int stage, float b0, float b1, float b2, float a0, float a1, float a2) noexcept;

        /** A design frequency kept below Nyquist, where the cookbook designs turn unstable. */
        float limitDesignFrequency (float frequency) const noexcept;

        StageStates x1 {}, x2 {}, y1 {}, y2 {};
        std::array<Coefficients, maxStages> coefficients {};
        int stageCount = 0;
        float drive = 1.0f;
        float asymmetry = 0.0f;
        float makeup = 1.0f;
        double sampleRate = 44100.0;
        float invSampleRate = 1.0f / 44100.0f;
        int voicing = vell;
        int nonFiniteResets = 0;
        float amount = 0.0f;
        LinearSmoother amountSmoother;
        std::array<std::uint32_t, 2> noiseSeed { 0xa5b3c7d1u, 0x1d9e3f5bu };
    };
} // namespace tharnly
