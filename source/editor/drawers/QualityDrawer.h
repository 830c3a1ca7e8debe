#pragma once

#include "editor/drawers/DrawerFrame.h"
#include "editor/look/FolderKnobLAF.h"
#include "editor/look/VellKnob.h"

namespace tharnly
{
    /** The pitch quality drawer: the quality mode and five knobs (BODY, ANTI-THIN, SMOOTH, RECOVER,
        TRANSIENT) whose pointers and value rings are drawn over the knobs printed on the panel. */
    class QualityDrawer : public DrawerFrame
    {
    public:
        explicit QualityDrawer (juce::AudioProcessorValueTreeState&);
        ~QualityDrawer() override;

        static constexpr juce::uint32 accentColour = 0xffefc170;

        std::vector<DrawerControl> controls() override;
        void resized() override;

        FolderKnobLAF knobLaf { juce::Colour (accentColour) };
        juce::ComboBox modeBox;
        VellKnob bodyKnob { "BODY" };
        VellKnob antiThinKnob { "ANTI-THIN" };
        VellKnob smoothKnob { "SMOOTH" };
        VellKnob recoverKnob { "RECOVER" };
        VellKnob transientKnob { "TRANSIENT" };
        juce::TextButton closeButton;

    private:
        DrawerBindings bindings;

        JUCE_DECLARE_NON_COPYABLE (QualityDrawer)
    };
} // namespace tharnly
