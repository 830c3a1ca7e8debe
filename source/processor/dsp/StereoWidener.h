#pragma once

#include "processor/dsp/Smoothing.h"

#include "processor/dsp/TptFilter.h"

#include <array>
#include <vector>

namespace tharnly
{
    /** A Schroeder allpass section on a plain delay line: decorrelates without colouring the level. */
    struct AllpassDelay
    {
        std::vector<float> line;
        int index = 0;
        float coefficient = 0.5f;

        void prepare (int length, float allpassCoefficient)
        {
            line.assign ((size_t) juce::jmax (1, length), 0.0f);
            index = 0;
            coefficient = allpassCoefficient;
        }

        void reset() noexcept
        {
            std::fill (line.begin(), line.end(), 0.0f);
            index = 0;
        }

        float processSample (float x) noexcept
        {
            if (line.empty())
                return x;

            const auto v = line[(size_t) index] - coefficient * x;
            line[(size_t) index] = x + coefficient * v;
            if (++index >= (int) line.size())
                index = 0;
            return v;
        }
    };

    /** Mid/side width after the chain: 0 is mono, 0.5 leaves the pair alone, above 0.5 the side grows
        and a decorrelated, high-passed copy of the mid is added to it. */
    class StereoWidener
    {
    public:
        /** Width that leaves the signal untouched. */
        static constexpr float neutralWidth = 0.5f;

        /** Width for the Stereo Width setting (percent) at a mix (percent): a dry mix always hears neutral width. */
        static float widthFor (float stereoWidthPercent, float mixPercent) noexcept
        {
            const auto wet = clamp01 (mixPercent * 0.01f);
            // 50 % is the neutral setting of the control.
            return clamp01 (((stereoWidthPercent - 50.0f) * wet + 50.0f) * 0.01f);
        }

        void prepare (double newSampleRate)
        {
            sampleRate = newSampleRate;

            // Allpass lengths at 44.1 kHz (mutually prime, 3 to 9 ms) and their coefficients.
            constexpr std::array<double, 3> lengthsAt44k { 142.0, 277.0, 379.0 };
            constexpr std::array<float, 3> coefficients { 0.55f, 0.62f, 0.5f };
            constexpr double referenceRate = 44100.0;
            for (size_t k = 0; k < allpasses.size(); ++k)
            {
                const auto length = (int) std::nearbyint (sampleRate * lengthsAt44k[k] / referenceRate);
                allpasses[k].prepare (length, coefficients[k]);
            }

            highpass.setResponse (TptFilter::Response::highpass);
            highpass.setCutoffFrequency (highpassHz);
            highpass.setResonance (resonance);
            highpass.prepare (sampleRate);

            // Width ramp: 20 ms.
            initSmoother (widthSmoother, sampleRate, 0.02, neutralWidth);
        }

        /** Clears the allpass lines and the high-pass; the width is a setting and stays. */
        void reset() noexcept
        {
            for (auto& section : allpasses)
                section.reset();
            highpass.reset();
        }

        void setWidthTarget (float width) noexcept { widthSmoother.setTargetValue (clamp01 (width)); }

        /** True while the pair would pass unchanged: no ramp running and the width at exactly 0.5. */
        bool isNeutral() const noexcept
        {
            return ! widthSmoother.isSmoothing()
                && widthSmoother.getCurrentValue() == neutralWidth
                && widthSmoother.getTargetValue() == neutralWidth;
        }

        float getWidthTarget() const noexcept { return widthSmoother.getTargetValue(); }

        /** Widens a stereo pair in place; leaves it unchanged while neutral. */
        void process (float* left, float* right, int numSamples) noexcept
        {
            if (isNeutral())
            {
                // The decorrelated mid keeps following the signal while it is not heard: started from
                // silence (or from audio of the last time it ran) it would step once the start had passed
                // through the allpass lines, some 800 samples after the width left neutral.
                for (int i = 0; i < numSamples; ++i)
                    decorrelatedMid (0.5f * (left[i] + right[i]));
                return;
            }

            for (int i = 0; i < numSamples; ++i)
            {
                const auto width = widthSmoother.getNextValue();
                const auto mid = 0.5f * (left[i] + right[i]);
                const auto air = decorrelatedMid (mid);

                const auto excess = juce::jmax (width - neutralWidth, 0.0f) * 2.0f;
                // Level of the decorrelated mid in the side, and the trim that keeps the loudness steady.
                constexpr float airLevel = 0.7f, widenedTrim = 0.08f;
                const auto side = 0.5f * (left[i] - right[i]) * 2.0f * width + airLevel * air * excess;
                const auto scale = 1.0f - widenedTrim * excess;

                left[i] = scale * (mid + side);
                right[i] = scale * (mid - side);
            }
        }

    private:
        /** The mid through the allpass chain and the high-pass. */
        float decorrelatedMid (float mid) noexcept
        {
            auto diffused = mid;
            for (auto& section : allpasses)
                diffused = section.processSample (diffused);
            return highpass.processSample (diffused);
        }

        /** Corner of the decorrelated mid: keeps the bass centred. */
        static constexpr float highpassHz = 150.0f;
        static constexpr float resonance = 0.707f;

        double sampleRate = 44100.0;
        std::array<AllpassDelay, 3> allpasses;
        TptFilter highpass;
        LinearSmoother widthSmoother;
    };
} // namespace tharnly
