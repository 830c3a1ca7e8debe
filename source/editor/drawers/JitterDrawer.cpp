/*
 * Dresses four knobs and a close button on a fixed-size panel, with one table from controls()
 * supplying both the parameter ids the constructor binds and the rectangles resized() places, so
 * moving or rebinding a control is a change to one row.
 */
#include "editor/drawers/JitterDrawer.h"

#include <BinaryData.h>

namespace tharnly
{
    namespace
    {
        const DrawerPanelStyle jitterPanel { 860, 422, 12.0f, juce::Colour (0xff060409), BinaryData::drawer_jitter_png, BinaryData::drawer_jitter_pngSize };
        const juce::Colour valueTextColour (0xffdac6f2);
    } // namespace

    JitterDrawer::JitterDrawer (juce::AudioProcessorValueTreeState& state)
        : DrawerFrame (jitterPanel)
    {
        // The look keeps its defaults: whole knobs, nothing printed under them but their wells.
        for (auto* knob : { &depthKnob, &rateKnob, &transientKnob, &blendKnob })
            addKnob (*knob, knobLaf, valueTextColour, false);

        bindings.bind (state, controls());
        addCloseButton (closeButton);
    }

    JitterDrawer::~JitterDrawer()
    {
        // The looks are let go here, while knobLaf and the knobs still exist; the base class's
        // destructor runs only after these members are gone.
        releaseLooks();
    }

    std::vector<DrawerControl> JitterDrawer::controls()
    {
        return {
            { closeButton, { 748, 42, 86, 36 }, nullptr },
            { depthKnob, { 86, 134, 116, 223 }, "jitter" },
            { rateKnob, { 271, 134, 116, 223 }, "jitterRate" },
            { transientKnob, { 459, 134, 116, 223 }, "jitterTrans" },
            { blendKnob, { 649, 134, 116, 223 }, "jitterBlend" },
        };
    }

    void JitterDrawer::resized()
    {
        placeControls (controls());
        closeButton.toFront (false);
    }
} // namespace tharnly
