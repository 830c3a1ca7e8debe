#pragma once

#include "editor/drawers/DrawerFrame.h"
#include "editor/look/FolderKnobLAF.h"
#include "editor/look/VellKnob.h"

namespace tharnly
{
    /** The jitter drawer: four whole knobs (DEPTH, RATE, TRANSIENT, BLEND) drawn by the look in the panel's wells. */
    class JitterDrawer : public DrawerFrame
    {
    public:
        explicit JitterDrawer (juce::AudioProcessorValueTreeState&);
        ~JitterDrawer() override;

        static constexpr juce::uint32 accentColour = 0xffb27ce6;

        std::vector<DrawerControl> controls() override;
        void resized() override;

        FolderKnobLAF knobLaf { juce::Colour (accentColour) };
        VellKnob depthKnob { "DEPTH" };
        VellKnob rateKnob { "RATE" };
        VellKnob transientKnob { "TRANSIENT" };
        VellKnob blendKnob { "BLEND" };
        juce::TextButton closeButton;

    private:
        DrawerBindings bindings;

        JUCE_DECLARE_NON_COPYABLE (JitterDrawer)
    };
} // namespace tharnly
