/*
 * Turns a voicing number into three biquad filter stages plus a saturation drive, an asymmetry and
 * an output gain. Each selection rebuilds the whole set: the table of voicings calls the peak and
 * shelf designers, which cap the frequency, work out raw coefficients and hand them to one place
 * that normalises and stores them. The designs depend on the sample rate, so preparing stores the
 * rate first and then designs. The amount is separate from the voicing and reaches its smoother as
 * a ramp target.
 */
#include "processor/dsp/ToneModel.h"

#include <algorithm>

namespace tharnly
{
    namespace
    {
        /** Ramp of the amount smoother. */
        constexpr double amountRampSeconds = 0.02;

        /** Fixed seeds of the Vell hiss, left and right. */
        constexpr LcgPair hissSeeds { 0xa5b3c7d1u, 0x1d9e3f5bu };

        /** Highest design frequency as a share of the host rate. */
        constexpr float highestDesignShare = 0.45f;

        /** Slope of every shelf. */
        constexpr float shelfSlope = 1.0f;

        constexpr float twoPi = 6.2831855f;
    } // namespace

    void ToneModel::prepare (double newSampleRate)
    {
        sampleRate = newSampleRate;
        invSampleRate = (float) (1.0 / sampleRate);
        initSmoother (amountSmoother, sampleRate, amountRampSeconds, amount);
        // Has to follow the two rate assignments, because every design reads sampleRate for its
        // frequency cap and invSampleRate for its angle.
        setVoicing();
        reset();
        // Seeded here and not in reset(), so a change of voicing clears the filters without
        // restarting the hiss sequence.
        noiseSeed = hissSeeds;
    }

    void ToneModel::reset() noexcept
    {
        pairStates = BandStates {};
    }

    // Out-of-range numbers land on the nearest end, punch or vell. Choosing the current voicing
    // again does nothing, so the filter states survive repeated calls; a real change clears them,
    // since they were built up under the old coefficients.
    void ToneModel::selectVoicing (int newVoicing) noexcept
    {
        const auto requested = std::clamp (newVoicing, (int) punch, (int) vell);
        if (requested != voicing)
        {
            voicing = requested;
            setVoicing();
            reset();
        }
    }

    void ToneModel::setAmount (float newAmount) noexcept
    {
        // The finite test comes first because std::clamp hands a NaN straight back. The stored
        // amount is also what prepare() snaps the smoother to.
        amount = std::isfinite (newAmount) ? std::clamp (newAmount, 0.0f, 1.0f) : 0.0f;
        amountSmoother.setTargetValue (amount);
    }

    void ToneModel::setVoicing() noexcept
    {
        // Starts from defaults so nothing of the previous voicing remains. The first argument of
        // each call below is the slot in the cascade, not a rank by frequency.
        coefficients.fill (Coefficients {});
        stageCount = 0;
        drive = 1.0f;
        asymmetry = 0.0f;
        makeup = 1.0f;

        // Each machine's three bands (Hz, dB, Q), saturation drive and asymmetry, and output gain.
        switch (voicing)
        {
            case punch:
                makePeak (0, 65.0f, 4.5f, 1.1f);
                makePeak (1, 300.0f, -2.5f, 0.9f);
                makePeak (2, 3500.0f, 6.5f, 1.3f);
                drive = 1.1f;
                asymmetry = 0.12f;
                makeup = 0.91f;
                break;

            case british:
                makeLowShelf (0, 250.0f, 5.5f, shelfSlope);
                makeHighShelf (1, 8000.0f, -2.5f, shelfSlope);
                makePeak (2, 1200.0f, 1.5f, 0.7f);
                drive = 1.0f;
                asymmetry = 0.35f;
                makeup = 0.74f;
                break;

            case console:
                makePeak (0, 600.0f, 2.5f, 0.6f);
                makePeak (1, 4500.0f, 3.5f, 1.0f);
                makeHighShelf (2, 14000.0f, -1.5f, shelfSlope);
                drive = 0.75f;
                asymmetry = 0.05f;
                makeup = 0.92f;
                break;

            case ladder:
                makeLowShelf (0, 120.0f, 6.5f, shelfSlope);
                makeHighShelf (1, 7000.0f, -6.0f, shelfSlope);
                makePeak (2, 220.0f, 2.0f, 0.8f);
                drive = 1.05f;
                asymmetry = 0.28f;
                makeup = 0.72f;
                break;

            case vell:
            default:
                makePeak (0, 650.0f, 5.0f, 2.2f);
                makeHighShelf (1, 8000.0f, -6.5f, shelfSlope);
                makeLowShelf (2, 90.0f, -3.0f, shelfSlope);
                drive = 1.25f;
                asymmetry = 0.08f;
                makeup = 1.13f;
                break;
        }
        stageCount = maxStages;
    }

