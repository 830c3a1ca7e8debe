// Each stage's paired path (both lanes of a frame at once) gives, lane by lane and bit for bit, what its
// one-channel step gives for the left and then the right: the chain's renders rest on that.
#include "processor/dsp/CutFilterPair.h"
#include "processor/dsp/DcBlocker.h"
#include "processor/dsp/DriveAndCrunch.h"
#include "processor/dsp/FastTanh.h"
#include "processor/dsp/GateDelay.h"
#include "processor/dsp/JitterDelay.h"
#include "processor/dsp/MachineDrift.h"
#include "processor/dsp/ModelFilter.h"
#include "processor/dsp/NoiseBed.h"
#include "processor/dsp/PitchShifter.h"
#include "processor/dsp/QualityShaper.h"
#include "processor/dsp/SpeedReader.h"
#include "processor/dsp/ToneModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>

using namespace tharnly;

namespace
{
    constexpr double rate = 44100.0;

    // The bits are compared as integers because float equality would pass 0.0 against -0.0 and
    // fail a NaN against an identical NaN. memcpy reads them without breaking the aliasing rules,
    // as a pointer cast would.
    std::uint32_t bitsOf (float x)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        return bits;
    }

    /** A stereo programme that exercises every range: tones at different levels per side, bursts past full
        scale, silent stretches, and a rare non-finite sample. */
    LanePair programme (int n)
    {
        const auto t = (float) n;
        // Added on the left and subtracted on the right, so for the first 40 frames of each 3000
        // the lanes pass full scale with opposite signs.
        const auto burst = (n % 3000) < 40 ? 2.5f : 0.0f;
        // Frames 15000 to 19999 of each 20000 are scaled to a thousandth, bursts included, so the
        // input there is close to zero but not exactly zero.
        const auto quiet = (n / 5000) % 4 == 3 ? 0.001f : 1.0f;
        LanePair x { quiet * (0.6f * std::sin (0.031f * t) + burst), quiet * (0.35f * std::sin (0.0173f * t) - burst) };
        // Hits frames 7000, 14919, 22838 and so on. As 7919 is odd, the lane alternates: left at
        // 7000, right at 14919. A run shorter than 14920 frames never puts a NaN on the right.
        if (n % 7919 == 7000)
            x[n % 2] = std::numeric_limits<float>::quiet_NaN();
        return x;
    }

    /** Runs two copies of a stage side by side: one through its one-channel step (left, then right), the
        other through its paired step; `control` sees both before each frame (settings, block updates). */
    template <typename Stage>
    void expectPairedMatchesChannels (const std::string& name, Stage& byChannel, Stage& byPair, int frames,
                                      const std::function<void (Stage&, int)>& control,
                                      const std::function<float (Stage&, int, float, int)>& oneChannel,
                                      const std::function<LanePair (Stage&, LanePair, int)>& paired)
    {
        // Both copies must start alike, and `control` must depend only on the stage and the frame
        // number, since it runs once on each copy. Anything that differs between its two calls
        // would show up as a lane mismatch.
        for (int n = 0; n < frames; ++n)
        {
            control (byChannel, n);
            control (byPair, n);
            const auto x = programme (n);
            // Left and right are separate statements, which fixes their order: state that a stage
            // shares between its channels is touched by the left first.
            const auto left = oneChannel (byChannel, 0, x[0], n);
            const auto right = oneChannel (byChannel, 1, x[1], n);
            const auto pair = paired (byPair, x, n);
            // ASSERT leaves only this helper, at the first differing frame. The calling test goes
            // on, so its loop still tries the remaining cases.
            ASSERT_EQ (bitsOf (pair[0]), bitsOf (left)) << name << ", left, frame " << n;
            ASSERT_EQ (bitsOf (pair[1]), bitsOf (right)) << name << ", right, frame " << n;
        }
    }
} // namespace

