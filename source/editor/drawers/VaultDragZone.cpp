// The "DRAG TO DAW" zone and what it hands over, and EXPORT, which writes the same trimmed file.

#include "editor/drawers/VaultDrawer.h"

#include "editor/look/MonoFont.h"
#include "editor/look/Palette.h"
#include "platform/PlatformServices.h"
#include "processor/OrvexProcessor.h"
#include "vault/VaultFiles.h"

namespace tharnly
{
    namespace
    {
        const juce::Colour zoneFace { 0xff161009 };
        constexpr juce::uint8 zoneEdgeAlpha = 128;
        constexpr float zoneCorner = 4.0f;
        constexpr float smallestFade = 0.0001f; // fades at or below this leave a capture unedited

        /** The frames of a region of a capture of this length, as the export cuts it. */
        juce::Range<int> regionFrames (int length, const CaptureEntry& edits)
        {
            const auto frameAt = [length] (float fraction)
            {
                const auto limited = std::isfinite (fraction) ? juce::jlimit (0.0f, 1.0f, fraction) : 0.0f;
                return juce::jlimit (0, length, (int) ((float) length * limited));
            };
            const auto start = frameAt (edits.trimStart);
            return { start, juce::jmax (start, frameAt (edits.trimEnd)) };
        }
    } // namespace

    VaultDrawer::DragZone::DragZone()
    {
        // The platform's external file drag: the target gets a copy, the capture stays where it is.
        startDrag = [this] (const juce::StringArray& uris)
        { return juce::DragAndDropContainer::performExternalDragDropOfFiles (uris, false, this); };
    }

    void VaultDrawer::DragZone::mouseDown (const juce::MouseEvent&)
    {
        dragStarted = false;
    }

    void VaultDrawer::DragZone::mouseDrag (const juce::MouseEvent&)
    {
        if (dragStarted)
            return;
        dragStarted = true;

        const auto file = getFileToDrag != nullptr ? getFileToDrag() : juce::File();
        if (file.existsAsFile() && startDrag != nullptr)
            startDrag ({ platform::fileDragUri (file) });
    }

    void VaultDrawer::DragZone::paint (juce::Graphics& g)
    {
        const juce::Rectangle<float> zone (1.0f, 1.0f, juce::jmax (0.0f, (float) getWidth() - 2.0f), juce::jmax (0.0f, (float) getHeight() - 2.0f));
        g.setColour (zoneFace);
        g.fillRoundedRectangle (zone, zoneCorner);
        g.setColour (Palette::steel.withAlpha (zoneEdgeAlpha));
        g.drawRoundedRectangle (zone, zoneCorner, 1.0f);

        g.setFont (monoFont (9.5f, juce::Font::bold));
        g.setColour (Palette::goldDim);
        g.drawText ("DRAG TO DAW", getLocalBounds(), juce::Justification::centred, false);
    }

    //==============================================================================
    juce::File VaultDrawer::fileToDrag()
    {
        if (rowOf (selectedFile) < 0)
            return {};
        if (! hasLoadedCapture())
            return selectedFile;

        // An unedited capture is handed over as it is; an edited one as a new file of its region.
        const auto edits = loadedEdits();
        const auto region = regionFrames (loadedLength, edits);
        if (region.getStart() == 0 && region.getEnd() == loadedLength && ! (edits.fadeIn > smallestFade) && ! (edits.fadeOut > smallestFade))
            return selectedFile;
        return exportTrimmedCapture();
    }

    juce::File VaultDrawer::exportTrimmedCapture()
    {
        if (! hasLoadedCapture())
            return {};
        return vault::exportTrimmedCapture (loadedAudio, loadedLength, loadedSampleRate, loadedEdits(), nameEditor.getText());
    }

    void VaultDrawer::exportClicked()
    {
        const auto file = exportTrimmedCapture();
        if (! file.existsAsFile())
            return;

        CaptureEntry entry;
        entry.file = file;
        entry.name = file.getFileNameWithoutExtension();
        entry.durationSeconds = (double) regionFrames (loadedLength, loadedEdits()).getLength() / juce::jmax (loadedSampleRate, 1.0);
        processor.insertCapture (entry);
        refreshList();
        selectAndLoad (rowOf (file));
    }
} // namespace tharnly
