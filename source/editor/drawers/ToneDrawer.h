#pragma once

#include "editor/drawers/DrawerFrame.h"
#include "editor/look/FolderKnobLAF.h"
#include "editor/look/VellKnob.h"

namespace tharnly
{
    /** The tone models' drawer: the model, the AMOUNT knob over its printed knob, and a needle meter of the
        output level that the editor feeds while the drawer shows and the drawer's own timer eases. */
    class ToneDrawer : public DrawerFrame,
                       private juce::Timer
    {
    public:
        explicit ToneDrawer (juce::AudioProcessorValueTreeState&);
        ~ToneDrawer() override;

        static constexpr juce::uint32 accentColour = 0xff6fc4ec;
        static constexpr int timerMs = 33;

        /** The level the needle heads for and the level it shows, in VU decibels (0 VU is -20 dBFS). */
        float meterTargetDb = -20.0f;
        float meterDisplayDb = -20.0f;

        /** The needle's angle in degrees from straight up, clockwise, for a level in VU decibels. */
        static float needleAngleDegrees (float levelDb) noexcept;
        /** The meter window the needle is clipped to (and the only part a moving needle repaints). */
        juce::Rectangle<int> meterWindow() const noexcept;
        juce::Point<float> needlePivot() const noexcept;
        float needleLength() const noexcept;

        std::vector<DrawerControl> controls() override;
        void resized() override;
        void timerCallback() override;

        FolderKnobLAF knobLaf { juce::Colour (accentColour) };
        juce::ComboBox modelBox;
        VellKnob amountKnob { "AMOUNT" };
        juce::TextButton closeButton;

    private:
        void paintOverPanel (juce::Graphics&) override;

        DrawerBindings bindings;

        JUCE_DECLARE_NON_COPYABLE (ToneDrawer)
    };
} // namespace tharnly