    float ToneModel::limitDesignFrequency (float frequency) const noexcept
    {
        // Keeps the design angle at or below 0.9 pi, where its sine is still positive. At 22050 Hz
        // the cap is 9922.5 Hz, so console's 14000 Hz shelf is designed there instead.
        return std::min (frequency, highestDesignShare * (float) sampleRate);
    }

    void ToneModel::storeStage (int stage, float b0, float b1, float b2, float a0, float a1, float a2) noexcept
    {
        // Smallest a0 the normalisation divides by.
        constexpr float smallestA0 = 1e-10f;
        if (std::abs (a0) < smallestA0)
            a0 = smallestA0;
        // Dividing by a0 makes the leading feedback coefficient 1, so five values are enough: b0,
        // b1, b2, a1, a2.
        coefficients[(size_t) stage] = { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
    }

    void ToneModel::makePeak (int stage, float frequency, float gainDb, float q) noexcept
    {
        // A is the square root of the linear gain, since the numerator multiplies by it and the
        // denominator divides by it. For 6.5 dB, A is about 1.454 and the gain at the centre is A
        // squared, about 2.11.
        const auto A = std::pow (10.0f, gainDb / 40.0f);
        const auto w0 = twoPi * limitDesignFrequency (frequency) * invSampleRate;
        const auto cosW0 = std::cos (w0);
        const auto alpha = std::sin (w0) / (2.0f * q);
        storeStage (stage, 1.0f + alpha * A, -2.0f * cosW0, 1.0f - alpha * A, 1.0f + alpha / A, -2.0f * cosW0, 1.0f - alpha / A);
    }

    void ToneModel::makeLowShelf (int stage, float frequency, float gainDb, float slope) noexcept
    {
        const auto A = std::pow (10.0f, gainDb / 40.0f);
        const auto w0 = twoPi * limitDesignFrequency (frequency) * invSampleRate;
        const auto cosW0 = std::cos (w0);
        // With a slope of 1 the bracket with 1 / slope vanishes, leaving alpha at about 0.707
        // times sin(w0).
        const auto alpha = std::sin (w0) / 2.0f * std::sqrt ((A + 1.0f / A) * (1.0f / slope - 1.0f) + 2.0f);
        const auto twoRootAAlpha = 2.0f * std::sqrt (A) * alpha;
        storeStage (stage,
                    A * ((A + 1.0f) - (A - 1.0f) * cosW0 + twoRootAAlpha),
                    2.0f * A * ((A - 1.0f) - (A + 1.0f) * cosW0),
                    A * ((A + 1.0f) - (A - 1.0f) * cosW0 - twoRootAAlpha),
                    (A + 1.0f) + (A - 1.0f) * cosW0 + twoRootAAlpha,
                    -2.0f * ((A - 1.0f) + (A + 1.0f) * cosW0),
                    (A + 1.0f) + (A - 1.0f) * cosW0 - twoRootAAlpha);
    }

    // The low shelf with the signs of its cosine terms turned round: the gain at 0 Hz is 1 and at
    // half the sample rate A squared. For -6 dB, A is about 0.708 and the top settles near 0.5.
    void ToneModel::makeHighShelf (int stage, float frequency, float gainDb, float slope) noexcept
    {
        const auto A = std::pow (10.0f, gainDb / 40.0f);
        const auto w0 = twoPi * limitDesignFrequency (frequency) * invSampleRate;
        const auto cosW0 = std::cos (w0);
        const auto alpha = std::sin (w0) / 2.0f * std::sqrt ((A + 1.0f / A) * (1.0f / slope - 1.0f) + 2.0f);
        const auto twoRootAAlpha = 2.0f * std::sqrt (A) * alpha;
        storeStage (stage,
                    A * ((A + 1.0f) + (A - 1.0f) * cosW0 + twoRootAAlpha),
                    -2.0f * A * ((A - 1.0f) + (A + 1.0f) * cosW0),
                    A * ((A + 1.0f) + (A - 1.0f) * cosW0 - twoRootAAlpha),
                    (A + 1.0f) - (A - 1.0f) * cosW0 + twoRootAAlpha,
                    2.0f * ((A - 1.0f) - (A + 1.0f) * cosW0),
                    (A + 1.0f) - (A - 1.0f) * cosW0 - twoRootAAlpha);
    }
} // namespace tharnly
