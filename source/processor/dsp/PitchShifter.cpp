/*
 * Shifts pitch by writing the input into one ring per channel and reading it back through two taps
 * whose delays sweep across a window. The taps sit half a window apart and are crossfaded, so each
 * is silent when its delay jumps. One phase drives both taps in both channels; the processing
 * calls only read it, and advancePhase moves it. Near unity ratio the output is a plain
 * fixed-delay read of the same ring, which keeps the delay steady as shifting fades in and out.
 */
#include "processor/dsp/PitchShifter.h"

#include "processor/dsp/RingRead.h"
#include "processor/dsp/ShifterGlide.h"

#include <algorithm>
#include <cmath>

namespace tharnly
{
    namespace
    {
        /** The sweep window: 50 ms, never under 512 samples. */
        constexpr double windowSeconds = 0.05;
        constexpr double shortestWindow = 512.0;

        /** Extra ring samples beyond two windows. */
        constexpr int ringSpare = 16;

        /** How far behind the window's start each tap reads. */
        constexpr float tapOffsetSamples = 4.0f;

        // The minimum takes over below 10240 Hz: at 8 kHz, 400 samples become 512.
        double windowAt (double sampleRate) noexcept
        {
            return juce::jmax (sampleRate * windowSeconds, shortestWindow);
        }
    } // namespace

    // Delay of a tap at phase 0.5, cut to whole samples: at 44.1 kHz, 2205 * 0.5 + 4 = 1106.5
    // gives 1106. A tap has full weight there, so the dry read lines up with it to within a
    // sample.
    int PitchShifter::readDelayAt (double sampleRate) noexcept
    {
        return (int) (windowAt (sampleRate) * 0.5 + (double) tapOffsetSamples);
    }

    void PitchShifter::prepare (double newSampleRate)
    {
        sampleRate = newSampleRate;
        const auto window = windowAt (newSampleRate);
        windowLength = (float) window;
        tapOffset = tapOffsetSamples;
        // The longest tap delay stays within one window plus the offset: at 44.1 kHz about 2209
        // samples in a ring of 4426.
        ringLength = ringSpare + (int) (2.0 * window);
        readDelay = readDelayAt (newSampleRate);

        for (auto& ring : rings)
            ring.assign ((size_t) ringLength, 0.0f);

        // Set before reset(), which snaps the smoother to this target.
        targetRatio = 1.0f;
        prefilter.prepare (newSampleRate);
        reset();

        // Ratio ramp until the first block hands over the glide: 40 ms.
        initSmoother (ratioSmoother, newSampleRate, 0.04, 1.0f);
    }

    void PitchShifter::reset()
    {
        for (auto& ring : rings)
            std::fill (ring.begin(), ring.end(), 0.0f);
        writeIndex = { 0, 0 };
        phase = 0.0f;
        taps = {}; // may have been worked out for another window
        prefilter.clear();
        ratioSmoother.setCurrentAndTargetValue (targetRatio);
    }

    void PitchShifter::setGlideMs (float milliseconds)
    {
        applyRatioGlide (ratioSmoother, targetRatio, sampleRate, milliseconds);
    }

    // Moves the sweep by one sample. At ratio 2 the phase falls by 1 / windowLength, so the delay
    // shrinks by one sample while the write position gains one, and the tap reads at double speed.
    // At 0.5 the delay grows by half a sample instead.
    void PitchShifter::advancePhase (float ratio) noexcept
    {
        phase += (1.0f - ratio) / windowLength;
        if (! std::isfinite (phase))
            phase = 0.0f;
        while (phase >= 1.0f)
            phase -= 1.0f;
        while (phase < 0.0f)
            phase += 1.0f;
        // Adding 1 to a phase just below 0 can round to exactly 1.
        if (phase >= 1.0f)
            phase = 0.0f;

        // Near unity the phase parks where a single tap carries all the weight at about the dry
        // delay: 0.3 goes to 0.5 (first tap), 0.8 goes to 0 (second tap). Shifting then resumes in
        // line with the dry signal.
        if (unityWeight (ratio) > 0.999f)
            phase = (phase < 0.25f || phase >= 0.75f) ? 0.0f : 0.5f;
    }

