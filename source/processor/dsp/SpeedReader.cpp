#include "processor/dsp/SpeedReader.h"

#include "processor/dsp/RingRead.h"
#include "processor/dsp/ShifterGlide.h"

#include <algorithm>
#include <cmath>

namespace tharnly
{
    namespace
    {
        /** Seconds of audio each ring holds. */
        constexpr double ringSeconds = 3.0;

        /** Length of the equal-power crossfade of every jump and loop restart. */
        constexpr double crossfadeSeconds = 0.005;

        /** The loop span outside stutter: how far a slow reader steps forward, and Depth's shortest span. */
        constexpr float windowSeconds = 0.2f;

        /** How far back a fast reader jumps per unit of ratio above 1, outside stutter. */
        constexpr double catchUpSeconds = 1.25;

        /** Margins in samples: the catch-up distance beyond the crossfade, the gap kept from either end of
            the ring, the shortest lag step, and how close a loop segment may come to being overwritten. */
        constexpr double catchUpMargin = 96.0;
        constexpr double ringMargin = 128.0;
        constexpr double shortestLagStep = 256.0;
        constexpr double loopAgeMargin = 300.0;

        /** Shortest hold between two stutter restarts, in samples. */
        constexpr int shortestHold = 256;

        /** Above this ratio the stutter loop no longer restarts; only the catch-up jump acts. */
        constexpr float loopRestartCeiling = 1.02f;

        constexpr int recycleDepth = 0;
        constexpr int recycleMix = 1;
        constexpr int stutterOn = 2;
    } // namespace

    void SpeedReader::prepare (double newSampleRate)
    {
        sampleRate = newSampleRate;
        ringLength = 4 + (int) (ringSeconds * newSampleRate);
        for (auto& ring : rings)
            ring.assign ((size_t) juce::jmax (ringLength, 1), 0.0f);

        // Below 200 Hz the crossfade would round to nothing; a one-sample fade keeps the division defined.
        crossfadeLength = juce::jmax (1, (int) (crossfadeSeconds * newSampleRate));
        window = (float) newSampleRate * windowSeconds;

        stutterMode = 1;
        targetRatio = 1.0f;
        prefilter.prepare (newSampleRate);
        reset();

        // Ratio ramp until the first block hands over the glide: 40 ms.
        initSmoother (ratioSmoother, newSampleRate, 0.04, 1.0f);
    }

    void SpeedReader::reset()
    {
        for (auto& ring : rings)
            std::fill (ring.begin(), ring.end(), 0.0f);

        if (ringLength > 0)
            writeIndex = { lookBehind % ringLength, lookBehind % ringLength };
        readPos = { 0.0, 0.0 };
        jumpPos = { 0.0, 0.0 };
        crossfadeLeft = { 0, 0 };
        holdLeft = { 0, 0 };
        stutterActive = { false, false };
        prefilter.clear();
        ratioSmoother.setCurrentAndTargetValue (targetRatio);
    }

    void SpeedReader::setGlideMs (float milliseconds)
    {
        applyRatioGlide (ratioSmoother, targetRatio, sampleRate, milliseconds);
    }

    void SpeedReader::setLoopLengthMs (double milliseconds) noexcept
    {
        if (ringLength <= 0 || ! std::isfinite (milliseconds))
            return;

        // Shortest loop in samples; the longest leaves a tenth of the ring to the writer.
        constexpr double shortestLoop = 128.0;
        const auto longestLoop = juce::jmax (shortestLoop, 0.9 * ringLength);
        loopLength = (float) juce::jmin (longestLoop, juce::jmax (shortestLoop, milliseconds * sampleRate / 1000.0));
    }

    float SpeedReader::readInterpolated (int channel, double position) const noexcept
    {
        const auto* ring = rings[(size_t) channel].data();
        return qualityMode == 0 ? readRingLinear (ring, ringLength, position)
                                : readRingCubic (ring, ringLength, position);
    }

    float SpeedReader::clampRatio (float ratio) noexcept
    {
        const auto r = std::isfinite (ratio) ? ratio : 1.0f;
        return juce::jlimit (1.0f / 16.0f, 16.0f, r);
    }

