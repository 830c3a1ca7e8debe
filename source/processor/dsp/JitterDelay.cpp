#include "processor/dsp/JitterDelay.h"

#include "processor/dsp/Smoothing.h"

#include <algorithm>
#include <cmath>

namespace tharnly
{
    namespace
    {
        /** Samples until each channel's first random target after a reset: the channels draw 50 samples apart. */
        constexpr std::array<int, 2> firstStepCounts { 1, 51 };

        /** Fixed seeds of the two channels' generators. */
        constexpr std::array<std::uint32_t, 2> seeds { 0x1234567u, 0x89ABCDEFu };
    } // namespace

    void JitterDelay::prepare (double newSampleRate)
    {
        sampleRate = newSampleRate;
        // Longest delay 4 ms.
        baseDelay = baseDelayAt (sampleRate);
        maxDelay = (float) (sampleRate * 0.004);
        ringLength = 4 + (int) (sampleRate * 0.004);

        for (auto& ring : rings)
            ring.assign ((size_t) ringLength, 0.0f);

        blendCoeff = onePoleFromTime (sampleRate, 0.0227);  // 22.7 ms wet-amount glide
        envFastCoeff = onePoleFromTime (sampleRate, 0.002); // 2 ms transient follower
        envSlowCoeff = onePoleFromTime (sampleRate, 0.05);  // 50 ms body follower
        sidechainCoeff = onePoleFromTime (sampleRate, 0.005); // 5 ms gate follower

        randomState = seeds;
        setRate (rate);
        reset();
    }

    void JitterDelay::reset() noexcept
    {
        for (auto& ring : rings)
            std::fill (ring.begin(), ring.end(), 0.0f);
        writeIndex = {};
        offset = LanePair {};
        offsetTarget = LanePair {};
        offsetStep = LanePair {};
        envFast = LanePair {};
        envSlow = LanePair {};
        stepCounter = firstStepCounts;
        sidechainGain = splat (sidechainTarget);
        blend = splat (blendTarget);
    }

    void JitterDelay::setRate (float newRate) noexcept
    {
        rate = newRate;
        const auto v = std::isfinite (rate) ? std::clamp (rate * 0.01f, 0.0f, 1.0f) : 0.0f;
        // 1600 samples between targets at the slowest rate, 120 at the fastest, at 44.1 kHz.
        constexpr float slowestInterval = 1600.0f, intervalRange = 1480.0f;
        // Never draw more often than every 8 samples.
        constexpr int shortestInterval = 8;
        stepInterval = std::max ((int) ((slowestInterval - intervalRange * v) * (float) (sampleRate / 44100.0)), shortestInterval);
    }
} // namespace tharnly
