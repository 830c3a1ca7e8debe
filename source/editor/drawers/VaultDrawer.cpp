// The vault drawer: its widgets and their actions, loading a capture for the view and the preview, the
// edits, and the 33 ms timer.

#include "editor/drawers/VaultDrawer.h"

#include "editor/UiSettings.h"
#include "editor/look/MonoFont.h"
#include "editor/look/Palette.h"
#include "processor/OrvexProcessor.h"
#include "vault/FadeCurve.h"
#include "vault/VaultFiles.h"

namespace tharnly
{
    namespace
    {
        constexpr int timerIntervalMs = 33;
        // Counted in timer ticks, so 15 ticks of 33 ms come to 495 ms. Changing timerIntervalMs
        // stretches or shrinks this delay and the retry delay below with it.
        constexpr int editsSaveDelayTicks = 15;  // about half a second after the last edit
        constexpr int editsRetryTicks = 90;      // about three seconds after a save that could not be made
        // Linear amplitude, roughly -52 dB below full scale.
        constexpr float audibleLevel = 0.0025f;  // AUTO TRIM keeps what reaches this mid value
        constexpr int rowHeight = 20;

        const juce::Colour captureFace { 0xff3a1010 }, captureText { 0xffe08070 };
        const juce::Colour playFace { 0xff14240e }, playText { 0xff90c070 };
        const juce::Colour processFace { 0xff0e1b26 };
        const juce::Colour listGround { 0xff0e0b07 };

        // Takes the six values the user can edit out of the view. The returned entry names no file
        // and leaves its other fields at their defaults, so it serves as a carrier of edits and
        // not as a listed capture.
        CaptureEntry editsOf (const WaveformView& view)
        {
            CaptureEntry edits;
            edits.trimStart = view.trimStart;
            edits.trimEnd = view.trimEnd;
            edits.fadeIn = view.fadeIn;
            edits.fadeOut = view.fadeOut;
            edits.fadeInShape = view.fadeInShape;
            edits.fadeOutShape = view.fadeOutShape;
            return edits;
        }
    } // namespace

    // Built anew on each call, because the entries hold references to this drawer's own widgets
    // and two of the places depend on the current width. The waveform starts at x 302 and keeps a
    // 10 unit margin on the right: a width of 900 gives it 588 units. A drawer narrower than 312
    // gives it zero rather than a negative width.
    std::vector<VaultDrawer::WidgetPlace> VaultDrawer::widgetPlaces()
    {
        const auto w = getWidth();
        return {
            { captureButton, { 302, 140, 96, 24 } },
            { stopButton, { 404, 140, 64, 24 } },
            { playButton, { 484, 140, 60, 24 } },
            { stopPreviewButton, { 550, 140, 32, 24 } },
            { loopButton, { 588, 140, 52, 24 } },
            { autoTrimButton, { 656, 140, 86, 24 } },
            { resetButton, { 748, 140, 62, 24 } },
            { processButton, { 818, 140, 72, 24 } },
            { exportButton, { 524, 193, 84, 24 } },
            { fadeInShapeBox, { 618, 193, 84, 24 } },
            { fadeOutShapeBox, { 708, 193, 84, 24 } },
            { folderButton, { 10, 200, 136, 22 } },
            { clearButton, { 152, 200, 136, 22 } },
            { closeButton, { w - 74, 3, 64, 20 } },
            { captureList, { 10, 44, 278, 122 } },
            { nameEditor, { 10, 172, 278, 22 } },
            { waveform, { 302, 32, juce::jmax (0, w - 312), 100 } },
            { dragZone, { 302, 174, 210, 62 } },
        };
    }

    // The off look of the buttons. LOOP and PROCESS are recoloured by colourSwitch once their
    // state is known, so their off colours here have to match the ones used there.
    std::vector<VaultDrawer::ButtonStyle> VaultDrawer::buttonStyles()
    {
        return {
            { captureButton, "CAPTURE", captureFace, captureText },
            { stopButton, "STOP", Palette::buttonDark, Palette::amber },
            { playButton, "PLAY", playFace, playText },
            { stopPreviewButton, "\xe2\x96\xa0", Palette::buttonDark, Palette::amber }, // a black square
            { loopButton, "LOOP", Palette::buttonDark, Palette::amber },
            { autoTrimButton, "AUTO TRIM", Palette::buttonDark, Palette::amber },
            { resetButton, "RESET", Palette::buttonDark, Palette::amber },
            { processButton, "PROCESS", Palette::buttonDark, Palette::amber },
            { exportButton, "EXPORT", Palette::buttonDark, Palette::goldDim },
            { folderButton, "FOLDER", Palette::buttonDark, Palette::amber },
            { clearButton, "CLEAR", Palette::buttonDark, Palette::amber },
            { closeButton, "CLOSE", Palette::buttonDark, Palette::amber },
        };
    }

