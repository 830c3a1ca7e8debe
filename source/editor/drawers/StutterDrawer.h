#pragma once

#include "editor/drawers/DrawerFrame.h"
#include "editor/look/FolderKnobLAF.h"
#include "editor/look/LEDButton.h"
#include "editor/look/SyncDivisionKnobBinding.h"
#include "editor/look/VellKnob.h"

namespace tharnly
{
    class OrvexProcessor;

    /** The stutter and recycle drawer: STUTTER and SYNC switches, the recycle mode, and the RATE and BLEND
        knobs over the knobs printed on the panel. RATE shows milliseconds, or a tempo division while SYNC is
        on; the drawer keeps it and its caption current from its timer and whenever it is shown. */
    class StutterDrawer : public DrawerFrame,
                          private juce::Timer
    {
    public:
        explicit StutterDrawer (OrvexProcessor&);
        ~StutterDrawer() override;

        static constexpr juce::uint32 accentColour = 0xff5fb4e8;
        static constexpr int timerMs = 33;

        std::vector<DrawerControl> controls() override;
        void resized() override;
        void visibilityChanged() override;
        void timerCallback() override;

        /** RATE's caption with the unit the knob counts in: milliseconds, or note values while SYNC is on. */
        juce::String rateCaption() const;
        /** Where RATE's caption is painted, in the drawer. */
        juce::Rectangle<int> rateCaptionArea() const;

        const juce::Colour accent { accentColour };
        OrvexProcessor& processor;
        juce::AudioProcessorValueTreeState& apvts;
        FolderKnobLAF knobLaf { accent };
        LEDButton stutterLed { "STUTTER" };
        LEDButton syncLed { "SYNC" };
        juce::ComboBox modeBox;
        VellKnob rateKnob { "RATE (ms)" };
        VellKnob blendKnob { "BLEND" };
        juce::TextButton closeButton;

    private:
        void paintOverPanel (juce::Graphics&) override;
        void refreshRate();

        DrawerBindings bindings;
        bool rateCaptionInTempo = false; // the mode RATE's caption was last painted for
        std::unique_ptr<SyncDivisionKnobBinding> rateBinding; // last: it goes first

        JUCE_DECLARE_NON_COPYABLE (StutterDrawer)
    };
} // namespace tharnly
