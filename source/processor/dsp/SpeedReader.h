#pragma once

#include "processor/dsp/DelayRing.h"
#include "processor/dsp/Smoothing.h"

#include <array>

namespace tharnly
{
    /** The varispeed reader with stutter and recycle. For now a plain look-behind of 512 samples. */
    class SpeedReader
    {
    public:
        /** How far behind the write position the reader plays at unity. */
        static constexpr int lookBehind = 512;

        void prepare (double sampleRate)
        {
            rate = sampleRate;
            for (auto& ring : rings)
                ring.setSize ((int) (3.0 * sampleRate) + 4);
            initSmoother (ratioSmoother, sampleRate, 0.04, 1.0f);
        }

        void reset()
        {
            for (auto& ring : rings)
                ring.clear();
            ratioSmoother.setCurrentAndTargetValue (targetRatio);
        }

        void setGlideMs (float milliseconds)
        {
            const auto current = ratioSmoother.getCurrentValue();
            ratioSmoother.reset (rate, juce::jmax (0.0f, milliseconds) * 0.001);
            ratioSmoother.setCurrentAndTargetValue (current);
            ratioSmoother.setTargetValue (targetRatio);
        }

        void clearQualityState() noexcept {}

        float processSample (int channel, float x, double /*ratio*/) noexcept
        {
            return rings[(size_t) channel].pushAndRead (x, lookBehind);
        }

        int getRingLength() const noexcept { return rings[0].getLength(); }

        float targetRatio = 1.0f;
        LinearSmoother ratioSmoother;
        float speedBlend = 1.0f;
        int qualityMode = 1;
        int stutterMode = 1;
        int recycleMode = 0;
        float recycleBlend = 0.0f;
        double loopLength = 0.0;

    private:
        double rate = 44100.0;
        std::array<DelayRing, 2> rings;
    };
} // namespace tharnly
