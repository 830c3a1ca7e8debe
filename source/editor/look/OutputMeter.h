#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tharnly
{
    /** Two 16-segment level bars, IN and OUT, with a dB scale. The editor's timer raises the levels (max
        hold of the processor's peaks); the meter lets them fall on its own 33 ms timer. */
    class OutputMeter : public juce::Component,
                        private juce::Timer
    {
    public:
        OutputMeter();
        ~OutputMeter() override;

        /** Linear peak amplitudes, 1 = full scale. */
        float inputLevel = 0.0f;
        float outputLevel = 0.0f;

        /** Max-holds fresh peaks into the levels; a peak that is not a finite number counts as silence. */
        void raiseLevels (float inputPeak, float outputPeak) noexcept;
        /** One step of the fall (what the timer does); repaints only while a level still moves. */
        void decay();

        /** How many of the 16 segments a level lights (3 dB a segment, full scale lights all). */
        static int litSegments (float level) noexcept;

        void paint (juce::Graphics&) override;

        /** Where the meter draws, for a meter of the given size: the two bars side by side, each over its
            caption, and the scale's marks beside them (both texts of the "0" mark, left and right). */
        struct Layout
        {
            juce::Rectangle<float> inBar, outBar;
            juce::Rectangle<int> inCaption, outCaption;
            int width;
            float meterTop, meterBottom;
            juce::Rectangle<int> markLeft (float db) const;
            juce::Rectangle<int> markRight (float db) const;
            float heightOf (float db) const;
        };
        static Layout layoutFor (int width, int height) noexcept;

    private:
        void timerCallback() override { decay(); }

        JUCE_DECLARE_NON_COPYABLE (OutputMeter)
    };
} // namespace tharnly