TEST (StereoLanes, FastTanhOfAPairIsEachLanesFastTanh)
{
    // The fixed seed repeats the same pairs on each run, so a failure can be reproduced.
    std::mt19937 random (3);
    std::uniform_real_distribution<float> wide (-12.0f, 12.0f), narrow (-0.5f, 0.5f);
    // Only a bit comparison tells the two signed zeros apart; 1.0e-40f is subnormal, so a lane
    // flushed to zero would show.
    const float specials[] = { 0.0f, -0.0f, 0.3f, -0.3f, 9.1f, 1.0e-40f, std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() };
    for (int i = 0; i < 200000; ++i)
    {
        // Pairs inside one range, straddling 0.3, and with a saturated or special lane.
        auto a = i % 3 == 0 ? wide (random) : narrow (random);
        // With a wide on multiples of 3 and b on multiples of 5, both lanes are wide once in 15
        // pairs, both narrow in 8 of 15, and mixed in the rest.
        auto b = i % 5 == 0 ? wide (random) : narrow (random);
        // The quotient steps through the table: i = 97 puts -0.0f in this lane, i = 194 puts 0.3f.
        // Both lanes are special together only where 97 and 89 both divide i, as at 8633, which
        // pairs a NaN with minus infinity. The random draws are already made, so overriding a lane
        // does not shift the sequence.
        if (i % 97 == 0)
            a = specials[(size_t) (i / 97) % std::size (specials)];
        if (i % 89 == 0)
            b = specials[(size_t) (i / 89) % std::size (specials)];
        const auto y = fastTanh (LanePair { a, b });
        ASSERT_EQ (bitsOf (y[0]), bitsOf (fastTanh (a))) << a;
        ASSERT_EQ (bitsOf (y[1]), bitsOf (fastTanh (b))) << b;
    }
}

// The one-channel steps take no channel number here, so left and right need objects of their own.
// The shared helper hands both channels to one object and does not fit, hence the loop written out
// below.
TEST (StereoLanes, CutFiltersAndDcBlocker)
{
    CutFilterPair filtersByChannel, filtersByPair;
    DcBlocker blockerByChannel, blockerByPair;
    // A one-channel filter runs its first lane: a second copy stands in for the right channel.
    CutFilterPair rightFilters;
    DcBlocker rightBlocker;
    for (auto* filters : { &filtersByChannel, &filtersByPair, &rightFilters })
        filters->prepare (rate, 64);
    for (auto* blocker : { &blockerByChannel, &blockerByPair, &rightBlocker })
        blocker->prepare (rate);

    for (int n = 0; n < 20000; ++n)
    {
        // All three filters must get the new cutoffs on the same frame, starting with frame 0, or
        // their outputs would part. The low-pass value sweeps between 1000 and 5000 about three
        // times in the run while the other stays at 80.
        if (n % 32 == 0)
        {
            const auto lowPass = 3000.0f + 2000.0f * std::sin (0.001f * (float) n);
            for (auto* filters : { &filtersByChannel, &filtersByPair, &rightFilters })
                filters->setCutoffs (lowPass, 80.0f);
        }
        auto x = programme (n);
        // Only the NaN lane is zeroed: at frame 7000 the left becomes 0 and the right keeps its
        // sample, at 14919 the reverse.
        x = LanePair { std::isfinite (x[0]) ? x[0] : 0.0f, std::isfinite (x[1]) ? x[1] : 0.0f };
        // The filter feeds the blocker in both paths, so a difference in either stage reaches the
        // comparison. The order must stay the same in all three lines.
        const auto left = blockerByChannel.processSample (filtersByChannel.processSample (x[0]));
        const auto right = rightBlocker.processSample (rightFilters.processSample (x[1]));
        const auto pair = blockerByPair.processLanes<2> (filtersByPair.processLanes<2> (x));
        ASSERT_EQ (bitsOf (pair[0]), bitsOf (left)) << n;
        ASSERT_EQ (bitsOf (pair[1]), bitsOf (right)) << n;
    }
}

