/*
 * Builds a drawer of one mode box and five overlay knobs that share a single look, binds them by
 * the ids in controls(), and places them from that same table whenever the drawer is resized.
 */
#include "editor/drawers/QualityDrawer.h"

#include "processor/Parameters.h"

#include <BinaryData.h>

namespace tharnly
{
    namespace
    {
        const DrawerPanelStyle qualityPanel { 860, 422, 10.0f, juce::Colour (0xff0a0703), BinaryData::drawer_quality_png, BinaryData::drawer_quality_pngSize };

        const ChoiceColours modeColours { juce::Colour (0xff241708), juce::Colour (0xfff0c876), juce::Colour (0xff7e5c26), juce::Colour (0xfff0c876),
                                          juce::Colour (0xff1a1206), juce::Colour (0xffead3a0), juce::Colour (0xff6a4e1e), std::nullopt };
        const juce::Colour valueTextColour (0xfff3ce86);
    } // namespace

    QualityDrawer::QualityDrawer (juce::AudioProcessorValueTreeState& state)
        : DrawerFrame (qualityPanel)
    {
        addChoiceBox (modeBox, qualityModeItems(), modeColours, knobLaf);

        knobLaf.overlayMode = true;
        knobLaf.pointerLength = 0.48f;
        knobLaf.ringRadius = 0.70f;
        knobLaf.ringWidth = 0.18f;
        for (auto* knob : { &bodyKnob, &antiThinKnob, &smoothKnob, &recoverKnob, &transientKnob })
            addKnob (*knob, knobLaf, valueTextColour, true);

        // The mode box got its items above, so its choices are in place before the parameter is
        // bound to it.
        bindings.bind (state, controls());
        addCloseButton (closeButton);
    }

    QualityDrawer::~QualityDrawer()
    {
        releaseLooks();
    }

    // The knobs' left edges step by 167, 168, 167 and 172 units, so each x is given by itself and
    // cannot be worked out from one spacing.
    std::vector<DrawerControl> QualityDrawer::controls()
    {
        // The knob row starts exactly where the combo box ends.
        return {
            { closeButton, { 753, 46, 83, 28 }, nullptr },
            { modeBox, { 48, 157, 281, 34 }, "sliderQualityMode" },
            { bodyKnob, { 43, 191, 116, 177 }, "pitchBody" },
            { antiThinKnob, { 210, 191, 116, 177 }, "antiThin" },
            { smoothKnob, { 378, 191, 116, 177 }, "pitchSmooth" },
            { recoverKnob, { 545, 191, 116, 177 }, "analogRecover" },
            { transientKnob, { 717, 191, 116, 177 }, "transientHold" },
        };
    }

    void QualityDrawer::resized()
    {
        placeControls (controls());
        // The order counts: each call puts its component above the one before, so the close button
        // ends up in front of the mode box. Neither call takes the keyboard focus.
        modeBox.toFront (false);
        closeButton.toFront (false);
    }
} // namespace tharnly
