/*
 * Checks the tone voicings in two ways: by their filter coefficients and by the samples they put
 * out. Expected coefficients come from a separate double-precision design, which is compared stage
 * by stage with what the model reports, including a case where the design frequency has to be
 * lowered. The other tests feed samples through and look at identity at zero amount, hiss on
 * silence, the output limit and the asymmetry of the saturation. Each model is local to its test
 * and set up through one helper, so no filter state carries over between cases.
 */
#include "processor/dsp/ToneModel.h"

#include <gtest/gtest.h>

#include <cmath>

using tharnly::ToneModel;

namespace
{
    enum class Band
    {
        peak,
        lowShelf,
        highShelf
    };

    // Only the peak formula reads q. Shelves pass 0, which would divide by zero if it were used
    // there.
    struct Design
    {
        Band band;
        double frequency, gainDb, q;
    };

    /** The cookbook biquads in double precision, normalised by a0; shelves use slope 1. */
    ToneModel::Coefficients cookbook (const Design& design, double sampleRate)
    {
        // Dividing by 40 instead of 20 makes A the square root of the linear gain, as the gain at
        // a peak's centre is A squared. For 4.5 dB A is about 1.296, and its square 1.679 is 4.5
        // dB.
        const auto A = std::pow (10.0, design.gainDb / 40.0);
        const auto w0 = 2.0 * M_PI * design.frequency / sampleRate;
        const auto cw = std::cos (w0);
        double b0 = 0, b1 = 0, b2 = 0, a0 = 0, a1 = 0, a2 = 0;
        if (design.band == Band::peak)
        {
            const auto alpha = std::sin (w0) / (2.0 * design.q);
            b0 = 1 + alpha * A;
            b1 = -2 * cw;
            b2 = 1 - alpha * A;
            a0 = 1 + alpha / A;
            a1 = -2 * cw;
            a2 = 1 - alpha / A;
        }
        else
        {
            // With slope 1 the general shelf expression under the root reduces to 2.
            const auto alpha = std::sin (w0) / 2.0 * std::sqrt (2.0);
            const auto r = 2 * std::sqrt (A) * alpha;
            // The two shelves differ only in the signs of some terms, so one set of formulas
            // serves both, with -1 for low and +1 for high.
            const auto sign = design.band == Band::lowShelf ? -1.0 : 1.0;
            b0 = A * ((A + 1) + sign * (A - 1) * cw + r);
            b1 = -sign * 2 * A * ((A - 1) + sign * (A + 1) * cw);
            b2 = A * ((A + 1) + sign * (A - 1) * cw - r);
            a0 = (A + 1) - sign * (A - 1) * cw + r;
            a1 = sign * 2 * ((A - 1) - sign * (A + 1) * cw);
            a2 = (A + 1) - sign * (A - 1) * cw - r;
        }
        // After the division a0 is 1 and is left out. Rounding to float happens only here, so the
        // expected values carry little error of their own.
        return { (float) (b0 / a0), (float) (b1 / a0), (float) (b2 / a0), (float) (a1 / a0), (float) (a2 / a0) };
    }

    // The tests need the voicing and amount to be in full effect on return, since some read the
    // coefficients without processing a sample first.
    void prepareVoicing (ToneModel& tone, double sampleRate, int voicing, float amount)
    {
        tone.selectVoicing (voicing);
        tone.setAmount (amount);
        tone.prepare (sampleRate);
    }
} // namespace

TEST (ToneModel, VoicingBandsMatchTheCookbookAt44100)
{
    struct Voicing
    {
        int index;
        // The order matters: each entry is compared with the model's stage of the same index.
        Design stages[3];
        float drive, asymmetry, makeup;
    };
    const Voicing voicings[] = {
        { ToneModel::punch, { { Band::peak, 65, 4.5, 1.1 }, { Band::peak, 300, -2.5, 0.9 }, { Band::peak, 3500, 6.5, 1.3 } }, 1.1f, 0.12f, 0.91f },
        { ToneModel::british, { { Band::lowShelf, 250, 5.5, 0 }, { Band::highShelf, 8000, -2.5, 0 }, { Band::peak, 1200, 1.5, 0.7 } }, 1.0f, 0.35f, 0.74f },
        { ToneModel::console, { { Band::peak, 600, 2.5, 0.6 }, { Band::peak, 4500, 3.5, 1.0 }, { Band::highShelf, 14000, -1.5, 0 } }, 0.75f, 0.05f, 0.92f },
        { ToneModel::ladder, { { Band::lowShelf, 120, 6.5, 0 }, { Band::highShelf, 7000, -6.0, 0 }, { Band::peak, 220, 2.0, 0.8 } }, 1.05f, 0.28f, 0.72f },
        { ToneModel::vell, { { Band::peak, 650, 5.0, 2.2 }, { Band::highShelf, 8000, -6.5, 0 }, { Band::lowShelf, 90, -3.0, 0 } }, 1.25f, 0.08f, 1.13f },
    };

    for (const auto& voicing : voicings)
    {
        ToneModel tone;
        prepareVoicing (tone, 44100.0, voicing.index, 1.0f);
        ASSERT_EQ (tone.getStageCount(), 3);
        EXPECT_FLOAT_EQ (tone.getDrive(), voicing.drive);
        EXPECT_FLOAT_EQ (tone.getAsymmetry(), voicing.asymmetry);
        EXPECT_FLOAT_EQ (tone.getMakeup(), voicing.makeup);

        for (int stage = 0; stage < 3; ++stage)
        {
            SCOPED_TRACE (testing::Message() << "voicing " << voicing.index << " stage " << stage);
            // The table's frequencies can be used as they stand at this rate: the highest, 14 kHz,
            // is below 0.45 x 44100 = 19845 Hz.
            const auto expected = cookbook (voicing.stages[stage], 44100.0);
            const auto& actual = tone.getCoefficients (stage);
            EXPECT_NEAR (actual.b0, expected.b0, 2e-5f);
            EXPECT_NEAR (actual.b1, expected.b1, 2e-5f);
            EXPECT_NEAR (actual.b2, expected.b2, 2e-5f);
            EXPECT_NEAR (actual.a1, expected.a1, 2e-5f);
            EXPECT_NEAR (actual.a2, expected.a2, 2e-5f);
        }
    }
}