// The programme goes in with its NaNs: the left one at frame 7000 arrives while the case's depths
// are still set, the right one at 14919 after they have gone to 0.
TEST (StereoLanes, QualityShaper)
{
    struct Case
    {
        int mode;
        float up, down;
    };
    // Up alone, down alone, both at once, and neither: the last case holds both depths at 0 from
    // the first frame.
    for (const auto& c : { Case { 0, 0.4f, 0.0f }, Case { 1, 0.0f, 0.7f }, Case { 2, 1.0f, 0.2f }, Case { 2, 0.0f, 0.0f } })
    {
        QualityShaper byChannel, byPair;
        for (auto* shaper : { &byChannel, &byPair })
        {
            shaper->prepare (rate);
            shaper->mode = c.mode;
            shaper->updateCoefficients();
            shaper->body = shaper->antiThin = shaper->smooth = shaper->recover = shaper->transient = 0.6f;
        }
        // The shift ends half way, so the depth falls to idle and the shaper lets go.
        expectPairedMatchesChannels<QualityShaper> (
            "quality mode " + std::to_string (c.mode), byChannel, byPair, 16000,
            [&c] (QualityShaper& shaper, int n)
            {
                shaper.upDepth = n < 8000 ? c.up : 0.0f;
                shaper.downDepth = n < 8000 ? c.down : 0.0f;
            },
            [] (QualityShaper& shaper, int channel, float x, int) { return shaper.processSample (channel, x); },
            [] (QualityShaper& shaper, LanePair x, int) { return shaper.processLanes<2> (x); });
    }
}

TEST (StereoLanes, EchoInEveryCharacterAndRoutingWithItsCrossfadesSleepAndWake)
{
    // Both loops walk the enum values as integers, end included, so a character or routing added
    // between the bounds is covered without a change here.
    for (int mode = GateDelay::drum; mode <= GateDelay::modern; ++mode)
    {
        for (int routing = GateDelay::stereo; routing <= GateDelay::motion; ++routing)
        {
            GateDelay byChannel, byPair;
            for (auto* echo : { &byChannel, &byPair })
            {
                echo->enabled = true;
                echo->mode = mode;
                echo->routingRequested = routing;
                // The sides have different times and feedbacks, so mixing up the lanes would
                // change the output. At this rate 30 ms is 1323 frames and 45 ms is 1984.5.
                echo->timeMs = 30.0f;
                echo->timeMsR = 45.0f;
                echo->feedback = 0.7f;
                echo->feedbackR = 0.5f;
                echo->mod = 0.8f;
                echo->width = 0.7f;
                echo->ducking = 0.5f;
                echo->tone = -0.3f;
                echo->mix = 0.6f;
                echo->prepare (rate);
            }
            // Moves to the next routing (a crossfade), then the mix goes to nothing (the tail fades and the
            // lines sleep and clear) and comes back (they wake).
            const auto control = [routing] (GateDelay& echo, int n)
            {
                // Settings move only on multiples of 64, so a change waits for the next one: the
                // new routing is requested at frame 6016, the mix is 0 from 12032 and returns at
                // 20032.
                if (n % 64 != 0)
                    return;
                // The modulo wraps a routing of 3 round to 0, so that one has a successor to
                // crossfade to as well.
                echo.routingRequested = n < 6000 ? routing : (routing + 1) % 4;
                echo.mix = n >= 12000 && n < 20000 ? 0.0f : 0.6f;
                echo.updateBlock();
            };
            // Stays within 0 to 1, with the right 300 frames ahead of the left. It depends on
            // frame and channel alone, so both paths get identical values.
            const auto openness = [] (int n, int channel) { return 0.5f + 0.5f * std::sin (0.002f * (float) (n + 300 * channel)); };
            expectPairedMatchesChannels<GateDelay> (
                "character " + std::to_string (mode) + ", routing " + std::to_string (routing), byChannel, byPair, 26000, control,
                [&openness] (GateDelay& echo, int channel, float x, int n) { return echo.processSample (channel, x, openness (n, channel)); },
                [&openness] (GateDelay& echo, LanePair x, int n) { return echo.processPair (x, LanePair { openness (n, 0), openness (n, 1) }); });
        }
    }
}

