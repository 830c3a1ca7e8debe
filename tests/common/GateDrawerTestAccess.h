/*
 * Reaches into one live gate drawer through a reference, so tests can read what it last metered or
 * applied and operate its real controls. Nothing is cached here: each call looks at the drawer as
 * it is at that moment, and the drawer must outlive this object.
 */
#pragma once

#include "editor/drawers/GateDrawer.h"

namespace tharnly
{
    /** The gate drawer's inner workings for tests: its timer, what it last applied, and its controls. */
    class GateDrawerTestAccess
    {
    public:
        explicit GateDrawerTestAccess (GateDrawer& drawerToUse) : drawer (drawerToUse) {}

        float heldReductionDb() const { return drawer.grHoldDb; }
        // Refers to the drawer's own reading, so a test comparing before and after needs to copy
        // it.
        const GateMeterReading& meter() const { return drawer.meter; }
        bool autoApplied() const { return drawer.lastAutoThresh; }
        bool hasRendering() const { return drawer.panelImage.isValid(); }
        const juce::Image& fallbackImage() const { return drawer.fallbackImage; }

        /** Every knob, found by the caption it was made with ("THRESHOLD", "R TIME"...). */
        VellKnob& knob (const juce::String& caption)
        {
            // The first knob whose caption matches exactly, including case, is returned.
            for (auto* knob : drawer.allKnobs())
                if (knob->captionLabel.getText() == caption)
                    return *knob;
            // An unknown caption is a mistake in the test. The threshold knob is returned only
            // because a reference must refer to something, so where assertions are off the test
            // carries on with that knob.
            jassertfalse;
            return drawer.thresholdKnob;
        }
        // The array is a copy, but its pointers lead to the drawer's own knobs.
        std::array<VellKnob*, 19> allKnobs() { return drawer.allKnobs(); }
        std::vector<VellKnob*> visibleKnobs() { return drawer.visibleKnobs(); }

        juce::ComboBox& detectorBox() { return drawer.detectorBox; }
        juce::ComboBox& delayModeBox() { return drawer.delayModeBox; }
        juce::ComboBox& delayRoutingBox() { return drawer.delayRoutingBox; }
        LEDButton& listenLed() { return drawer.listenLed; }
        LEDButton& autoLed() { return drawer.autoLed; }
        LEDButton& syncLed() { return drawer.syncLed; }
        LEDButton& linkLed() { return drawer.linkLed; }
        juce::TextButton& gateLampButton() { return drawer.gateLampButton; }
        juce::TextButton& delayLampButton() { return drawer.delayLampButton; }
        juce::TextButton& closeButton() { return drawer.closeButton; }
        // Both bindings are dereferenced unchecked, so they must exist when asked for.
        SyncDivisionKnobBinding& timeBinding() { return *drawer.delayTimeBinding; }
        SyncDivisionKnobBinding& rightTimeBinding() { return *drawer.delayTimeRBinding; }

    private:
        GateDrawer& drawer;
    };
} // namespace tharnly
