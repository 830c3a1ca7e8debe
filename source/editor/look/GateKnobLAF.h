#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace tharnly
{
    /**
        The gate drawer's knobs. With the panel rendering, every knob shows the one knob face the rendering
        holds, cut out and turned with the value; without it, a plain painted knob. Either way a brass scale
        runs round the face, so knobs that move with the echo routing carry their scale with them.
    */
    class GateKnobLAF : public juce::LookAndFeel_V4
    {
    public:
        /** gatePanel: the panel rendering (a null image gives the plain knob). */
        explicit GateKnobLAF (juce::Image gatePanel);
        ~GateKnobLAF() override;

        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float position,
                               float startAngle, float endAngle, juce::Slider&) override;

        /** A knob without a text box turns its face in the gate layout's face square, centred across the
            slider and the layout's face drop below its top; the slider's rest (a margin, the value box
            painted under the face) is no part of the face but still takes the mouse. */
        juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

        /** The knob range the rendering's face is drawn for: upright, its pointer shows the start angle. */
        static constexpr float startAngle = 1.2f * juce::MathConstants<float>::pi;
        static constexpr float endAngle = 2.8f * juce::MathConstants<float>::pi;

        /** The face's diameter as a share of the slider's smaller side. */
        static constexpr float faceShare = 0.82f;

        juce::Image gatePanel;

    private:
        /** One knob's face as last drawn, at the screen's pixel scale: a knob that has not moved is copied. */
        struct TurnedFace
        {
            float turn = 0.0f, scale = 0.0f;
            juce::Image image;
        };

        void drawFace (juce::Graphics&, const juce::Slider&, juce::Rectangle<float> face, float fromAngle, float turn);
        void renderTurnedFace (juce::Graphics&, juce::Rectangle<float> face, float turn) const;
        static void drawPlainKnob (juce::Graphics&, juce::Rectangle<float> face, float angle);
        static void drawScale (juce::Graphics&, juce::Point<float> centre, float side, float startAngle, float endAngle);

        std::map<const juce::Slider*, TurnedFace> turnedFaces;

        JUCE_DECLARE_NON_COPYABLE (GateKnobLAF)
    };
} // namespace tharnly
