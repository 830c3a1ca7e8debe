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
        /** While snapping, a wheel notch moves to the next tick in its direction: JUCE's small wheel step
            would be snapped straight back. Otherwise the wheel works as on any slider. */
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

        /** The first tick beyond value in the direction (above for a positive one); value itself when there
            is none. */
        double nextTick (double value, int direction) const;

    private:
        juce::Time lastWheelTime;
    };

    /** Musical intervals from two octaves down to two octaves up, in semitones. */
    std::vector<SnapSlider::Tick> makeSemitoneTicks();
    /** The speed ratios 1/4 to 4x, in semitones. */
    std::vector<SnapSlider::Tick> makeSpeedRatioTicks();
} // namespace tharnly
