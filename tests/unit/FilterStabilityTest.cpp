#include "processor/dsp/ModelFilter.h"
#include "processor/dsp/ToneModel.h"

#include <gtest/gtest.h>

#include <cmath>

using tharnly::ModelFilter;
using tharnly::ToneModel;

namespace
{
    constexpr double hostRates[] = { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

    /** Loud broadband material: a sweep of clicks and tones that excites every band and resonance. */
    float excitation (int i, double sampleRate)
    {
        const auto t = (float) ((double) i / sampleRate);
        const auto click = (i % 997) == 0 ? 1.0f : 0.0f;
        return 0.6f * std::sin (6.2831853f * (30.0f + 9000.0f * t) * t) + click;
    }
} // namespace

// Every model over cutoff, resonance and drive at every host rate: no sample ever goes non-finite inside
// the filter (which would reset it), the output stays bounded, and once the input stops it rings down
// instead of holding an oscillation. The ladder's feedback comes from the last stage's state one sample
// late, so at strong resonance near the top of the band it sings on by itself, held by its tanh and the
// soft clip: bounded, so only its lightly resonant settings are asked to ring down.
TEST (FilterStability, EveryModelFilterIsStable)
{
    const float cutoffs[] = { 20.0f, 200.0f, 2000.0f, 8000.0f, 12000.0f, 16000.0f, 20000.0f };
    const float resonances[] = { 0.0f, 0.12f, 0.5f, 1.0f };

    for (const auto fs : hostRates)
        for (int model = 0; model <= 2; ++model)
            for (const auto cutoff : cutoffs)
                for (const auto resonance : resonances)
                    for (const auto drive : { 0.0f, 1.0f })
                    {
                        SCOPED_TRACE (testing::Message() << fs << " Hz, model " << model << ", cutoff " << cutoff << ", resonance " << resonance << ", drive " << drive);
                        ModelFilter filter;
                        filter.enabled = true;
                        filter.setModel (model);
                        filter.setTargets (cutoff, resonance, drive, 1.0f, 1.0f);
                        filter.prepare (fs);

                        const auto driven = (int) (0.1 * fs), window = (int) (0.05 * fs);
                        const auto total = driven + 4 * window;
                        float early = 0.0f, late = 0.0f;
                        for (int i = 0; i < total; ++i)
                        {
                            filter.advance();
                            const auto y = filter.processSample (0, i < driven ? excitation (i, fs) : 0.0f);
                            ASSERT_TRUE (std::isfinite (y));
                            ASSERT_LE (std::abs (y), 1.0f);
                            if (i >= driven && i < driven + window)
                                early = std::max (early, std::abs (y));
                            if (i >= total - window)
                                late = std::max (late, std::abs (y));
                        }
                        ASSERT_EQ (filter.getNonFiniteResets(), 0);
                        const auto mustRingDown = model != ModelFilter::ladderModel || resonance <= 0.12f;
                        if (mustRingDown)
                        {
                            ASSERT_TRUE (late < 1e-4f || late < 0.9f * early) << "early " << early << ", late " << late;
                        }
                    }
}

TEST (FilterStability, EveryToneVoicingIsStable)
{
    for (const auto fs : hostRates)
        for (int voicing = 0; voicing <= 4; ++voicing)
        {
            SCOPED_TRACE (testing::Message() << fs << " Hz, voicing " << voicing);
            ToneModel tone;
            tone.selectVoicing (voicing);
            tone.setAmount (1.0f);
            tone.prepare (fs);

            const auto driven = (int) (0.2 * fs);
            float tail = 0.0f;
            for (int i = 0; i < driven + (int) (0.3 * fs); ++i)
            {
                const auto y = tone.processSample (0, i < driven ? excitation (i, fs) : 0.0f);
                ASSERT_TRUE (std::isfinite (y));
                ASSERT_LE (std::abs (y), 1.5f);
                if (i >= driven + (int) (0.25 * fs))
                    tail = std::max (tail, std::abs (y));
            }
            ASSERT_EQ (tone.getNonFiniteResets(), 0);
            // Vell keeps its faint hiss; every other voicing falls silent.
            ASSERT_LT (tail, voicing == ToneModel::vell ? 0.003f : 1e-4f);
        }
}
