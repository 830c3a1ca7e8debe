#pragma once

#include "editor/drawers/WaveformView.h"
#include "vault/CaptureEntry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace tharnly
{
    class OrvexProcessor;

    /**
        The capture vault under the main panel: the list of captures, the transport and edit buttons, the
        name field, the fade shapes, the waveform and the drag zone. Its 33 ms timer writes finished
        captures while the editor exists (open or closed), shows the recording live, keeps the preview
        loaded, saves edits half a second after the last one and moves the playhead.

        The drawer keeps track of the capture the user picked by its file, not its row: rows move when a
        capture is written, exported or removed while a menu or the rename field is open.
    */
    class VaultDrawer : public juce::Component,
                        public juce::ListBoxModel,
                        private juce::Timer
    {
    public:
        explicit VaultDrawer (OrvexProcessor&);
        ~VaultDrawer() override;

        /** Set by the editor; called by CLOSE after the drawer has hidden itself. */
        std::function<void()> onClose;

        void paint (juce::Graphics&) override;
        void resized() override;

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent&) override;
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
        juce::String getTooltipForRow (int row) override;
        void selectedRowsChanged (int lastRowSelected) override;

        /** The editor opened the vault: the list is read again (unless a recording runs) and the write
            failures are forgiven, so a capture left pending is tried again. */
        void vaultOpened();

        /** Loads the selected capture at the host rate for the view and the preview; clears both without one. */
        void loadSelectedCapture();
        /** The view's trim, fades and shapes to the processor's preview and the selected capture's entry. */
        void pushEditsToProcessor();

        void renameCapture (int row, const juce::String& text);
        void beginRename (int row);
        void commitRename();
        void removeCapture (int row, bool moveFileToTrash);
        /** The loaded capture's region with its fades as a new file in the captures folder; empty on failure. */
        juce::File exportTrimmedCapture();

        /** What a drag from the drag zone hands over: the capture itself when unedited, else a new export. */
        juce::File fileToDrag();

        /** The row menu and its handler (separate so both can be checked without a display). */
        static juce::PopupMenu makeRowMenu();
        void rowMenuChosen (const juce::File& file, int result);
        enum RowMenuItem
        {
            renameItem = 1,
            revealItem,
            removeItem,
            deleteItem
        };

        /** A name cut to a width for the list: its start gives way to an ellipsis, so the end that tells
            captures apart stays in sight. The name itself when it fits. */
        static juce::String shortenedName (const juce::String& name, const juce::Font& font, float width);

        /** AUTO TRIM's region of a buffer: from the first to the last frame whose mid value reaches the
            threshold, as fractions; both 1 when no frame does. */
        static juce::Range<float> audibleRegion (const juce::AudioBuffer<float>& audio, int length);

        /** The "DRAG TO DAW" box: a drag from it hands a file to the host. */
        class DragZone : public juce::Component
        {
        public:
            DragZone();

            std::function<juce::File()> getFileToDrag;
            /** Starts the platform's file drag of these URIs (copy only); replaceable so tests can see them. */
            std::function<bool (const juce::StringArray& uris)> startDrag;
            bool dragStarted = false;

            void mouseDown (const juce::MouseEvent&) override;
            void mouseDrag (const juce::MouseEvent&) override;
            void paint (juce::Graphics&) override;
        };

    private:
        friend class VaultDrawerTestAccess;

        /** A widget with its place in the drawer (units; w is the drawer's width). */
        struct WidgetPlace
        {
            juce::Component& component;
            juce::Rectangle<int> bounds;
        };
        std::vector<WidgetPlace> widgetPlaces();

        /** A button's text and its colours while off. */
        struct ButtonStyle
        {
            juce::TextButton& button;
            const char* caption;
            juce::Colour face, text;
        };
        std::vector<ButtonStyle> buttonStyles();

        void timerCallback() override;

        void setUpButtons();
        void setUpShapeBoxes();
        void setUpTextFields();

        void captureClicked();
        void playClicked();
        void loopClicked();
        void autoTrimClicked();
        void resetClicked();
        void processClicked();
        void exportClicked();
        void closeClicked();
        void shapeChosen (bool fadeInSide);
        void colourSwitch (juce::TextButton&, bool on);

        void followRecording();
        void reloadPreviewIfEmptied();
        void saveEditsWhenDue();
        void followPlayhead();
        void repaintStatusIfChanged();

        /** The view shows the loaded capture with its entry's edits, or nothing. */
        void showLoadedCapture (const CaptureEntry& entry);
        /** The edits that belong to the loaded capture: the view's, or the entry's while the view shows a recording. */
        CaptureEntry loadedEdits() const;
        bool hasLoadedCapture() const noexcept { return loadedLength > 0; }

        /** A capture's name as a one-line text field shows it: a file name may hold line breaks and other
            control characters, which such a field cannot show; each becomes a space. */
        static juce::String nameForField (const juce::String& name);

        /** The name field shows a capture's name (none for an empty entry) and names that capture from now on. */
        void showNameOf (const CaptureEntry& entry);
        /** The user has typed in the name field, which still names a listed capture other than the selected one. */
        bool isNamingAnotherCapture() const;
        /** Return in the name field: renames the capture the field names. */
        void nameReturned();

        int rowOf (const juce::File& file) const;
        int selectedRow() const;
        /** The list after its rows changed: the selection follows the selected file, without loading. */
        void refreshList();
        void selectQuietly (int row);
        void selectAndLoad (int row);
        void forgetLoadedCapture();
        void saveEditsNow();
        juce::String statusText() const;

        OrvexProcessor& processor;

        juce::TextEditor renameEditor;
        int renameRow = -1;
        juce::File renameFile;

        bool editsDirty = false;
        int editsSaveCountdown = 0;

        juce::AudioBuffer<float> loadedAudio;
        int loadedLength = 0;
        double loadedSampleRate = 44100.0;
        juce::File selectedFile;       // the capture the user picked, loaded or not
        bool selectingQuietly = false; // the list's selection follows selectedFile without loading
        juce::File nameFile;           // the capture the name field names: a rename acts on it
        juce::String nameShown;        // its name as the field showed it, before any typing
        bool keepTypedName = false;    // a load not chosen by the user leaves a name being typed alone

        juce::TextButton captureButton, stopButton, playButton, stopPreviewButton, loopButton, autoTrimButton, resetButton,
            exportButton, folderButton, clearButton, closeButton, processButton;
        bool loopOn = false, processOn = false;
        juce::ComboBox fadeInShapeBox, fadeOutShapeBox;
        juce::TextEditor nameEditor;
        juce::ListBox captureList;

        /** Shows a row's whole name on hover, inside the plug-in's window; nothing else in the drawer has a tip. */
        struct ListTooltips : juce::TooltipWindow
        {
            ListTooltips (juce::Component& parent, juce::Component& listToTell)
                : juce::TooltipWindow (&parent)
                , list (listToTell)
            {
            }

            juce::String getTipFor (juce::Component& c) override { return list.isParentOf (&c) ? juce::TooltipWindow::getTipFor (c) : juce::String(); }
            juce::Component& list;
        };
        ListTooltips listTooltips { *this, captureList };

        WaveformView waveform;
        DragZone dragZone;

        /** The capture no trash could take, told under the list until the next removal; empty for none. */
        juce::String trashRefusedName;
        static inline const juce::Rectangle<int> noticeArea { 10, 226, 278, 18 };
        void showTrashRefused (const juce::String& name);

        /** A file written for a drag: what it holds, and how it was left, so a later drag can hand it over again. */
        struct DragExport
        {
            juce::File source;
            juce::Time sourceModified;
            int length;
            double sampleRate;
            std::array<int, 6> frames; // region, fades and fade shapes as the export cuts them
            juce::File file;
            juce::int64 size;
            juce::Time modified;
        };
        std::vector<DragExport> dragExports;

        // What the header shows, as last painted.
        juce::String shownStatus;
        bool shownRecording = false;

        JUCE_DECLARE_NON_COPYABLE (VaultDrawer)
    };
} // namespace tharnly