    VaultDrawer::VaultDrawer (OrvexProcessor& owner)
        : processor (owner)
    {
        setUpButtons();
        setUpShapeBoxes();
        setUpTextFields();

        captureList.setModel (this);
        captureList.setRowHeight (rowHeight);
        captureList.setColour (juce::ListBox::backgroundColourId, listGround);
        addAndMakeVisible (captureList);
        listTooltips.setColour (juce::TooltipWindow::backgroundColourId, Palette::inset);
        listTooltips.setColour (juce::TooltipWindow::textColourId, Palette::gold);
        listTooltips.setColour (juce::TooltipWindow::outlineColourId, Palette::insetEdge);

        waveform.onChange = [this] { pushEditsToProcessor(); };
        addAndMakeVisible (waveform);

        dragZone.getFileToDrag = [this] { return fileToDrag(); };
        addAndMakeVisible (dragZone);

        // The processor holds the list, so a drawer made while captures are already listed shows
        // them without reading the folder again.
        if (processor.getNumCaptures() == 0)
        {
            processor.scanVault();
            captureList.updateContent();
        }

        startTimer (timerIntervalMs);
    }

    VaultDrawer::~VaultDrawer()
    {
        // No tick may come in while the drawer is being taken down, since a tick could load a
        // capture or push edits again.
        stopTimer();
        processor.stopPreview();
        if (editsDirty)
            processor.saveVaultEdits();
        // The list is a member and is destroyed after this body has run. Without its model it
        // cannot ask a drawer that is half gone for rows.
        captureList.setModel (nullptr);
    }

    //==============================================================================
    void VaultDrawer::setUpButtons()
    {
        for (const auto& style : buttonStyles())
        {
            // The captions are UTF-8 and the black square takes three bytes, so they are decoded
            // explicitly instead of going through the plain char constructor of juce::String,
            // which expects ASCII.
            style.button.setButtonText (juce::String::fromUTF8 (style.caption));
            style.button.setColour (juce::TextButton::buttonColourId, style.face);
            style.button.setColour (juce::TextButton::textColourOffId, style.text);
            addAndMakeVisible (style.button);
        }

        captureButton.onClick = [this] { captureClicked(); };
        stopButton.onClick = [this] { processor.stopCapture(); };
        playButton.onClick = [this] { playClicked(); };
        stopPreviewButton.onClick = [this] { processor.stopPreview(); };
        loopButton.onClick = [this] { loopClicked(); };
        autoTrimButton.onClick = [this] { autoTrimClicked(); };
        resetButton.onClick = [this] { resetClicked(); };

        // A new drawer shows the loop the preview already has, rather than hiding it behind an unlit button.
        loopOn = processor.isPreviewLooping();
        colourSwitch (loopButton, loopOn);

        // Unlike the loop state, which is read back from the processor, this switch comes from the
        // stored UI setting and counts as off when nothing readable is stored. It is handed to the
        // processor straight away, so that the button and the preview agree from the start.
        processOn = uiSettings::readSwitch (processor.getUiSetting (uiSettings::processLoop)).value_or (false);
        processor.setPreviewThroughChain (processOn);
        colourSwitch (processButton, processOn);
        processButton.onClick = [this] { processClicked(); };

        exportButton.onClick = [this] { exportClicked(); };
        folderButton.onClick = [this] { processor.openCapturesFolder(); };
        // The row is looked up at the moment of the click, because an earlier number could by now
        // belong to another capture. The false asks for removal without moving the file to the
        // trash.
        clearButton.onClick = [this] { removeCapture (rowOf (selectedFile), false); };
        closeButton.onClick = [this] { closeClicked(); };
    }

