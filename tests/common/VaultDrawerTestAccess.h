/*
 * Wraps one VaultDrawer by reference and forwards to its private members, so whatever a caller
 * does acts on the live drawer and not on a copy. Widgets come back as mutable references that can
 * be driven directly, while the loaded audio and file are const and the flags are plain values. A
 * getter shows the state at the moment it is called, so drive the drawer first, with tick,
 * selectRow or click, and read afterwards. The drawer has to outlive this object and every
 * reference taken from it.
 */
#pragma once

#include "editor/drawers/VaultDrawer.h"

namespace tharnly
{
    /** The vault drawer's insides for tests, the benchmark and the snapshot program: its widgets, its
        timer and what it has loaded. */
    class VaultDrawerTestAccess
    {
    public:
        explicit VaultDrawerTestAccess (VaultDrawer& drawerToUse) : drawer (drawerToUse) {}

        // Runs the timer's work at once on the calling thread, so a test advances the drawer one
        // tick at a time without a message loop or real waiting.
        void tick() { drawer.timerCallback(); }

        /** Selects a row as a click does (loading it). */
        void selectRow (int row) { drawer.captureList.selectRow (row); }
        // The list box reports -1 when no row is selected.
        int selectedRow() const { return drawer.captureList.getSelectedRow(); }

        juce::TextButton& captureButton() { return drawer.captureButton; }
        juce::TextButton& stopButton() { return drawer.stopButton; }
        juce::TextButton& playButton() { return drawer.playButton; }
        juce::TextButton& stopPreviewButton() { return drawer.stopPreviewButton; }
        juce::TextButton& loopButton() { return drawer.loopButton; }
        juce::TextButton& autoTrimButton() { return drawer.autoTrimButton; }
        juce::TextButton& resetButton() { return drawer.resetButton; }
        juce::TextButton& exportButton() { return drawer.exportButton; }
        juce::TextButton& folderButton() { return drawer.folderButton; }
        juce::TextButton& clearButton() { return drawer.clearButton; }
        juce::TextButton& closeButton() { return drawer.closeButton; }
        juce::TextButton& processButton() { return drawer.processButton; }
        juce::ComboBox& fadeInShapeBox() { return drawer.fadeInShapeBox; }
        juce::ComboBox& fadeOutShapeBox() { return drawer.fadeOutShapeBox; }
        juce::TextEditor& nameEditor() { return drawer.nameEditor; }
        juce::TextEditor& renameEditor() { return drawer.renameEditor; }
        juce::ListBox& captureList() { return drawer.captureList; }
        WaveformView& waveform() { return drawer.waveform; }
        VaultDrawer::DragZone& dragZone() { return drawer.dragZone; }
        juce::TooltipWindow& listTooltips() { return drawer.listTooltips; }

        /** Clicks a button the way a user does, through its click handler. */
        static void click (juce::Button& button)
        {
            // An empty handler must not be called, so a button without one is skipped. The call
            // bypasses mouse handling: it runs the handler of a disabled button too and does not
            // flip a toggle state by itself.
            if (button.onClick != nullptr)
                button.onClick();
        }

        // Refers to the drawer's own buffer, so copy it before an action if the old samples are
        // needed for a comparison.
        const juce::AudioBuffer<float>& loadedAudio() const { return drawer.loadedAudio; }
        int loadedLength() const { return drawer.loadedLength; }
        double loadedSampleRate() const { return drawer.loadedSampleRate; }
        const juce::File& selectedFile() const { return drawer.selectedFile; }
        bool loopOn() const { return drawer.loopOn; }
        bool processOn() const { return drawer.processOn; }
        bool editsDirty() const { return drawer.editsDirty; }
        int editsSaveCountdown() const { return drawer.editsSaveCountdown; }
        int renameRow() const { return drawer.renameRow; }
        juce::String statusText() const { return drawer.statusText(); }

    private:
        VaultDrawer& drawer;
    };
} // namespace tharnly
