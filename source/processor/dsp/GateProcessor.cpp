#include "processor/dsp/GateProcessor.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace tharnly
{
    namespace
    {
        /** Detector levels at or below this (linear) read as the silence level. */
        constexpr float silentLevel = 0.000001f;
        constexpr float silenceDb = -120.0f;

        /** A threshold at or below this with no automatic threshold switches the gate off. */
        constexpr float thresholdOffDb = -79.5f;

        /** The threshold the meter shows for an inactive gate. */
        constexpr float inactiveThresholdDb = -80.0f;

        /** Initial auto-threshold trackers: peak, floor and noise in dB. */
        constexpr float initialPeakDb = -60.0f;
        constexpr float initialFloorDb = -90.0f;
        constexpr float initialNoiseDb = -90.0f;

        float onePoleTime (float fs, float seconds) noexcept
        {
            return 1.0f - std::exp (-1.0f / (seconds * fs));
        }

        /** The inactive gate's openness runs from 0 at -40 dB to 1 at -20 dB. Followers safely outside
            0.01..0.1 (-40..-20 dB) give 0 or 1 without the logarithm: 20 log10 is then over 0.08 dB past the
            bound, far more than its rounding error. */
        constexpr float surelyClosedLevel = 0.0099f;
        constexpr float surelyOpenLevel = 0.101f;
    } // namespace

    float GateProcessor::levelToDb (float follower) noexcept
    {
        return follower > silentLevel ? 20.0f * std::log10 (follower) : silenceDb;
    }

    float GateProcessor::inactiveOpenness (float follower) noexcept
    {
        if (follower < surelyClosedLevel)
            return 0.0f;
        if (follower > surelyOpenLevel)
            return 1.0f;
        return juce::jlimit (0.0f, 1.0f, (levelToDb (follower) + 40.0f) / 20.0f);
    }

    void GateProcessor::prepare (double rate)
    {
        // A rate that is not positive would make every step and coefficient infinite.
        sampleRate = rate > 0.0 ? rate : 44100.0;
        echo.prepare (rate);
        updateCoefficients();
        reset();
    }

    void GateProcessor::reset() noexcept
    {
        state = { stateClosed, stateClosed };
        envelope = { 1.0f, 1.0f };
        envelopeRunning = {};
        holdCounter = {};
        level = {};
        openness = {};
        peakTrackDb = { initialPeakDb, initialPeakDb };
        floorTrackDb = { initialFloorDb, initialFloorDb };
        noiseTrackDb = { initialNoiseDb, initialNoiseDb };
        meterLevel = 0.0f;
        meterThresholdDb = inactiveThresholdDb;
        lastGain = 1.0f;
        gain = { 1.0f, 1.0f };
        echo.reset();
    }

    void GateProcessor::updateCoefficients() noexcept
    {
        const auto fs = (float) sampleRate;
        // Shortest attack 0.1 ms and shortest release 1 ms: the steps stay below one per sample.
        attackStep = 1.0f / (std::max (attackMs, 0.1f) * fs / 1000.0f);
        releaseStep = 1.0f / (std::max (releaseMs, 1.0f) * fs / 1000.0f);
        levelReleaseCoef = onePoleTime (fs, 0.03f);  // peak follower release, 30 ms
        peakRiseCoef = onePoleTime (fs, 0.02f);      // auto-threshold peak rise, 20 ms
        floorFallCoef = onePoleTime (fs, 0.15f);     // floor fall, 150 ms
        floorRisePerSample = 1.5f / fs;              // floor rises 1.5 dB per second
        peakFallPerSample = 3.0f / fs;               // peak falls 3 dB per second
        noiseFallCoef = onePoleTime (fs, 0.1f);      // noise fall, 100 ms
        noiseRiseCoef = onePoleTime (fs, 2.0f);      // noise rise, 2 s
    }

    float GateProcessor::automaticThreshold (size_t k, float levelDb) noexcept
    {
        // The peak stays 12 dB above the floor; the floor stays 12 dB below the peak.
        constexpr float peakFloorGap = 12.0f;
        auto& peak = peakTrackDb[k];
        auto& floorDb = floorTrackDb[k];
        auto& noise = noiseTrackDb[k];

        if (levelDb > peak)
            peak += (levelDb - peak) * peakRiseCoef;
        else
            peak = std::max (floorDb + peakFloorGap, peak - peakFallPerSample);

        if (levelDb < floorDb)
            floorDb += (levelDb - floorDb) * floorFallCoef;
        else
            floorDb = std::min (peak - peakFloorGap, floorDb + floorRisePerSample);
        floorDb = juce::jlimit (-90.0f, -30.0f, floorDb);

        // Levels more than 6 dB under the peak count as the programme's noise.
        if (levelDb < noise)
            noise += (levelDb - noise) * noiseFallCoef;
        else if (levelDb < peak - 6.0f)
            noise += (levelDb - noise) * noiseRiseCoef;
        noise = juce::jlimit (-90.0f, -9.0f, noise);

        // The threshold sits 6..18 dB under the peak, at least 8 dB over the floor, inside -70..-6 dB.
        auto threshold = peak - juce::jlimit (6.0f, 18.0f, 0.65f * std::max (0.0f, peak - noise));
        threshold = std::max (threshold, floorDb + 8.0f);
        return juce::jlimit (-70.0f, -6.0f, threshold);
    }

    float GateProcessor::shapeGain (float o) const noexcept
    {
        auto s = juce::jlimit (0.0f, 1.0f, o);
        // Curve 1 bends the exponent down to 0.5, curve 0 up to 1.6.
        if (curve > 0.5f)
            s = std::pow (s, 1.0f - (curve - 0.5f));
        else if (curve < 0.5f)
            s = std::pow (s, 1.0f + 1.2f * (0.5f - curve));
        return s;
    }

    float GateProcessor::computeGain (int channel, float detector) noexcept
    {
        const auto k = (size_t) juce::jlimit (0, 1, channel);
        const auto v = std::isfinite (detector) ? std::abs (detector) : 0.0f;

        auto& follower = level[k];
        if (v > follower)
            follower = v;
        else
            follower += (v - follower) * levelReleaseCoef;

        // The meter shows the left level in dB: it is converted only when read.
        if (k == 0)
            meterLevel = follower;

        if (! enabled || (! autoThreshold && thresholdDb <= thresholdOffDb))
        {
            // Inactive: pass at unity; the openness still follows the level (-40 dB closed, -20 dB open).
            // The trackers follow the programme whenever the automatic threshold is chosen, so it is ready when the gate opens.
            if (autoThreshold)
                automaticThreshold (k, levelToDb (follower));
            openness[k] = inactiveOpenness (follower);
            envelopeRunning[k] = false;
            lastGain = gain[k] = 1.0f;
            if (k == 0)
                meterThresholdDb = inactiveThresholdDb;
            return 1.0f;
        }

        const auto levelDb = levelToDb (follower);
        const auto threshold = autoThreshold ? automaticThreshold (k, levelDb) : thresholdDb;

        // The floor and the hold length follow their settings only when those change.
        if (rangeDb != floorGainRangeDb)
        {
            floorGainRangeDb = rangeDb;
            floorGainForRange = std::pow (10.0f, -std::max (rangeDb, 0.0f) / 20.0f);
        }
        if (holdMs != holdSamplesMs || sampleRate != holdSamplesRate)
        {
            holdSamplesMs = holdMs;
            holdSamplesRate = sampleRate;
            holdSamplesForMs = (int) ((float) sampleRate * holdMs / 1000.0f);
        }
        const auto floorGain = floorGainForRange;
        const auto closeBelow = threshold - hysteresisDb;
        const auto holdSamples = holdSamplesForMs;
        auto& e = envelope[k];

        // Becoming active (or the first call after a reset) on material at the threshold opens at once:
        // starting from the floor would drop loud material out for the length of the attack.
        if (! envelopeRunning[k])
        {
            envelopeRunning[k] = true;
            if (levelDb >= threshold)
            {
                state[k] = stateOpen;
                e = 1.0f;
            }
            else
            {
                state[k] = stateClosed;
            }
        }

        switch (state[k])
        {
            case stateAttack:
                e += attackStep;
                if (e >= 1.0f)
                {
                    e = 1.0f;
                    state[k] = stateOpen;
                }
                else if (levelDb < closeBelow)
                {
                    state[k] = stateHold;
                    holdCounter[k] = holdSamples;
                }
                break;

            case stateOpen:
                e = 1.0f;
                if (levelDb < closeBelow)
                {
                    state[k] = stateHold;
                    holdCounter[k] = holdSamples;
                }
                break;

            case stateHold:
                if (levelDb >= threshold)
                    state[k] = e >= 1.0f ? stateOpen : stateAttack;
                else if (--holdCounter[k] <= 0)
                    state[k] = stateRelease;
                break;

            case stateRelease:
                e -= releaseStep;
                if (e <= floorGain)
                {
                    e = floorGain;
                    state[k] = stateClosed;
                }
                else if (levelDb >= threshold)
                {
                    state[k] = stateAttack;
                }
                break;

            case stateClosed:
            default:
                e = floorGain;
                state[k] = levelDb >= threshold ? stateAttack : stateClosed;
                break;
        }

        // Range 0 gives a floor of 1: the guard keeps the openness finite (it is then 0).
        constexpr float smallestSpan = 0.000001f;
        const auto o = (e - floorGain) / std::max (1.0f - floorGain, smallestSpan);
        openness[k] = juce::jlimit (0.0f, 1.0f, o);

        const auto g = floorGain + (1.0f - floorGain) * shapeGain (o);
        lastGain = gain[k] = g;
        if (k == 0)
            meterThresholdDb = threshold;
        return g;
    }

    float GateProcessor::processSample (int channel, float x, float detector, float sidechainAmount, bool listen) noexcept
    {
        const auto g = computeGain (channel, detector);
        if (listen)
            return 0.5f * (std::isfinite (detector) ? detector : 0.0f);
        return x * (g + (1.0f - g) * sidechainAmount);
    }
} // namespace tharnly