    void VaultDrawer::setUpShapeBoxes()
    {
        const juce::StringArray shapeNames { "Linear", "Exp", "Log", "S-Curve", "Equal Pwr" };
        for (auto* box : { &fadeInShapeBox, &fadeOutShapeBox })
        {
            // Item ids start at 1 because a ComboBox uses 0 for no selection. An id is therefore
            // the shape number plus one: S-Curve is shape 3 and has id 4. shapeChosen and
            // showLoadedCapture convert between the two, so the order of the names must follow the
            // order of the shape numbers.
            box->addItemList (shapeNames, 1);
            box->setSelectedId (1, juce::dontSendNotification);
            box->setColour (juce::ComboBox::backgroundColourId, Palette::inset);
            box->setColour (juce::ComboBox::textColourId, Palette::gold);
            box->setColour (juce::ComboBox::outlineColourId, Palette::insetEdge);
            box->setColour (juce::ComboBox::arrowColourId, Palette::goldDim);
            addAndMakeVisible (box);
        }
        fadeInShapeBox.onChange = [this] { shapeChosen (true); };
        fadeOutShapeBox.onChange = [this] { shapeChosen (false); };
    }

    void VaultDrawer::setUpTextFields()
    {
        nameEditor.setFont (monoFont (10.0f));
        nameEditor.setColour (juce::TextEditor::backgroundColourId, Palette::inset);
        nameEditor.setColour (juce::TextEditor::textColourId, Palette::gold);
        nameEditor.setColour (juce::TextEditor::outlineColourId, Palette::insetEdge);
        nameEditor.setColour (juce::TextEditor::focusedOutlineColourId, Palette::insetEdge);
        nameEditor.setTextToShowWhenEmpty ("name this capture...", Palette::textDim);
        nameEditor.onReturnKey = [this] { nameReturned(); };
        addAndMakeVisible (nameEditor);

        renameEditor.setFont (monoFont (10.0f));
        renameEditor.setColour (juce::TextEditor::backgroundColourId, Palette::highlight);
        renameEditor.setColour (juce::TextEditor::textColourId, Palette::gold);
        renameEditor.setColour (juce::TextEditor::outlineColourId, Palette::ledRim);
        renameEditor.setColour (juce::TextEditor::focusedOutlineColourId, Palette::ledRim);
        renameEditor.onReturnKey = [this] { commitRename(); };
        renameEditor.onFocusLost = [this] { commitRename(); };
        renameEditor.onEscapeKey = [this]
        {
            // The row and file are cleared before the field is hidden. Hiding a focused field
            // takes its focus away, which can lead to commitRename through onFocusLost, and by
            // then no row or file is left from the cancelled rename.
            renameRow = -1;
            renameFile = juce::File();
            renameEditor.setVisible (false);
        };
        addChildComponent (renameEditor);
    }

    void VaultDrawer::resized()
    {
        for (const auto& place : widgetPlaces())
            place.component.setBounds (place.bounds);
    }

    // Serves the two switches, LOOP and PROCESS. PROCESS is recognised by its address and lights
    // up blue; any other button passed in gets the green of PLAY. Off looks the same for both.
    void VaultDrawer::colourSwitch (juce::TextButton& button, bool on)
    {
        const auto onFace = &button == &processButton ? processFace : playFace;
        const auto onText = &button == &processButton ? Palette::blue : playText;
        button.setColour (juce::TextButton::buttonColourId, on ? onFace : Palette::buttonDark);
        button.setColour (juce::TextButton::textColourOffId, on ? onText : Palette::amber);
    }

    //==============================================================================
    // Buttons.

    void VaultDrawer::captureClicked()
    {
        // A capture that has started shows in the status at once instead of at the next tick.
        if (processor.startCapture())
            repaintStatusIfChanged();
    }

    void VaultDrawer::playClicked()
    {
        if (! hasLoadedCapture())
            return;
        // The edits go to the preview before it starts, so that what is heard matches the handles
        // in the view. While the view shows a recording this call does nothing, and the preview
        // plays with the edits it was given earlier.
        pushEditsToProcessor();
        processor.startPreview();
    }

    void VaultDrawer::loopClicked()
    {
        loopOn = ! loopOn;
        processor.setPreviewLoop (loopOn);
        colourSwitch (loopButton, loopOn);
    }

    void VaultDrawer::processClicked()
    {
        // The new state goes to three places: the processor for the sound, the UI settings so that
        // a later drawer starts with it, and the button's colours. LOOP has no such setting, as a
        // later drawer reads it from the processor.
        processOn = ! processOn;
        processor.setPreviewThroughChain (processOn);
        processor.setUiSetting (uiSettings::processLoop, processOn);
        colourSwitch (processButton, processOn);
    }

