#pragma once

#include "processor/dsp/GateDelay.h"
#include "processor/dsp/LanePair.h"

#include <array>
#include <cstddef>
#include <limits>

namespace tharnly
{
    /** The gate: a peak-following detector, an optional automatic threshold and a five-state envelope
        (closed, attack, open, hold, release) with hysteresis. It closes the signal down by the range
        when the detector falls below the threshold. Its openness also drives the jitter sidechain and
        ducks the echo, which is its last member. One record serves both channels. */
    class GateProcessor
    {
    public:
        // Envelope states.
        static constexpr int stateClosed = 0, stateAttack = 1, stateOpen = 2, stateHold = 3, stateRelease = 4;

        /** Rate, then the echo's preparation, the coefficients and a reset. */
        void prepare (double rate);

        /** Closes both channels with the envelope at 1 and clears detectors, trackers, meters and the echo. */
        void reset() noexcept;

        /** Recomputes the envelope steps and detector coefficients from the settings and the rate. */
        void updateCoefficients() noexcept;

        /** The gain 0..1 of this channel and sample for a detector sample; advances the channel's
            detector and envelope and, for channel 0, the meter values. */
        float computeGain (int channel, float detector) noexcept;

        /** Openness 0..1 bent by the curve setting: above the middle the gate opens faster, below slower. */
        float shapeGain (float openness) const noexcept;

        /** The gate stage of one channel's sample. Listen replaces the signal by half the detector; otherwise
            the gain applies in full, or fades out of the signal as the sidechain amount goes to 1. */
        float processSample (int channel, float x, float detector, float sidechainAmount, bool listen) noexcept;

        float getGain (int channel) const noexcept { return gain[(std::size_t) channel]; }
        /** Both lanes' gains of the last sample. */
        LanePair getGains() const noexcept { return LanePair { gain[0], gain[1] }; }
        float getOpenness (int channel) const noexcept { return openness[(std::size_t) channel]; }
        LanePair getOpennesses() const noexcept { return LanePair { openness[0], openness[1] }; }
        float getLastGain() const noexcept { return lastGain; }
        float getMeterLevelDb() const noexcept { return levelToDb (meterLevel); }
        float getMeterThresholdDb() const noexcept { return meterThresholdDb; }

        // Settings, stored once per block.
        bool enabled = true;
        float thresholdDb = -80.0f;
        float rangeDb = 60.0f;
        float attackMs = 2.0f;
        float releaseMs = 120.0f;
        float holdMs = 40.0f;
        float hysteresisDb = 3.0f;
        float curve = 0.5f;
        bool autoThreshold = false;

        /** A follower level in dB; the silence level at or below a millionth. */
        static float levelToDb (float follower) noexcept;

        /** The openness of the inactive gate for a follower level: 0 at -40 dB up to 1 at -20 dB. */
        static float inactiveOpenness (float follower) noexcept;

    private:
        float automaticThreshold (std::size_t k, float levelDb) noexcept;

        using PerChannel = std::array<float, 2>;

        double sampleRate = 44100.0;
        std::array<int, 2> state { stateClosed, stateClosed };
        PerChannel envelope { 1.0f, 1.0f };
        // Whether the envelope has run since the last reset or inactive stretch: the first active call
        // starts it from the state the detector level implies.
        std::array<bool, 2> envelopeRunning {};
        std::array<int, 2> holdCounter {};
        float attackStep = 0.05f;
        float releaseStep = 0.001f;
        float lastGain = 1.0f;
        PerChannel gain { 1.0f, 1.0f };
        PerChannel level {};
        float levelReleaseCoef = 0.001f;
        // The floor gain and hold length with the settings they were computed from (NaN: not yet).
        float floorGainRangeDb = std::numeric_limits<float>::quiet_NaN();
        float floorGainForRange = 1.0f;
        float holdSamplesMs = std::numeric_limits<float>::quiet_NaN();
        double holdSamplesRate = 0.0;
        int holdSamplesForMs = 0;
        PerChannel openness {};
        PerChannel peakTrackDb { -60.0f, -60.0f };
        PerChannel floorTrackDb { -90.0f, -90.0f };
        float peakRiseCoef = 0.01f;
        float floorFallCoef = 0.001f;
        float peakFallPerSample = 0.0f;
        float floorRisePerSample = 0.0f;
        PerChannel noiseTrackDb { -90.0f, -90.0f };
        float noiseFallCoef = 0.001f;
        float noiseRiseCoef = 0.0001f;
        float meterLevel = 0.0f; // the left follower, shown in dB
        float meterThresholdDb = -80.0f;

    public:
        GateDelay echo;
    };
} // namespace tharnly