    PitchShifter::Taps PitchShifter::tapsAt (float tapPhase) const noexcept
    {
        Taps result;
        result.phase = tapPhase;
        // With a window of 2205 and phase 0.25, the delays are 555.25 and 1657.75 and the weights
        // 0.5 each. The offset keeps samples on both sides of a read position already written.
        result.firstDelay = tapPhase * windowLength + tapOffset;
        auto secondPhase = tapPhase + 0.5f;
        if (secondPhase >= 1.0f)
            secondPhase -= 1.0f;
        result.secondDelay = secondPhase * windowLength + tapOffset;
        // Hann weight of the first tap: silent where its phase wraps, and the second tap where its own does.
        result.firstWeight = (1.0f - std::cos (juce::MathConstants<float>::twoPi * tapPhase)) * 0.5f;
        return result;
    }

    float PitchShifter::readInterpolated (int channel, float position) const noexcept
    {
        if (! std::isfinite (position))
            return 0.0f;

        const auto* ring = rings[(size_t) channel].data();
        return qualityMode == 0 ? readRingLinear (ring, ringLength, position)
                                : readRingCubic (ring, ringLength, position);
    }

    float PitchShifter::processSample (int channel, float x, float ratio) noexcept
    {
        const auto c = (size_t) channel;
        if (ringLength <= 0 || rings[c].empty())
            return x;

        if (qualityMode > 0)
            x = prefilter.process (channel, x, ratio, qualityMode);
        return shiftLane (c, x, ratio);
    }

    // Takes input that has already been through the prefilter, so processPair can call it without
    // filtering twice.
    float PitchShifter::shiftLane (size_t c, float x, float ratio) noexcept
    {
        auto& ring = rings[c];
        const auto w = writeIndex[c];
        ring[(size_t) w] = x;
        writeIndex[c] = w + 1 == ringLength ? 0 : w + 1;

        const auto dry = ring[(size_t) ringIndex (w, -readDelay, ringLength)];

        const auto u = unityWeight (ratio);
        if (u > 0.999f)
            return dry;

        // The taps depend on the phase alone: the first channel works them out, the second reuses them.
        if (! (taps.phase == phase))
            taps = tapsAt (phase);
        const auto channel = (int) c;
        const auto tap1 = readInterpolated (channel, (float) w - taps.firstDelay);
        const auto tap2 = readInterpolated (channel, (float) w - taps.secondDelay);
        const auto wet = taps.firstWeight * tap1 + (1.0f - taps.firstWeight) * tap2;

        // The wet share is pitchBlend * (1 - u): with pitchBlend 0.5 and u 0.25, 0.375 wet and
        // 0.625 dry.
        return dry + pitchBlend * ((1.0f - u) * wet + u * dry - dry);
    }

    LanePair PitchShifter::readInterpolatedPair (float position) const noexcept
    {
        if (! std::isfinite (position))
            return LanePair {};

        const auto* left = rings[0].data();
        const auto* right = rings[1].data();
        return qualityMode == 0 ? readRingsLinear (left, right, ringLength, position)
                                : readRingsCubic (left, right, ringLength, position);
    }

    LanePair PitchShifter::processPair (LanePair x, float ratio) noexcept
    {
        // Must precede the prefilter, since processSample runs it itself.
        if (ringLength <= 0 || rings[0].empty() || rings[1].empty())
            return LanePair { processSample (0, x[0], ratio), processSample (1, x[1], ratio) };

        if (qualityMode > 0)
            x = prefilter.processPair (x, ratio, qualityMode);

        // The rings are written in step unless a mono stretch moved the left on alone.
        if (writeIndex[0] != writeIndex[1])
            return LanePair { shiftLane (0, x[0], ratio), shiftLane (1, x[1], ratio) };

        // Equal indices let one dry index and one pair of tap positions serve both rings.
        const auto w = writeIndex[0];
        rings[0][(size_t) w] = x[0];
        rings[1][(size_t) w] = x[1];
        writeIndex[0] = writeIndex[1] = w + 1 == ringLength ? 0 : w + 1;

        const auto dryIndex = (size_t) ringIndex (w, -readDelay, ringLength);
        const LanePair dry { rings[0][dryIndex], rings[1][dryIndex] };

        const auto u = unityWeight (ratio);
        if (u > 0.999f)
            return dry;

        if (! (taps.phase == phase))
            taps = tapsAt (phase);
        const auto tap1 = readInterpolatedPair ((float) w - taps.firstDelay);
        const auto tap2 = readInterpolatedPair ((float) w - taps.secondDelay);
        const auto wet = taps.firstWeight * tap1 + (1.0f - taps.firstWeight) * tap2;

        return dry + pitchBlend * ((1.0f - u) * wet + u * dry - dry);
    }
} // namespace tharnly