    SpeedReader::Read SpeedReader::planRead (size_t c, float r) noexcept
    {
        const auto L = ringLength;
        const auto length = (double) L;
        const auto rate = (double) r;

        Read read;
        const auto w = writeIndex[c];
        read.writtenAt = w;
        writeIndex[c] = w + 1 == L ? 0 : w + 1;

        const auto dryIndex = ringIndex (w, -lookBehind, L);
        read.dryIndex = dryIndex;

        const auto stutter = stutterMode == stutterOn;
        const auto u = stutter ? 0.0f : unityWeight (r);
        read.unity = u;
        if (stutter != stutterActive[c])
        {
            // Entering or leaving stutter re-seats the reader on the dry reference, without a crossfade.
            stutterActive[c] = stutter;
            readPos[c] = dryIndex;
            crossfadeLeft[c] = 0;
            holdLeft[c] = 0;
        }
        else if (stutter || u <= 0.999f)
        {
            // Advanced only where the reader goes on from it; the other paths re-seat it on the dry reference.
            const auto position = readPos[c] + rate;
            readPos[c] = wrapRingPosition (std::isfinite (position) ? position : 0.0, L);
        }

        if (! stutter && u > 0.999f)
        {
            readPos[c] = dryIndex;
            crossfadeLeft[c] = 0;
            read.dryOnly = true;
            return read;
        }

        const auto dist = wrapRingPosition ((double) writeIndex[c] - readPos[c], L);
        auto span = (double) (stutter ? loopLength : window);
        if (stutter && recycleMode == recycleDepth)
            span = (double) window + ((double) loopLength - (double) window) * (double) recycleBlend;

        const auto xfade = (double) crossfadeLength;

        if (crossfadeLeft[c] == 0)
        {
            const auto nearWriter = xfade * rate + catchUpMargin;
            if (r > 1.0f && dist < nearWriter)
            {
                // Too close to the writer: jump back by the distance this ratio gains over the jump span.
                const auto jumpSpan = stutter ? span : catchUpSeconds * sampleRate;
                const auto jump = juce::jmin (length - nearWriter - ringMargin, juce::jmax ((rate - 1.0) * jumpSpan, ringMargin));
                jumpPos[c] = wrapRingPosition (readPos[c] - jump, L);
                crossfadeLeft[c] = crossfadeLength;
                holdLeft[c] = (int) span;
            }
            else if (! stutter && r < 1.0f && dist > length - xfade - ringMargin)
            {
                // About to be overwritten: step forward through the ring.
                const auto step = juce::jmin (dist - shortestLagStep, juce::jmax ((1.0 - rate) * span, shortestLagStep));
                if (step >= shortestLagStep)
                {
                    jumpPos[c] = wrapRingPosition (readPos[c] + step, L);
                    crossfadeLeft[c] = crossfadeLength;
                }
            }
        }

        if (stutter && crossfadeLeft[c] == 0 && r <= loopRestartCeiling)
        {
            if (recycleMode == recycleDepth && recycleBlend < 0.01f)
            {
                readPos[c] = dryIndex;
                holdLeft[c] = 0;
            }
            else if (--holdLeft[c] <= 0)
            {
                // Replay the span before the read position while it is still in the ring; once the
                // segment has aged too far, take a fresh one at the live position.
                const auto reach = (1.0 - juce::jmin (1.0, rate)) * (xfade + span) + span + dist;
                jumpPos[c] = length - loopAgeMargin > reach ? wrapRingPosition (readPos[c] - span, L)
                                                            : (double) dryIndex;
                crossfadeLeft[c] = crossfadeLength;
                holdLeft[c] = juce::jmax ((int) span, shortestHold);
            }
        }

        read.position = readPos[c];
        if (crossfadeLeft[c] > 0)
        {
            jumpPos[c] = wrapRingPosition (jumpPos[c] + rate, L);
            read.crossfading = true;
            read.jumpPosition = jumpPos[c];
            read.fade = (1.0f - (float) crossfadeLeft[c] / (float) crossfadeLength) * juce::MathConstants<float>::halfPi;
            if (--crossfadeLeft[c] == 0)
                readPos[c] = jumpPos[c];
        }
        return read;
    }