// Console's 14 kHz shelf lies above Nyquist at 22.05 kHz: the design is pulled down to 0.45 x the rate.
TEST (ToneModel, DesignFrequenciesStayBelowNyquist)
{
    ToneModel tone;
    prepareVoicing (tone, 22050.0, ToneModel::console, 1.0f);
    // The expected shelf sits at 0.45 x 22050 = 9922.5 Hz, under the Nyquist frequency of 11025.
    // Console has its high shelf as the last stage, hence index 2 below.
    const auto expected = cookbook ({ Band::highShelf, 0.45 * 22050.0, -1.5, 0 }, 22050.0);
    EXPECT_NEAR (tone.getCoefficients (2).b0, expected.b0, 2e-5f);
    EXPECT_NEAR (tone.getCoefficients (2).a1, expected.a1, 2e-5f);
    EXPECT_NEAR (tone.getCoefficients (2).a2, expected.a2, 2e-5f);
}

TEST (ToneModel, ZeroAmountIsIdentity)
{
    for (int voicing = 0; voicing <= 4; ++voicing)
    {
        ToneModel tone;
        prepareVoicing (tone, 48000.0, voicing, 0.0f);
        for (int i = 0; i < 4000; ++i)
        {
            // The sine plus a small repeating staircase climbs to about 1.2, so the identity is
            // also tested above full scale, where a limiter at 1 would show.
            const auto x = 0.9f * std::sin (0.01f * (float) i) + 0.05f * (float) (i % 7);
            // The comparison is exact, so even a trace of hiss, filtering or rounding fails.
            // Samples alternate between the two channels to cover both.
            ASSERT_EQ (tone.processSample (i % 2, x), x) << "voicing " << voicing;
        }
    }
}

// Silence stays silent except in Vell, whose faint hiss rises with the amount; output never exceeds 1.5.
TEST (ToneModel, OnlyVellHissesOnSilence)
{
    for (int voicing = 0; voicing <= 4; ++voicing)
    {
        ToneModel tone;
        prepareVoicing (tone, 44100.0, voicing, 1.0f);
        float peak = 0.0f;
        for (int i = 0; i < 44100; ++i)
            for (int channel = 0; channel < 2; ++channel)
                peak = std::max (peak, std::abs (tone.processSample (channel, 0.0f)));
        if (voicing == ToneModel::vell)
        {
            EXPECT_GT (peak, 1e-4f);
            // 1.13 is Vell's makeup gain; the bound comes to about 0.0027.
            EXPECT_LT (peak, 0.0008f * 1.13f * 3.0f);
        }
        else
        {
            EXPECT_EQ (peak, 0.0f) << voicing;
        }
    }

    ToneModel loud;
    prepareVoicing (loud, 44100.0, ToneModel::ladder, 1.0f);
    // A square wave of 20 that flips every 40 samples drives the model far beyond full scale, and
    // the limit must hold from the very first sample, not just once settled.
    for (int i = 0; i < 20000; ++i)
        ASSERT_LE (std::abs (loud.processSample (0, (i / 40) % 2 == 0 ? 20.0f : -20.0f)), 1.5f);
}

// A small signal at full amount passes the saturation with gain 1 + asymmetry (positive) or 1 - asymmetry
// (negative): a slow positive-only input comes out above the negative one's magnitude.
TEST (ToneModel, SaturationIsAsymmetric)
{
    // Two models are used so that each settles on its own constant input, without filter state
    // left from the opposite sign.
    ToneModel positive, negative;
    prepareVoicing (positive, 44100.0, ToneModel::british, 1.0f);
    prepareVoicing (negative, 44100.0, ToneModel::british, 1.0f);
    float up = 0.0f, down = 0.0f;
    for (int i = 0; i < 44100; ++i)
    {
        // Each pass overwrites the last, so only the value after a full second remains, when the
        // filters have settled to their response at DC.
        up = positive.processSample (0, 0.01f);
        down = negative.processSample (0, -0.01f);
    }
    // At DC the bands give the low shelf's +5.5 dB; makeup 0.74.
    const auto bandsAtDc = std::pow (10.0f, 5.5f / 20.0f) * 0.74f;
    // British's high shelf and 1200 Hz peak have unity gain at DC, which leaves 1.884 x 0.74 =
    // 1.394. The expected outputs are therefore about 0.0188 and -0.0091, much further apart than
    // the tolerance.
    EXPECT_NEAR (up, 0.01f * 1.35f * bandsAtDc, 2e-4f);
    EXPECT_NEAR (down, -0.01f * 0.65f * bandsAtDc, 2e-4f);
}
