#pragma once

#include "editor/drawers/DrawerFrame.h"
#include "editor/look/FolderKnobLAF.h"
#include "editor/look/LEDButton.h"
#include "editor/look/VellKnob.h"

namespace tharnly
{
    /** The model filter's drawer: model and position in the chain, five whole knobs (CUTOFF, RES, DRIVE,
        MOVEMENT, MIX) and the ENABLE switch, under a faint green tint over the whole panel. */
    class FilterDrawer : public DrawerFrame
    {
    public:
        explicit FilterDrawer (juce::AudioProcessorValueTreeState&);
        ~FilterDrawer() override;

        static constexpr juce::uint32 accentColour = 0xff8ad457;
        static constexpr juce::uint32 tintColour = 0x0e4e8130;

        std::vector<DrawerControl> controls() override;
        void resized() override;

        FolderKnobLAF knobLaf { juce::Colour (accentColour) };
        juce::ComboBox modelBox;
        juce::ComboBox positionBox;
        VellKnob cutoffKnob { "CUTOFF" };
        VellKnob resKnob { "RES" };
        VellKnob driveKnob { "DRIVE" };
        VellKnob movementKnob { "MOVEMENT" };
        VellKnob mixKnob { "MIX" };
        LEDButton enableLed { "ENABLE" };
        juce::TextButton closeButton;

    private:
        void paintOverPanel (juce::Graphics&) override;

        DrawerBindings bindings;

        JUCE_DECLARE_NON_COPYABLE (FilterDrawer)
    };
} // namespace tharnly
