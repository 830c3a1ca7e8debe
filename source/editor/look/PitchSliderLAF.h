#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tharnly
{
    /**
        The look of the speed and pitch faders: a recessed track on the right, a scale on the left (the
        slider's own ticks while it snaps, a fixed semitone scale otherwise), a fill from zero to the value
        and the thumb picture (or a drawn thumb without it).
    */
    class PitchSliderLAF : public juce::LookAndFeel_V4
    {
    public:
        PitchSliderLAF();

        void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                               float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
        void drawLabel (juce::Graphics&, juce::Label&) override;
        /** How far the travel keeps from each end of the fader: the whole thumb with its shadow stays inside. */
        int getSliderThumbRadius (juce::Slider&) override;

        /** The thumb's rectangle, shadow included, for a fader of this width with its value at sliderPos. */
        juce::Rectangle<float> thumbArea (float faderWidth, float sliderPos) const;

        /** The decoded fader thumb picture; null until the editor installs the artwork. */
        juce::Image faderThumb;

    private:
        struct ThumbShape
        {
            float x, width, height;
            float shadowShift, shadowDrop; // how far the shadow lies right of and below the body
        };
        ThumbShape thumbShape (float left, float zone) const;

        void drawSnapScale (juce::Graphics&, int x, float trackX, float labelRight, const juce::Slider&,
                            const std::function<float (double)>& positionOf);
        void drawFixedScale (juce::Graphics&, int x, int y, int height, float trackX, float labelRight, const juce::Slider&);
        void drawThumbPicture (juce::Graphics&, float left, float zone, float sliderPos, bool snapOn);
        void drawThumbShape (juce::Graphics&, float left, float zone, float sliderPos, bool snapOn);

        const juce::Font zeroFontActive, zeroFont, tickFontActive, tickFont, scaleZeroFont, scaleFont, valueFont;

        JUCE_DECLARE_NON_COPYABLE (PitchSliderLAF)
    };
} // namespace tharnly