    template <typename Value>
    Value SpeedReader::mixRead (Value dry, Value d, float u) const noexcept
    {
        const auto v = stutterMode == stutterOn && recycleMode == recycleMix ? (1.0f - recycleBlend) * dry + recycleBlend * d : d;
        return dry + speedBlend * ((1.0f - u) * v + u * dry - dry);
    }

    float SpeedReader::processSample (int channel, float x, float ratio) noexcept
    {
        if (ringLength <= 0)
            return x;

        const auto r = clampRatio (ratio);
        if (qualityMode > 0)
            x = prefilter.process (channel, x, r, qualityMode);

        const auto c = (size_t) channel;
        const auto read = planRead (c, r);
        auto& ring = rings[c];
        ring[(size_t) read.writtenAt] = x;
        const auto dry = ring[(size_t) read.dryIndex];
        if (read.dryOnly)
            return dry;

        const auto d = read.crossfading ? readInterpolated (channel, read.jumpPosition) * std::sin (read.fade)
                                              + readInterpolated (channel, read.position) * std::cos (read.fade)
                                        : readInterpolated (channel, read.position);
        return mixRead (dry, d, read.unity);
    }

    LanePair SpeedReader::readInterpolatedPair (double position) const noexcept
    {
        const auto* left = rings[0].data();
        const auto* right = rings[1].data();
        return qualityMode == 0 ? readRingsLinear (left, right, ringLength, position)
                                : readRingsCubic (left, right, ringLength, position);
    }

    bool SpeedReader::lanesInStep() const noexcept
    {
        return writeIndex[0] == writeIndex[1] && readPos[0] == readPos[1] && jumpPos[0] == jumpPos[1]
            && crossfadeLeft[0] == crossfadeLeft[1] && holdLeft[0] == holdLeft[1] && stutterActive[0] == stutterActive[1];
    }

    LanePair SpeedReader::processPair (LanePair x, float ratio) noexcept
    {
        if (ringLength <= 0)
            return x;

        const auto r = clampRatio (ratio);
        if (qualityMode > 0)
            x = prefilter.processPair (x, r, qualityMode);

        // The reader's path depends on the ratio and the settings alone, so both lanes take the same one and
        // read at the same positions, unless a mono stretch moved the left on alone.
        if (! lanesInStep())
        {
            for (size_t c = 0; c < 2; ++c)
            {
                const auto read = planRead (c, r);
                auto& ring = rings[c];
                ring[(size_t) read.writtenAt] = x[c];
                const auto dry = ring[(size_t) read.dryIndex];
                const auto channel = (int) c;
                const auto d = read.dryOnly ? dry
                             : read.crossfading ? readInterpolated (channel, read.jumpPosition) * std::sin (read.fade)
                                                      + readInterpolated (channel, read.position) * std::cos (read.fade)
                                                : readInterpolated (channel, read.position);
                x[c] = read.dryOnly ? dry : mixRead (dry, d, read.unity);
            }
            return x;
        }

        const auto read = planRead (0, r);
        writeIndex[1] = writeIndex[0];
        readPos[1] = readPos[0];
        jumpPos[1] = jumpPos[0];
        crossfadeLeft[1] = crossfadeLeft[0];
        holdLeft[1] = holdLeft[0];
        stutterActive[1] = stutterActive[0];

        rings[0][(size_t) read.writtenAt] = x[0];
        rings[1][(size_t) read.writtenAt] = x[1];
        const auto dryIndex = (size_t) read.dryIndex;
        const LanePair dry { rings[0][dryIndex], rings[1][dryIndex] };
        if (read.dryOnly)
            return dry;

        const auto d = read.crossfading ? readInterpolatedPair (read.jumpPosition) * std::sin (read.fade)
                                              + readInterpolatedPair (read.position) * std::cos (read.fade)
                                        : readInterpolatedPair (read.position);
        return mixRead (dry, d, read.unity);
    }
} // namespace tharnly
