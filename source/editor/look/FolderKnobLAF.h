#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tharnly
{
    /**
        The knob look of the section drawers, tinted with one drawer's accent colour. In overlay mode it draws
        only a lit pointer and, on sliders whose "glowRing" property is set, glowing value rings over a knob
        that the drawer's panel picture prints; otherwise it draws a whole knob of its own. Labels are set in
        the monospaced face, combo boxes in the sans-serif one.
    */
    class FolderKnobLAF : public juce::LookAndFeel_V4
    {
    public:
        explicit FolderKnobLAF (juce::Colour accentColour);

        /** true: pointer and rings over a printed knob; false: a whole knob. */
        bool overlayMode = false;
        // In overlay mode, as fractions of the knob radius R (half the smaller side of the knob's area):
        float pointerLength = 0.55f;
        juce::Point<float> centreOffset; // where the printed knob's centre lies from the area's centre
        float ringRadius = 0.72f;
        float ringWidth = 0.22f;
        juce::Colour accent;

        /** The slider property that asks for the value rings in overlay mode. */
        static inline const juce::Identifier glowRingProperty { "glowRing" };

        juce::Font getLabelFont (juce::Label&) override;
        juce::Font getComboBoxFont (juce::ComboBox&) override;
        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float position, float startAngle,
                               float endAngle, juce::Slider&) override;

        /** Where the pointer and rings turn about in overlay mode, for a knob area. */
        juce::Point<float> overlayCentre (juce::Rectangle<float> area) const noexcept;

    private:
        void drawOverlay (juce::Graphics&, juce::Point<float> centre, float radius, float angle, float startAngle, float endAngle, bool withRings) const;
        void drawWholeKnob (juce::Graphics&, juce::Point<float> centre, float radius, float angle, float startAngle, float endAngle) const;

        JUCE_DECLARE_NON_COPYABLE (FolderKnobLAF)
    };
} // namespace tharnly