TEST (StereoLanes, PitchShifterInEveryQualityThroughUnity)
{
    for (const auto quality : { 0, 1, 2 })
    {
        PitchShifter byChannel, byPair;
        for (auto* shifter : { &byChannel, &byPair })
        {
            shifter->prepare (rate);
            shifter->qualityMode = quality;
            shifter->pitchBlend = 0.8f;
        }
        // Up a fifth, through unity (where the taps lock) and down an octave.
        const auto ratioAt = [] (int n) { return n < 6000 ? 1.5f : (n < 9000 ? 1.0f : 0.5f); };
        // advancePhase() belongs in `control`, once per frame on each copy. Called from the sample
        // steps it would run twice a frame on one copy and once on the other, and the phases would
        // part.
        expectPairedMatchesChannels<PitchShifter> (
            "quality " + std::to_string (quality), byChannel, byPair, 14000,
            [&ratioAt] (PitchShifter& shifter, int n) { shifter.advancePhase (ratioAt (n)); },
            [&ratioAt] (PitchShifter& shifter, int channel, float x, int n) { return shifter.processSample (channel, std::isfinite (x) ? x : 0.0f, ratioAt (n)); },
            [&ratioAt] (PitchShifter& shifter, LanePair x, int n)
            { return shifter.processLanes<2> (select (finiteLanes (x), x, LanePair {}), ratioAt (n)); });
    }
}

TEST (StereoLanes, SpeedReaderInVarispeedStutterAndRecycleAfterAMonoStretch)
{
    struct Case
    {
        const char* name;
        int quality, stutterMode, recycleMode;
        float recycleBlend;
    };
    // After the name come quality, stutter mode, recycle mode and recycle blend: the third case is
    // quality 1, stutter mode 2, recycle mode 0, blend 0.6.
    const Case cases[] = {
        { "varispeed, vintage", 0, 1, 0, 0.0f },
        { "varispeed, high", 2, 1, 0, 0.0f },
        { "stutter depth, smooth", 1, 2, 0, 0.6f },
        { "stutter mix, high", 2, 2, 1, 0.7f },
    };
    for (const auto& c : cases)
    {
        SpeedReader byChannel, byPair;
        for (auto* reader : { &byChannel, &byPair })
        {
            reader->prepare (rate);
            reader->qualityMode = c.quality;
            reader->stutterMode = c.stutterMode;
            reader->recycleMode = c.recycleMode;
            reader->recycleBlend = c.recycleBlend;
            reader->speedBlend = 0.9f;
            // 60 ms is 2646 frames at this rate, so the run lasts more than 22 loop lengths.
            reader->setLoopLengthMs (60.0);
        }
        // Fast, unity, slow; for a while only the left runs (a mono block), which puts the readers out of step.
        const auto ratioAt = [] (int n) { return n < 30000 ? 1.5f : (n < 40000 ? 1.0f : 0.7f); };
        // The right reader misses 1000 frames. The stretch must avoid a frame whose right sample
        // is NaN, such as 14919: there the one-channel path would return the raw NaN and the
        // paired path a zero, and the comparison would fail.
        const auto leftOnly = [] (int n) { return n >= 20000 && n < 21000; };
        expectPairedMatchesChannels<SpeedReader> (
            c.name, byChannel, byPair, 60000, [] (SpeedReader&, int) {},
            [&] (SpeedReader& reader, int channel, float x, int n)
            { return channel == 1 && leftOnly (n) ? x : reader.processSample (channel, std::isfinite (x) ? x : 0.0f, ratioAt (n)); },
            [&] (SpeedReader& reader, LanePair x, int n)
            {
                x = select (finiteLanes (x), x, LanePair {});
                // The paired copy also takes the one-channel step for the left here, so both
                // copies reach frame 21000 with the same uneven state and processLanes<2>() has to
                // carry on from it.
                if (leftOnly (n))
                    return LanePair { reader.processSample (0, x[0], ratioAt (n)), x[1] };
                return reader.processLanes<2> (x, ratioAt (n));
            });
    }
}