    juce::Range<float> VaultDrawer::audibleRegion (const juce::AudioBuffer<float>& audio, int length)
    {
        // The length given may exceed the buffer, so the smaller of the two bounds the reads. With
        // no frames or no channels the result is the whole range, which trims nothing and avoids a
        // division by zero below.
        const auto total = juce::jmin (length, audio.getNumSamples());
        if (total <= 0 || audio.getNumChannels() < 1)
            return { 0.0f, 1.0f };

        const auto* left = audio.getReadPointer (0);
        // A mono buffer is read as both sides, so its mid value is the sample itself. Channels
        // beyond the second are not looked at.
        const auto* right = audio.getReadPointer (audio.getNumChannels() > 1 ? 1 : 0);
        const auto audible = [&] (int i) { return std::abs ((left[i] + right[i]) * 0.5f) >= audibleLevel; };

        auto first = 0;
        while (first < total && ! audible (first))
            ++first;
        // The backward search stops at first, so it cannot run past the start of the sound. When a
        // single frame is audible, first and last are the same and the region is one frame long.
        auto last = total - 1;
        while (last > first && ! audible (last))
            --last;

        // Silence gives first == total: the region closes at the end.
        const auto start = juce::jlimit (0.0f, 1.0f, (float) first / (float) total);
        // The end lies just after the last audible frame, hence the added one. With 1000 frames of
        // which 200 is the first and 699 the last to be audible, the region runs from 0.2 to 0.7
        // and holds 500 frames.
        const auto end = juce::jlimit (0.0f, 1.0f, (float) (juce::jmin (last, total - 1) + 1) / (float) total);
        return { start, juce::jmax (start, end) };
    }

    void VaultDrawer::autoTrimClicked()
    {
        // The region is measured on the loaded capture, so it would mean nothing for a recording
        // the view is showing at the moment.
        if (! hasLoadedCapture() || waveform.isLive())
            return;

        // The two fades are limited separately, each to the length of the region. With a region
        // from 0.2 to 0.5, a fade of 0.4 becomes 0.3 and one of 0.1 stays. A silent capture gives
        // a region of no length, which brings both fades to zero.
        const auto region = audibleRegion (loadedAudio, loadedLength);
        waveform.trimStart = region.getStart();
        waveform.trimEnd = region.getEnd();
        // The fades stay, but no longer than the region: a fade never reaches past it.
        waveform.fadeIn = juce::jmin (waveform.fadeIn, region.getLength());
        waveform.fadeOut = juce::jmin (waveform.fadeOut, region.getLength());
        pushEditsToProcessor();
        waveform.repaint();
    }

    void VaultDrawer::resetClicked()
    {
        if (waveform.isLive())
            return;
        // RESET opens the region to the whole capture and removes the fades, while the chosen fade
        // shapes stay as they are. The result is pushed like any other edit, so it is also saved
        // after the usual delay.
        waveform.trimStart = 0.0f;
        waveform.trimEnd = 1.0f;
        waveform.fadeIn = 0.0f;
        waveform.fadeOut = 0.0f;
        pushEditsToProcessor();
        waveform.repaint();
    }

    void VaultDrawer::shapeChosen (bool fadeInSide)
    {
        auto& box = fadeInSide ? fadeInShapeBox : fadeOutShapeBox;
        // Turns the item id back into a shape number. An empty selection has id 0, which gives -1
        // and is limited to shape 0.
        const auto shape = juce::jlimit (0, numFadeShapes - 1, box.getSelectedId() - 1);
        (fadeInSide ? waveform.fadeInShape : waveform.fadeOutShape) = shape;
        pushEditsToProcessor();
        waveform.repaint();
    }

    void VaultDrawer::closeClicked()
    {
        processor.stopPreview();
        // The drawer is hidden before the callback runs, so the editor can lay itself out around a
        // drawer that is already gone from view.
        setVisible (false);
        if (onClose != nullptr)
            onClose();
    }

    //==============================================================================
    // The loaded capture and its edits.

