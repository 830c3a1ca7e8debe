#pragma once

#include "processor/dsp/DelayRing.h"

#include <array>
#include <cmath>

namespace tharnly
{
    /** Jitter: a short modulated delay. For now a plain delay of its base length. */
    class JitterDelay
    {
    public:
        void prepare (double sampleRate)
        {
            baseDelay = std::round ((float) (0.0015 * sampleRate));
            for (auto& ring : rings)
                ring.setSize ((int) baseDelay + 64);
        }

        void reset()
        {
            for (auto& ring : rings)
                ring.clear();
        }

        void setRate (float /*ratePercent*/) noexcept {}

        float processSample (int channel, float x) noexcept
        {
            return rings[(size_t) channel].pushAndRead (x, (int) baseDelay);
        }

        float getBaseDelay() const noexcept { return baseDelay; }

        float depth = 0.0f;
        bool active = false;
        float transient = 0.0f;
        float blendTarget = 1.0f;
        float sidechainTarget = 1.0f;

    private:
        float baseDelay = 66.0f;
        std::array<DelayRing, 2> rings;
    };
} // namespace tharnly
