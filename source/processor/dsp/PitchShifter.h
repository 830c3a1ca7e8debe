#pragma once

#include "processor/dsp/DelayRing.h"
#include "processor/dsp/Smoothing.h"

#include <array>

namespace tharnly
{
    /** The pitch shifter. For now a plain delay of its read distance, half a window behind. */
    class PitchShifter
    {
    public:
        void prepare (double sampleRate)
        {
            rate = sampleRate;
            const auto window = juce::jmax (0.05 * sampleRate, 512.0);
            readDelay = (int) (window / 2.0 + 4.0);
            for (auto& ring : rings)
                ring.setSize (16 + 2 * (int) window);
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

        void advancePhase (float /*pitchRatio*/) noexcept {}

        float processSample (int channel, float x) noexcept
        {
            return rings[(size_t) channel].pushAndRead (x, readDelay);
        }

        int getReadDelay() const noexcept { return readDelay; }

        float targetRatio = 1.0f;
        LinearSmoother ratioSmoother;
        float pitchBlend = 1.0f;
        int qualityMode = 1;

    private:
        double rate = 44100.0;
        int readDelay = (int) (0.05 * 44100.0 / 2.0 + 4.0);
        std::array<DelayRing, 2> rings;
    };
} // namespace tharnly