    void VaultDrawer::loadSelectedCapture()
    {
        const auto row = selectedRow();
        if (row < 0)
        {
            forgetLoadedCapture();
            return;
        }

        const auto entry = processor.getCapture (row);
        // Set before the file is read, so a capture that cannot be read still counts as the one
        // the user picked. Its name is shown as well, and actions that go by selectedFile keep
        // working on it.
        selectedFile = entry.file;
        if (! (keepTypedName && isNamingAnotherCapture()))
            showNameOf (entry);

        // Through the vault's own reader, which checks a file from the folder before reading it.
        vault::CaptureAudio capture;
        if (! vault::loadCaptureAtRate (entry.file, processor.getSampleRate(), capture))
        {
            // A length of zero is what hasLoadedCapture tests. It keeps PLAY, AUTO TRIM, the
            // pushing of edits and the timer's reload from acting on the capture that was loaded
            // before.
            loadedLength = 0;
            loadedAudio.setSize (0, 0);
            waveform.clear();
            return;
        }

        // The old preview is stopped before its audio is replaced. This comes after the read has
        // succeeded, so the failing path above does not reach it.
        processor.stopPreview();
        loadedAudio = std::move (capture.audio);
        loadedLength = capture.length;
        loadedSampleRate = capture.sampleRate;

        // showLoadedCapture overwrites these values when the entry has edits of its own. Without
        // this reset, a capture that has none would take over the trim and fades of the one shown
        // before it.
        waveform.trimStart = 0.0f;
        waveform.trimEnd = 1.0f;
        waveform.fadeIn = 0.0f;
        waveform.fadeOut = 0.0f;
        showLoadedCapture (entry);

        processor.loadPreview (loadedAudio, loadedLength);
        pushEditsToProcessor(); // every load stores the capture's edits, defaults included
    }

    // Used after a load and again when the view returns from a recording. It changes the view and
    // the shape boxes but does not touch the processor; a caller that wants the preview to follow
    // has to push the edits itself.
    void VaultDrawer::showLoadedCapture (const CaptureEntry& entry)
    {
        if (! hasLoadedCapture())
        {
            waveform.clear();
            return;
        }

        if (entry.hasEdits)
        {
            // The finite check is needed because jlimit compares, and a NaN fails both comparisons
            // and would pass through unchanged. A value that is not finite gives way to the
            // default for its field.
            const auto fraction = [] (float value, float fallback) { return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : fallback; };
            waveform.trimStart = fraction (entry.trimStart, 0.0f);
            // The end is never allowed before the start. Stored trims of 0.8 and 0.3 become 0.8
            // and 0.8, which leaves a region of zero, and the fades below shrink to zero with it.
            waveform.trimEnd = juce::jmax (waveform.trimStart, fraction (entry.trimEnd, 1.0f));
            const auto region = waveform.trimEnd - waveform.trimStart;
            waveform.fadeIn = juce::jmin (fraction (entry.fadeIn, 0.0f), region);
            waveform.fadeOut = juce::jmin (fraction (entry.fadeOut, 0.0f), region);
            waveform.fadeInShape = juce::jlimit (0, numFadeShapes - 1, entry.fadeInShape);
            waveform.fadeOutShape = juce::jlimit (0, numFadeShapes - 1, entry.fadeOutShape);
        }

        // Set without notification, because a change message would run shapeChosen, which pushes
        // the edits and marks them for saving although the user has changed nothing.
        fadeInShapeBox.setSelectedId (waveform.fadeInShape + 1, juce::dontSendNotification);
        fadeOutShapeBox.setSelectedId (waveform.fadeOutShape + 1, juce::dontSendNotification);
        waveform.playhead = -1.0f;
        waveform.showAudio (loadedAudio, loadedLength);
    }

    CaptureEntry VaultDrawer::loadedEdits() const
    {
        // While the view shows a recording its handles are reset: the capture keeps the edits it has.
        if (waveform.isLive())
            return processor.getCapture (rowOf (selectedFile));
        return editsOf (waveform);
    }

    void VaultDrawer::pushEditsToProcessor()
    {
        // A live view has had its handles reset by followRecording. Pushing them would replace the
        // selected capture's own edits with those defaults.
        if (! hasLoadedCapture() || waveform.isLive())
            return;

        const auto edits = editsOf (waveform);
        processor.applyPreviewEdits (loadedLength, edits);

        // The preview has its edits by now even if the file is no longer listed. Without a row
        // there is no entry to store them in, so nothing is marked for saving.
        const auto row = rowOf (selectedFile);
        if (row < 0)
            return;
        processor.setCaptureEdits (row, edits);
        editsDirty = true;
        // Every push restarts the countdown, so dragging a handle leads to one save after the last
        // movement instead of one per step. A push followed by another ten ticks later is saved 15
        // ticks after the second.
        editsSaveCountdown = editsSaveDelayTicks;
    }

    void VaultDrawer::forgetLoadedCapture()
    {
        // Leaves the drawer as it is with no capture picked: no selected file, no audio, an empty
        // view and no name. The preview is stopped first, as its capture no longer shows.
        processor.stopPreview();
        selectedFile = juce::File();
        loadedLength = 0;
        loadedAudio.setSize (0, 0);
        waveform.clear();
        showNameOf ({});
    }

