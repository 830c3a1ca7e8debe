#pragma once

#include "processor/dsp/FastTanh.h"
#include "processor/dsp/LanePair.h"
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
        float processSample (int channel, float x) noexcept { return processWithAmount (channel, x, amountSmoother.getNextValue()); }

        /** Both channels at once, as processSample for the left and then the right gives them: the smoother
            steps once for each lane, so the right lane runs one step further on. */
        template <int lanes>
        LanePair processLanes (LanePair x) noexcept
        {
            if constexpr (lanes == 1)
            {
                x[0] = processSample (0, x[0]);
                return x;
            }
            const auto left = amountSmoother.getNextValue();
            const auto right = amountSmoother.getNextValue();
            const LanePair a { left, right };
            if (! bothLanes (a >= silentAmount))
                return LanePair { processWithAmount (0, x[0], left), processWithAmount (1, x[1], right) };

            // The bands run on copies: a non-finite band clears every state and passes the left through, so
            // then the lanes run one by one from where they were.
            auto states = pairStates;
            auto seeds = noiseSeed;
            const auto y = shapeAndFilter (x, a, states, seeds);
            if (! bothLanes (finiteLanes (y)))
                return LanePair { processWithAmount (0, x[0], left), processWithAmount (1, x[1], right) };
            pairStates = states;
            noiseSeed = seeds;
            return y;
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
        // Below this amount the stage is bypassed and its states stand still.
        static constexpr float silentAmount = 0.001f;

        /** Each band's last inputs and outputs, one lane a channel. */
        struct BandStates
        {
            std::array<LanePair, maxStages> x1 {}, x2 {}, y1 {}, y2 {};
        };

        /** One lane's sample at an amount it has taken from the smoother. */
        float processWithAmount (int channel, float x, float a) noexcept
        {
            if (a < silentAmount)
                return x;

            // A non-finite band clears every state anyway, so the lane's states are stepped in place.
            const auto k = (size_t) channel;
            auto seed = noiseSeed[k];
            const auto y = shapeAndFilter (x, a, pairStates, seed, k);
            noiseSeed[k] = seed;
            if (! std::isfinite (y))
            {
                ++nonFiniteResets;
                reset();
                return x;
            }
            return y;
        }

        /** The saturation, hiss and bands of a float or a pair at an amount, on the given band states (the
            lane `lane` of them for a float). A non-finite band leaves a non-finite result. */
        template <typename Value, typename Seed>
        Value shapeAndFilter (Value x, Value a, BandStates& states, Seed& seed, size_t lane = 0) const noexcept
        {
            const auto c = 1.0f + a * (drive - 1.0f);
            const auto e = c * x;
            const auto s = a * asymmetry;
            auto g = fastTanh (e * select (e >= 0.0f, 1.0f + s, 1.0f - s)) / c;
            if (voicing == vell)
            {
                // Peak level of the machine's hiss at full amount.
                constexpr float hissLevel = 0.0008f;
                g += a * lcgBipolar (nextLcg (seed)) * hissLevel;
            }

            for (size_t i = 0; i < (size_t) stageCount; ++i)
            {
                const auto& q = coefficients[i];
                const auto y = q.b0 * g + q.b1 * laneOf<Value> (states.x1[i], lane) + q.b2 * laneOf<Value> (states.x2[i], lane)
                             - q.a1 * laneOf<Value> (states.y1[i], lane) - q.a2 * laneOf<Value> (states.y2[i], lane);
                if (! bothLanes (finiteLanes (y)))
                    return y;
                setLane (states.x2[i], lane, laneOf<Value> (states.x1[i], lane));
                setLane (states.x1[i], lane, g);
                setLane (states.y2[i], lane, laneOf<Value> (states.y1[i], lane));
                setLane (states.y1[i], lane, y);
                g = y;
            }
            // Bound of the stage's output.
            constexpr float ceiling = 1.5f;
            return clampLanes (x + a * (g * makeup - x), -ceiling, ceiling);
        }

        static float clampLanes (float x, float lowest, float highest) noexcept { return std::fmin (std::fmax (x, lowest), highest); }
        static LanePair clampLanes (LanePair x, float lowest, float highest) noexcept { return clampNanToLowestLanes (x, lowest, highest); }


        /** Divides by a0 (kept away from zero) and stores the stage. */
        void storeStage (int stage, float b0, float b1, float b2, float a0, float a1, float a2) noexcept;

        /** A design frequency kept below Nyquist, where the cookbook designs turn unstable. */
        float limitDesignFrequency (float frequency) const noexcept;

        BandStates pairStates;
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
        LcgPair noiseSeed { 0xa5b3c7d1u, 0x1d9e3f5bu };
    };
} // namespace tharnly
