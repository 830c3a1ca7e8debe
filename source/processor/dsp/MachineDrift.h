#pragma once

#include "processor/dsp/DelayRing.h"

#include <array>
#include <cmath>

namespace tharnly
{
    /** Wow, flutter and drift tone, the same on both channels. For now a plain delay of its base length. */
    class MachineDrift
    {
    public:
        void prepare (double sampleRate)
        {
            baseDelay = std::round ((float) (0.005 * sampleRate));
            maxDelay = (float) (0.011 * sampleRate);
            for (auto& ring : rings)
                ring.setSize ((int) (0.011 * sampleRate) + 4);
        }

        void reset()
        {
            for (auto& ring : rings)
                ring.clear();
        }

        /** Advances the LFOs and depth smoothing once per sample. */
        void advance() noexcept {}

        float processSample (int channel, float x) noexcept
        {
            return rings[(size_t) channel].pushAndRead (x, (int) baseDelay);
        }

        /** This sample's delay beyond the base delay, which the dry path follows. */
        float getDelayOffset (int /*channel*/) const noexcept { return 0.0f; }

        float getBaseDelay() const noexcept { return baseDelay; }
        float getMaxDelay() const noexcept { return maxDelay; }

        float wowDepth = 0.0f, flutterDepth = 0.0f, wowRate = 0.5f, flutterRate = 6.0f, toneDepth = 0.0f;

    private:
        float baseDelay = 220.0f;
        float maxDelay = 485.0f;
        std::array<DelayRing, 2> rings;
    };
} // namespace tharnly
