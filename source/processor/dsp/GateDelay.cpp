#include "processor/dsp/GateDelay.h"

#include "processor/Parameters.h"
#include "processor/dsp/FastTanh.h"
#include "processor/dsp/RingRead.h"
#include "processor/dsp/SampleGuards.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace tharnly
{
    namespace
    {
        /** The colour each character gives the repeats. */
        struct CharacterVoice
        {
            float highpassHz;
            float toneBaseHz;
            float modDepthMs;
            float modRateHz;
            float pingPongReturn; // gain of the right line's repeats fed back into the left line
        };

        constexpr std::array<CharacterVoice, 4> characterVoices { {
            { 130.0f, 5200.0f, 0.35f, 0.5f, 0.9775171f },   // Drum
            { 110.0f, 3000.0f, 1.6f, 0.9f, 0.8333333f },    // Tape
            { 30.0f, 13000.0f, 0.6f, 0.4f, 1.0f },          // Rack
            { 20.0f, 20000.0f, 0.0f, 0.0f, 1.0f },          // Modern
        } };

        /** Longest line in seconds, and the shortest line in samples whatever the rate. */
        constexpr double lineSeconds = 2.5;
        constexpr int shortestLine = 256;

        /** Samples kept free at each end of the line for the cubic read's neighbours. */
        constexpr float lineMargin = 4.0f;

        /** Guard samples stored before and after each line. */
        constexpr int guardsBefore = 1;
        constexpr int guardsAfter = 2;

        /** Samples of a sleeping line zeroed per block: a whole 2.5 s line never lands on one block. */
        constexpr int clearChunk = 16384;

        /** A routing change crossfades over this long. */
        constexpr double crossfadeSeconds = 0.03;

        /** Feedback that may enter a line per sample, and the largest value a line may hold. */
        constexpr float feedbackCeiling = 0.98f;

        /** Mix below which a channel goes to sleep, and the smoothed mix at which its tail has faded. */
        constexpr float sleepMix = 0.001f;
        constexpr float fadedMix = 0.0005f;

        /** Ducking below this amount is off. */
        constexpr float duckingFloor = 0.001f;

        /** Largest Stereo spread of each side at full width, in seconds. */
        constexpr float stereoSpreadSeconds = 0.004f;

        float wrapPhase (float phase) noexcept
        {
            return phase >= 1.0f ? phase - 1.0f : phase;
        }

        float onePole (float fs, float hertz) noexcept
        {
            return 1.0f - std::exp (-juce::MathConstants<float>::twoPi * hertz / fs);
        }

        float onePoleTime (float fs, float seconds) noexcept
        {
            return 1.0f - std::exp (-1.0f / (seconds * fs));
        }
    } // namespace

    //==============================================================================
    void GateDelay::prepare (double rate)
    {
        sampleRate = rate > 0.0 ? rate : 44100.0;
        lineLength = std::max (shortestLine, 4 + (int) (lineSeconds * sampleRate));
        crossfadeLength = std::max ((int) (crossfadeSeconds * sampleRate), 1);
        for (auto& line : lines)
            line.assign ((size_t) (guardsBefore + lineLength + guardsAfter), 0.0f);
        // The fresh lines are silent: a clear still running on the old, longer lines would run past these.
        clearCursor = { -1, -1 };
        updateBlock();
        reset();
    }

    void GateDelay::reset() noexcept
    {
        for (auto& line : lines)
            std::fill (line.begin(), line.end(), 0.0f);
        writeIndex = {};
        for (int k = 0; k < 2; ++k)
        {
            delay[(size_t) k] = delaySamples (k);
            clearChannelFilters (k);
            mixSmoothed[(size_t) k] = 0.0f;
            widthSmoothed[(size_t) k] = 0.0f;
        }
        // The right LFO starts a quarter cycle ahead so the two sides never wobble together.
        modPhase = { 0.0f, 0.25f };
        crossfadeLeft = {};
        idle = { true, true };
        clearCursor = { -1, -1 };
        previousRouting = routing;
    }

    void GateDelay::clearChannelFilters (int k) noexcept
    {
        const auto c = (size_t) k;
        fbLowpass[c] = fbHighpass[c] = wetLowpass[c] = wetHighpass[c] = 0.0f;
        wetBandLow[c] = wetBandHigh[c] = fbBandLow[c] = fbBandHigh[c] = 0.0f;
        duckEnv[c] = 0.0f;
        lastInput[c] = 0.0f;
    }

    bool GateDelay::linesPrepared() const noexcept
    {
        const auto stored = (size_t) (guardsBefore + lineLength + guardsAfter);
        return lines[0].size() == stored && lines[1].size() == stored;
    }

    void GateDelay::refreshGuards (int line) noexcept
    {
        auto* samples = lines[(size_t) line].data() + guardsBefore;
        samples[-1] = samples[lineLength - 1];
        samples[lineLength] = samples[0];
        samples[lineLength + 1] = samples[1];
    }

    void GateDelay::writeLine (size_t line, float value) noexcept
    {
        const auto w = writeIndex[line];
        auto* samples = lines[line].data() + guardsBefore;
        samples[w] = value;
        // The guards follow the samples they copy.
        if (w == lineLength - 1)
            samples[-1] = samples[w];
        if (w < guardsAfter)
            samples[lineLength + w] = samples[w];
        if (++writeIndex[line] >= lineLength)
            writeIndex[line] = 0;
    }

    int GateDelay::character() const noexcept
    {
        return juce::jlimit (drum, modern, mode);
    }

    float GateDelay::delaySamples (int channel) const noexcept
    {
        const auto rightOwnTime = channel == 1 && routing == dualMono;
        auto ms = timeMs;
        if (rightOwnTime && ! sync)
        {
            ms = timeMsR;
        }
        else if (sync)
        {
            // Divisions never run slower than at this tempo.
            constexpr float slowestTempo = 20.0f;
            const auto index = juce::jlimit (0, numTempoDivisions - 1, rightOwnTime ? divisionR : division);
            ms = 60000.0f / std::max (bpm, slowestTempo) * (float) echoDivisionFactors[(size_t) index];
        }
        const auto samples = (float) sampleRate * ms / 1000.0f;
        return juce::jlimit (lineMargin, (float) lineLength - lineMargin, std::isfinite (samples) ? samples : lineMargin);
    }

    void GateDelay::updateBlock() noexcept
    {
        for (size_t k = 0; k < 2; ++k)
        {
            if (clearCursor[k] < 0 || clearCursor[k] >= lineLength || ! linesPrepared())
            {
                clearCursor[k] = -1;
                continue;
            }
            const auto end = std::min (lineLength, clearCursor[k] + clearChunk);
            const auto first = lines[k].begin() + guardsBefore;
            std::fill (first + clearCursor[k], first + end, 0.0f);
            refreshGuards ((int) k);
            clearCursor[k] = end >= lineLength ? -1 : end;
        }

        targetDelay = { delaySamples (0), delaySamples (1) };

        const auto fs = (float) sampleRate;
        const auto& voice = characterVoices[(size_t) character()];
        // Tone swings the character's lowpass by 1.5 octaves either way, inside 400 Hz..20 kHz.
        const auto toneHz = juce::jlimit (400.0f, 20000.0f, std::exp2 (1.5f * tone) * voice.toneBaseHz);
        toneLowpassCoef = onePole (fs, toneHz);
        modeHighpassCoef = onePole (fs, voice.highpassHz);
        lpfCoef = onePole (fs, lpfHz);
        hpfCoef = onePole (fs, hpfHz);
        // A quarter of the character's depth stays at mod 0; Motion sweeps at 0.05..0.8 Hz.
        modDepthSamples = (0.75f * mod + 0.25f) * voice.modDepthMs * fs / 1000.0f;
        modPhaseStep = voice.modRateHz / fs;
        motionPhaseStep = (0.75f * mod + 0.05f) / fs;

        if (channels < 2)
            crossfadeLeft[1] = 0;

        const auto requested = juce::jlimit (stereo, motion, routingRequested);
        if (routing != requested && crossfadeLeft[0] <= 0 && crossfadeLeft[1] <= 0)
        {
            previousRouting = routing;
            crossfadeLeft = { crossfadeLength, crossfadeLength };
            routing = requested;
        }

        delaySmoothCoef = onePoleTime (fs, 0.028f); // delay glide, 28 ms
        paramSmoothCoef = onePoleTime (fs, 0.015f); // mix and width, 15 ms
        duckAttackCoef = onePoleTime (fs, 0.0015f); // ducking attack, 1.5 ms
        duckReleaseCoef = onePoleTime (fs, 0.09f); // ducking release, 90 ms
    }

    //==============================================================================
    template <typename Value>
    Value GateDelay::saturate (Value x) const noexcept
    {
        switch (character())
        {
            case drum:
                return fastTanh (1.1f * x) * 0.93f;
            case tape:
                return fastTanh (1.5f * x) * 0.8f;
            case rack:
                return x / (1.0f + 0.15f * absLanes (x));
            default:
                return x;
        }
    }

    template <typename Value>
    inline Value GateDelay::shapeFeedback (Value x, Value& s1, Value& s2, Value& s3, Value& s4) const noexcept
    {
        if (character() != modern)
        {
            s1 += (x - s1) * toneLowpassCoef;
            s2 += (s1 - s2) * modeHighpassCoef;
            x = saturate (s1 - s2);
        }
        s3 += (x - s3) * lpfCoef;
        s4 += (s3 - s4) * hpfCoef;
        return s3 - s4;
    }

    float GateDelay::processSample (int channel, float x, float u) noexcept
    {
        const auto k = juce::jlimit (0, 1, channel);
        const auto c = (size_t) k;
        const auto in = sanitiseSample (x);
        if (! linesPrepared())
            return in; // not prepared yet: no line to write
        const auto other = lastInput[1 - c];
        lastInput[c] = in;

        mixSmoothed[c] += (mix - mixSmoothed[c]) * paramSmoothCoef;
        widthSmoothed[c] += (width - widthSmoothed[c]) * paramSmoothCoef;

        if (mix < sleepMix)
        {
            if (idle[c])
                return in;
            if (mixSmoothed[c] < fadedMix)
            {
                // The tail has faded: sleep, and clear the line over the next blocks.
                clearChannelFilters (k);
                mixSmoothed[c] = 0.0f;
                idle[c] = true;
                clearCursor[c] = 0;
                return in;
            }
        }
        else if (idle[c])
        {
            // A line still being cleared would replay its old tail: stay asleep until it is silent.
            if (clearCursor[c] >= 0)
                return in;
            idle[c] = false;
            delay[c] = targetDelay[c];
        }

        delay[c] += (targetDelay[c] - delay[c]) * delaySmoothCoef;

        const auto current = channels < 2 ? stereo : routing;
        const auto previous = channels < 2 ? stereo : previousRouting;

        const ChannelLines reads { lineReader (k, k), lineReader (1 - k, k) };
        const auto phaseChannel = modulationChannel (current, k);
        const auto offset = modulationOffset (phaseChannel);
        auto r = readRouted (current, k, modulatedTime (current, k, offset), reads, in, other);
        if (crossfadeLeft[c] >= 1)
        {
            if (previous != current)
            {
                // Routings on the same LFO phase share its excursion: the shape is computed once.
                const auto previousChannel = modulationChannel (previous, k);
                const auto previousOffset = previousChannel == phaseChannel ? offset : modulationOffset (previousChannel);
                const auto r0 = readRouted (previous, k, modulatedTime (previous, k, previousOffset), reads, in, other);
                const auto t = (float) crossfadeLeft[c] / (float) crossfadeLength;
                r.writeIn += (r0.writeIn - r.writeIn) * t;
                r.fbGain += (r0.fbGain - r.fbGain) * t;
                r.fbRead += (r0.fbRead - r.fbRead) * t;
                r.wet += (r0.wet - r.wet) * t;
            }
            --crossfadeLeft[c];
        }

        const auto wet = shapeFeedback (r.wet, wetLowpass[c], wetHighpass[c], wetBandLow[c], wetBandHigh[c]);
        const auto fb = sanitiseSample (shapeFeedback (r.fbRead, fbLowpass[c], fbHighpass[c], fbBandLow[c], fbBandHigh[c]) * r.fbGain);
        writeLine (c, sanitiseSample (r.writeIn + juce::jlimit (-feedbackCeiling, feedbackCeiling, fb)));

        modPhase[c] = wrapPhase (modPhase[c] + modPhaseStep);
        if (k == 1)
            motionPhase = wrapPhase (motionPhase + motionPhaseStep);

        auto g = mixSmoothed[c];
        if (ducking > duckingFloor)
        {
            const auto t = juce::jlimit (0.0f, 1.0f, std::isfinite (u) ? u : 0.0f);
            duckEnv[c] += (t - duckEnv[c]) * (duckEnv[c] < t ? duckAttackCoef : duckReleaseCoef);
            g *= 1.0f - duckEnv[c] * ducking;
        }

        return sanitiseSample (g * wet + in);
    }

    GateDelay::LineReaderPair::LineReaderPair (const LineReader& leftReader, const LineReader& rightReader) noexcept
        : left (leftReader),
          right (rightReader),
          writePositions { leftReader.writePosition, rightReader.writePosition },
          extraDistance { leftReader.writtenThisSample ? 1.0f : 0.0f, rightReader.writtenThisSample ? 1.0f : 0.0f },
          length ((double) leftReader.length)
    {
    }

    inline LanePair GateDelay::LineReaderPair::read (LanePair d) const noexcept
    {
        // A time is never negative, so adding 0 leaves it exactly as it is. Finite times lie inside the line
        // (the modulated time is clamped to it and the taps read fractions of it), so the tap is the usual
        // case of ringTap: at most one length behind the writer. A non-finite time reads lane by lane.
        if (! bothLanes (finiteLanes (d)))
            return readLaneByLane (d);
        const auto distance = maxLanes (d + extraDistance, splat (lineMargin));
        const auto position = writePositions - __builtin_convertvector (distance, DoublePair);
        const auto inside = position < 0.0 ? position + length : position;
        const auto index = __builtin_convertvector (inside, LaneIndex);
        const auto fraction = __builtin_convertvector (inside - __builtin_convertvector (index, DoublePair), LanePair);
        const auto* l = left.samples + index[0];
        const auto* r = right.samples + index[1];
        return catmullRom (LanePair { l[-1], r[-1] }, LanePair { l[0], r[0] }, LanePair { l[1], r[1] }, LanePair { l[2], r[2] }, fraction);
    }

    LanePair GateDelay::processPair (LanePair x, LanePair u) noexcept
    {
        // Both lines awake and staying awake: the paired path. Sleeping, waking and fading channels (and an
        // echo not yet prepared) take the one-channel steps, left first.
        if (mix < sleepMix || idle[0] || idle[1] || ! linesPrepared())
        {
            x[0] = processSample (0, x[0], u[0]);
            x[1] = processSample (1, x[1], u[1]);
            return x;
        }

        const auto in = sanitiseLanes (x);
        // The left takes the right's input of the last frame; the right the left's of this one.
        const LanePair other { lastInput[1], in[0] };
        storeLanes (lastInput, in);

        auto mixes = loadLanes (mixSmoothed);
        mixes += (mix - mixes) * paramSmoothCoef;
        storeLanes (mixSmoothed, mixes);
        auto widths = loadLanes (widthSmoothed);
        widths += (width - widths) * paramSmoothCoef;
        storeLanes (widthSmoothed, widths);
        auto delays = loadLanes (delay);
        delays += (loadLanes (targetDelay) - delays) * delaySmoothCoef;
        storeLanes (delay, delays);

        const auto current = channels < 2 ? stereo : routing;
        const auto previous = channels < 2 ? stereo : previousRouting;

        // Every read of a frame lies at least the line margin behind the sample written in it, so both
        // channels read before either writes. The right reads the left's line as it stands after the left's
        // write: one sample further on.
        const auto leftWritePosition = writeIndex[0] + 1 >= lineLength ? 0 : writeIndex[0] + 1;
        const LineReaderPair own { lineReader (0, 0), lineReader (1, 1) };
        auto leftAfterWrite = lineReader (0, 1);
        leftAfterWrite.writePosition = (double) leftWritePosition;
        const LineReaderPair opposite { lineReader (1, 0), leftAfterWrite };

        auto r = readRoutedPair (current, modulatedTimes (current, modulationOffsets (current)), own, opposite, in, other);
        const LaneIndex fading { crossfadeLeft[0], crossfadeLeft[1] };
        if (eitherLane (fading >= 1))
        {
            if (previous != current)
            {
                const auto r0 = readRoutedPair (previous, modulatedTimes (previous, modulationOffsets (previous)), own, opposite, in, other);
                const auto fadingMask = fading >= 1;
                const auto t = select (fadingMask, __builtin_convertvector (fading, LanePair) / (float) crossfadeLength, LanePair {});
                r.writeIn = select (fadingMask, r.writeIn + (r0.writeIn - r.writeIn) * t, r.writeIn);
                r.fbGain = select (fadingMask, r.fbGain + (r0.fbGain - r.fbGain) * t, r.fbGain);
                r.fbRead = select (fadingMask, r.fbRead + (r0.fbRead - r.fbRead) * t, r.fbRead);
                r.wet = select (fadingMask, r.wet + (r0.wet - r.wet) * t, r.wet);
            }
            for (auto& left : crossfadeLeft)
                if (left >= 1)
                    --left;
        }

        auto s1 = loadLanes (wetLowpass), s2 = loadLanes (wetHighpass), s3 = loadLanes (wetBandLow), s4 = loadLanes (wetBandHigh);
        const auto wet = shapeFeedback (r.wet, s1, s2, s3, s4);
        storeLanes (wetLowpass, s1);
        storeLanes (wetHighpass, s2);
        storeLanes (wetBandLow, s3);
        storeLanes (wetBandHigh, s4);
        s1 = loadLanes (fbLowpass), s2 = loadLanes (fbHighpass), s3 = loadLanes (fbBandLow), s4 = loadLanes (fbBandHigh);
        const auto fb = sanitiseLanes (shapeFeedback (r.fbRead, s1, s2, s3, s4) * r.fbGain);
        storeLanes (fbLowpass, s1);
        storeLanes (fbHighpass, s2);
        storeLanes (fbBandLow, s3);
        storeLanes (fbBandHigh, s4);

        const auto written = sanitiseLanes (r.writeIn + limitLanes (-feedbackCeiling, feedbackCeiling, fb));
        writeLine (0, written[0]);
        writeLine (1, written[1]);

        auto phases = loadLanes (modPhase) + modPhaseStep;
        storeLanes (modPhase, select (phases >= 1.0f, phases - 1.0f, phases));
        motionPhase = wrapPhase (motionPhase + motionPhaseStep);

        auto g = mixes;
        if (ducking > duckingFloor)
        {
            const auto t = limitLanes (0.0f, 1.0f, select (finiteLanes (u), u, LanePair {}));
            auto envelopes = loadLanes (duckEnv);
            envelopes += (t - envelopes) * select (envelopes < t, splat (duckAttackCoef), splat (duckReleaseCoef));
            storeLanes (duckEnv, envelopes);
            g *= 1.0f - envelopes * ducking;
        }

        return sanitiseLanes (g * wet + in);
    }

    //==============================================================================
    GateDelay::LineReader GateDelay::lineReader (int line, int k) const noexcept
    {
        const auto l = (size_t) line;
        LineReader reader;
        reader.samples = lines[l].data() + guardsBefore;
        reader.length = lineLength;
        reader.writePosition = (double) writeIndex[l];
        // The left line has already been written in this sample when the right channel reads it.
        reader.writtenThisSample = line < k;
        return reader;
    }

    inline float GateDelay::LineReader::read (float d) const noexcept
    {
        const auto distance = std::max (writtenThisSample ? d + 1.0f : d, lineMargin);
        // The same tap and curve as readRingCubic; the guard samples around the line stand in for its wraps.
        const auto tap = ringTap (writePosition - (double) distance, length);
        return catmullRom (samples[tap.index - 1], samples[tap.index], samples[tap.index + 1], samples[tap.index + 2], tap.fraction);
    }

    template <typename Reader, typename Value>
    inline Value GateDelay::readTaps (const Reader& line, Value d, Value fullTap) const noexcept
    {
        switch (character())
        {
            case drum:
                return (fullTap + 0.5f * line.read (0.5f * d) + 0.35f * line.read (0.25f * d) + 0.7f * line.read (0.75f * d))
                     * 0.5f;
            case tape:
                return (fullTap + 0.35f * line.read (0.5f * d) + 0.55f * line.read (0.75f * d)) * 0.62f;
            default:
                return fullTap;
        }
    }

    GateDelay::Routed GateDelay::readRouted (int routingType, int k, float d, const ChannelLines& reads, float in, float other) const noexcept
    {
        const auto c = (size_t) k;
        Routed r;

        switch (routingType)
        {
            case pingPong:
            {
                // Only the left line takes the (mono) input; each line is fed by the other's repeats.
                r.writeIn = k == 0 ? 0.5f * (in + other) : 0.0f;
                r.fbGain = k == 0 ? feedback : characterVoices[(size_t) character()].pingPongReturn;
                r.fbRead = reads.opposite.read (d);
                const auto m = 0.75f + 0.25f * widthSmoothed[c];
                r.wet = readTaps (reads.opposite, d, r.fbRead) * (1.0f - m) + readTaps (reads.own, d, reads.own.read (d)) * m;
                break;
            }
            case dualMono:
                r.writeIn = in;
                r.fbGain = k == 0 ? feedback : feedbackR;
                r.fbRead = reads.own.read (d);
                r.wet = readTaps (reads.own, d, r.fbRead);
                break;
            case motion:
            {
                r.writeIn = in;
                r.fbGain = feedback;
                r.fbRead = reads.own.read (d);
                const auto sweep = std::sin (juce::MathConstants<float>::twoPi * motionPhase);
                const auto side = k == 1 ? sweep : -sweep;
                const auto h = 0.5f * widthSmoothed[c];
                r.wet = readTaps (reads.opposite, d, reads.opposite.read (d)) * (1.0f - side) * h + readTaps (reads.own, d, r.fbRead) * (1.0f - (1.0f + side) * h);
                break;
            }
            case stereo:
            default:
                r.writeIn = in;
                r.fbGain = feedback;
                r.fbRead = reads.own.read (d);
                r.wet = readTaps (reads.own, d, r.fbRead);
                break;
        }
        return r;
    }

    LanePair GateDelay::LineReaderPair::readLaneByLane (LanePair d) const noexcept
    {
        return LanePair { left.read (d[0]), right.read (d[1]) };
    }

    GateDelay::RoutedPair GateDelay::readRoutedPair (int routingType, LanePair d, const LineReaderPair& own,
                                                     const LineReaderPair& opposite, LanePair in, LanePair other) const noexcept
    {
        RoutedPair r;
        switch (routingType)
        {
            case pingPong:
            {
                // Only the left line takes the (mono) input; each line is fed by the other's repeats.
                r.writeIn = LanePair { 0.5f * (in[0] + other[0]), 0.0f };
                r.fbGain = LanePair { feedback, characterVoices[(size_t) character()].pingPongReturn };
                r.fbRead = opposite.read (d);
                const auto m = 0.75f + 0.25f * loadLanes (widthSmoothed);
                r.wet = readTaps (opposite, d, r.fbRead) * (1.0f - m) + readTaps (own, d, own.read (d)) * m;
                break;
            }
            case dualMono:
                r.writeIn = in;
                r.fbGain = LanePair { feedback, feedbackR };
                r.fbRead = own.read (d);
                r.wet = readTaps (own, d, r.fbRead);
                break;
            case motion:
            {
                r.writeIn = in;
                r.fbGain = splat (feedback);
                r.fbRead = own.read (d);
                const auto sweep = std::sin (juce::MathConstants<float>::twoPi * motionPhase);
                const LanePair side { -sweep, sweep };
                const auto h = 0.5f * loadLanes (widthSmoothed);
                r.wet = readTaps (opposite, d, opposite.read (d)) * (1.0f - side) * h + readTaps (own, d, r.fbRead) * (1.0f - (1.0f + side) * h);
                break;
            }
            case stereo:
            default:
                r.writeIn = in;
                r.fbGain = splat (feedback);
                r.fbRead = own.read (d);
                r.wet = readTaps (own, d, r.fbRead);
                break;
        }
        return r;
    }

    int GateDelay::modulationChannel (int routingType, int k) noexcept
    {
        return routingType == dualMono || routingType == motion ? 0 : k;
    }

    float GateDelay::modulationOffset (int phaseChannel) const noexcept
    {
        // Modern has no depth: its shape times 0 would only add a signed zero to the delay.
        if (modDepthSamples == 0.0f)
            return 0.0f;
        return modulationShape (juce::MathConstants<float>::twoPi * modPhase[(size_t) phaseChannel]) * modDepthSamples;
    }

    float GateDelay::modulatedTime (int routingType, int k, float offset) const noexcept
    {
        const auto c = (size_t) k;
        const auto spread = routingType == stereo ? (k == 1 ? 1.0f : -1.0f) * widthSmoothed[c] * stereoSpreadSeconds * (float) sampleRate
                                                  : 0.0f;
        const auto d = offset + delay[c] + spread;
        return std::max (std::min (d, (float) lineLength - lineMargin), lineMargin);
    }

    LanePair GateDelay::modulationOffsets (int routingType) const noexcept
    {
        if (modDepthSamples == 0.0f)
            return LanePair {};
        // The right takes its phase after the left has run: the left's own phase has moved on by then.
        const auto rightPhase = modulationChannel (routingType, 1) == 0 ? wrapPhase (modPhase[0] + modPhaseStep) : modPhase[1];
        constexpr auto twoPi = juce::MathConstants<float>::twoPi;
        return LanePair { modulationShape (twoPi * modPhase[0]), modulationShape (twoPi * rightPhase) } * modDepthSamples;
    }

    LanePair GateDelay::modulatedTimes (int routingType, LanePair offset) const noexcept
    {
        const auto spread = routingType == stereo ? LanePair { -1.0f, 1.0f } * loadLanes (widthSmoothed) * stereoSpreadSeconds * (float) sampleRate
                                                  : LanePair {};
        const auto d = offset + loadLanes (delay) + spread;
        return maxLanes (minLanes (d, splat ((float) lineLength - lineMargin)), splat (lineMargin));
    }

    float GateDelay::modulationShape (float a) const noexcept
    {
        switch (character())
        {
            case drum:
                return 0.85f * std::sin (a) + 0.15f * std::sin (3.1f * a);
            case tape:
                return 0.7f * std::sin (a) + 0.3f * std::sin (6.7f * a);
            default:
                return std::sin (a);
        }
    }

} // namespace tharnly
