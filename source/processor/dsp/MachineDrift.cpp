#include "processor/dsp/MachineDrift.h"

#include "processor/dsp/Smoothing.h"

#include <algorithm>

namespace tharnly
{
    void MachineDrift::prepare (double newSampleRate)
    {
        sampleRate = newSampleRate;
        // Longest delay 11 ms.
        baseDelay = baseDelayAt (sampleRate);
        maxDelay = (float) (sampleRate * 0.011);
        // Four spare samples beyond the longest delay for the interpolating read.
        ringLength = (int) (sampleRate * 0.011) + 4;
        for (auto& ring : rings)
            ring.assign ((size_t) ringLength, 0.0f);

        toneDepthCoef = onePoleFromTime (sampleRate, 0.01); // 10 ms drift-tone glide
        reset();
    }

    void MachineDrift::reset() noexcept
    {
        for (auto& ring : rings)
            std::fill (ring.begin(), ring.end(), 0.0f);
        writeIndex = {};
        wowPhase = {};
        flutterPhase = {};
        delayOffset = {};
        wowDepthSmoothed = 0.0f;
        flutterDepthSmoothed = 0.0f;
        toneDepthSmoothed = 0.0f;
        sampleDelay = baseDelay;
    }
} // namespace tharnly
