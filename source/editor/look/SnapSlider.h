#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tharnly
{
    /** A fader that, while snapping is on, snaps a user's gesture to the nearest of its marked values. */
    class SnapSlider : public juce::Slider
    {
    public:
        struct Tick
        {
            double value = 0.0; // in the slider's own units
            juce::String label;
            bool major = false; // labelled and emphasised
        };

        bool snapEnabled = false;
        std::vector<Tick> ticks;

        double snapValue (double attemptedValue, DragMode) override;
    };

    /** Musical intervals from two octaves down to two octaves up, in semitones. */
    std::vector<SnapSlider::Tick> makeSemitoneTicks();
    /** The speed ratios 1/4 to 4x, in semitones. */
    std::vector<SnapSlider::Tick> makeSpeedRatioTicks();
} // namespace tharnly
