/*
 * Forwards each call to one live editor, holding only a reference to it, so tests see and change
 * the editor's real state. Reads return its members or results, while the action calls run the
 * editor's own handlers directly on the calling thread. Rebuilding the gate drawer is different:
 * it replaces an object the editor owns, so references taken from the old drawer become invalid.
 */
#pragma once

#include "editor/OrvexEditor.h"

namespace tharnly
{
    /** The editor's inner workings for tests and the snapshot program: what a user reaches by clicking,
        and what the timers and painters read. */
    class EditorTestAccess
    {
    public:
        // The editor has to outlive this object.
        explicit EditorTestAccess (OrvexEditor& editorToUse) : editor (editorToUse) {}

        OrvexEditor::ScaleCanvas& canvas() { return editor.canvas; }
        // Returned by value, so the list itself does not follow later changes in the editor.
        std::vector<OrvexEditor::MainPanelWidget> mainPanelWidgets() { return editor.mainPanelWidgets(); }
        static std::vector<juce::Rectangle<float>> panelScrews() { return OrvexEditor::panelScrews(); }
        const std::vector<OrvexEditor::DrawerTab>& tabs() const { return editor.tabs; }
        const juce::String& selectedTab() const { return editor.selectedTab; }
        int hoveredTab() const { return editor.hoveredTab; }
        std::vector<OrvexEditor::SectionDrawer> sectionDrawers() const { return editor.sectionDrawers(); }
        bool hasVaultDrawer() const { return editor.hasVaultDrawer(); }
        // Null while the editor holds no vault drawer.
        VaultDrawer* vaultDrawer() { return editor.vaultDrawer.get(); }
        HeaderAnimation& headerAnimation() { return editor.headerAnimation; }
        /** The briefing, while the editor made one (it stays, hidden, once closed); else null. */
        CaseFileOverlay* briefing() { return editor.briefingOverlay.get(); }

        void selectDrawer (const juce::String& name) { editor.selectDrawer (name); }
        // Runs one timer step at once, so a test can advance the editor without waiting for a real
        // timer.
        void tick() { editor.timerCallback(); }
        void stepPreset (int delta) { editor.stepPreset (delta); }
        void choosePreset (int index) { editor.choosePreset (index); }

        bool safetyLampOn() const { return editor.safetyLampOn; }
        float recordingGlow() const { return editor.recordingGlow; }
        float glowPhase() const { return editor.glowPhase; }

        juce::ComboBox& presetBox() { return editor.presetBox; }
        OutputMeter& outputMeter() { return editor.outputMeter; }
        SnapSlider& speedFader() { return editor.speedFader; }
        SnapSlider& pitchFader() { return editor.pitchFader; }
        PitchDisplay& speedDisplay() { return editor.speedDisplay; }
        PitchDisplay& pitchDisplay() { return editor.pitchDisplay; }
        LEDButton& gridButton() { return editor.gridButton; }
        LEDButton& musButton() { return editor.musButton; }
        LEDButton& musicalButton() { return editor.musicalButton; }
        LEDButton& noiseScButton() { return editor.noiseScButton; }
        LEDButton& jitterScButton() { return editor.jitterScButton; }
        juce::TextButton& classicButton() { return editor.classicButton; }
        juce::TextButton& openVaultButton() { return editor.openVaultButton; }
        VellKnob& thresholdKnob() { return editor.thresholdKnob; }
        LEDButton& deltaButton() { return editor.deltaButton; }
        VellKnob& releaseKnob() { return editor.releaseKnob; }
        SquareKnobLAF& knobLook() { return editor.squareKnobLaf; }
        PitchSliderLAF& faderLook() { return editor.pitchSliderLaf; }

        // Requires an existing drawer, as the pointer is not checked. Fetch it again after
        // rebuildGateDrawer.
        GateDrawer& gateDrawer() { return *editor.gateDrawer; }
        /** Builds the gate drawer again from other pictures (missing ones give its painted panel). */
        void rebuildGateDrawer (const GateArtwork& artwork)
        {
            // The callback and the parent are taken first, because the assignment below destroys
            // the old drawer. That drawer must already sit in a parent, which is used unchecked.
            auto onClose = editor.gateDrawer->onClose;
            auto* parent = editor.gateDrawer->getParentComponent();
            // The new drawer is fully constructed before the old one is deleted, so for a moment
            // both exist on the same processor.
            editor.gateDrawer = std::make_unique<GateDrawer> (editor.orvexProcessor, artwork);
            editor.gateDrawer->onClose = onClose;
            // Adds the drawer without making it visible, so a test that needs it on screen has to
            // show it.
            parent->addChildComponent (*editor.gateDrawer);
            // A new component has empty bounds; these cover the full design area from its origin.
            editor.gateDrawer->setBounds (0, 0, OrvexEditor::designWidth, OrvexEditor::designHeight);
        }

    private:
        OrvexEditor& editor;
    };
} // namespace tharnly
