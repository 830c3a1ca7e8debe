// The "DRAG TO DAW" zone and what it hands over, and EXPORT, which writes the same trimmed file.

#include "editor/drawers/VaultDrawer.h"

#include "editor/look/MonoFont.h"
#include "editor/look/Palette.h"
#include "platform/PlatformServices.h"
#include "processor/OrvexProcessor.h"
#include "vault/VaultFiles.h"

#include <algorithm>
#include <array>

namespace tharnly
{
    namespace
    {
        const juce::Colour zoneFace { 0xff161009 };
        constexpr juce::uint8 zoneEdgeAlpha = 128;
        constexpr float zoneCorner = 4.0f;
        constexpr float smallestFade = 0.0001f; // fades at or below this leave a capture unedited

        constexpr float dragThresholdPixels = 8.0f;  // the X desktops' drag threshold (GTK's default), in screen pixels
        constexpr size_t rememberedDragExports = 16; // files written for drags that a later drag may hand over again

        /** The frame of a capture of this length at a fraction, as the export cuts it. */
        int frameAt (int length, float fraction)
        {
            const auto limited = std::isfinite (fraction) ? juce::jlimit (0.0f, 1.0f, fraction) : 0.0f;
            return juce::jlimit (0, length, (int) ((float) length * limited));
        }

        /** The frames of a region of a capture of this length, as the export cuts it. */
        juce::Range<int> regionFrames (int length, const CaptureEntry& edits)
        {
            const auto start = frameAt (length, edits.trimStart);
            return { start, juce::jmax (start, frameAt (length, edits.trimEnd)) };
        }

        /** What an export of these edits writes: the region, the fades in frames and their shapes. */
        std::array<int, 6> exportedFrames (int length, const CaptureEntry& edits)
        {
            const auto region = regionFrames (length, edits);
            const auto fade = [&] (float fraction) { return juce::jlimit (0, region.getLength(), frameAt (length, fraction)); };
            return { region.getStart(), region.getEnd(), fade (edits.fadeIn), fade (edits.fadeOut), edits.fadeInShape, edits.fadeOutShape };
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

    void VaultDrawer::DragZone::mouseDrag (const juce::MouseEvent& event)
    {
        // Below the threshold the press is still a click, however the hand shook: nothing is written.
        if (dragStarted || event.getScreenPosition().toFloat().getDistanceFrom (event.getMouseDownScreenPosition().toFloat()) < dragThresholdPixels)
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

        // An unedited capture is handed over as it is; an edited one as a file of its region, written once
        // for the same capture and edits and handed over again while it is there unchanged.
        const auto edits = loadedEdits();
        const auto region = regionFrames (loadedLength, edits);
        if (region.getStart() == 0 && region.getEnd() == loadedLength && ! (edits.fadeIn > smallestFade) && ! (edits.fadeOut > smallestFade))
            return selectedFile;

        const DragExport wanted { selectedFile, selectedFile.getLastModificationTime(), loadedLength, loadedSampleRate,
                                  exportedFrames (loadedLength, edits), {}, 0, {} };
        const auto sameAudio = [&] (const DragExport& made)
        {
            return made.source == wanted.source && made.sourceModified == wanted.sourceModified && made.length == wanted.length
                && made.sampleRate == wanted.sampleRate && made.frames == wanted.frames;
        };
        const auto untouched = [] (const DragExport& made)
        { return made.file.existsAsFile() && made.file.getSize() == made.size && made.file.getLastModificationTime() == made.modified; };

        dragExports.erase (std::remove_if (dragExports.begin(), dragExports.end(), [&] (const auto& made) { return ! untouched (made); }),
                           dragExports.end());
        const auto found = std::find_if (dragExports.begin(), dragExports.end(), sameAudio);
        if (found != dragExports.end())
            return found->file;

        auto made = wanted;
        made.file = exportTrimmedCapture();
        if (! made.file.existsAsFile())
            return {};
        made.size = made.file.getSize();
        made.modified = made.file.getLastModificationTime();
        if (dragExports.size() >= rememberedDragExports)
            dragExports.erase (dragExports.begin());
        dragExports.push_back (made);
        return made.file;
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
        nameFile = juce::File(); // the name typed went to the export, which the field shows next
        selectAndLoad (rowOf (file));
    }
} // namespace tharnly
