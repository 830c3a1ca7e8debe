#pragma once

#include "editor/drawers/DrawerFrame.h"
#include "editor/look/FolderKnobLAF.h"
#include "editor/look/VellKnob.h"

namespace tharnly
{
    /** The noise bed's drawer: the noise type and three knobs (AMOUNT, HIGH PASS, LOW PASS) whose pointers
        and value rings are drawn over the knobs printed on the panel. */
    class NoiseDrawer : public DrawerFrame
    {
    public:
        explicit NoiseDrawer (juce::AudioProcessorValueTreeState&);
        ~NoiseDrawer() override;

        static constexpr juce::uint32 accentColour = 0xffe87bb6;

        std::vector<DrawerControl> controls() override;
        void resized() override;

        FolderKnobLAF knobLaf { juce::Colour (accentColour) };
        juce::ComboBox noiseTypeBox;
        VellKnob amountKnob { "AMOUNT" };
        VellKnob highPassKnob { "HIGH PASS" };
        VellKnob lowPassKnob { "LOW PASS" };
        juce::TextButton closeButton;

    private:
        DrawerBindings bindings;

        JUCE_DECLARE_NON_COPYABLE (NoiseDrawer)
    };
} // namespace tharnly