    void VaultDrawer::saveEditsNow()
    {
        // A save that could not be made (the lock held elsewhere, the folder gone) is tried again later.
        if (processor.saveVaultEdits())
        {
            editsDirty = false;
            return;
        }
        editsDirty = true;
        // The edits stay dirty and the countdown starts from the longer delay, 90 ticks or 2.97
        // seconds. A new edit in the meantime sets it back to 15, so the next attempt then comes
        // sooner.
        editsSaveCountdown = editsRetryTicks;
    }

    //==============================================================================
    // The timer.

    void VaultDrawer::timerCallback()
    {
        // The capture writer writes on a thread of its own; the list takes in what it wrote.
        const auto written = processor.listWrittenCaptures();
        if (written != juce::File())
        {
            // The list is refreshed first so that the new file has a row by the time rowOf looks
            // for it.
            refreshList();
            selectAndLoad (rowOf (written));
        }

        // The reload comes before the save because it pushes the edits and so restarts their
        // countdown. A save that was due on this very tick then happens 14 ticks later.
        followRecording();
        reloadPreviewIfEmptied();
        saveEditsWhenDue();
        followPlayhead();
        repaintStatusIfChanged();
    }

    void VaultDrawer::followRecording()
    {
        if (processor.isCapturing())
        {
            // Done on the first tick of a recording, while the view still shows a capture. The
            // recording is drawn over its whole length and without fades, and the selected
            // capture's edits remain in its entry, from where showLoadedCapture fetches them
            // afterwards.
            if (! waveform.isLive())
            {
                waveform.trimStart = 0.0f;
                waveform.trimEnd = 1.0f;
                waveform.fadeIn = 0.0f;
                waveform.fadeOut = 0.0f;
                waveform.playhead = -1.0f;
            }
            // The recording is drawn from within the callback, up to the readable number of
            // frames. No reference to its buffer is kept here beyond that.
            processor.readRecording ([this] (const juce::AudioBuffer<float>& recording, int readable)
                                     { waveform.showLive (recording, readable); });
            return;
        }

        // Once no recording runs (written, failed or freed), the view lets go of the recording.
        if (waveform.isLive())
            showLoadedCapture (processor.getCapture (rowOf (selectedFile)));
    }

    void VaultDrawer::reloadPreviewIfEmptied()
    {
        // A preparation at a new rate, or a release, empties the preview: it is loaded again at the host rate.
        if (! hasLoadedCapture() || processor.isCapturing() || processor.getPreviewLength() > 0)
            return;

        const auto hostRate = processor.getSampleRate();
        // A host that has not prepared the plug-in yet may report a rate of zero, to which nothing
        // can be converted. The audio then keeps the rate it has.
        if (hostRate > 0.0 && ! vault::sameRate (loadedSampleRate, hostRate))
        {
            // Moving avoids a copy of the audio but leaves loadedAudio without its contents until
            // it is handed back below. Buffer, length and rate describe each other, so the three
            // are replaced together. One second at 44100 Hz becomes about 48000 frames at 48000
            // Hz; the trims and fades are fractions and need no conversion, as 0.5 is still the
            // middle.
            vault::CaptureAudio capture { std::move (loadedAudio), loadedLength, loadedSampleRate };
            vault::convertToRate (capture, hostRate);
            loadedAudio = std::move (capture.audio);
            loadedLength = capture.length;
            loadedSampleRate = capture.sampleRate;
            waveform.showAudio (loadedAudio, loadedLength); // the view follows the new length
        }

        processor.loadPreview (loadedAudio, loadedLength);
        pushEditsToProcessor();
    }

    void VaultDrawer::saveEditsWhenDue()
    {
        // The countdown moves only while there are unsaved edits, since the test of editsDirty
        // comes first.
        if (editsDirty && --editsSaveCountdown <= 0)
            saveEditsNow();
    }

    void VaultDrawer::followPlayhead()
    {
        if (! processor.isPreviewPlaying())
        {
            waveform.setPlayhead (-1.0f);
            return;
        }

        // The preview holds the loaded capture from its first frame, so its position is a frame of the view.
        const auto length = hasLoadedCapture() ? loadedLength : processor.getPreviewLength();
        // A preview at frame 22050 of 88200 puts the playhead at 0.25. A length of zero hides it
        // with -1 instead of dividing by zero.
        waveform.setPlayhead (length > 0 ? (float) processor.getPreviewPosition() / (float) length : -1.0f);
    }
} // namespace tharnly