// The programme is ignored, since the stage makes its own signal. The comparison therefore needs
// two freshly prepared copies to give the same noise.
TEST (StereoLanes, NoiseBedOfEveryTypeWithTheLevelMoving)
{
    for (const auto type : { NoiseBed::white, NoiseBed::pink, NoiseBed::ladder, NoiseBed::vintage, NoiseBed::vinyl })
    {
        NoiseBed byChannel, byPair;
        for (auto* noise : { &byChannel, &byPair })
        {
            noise->prepare (rate);
            noise->type = type;
            noise->setCutoffs (120.0f, 9000.0f);
        }
        // Full, silent for a stretch (the sequences stand still), then half.
        const auto levelAt = [] (int n) { return n < 8000 ? 1.0f : (n < 9000 ? 0.0f : 0.5f); };
        // While the level is 0, sequences that had moved by different amounts could go unnoticed;
        // the half level from frame 9000 brings such a difference out.
        expectPairedMatchesChannels<NoiseBed> (
            "noise type " + std::to_string (type), byChannel, byPair, 20000, [] (NoiseBed&, int) {},
            [&] (NoiseBed& noise, int channel, float, int n) { return noise.processSample (channel, levelAt (n)); },
            [&] (NoiseBed& noise, LanePair, int n) { return noise.processLanes<2> (levelAt (n)); });
    }
}

TEST (StereoLanes, DriveAndCrunchAtEveryCrunchRange)
{
    // Off, blending in, full curve, and past the bias onset; the drive reaches saturation on the bursts.
    for (const auto crunch : { 0.0f, 0.02f, 0.3f, 0.8f, 1.0f })
    {
        // The shape is set once per crunch value and the calls take no other object, so one shape
        // serves both forms and no second copy is needed.
        CrunchShape shape;
        shape.set (crunch);
        for (int n = 0; n < 20000; ++n)
        {
            // Climbs from 1.0 to 8.98 over 400 frames and starts again. Bursts begin on multiples
            // of 3000, so they meet gains of 1.0 to 1.78 or 5.0 to 5.78.
            const auto driveGain = 1.0f + (float) (n % 400) * 0.02f;
            // programme() depends on n alone, so calling it twice gives the same frame.
            const auto x = select (finiteLanes (programme (n)), programme (n), LanePair {});
            const auto pair = driveAndCrunch (x, driveGain, shape);
            ASSERT_EQ (bitsOf (pair[0]), bitsOf (driveAndCrunch (x[0], driveGain, shape))) << crunch << ", frame " << n;
            ASSERT_EQ (bitsOf (pair[1]), bitsOf (driveAndCrunch (x[1], driveGain, shape))) << crunch << ", frame " << n;
        }
    }
}

TEST (StereoLanes, MachineDriftWithWowAndFlutterAfterAMonoStretch)
{
    MachineDrift byChannel, byPair;
    for (auto* drift : { &byChannel, &byPair })
    {
        drift->prepare (rate);
        drift->wowDepth = 40.0f;
        drift->flutterDepth = 3.0f;
    }
    // The depths glide in from nothing; for a while only the left runs (a mono block), which puts the rings out
    // of step.
    const auto leftOnly = [] (int n) { return n >= 20000 && n < 20500; };
    // advance() runs once per frame in `control`, through the mono stretch too, so both copies get
    // the same number of advances although the right channel skips samples.
    expectPairedMatchesChannels<MachineDrift> (
        "drift", byChannel, byPair, 40000, [] (MachineDrift& drift, int) { drift.advance(); },
        [&] (MachineDrift& drift, int channel, float x, int n)
        { return channel == 1 && leftOnly (n) ? x : drift.processSample (channel, std::isfinite (x) ? x : 0.0f); },
        [&] (MachineDrift& drift, LanePair x, int n)
        {
            x = select (finiteLanes (x), x, LanePair {});
            if (leftOnly (n))
                return LanePair { drift.processSample (0, x[0]), x[1] };
            return drift.processLanes<2> (x);
        });
}

TEST (StereoLanes, ToneModelInEveryVoicingWithTheAmountMovingAndANonFiniteInput)
{
    for (int voicing = ToneModel::punch; voicing <= ToneModel::vell; ++voicing)
    {
        ToneModel byChannel, byPair;
        for (auto* tone : { &byChannel, &byPair })
        {
            tone->prepare (rate);
            tone->selectVoicing (voicing);
        }
        // In and out of the bypass, so that a frame's lanes straddle it; the programme's rare NaN clears the bands.
        const auto amountAt = [] (int n) { return (n / 3000) % 3 == 1 ? 0.0f : ((n / 3000) % 3 == 0 ? 0.7f : 1.0f); };
        // The amount runs 0.7, 0, 1.0 in stretches of 3000 frames. The NaN at frame 7000 falls
        // where it is 1.0, the one at 14919 where it is 0.
        expectPairedMatchesChannels<ToneModel> (
            "voicing " + std::to_string (voicing), byChannel, byPair, 20000,
            [&] (ToneModel& tone, int n) { tone.setAmount (amountAt (n)); },
            [] (ToneModel& tone, int channel, float x, int) { return tone.processSample (channel, x); },
            [] (ToneModel& tone, LanePair x, int) { return tone.processLanes<2> (x); });
        EXPECT_EQ (byPair.getNonFiniteResets(), byChannel.getNonFiniteResets());
        // Without this the equality above would also hold at 0 against 0, with no reset exercised.
        EXPECT_GT (byPair.getNonFiniteResets(), 0);
    }
}

TEST (StereoLanes, JitterDelayWanderingSwitchedOffAndAfterAMonoStretch)
{
    JitterDelay byChannel, byPair;
    for (auto* jitter : { &byChannel, &byPair })
    {
        jitter->prepare (rate);
        jitter->setRate (80.0f);
        jitter->transient = 0.6f;
        jitter->blendTarget = 0.7f;
        jitter->sidechainTarget = 0.5f;
    }
    // Wandering, then switched off (the offset decays back to the base delay); for a while only the left runs.
    const auto leftOnly = [] (int n) { return n >= 9000 && n < 9400; };
    expectPairedMatchesChannels<JitterDelay> (
        "jitter", byChannel, byPair, 30000,
        [] (JitterDelay& jitter, int n)
        {
            // The flag follows the depth, so both switch off at frame 20000, which leaves 10000
            // frames to compare the decay.
            jitter.depth = n < 20000 ? 60.0f : 0.0f;
            jitter.active = jitter.depth > 0.0f;
        },
        [&] (JitterDelay& jitter, int channel, float x, int n)
        { return channel == 1 && leftOnly (n) ? x : jitter.processSample (channel, std::isfinite (x) ? x : 0.0f); },
        [&] (JitterDelay& jitter, LanePair x, int n)
        {
            x = select (finiteLanes (x), x, LanePair {});
            // These 400 frames lie inside the wandering part and between the NaNs at 7000 and
            // 14919, so the right lane returned here equals the raw input of the other path.
            if (leftOnly (n))
                return LanePair { jitter.processSample (0, x[0]), x[1] };
            return jitter.processLanes<2> (x);
        });
}

TEST (StereoLanes, ModelFilterInEveryModelThroughItsKneeAndANonFiniteInput)
{
    for (const auto model : { ModelFilter::ladderModel, ModelFilter::vintageModel, ModelFilter::samplerModel })
    {
        ModelFilter byChannel, byPair;
        for (auto* filter : { &byChannel, &byPair })
        {
            filter->prepare (rate);
            filter->setModel (model);
            filter->enabled = true;
            filter->setTargets (900.0f, 0.8f, 0.9f, 0.6f, 0.85f);
        }
        // Driven and resonant, so the bursts pass the knee; the programme's rare NaN resets the filter.
        expectPairedMatchesChannels<ModelFilter> (
            "model " + std::to_string (model), byChannel, byPair, 20000, [] (ModelFilter& filter, int) { filter.advance(); },
            [] (ModelFilter& filter, int channel, float x, int) { return filter.processSample (channel, x); },
            [] (ModelFilter& filter, LanePair x, int) { return filter.processLanes<2> (x); });
        // The paired step takes both lanes in one call, yet has to count its resets as the two
        // one-channel calls do.
        EXPECT_EQ (byPair.getNonFiniteResets(), byChannel.getNonFiniteResets());
        // A run of 7000 frames or fewer would contain no NaN and fail here.
        EXPECT_GT (byPair.getNonFiniteResets(), 0);
    }
}
