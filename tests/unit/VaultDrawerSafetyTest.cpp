// The vault drawer where the list moves under it, the host changes its rate, files come from anywhere and
// captures leave by drag: every action lands on the capture the user meant, and nothing reads past audio.

#include "RepaintRecorder.h"
#include "VaultDrawerTestSupport.h"

#include "platform/PlatformServices.h"

#include <gtest/gtest.h>

namespace tharnly::testing
{
    using VaultDrawerSafety = VaultDrawerFixture;

    TEST_F (VaultDrawerSafety, MenuAndRenameActOnTheirCaptureAfterNewOnesArriveAbove)
    {
        const auto a = writeCapture ("a.wav", levelBetween (4800, 0, 4800, 0.2f), 5);
        const auto b = writeCapture ("b.wav", levelBetween (4800, 0, 4800, 0.2f), 4);
        drawer->vaultOpened();
        ASSERT_EQ (listedNames(), juce::StringArray ({ "b.wav", "a.wav" }));

        // The menu opened on row 1 (a); a capture is written before the user picks "Delete".
        const auto menuFile = processor->getCapture (1).file;
        const auto newer = record (4);
        ASSERT_EQ (processor->getNumCaptures(), 3);
        drawer->rowMenuChosen (menuFile, VaultDrawer::deleteItem);
        EXPECT_FALSE (a.exists());
        EXPECT_TRUE (b.existsAsFile());
        EXPECT_TRUE (newer.existsAsFile());
        drawer->rowMenuChosen (a, VaultDrawer::removeItem); // gone already: nothing happens
        EXPECT_EQ (processor->getNumCaptures(), 2);

        // The rename field opened over b; another capture arrives before Return.
        drawer->beginRename (processor->indexOfCapture (b));
        record (3);
        access().renameEditor().setText ("bee", juce::dontSendNotification);
        access().renameEditor().onReturnKey();
        EXPECT_FALSE (b.exists());
        EXPECT_TRUE (getCapturesFolder().getChildFile ("bee.wav").existsAsFile());
        EXPECT_TRUE (newer.existsAsFile());
    }

    TEST_F (VaultDrawerSafety, ReopeningSavesEditsFirstAndKeepsTheSameCaptureWhereverTheScanPutsIt)
    {
        writeCapture ("a.wav", levelBetween (4800, 0, 4800, 0.2f), 3);
        const auto b = writeCapture ("b.wav", levelBetween (9600, 0, 9600, 0.2f), 2);
        writeCapture ("c.wav", levelBetween (4800, 0, 4800, 0.2f), 1);
        drawer->vaultOpened();
        access().selectRow (1);
        ASSERT_EQ (access().selectedFile(), b);
        access().waveform().trimStart = 0.4f;
        drawer->pushEditsToProcessor();
        ASSERT_TRUE (access().editsDirty());

        // Another program touches b: the next scan lists it first.
        b.setLastModificationTime (juce::Time::getCurrentTime());
        drawer->vaultOpened();
        EXPECT_EQ (listedNames(), juce::StringArray ({ "b.wav", "c.wav", "a.wav" }));
        EXPECT_EQ (access().selectedRow(), 0);
        EXPECT_EQ (access().selectedFile(), b);
        EXPECT_EQ (access().loadedLength(), 9600);
        EXPECT_FLOAT_EQ (processor->getCapture (0).trimStart, 0.4f); // saved before the scan, read back by it

        // Later edits land on b, not on whatever took its old row.
        access().waveform().fadeIn = 0.1f;
        drawer->pushEditsToProcessor();
        EXPECT_FLOAT_EQ (processor->getCapture (0).fadeIn, 0.1f);
        EXPECT_FALSE (processor->getCapture (1).hasEdits);

        // While recording, opening the vault does not scan.
        writeCapture ("d.wav", levelBetween (4800, 0, 4800, 0.2f), 0);
        ASSERT_TRUE (processor->startCapture());
        drawer->vaultOpened();
        EXPECT_EQ (processor->getNumCaptures(), 3);
        processor->stopCapture();
        tick(); // writes the (empty) recording: nothing
        drawer->vaultOpened();
        EXPECT_EQ (processor->getNumCaptures(), 4);

        // The capture is gone from the folder: nothing stays selected or loaded.
        ASSERT_TRUE (b.deleteFile());
        drawer->vaultOpened();
        EXPECT_EQ (access().selectedRow(), -1);
        EXPECT_EQ (access().loadedLength(), 0);
        EXPECT_FALSE (access().waveform().hasAudio());
    }

    TEST_F (VaultDrawerSafety, AfterTheHostLowersItsRateTheCaptureIsConvertedAndTheViewFollows)
    {
        loadOnly ("take.wav", levelBetween (48000, 0, 48000, 0.3f));
        VaultDrawerTestAccess::click (access().playButton());

        prepare (24000.0);
        EXPECT_EQ (processor->getPreviewLength(), 0);
        tick();
        EXPECT_DOUBLE_EQ (access().loadedSampleRate(), 24000.0);
        EXPECT_EQ (access().loadedLength(), 24000);
        EXPECT_EQ (access().loadedAudio().getNumSamples(), 24000);
        EXPECT_EQ (access().waveform().getNumSamples(), 24000);
        EXPECT_EQ (processor->getPreviewLength(), 24000);

        VaultDrawerTestAccess::click (access().playButton());
        play (10);
        tick();
        EXPECT_NEAR (access().waveform().playhead, 10.0f * blockSize / 24000.0f, 1.0e-4f);
        juce::Image image (juce::Image::ARGB, 900, 252, true);
        juce::Graphics g (image);
        drawer->paintEntireComponent (g, true);
    }

    TEST_F (VaultDrawerSafety, DragHandsOverTheCaptureItselfOrAFreshExportOfItsRegion)
    {
        EXPECT_EQ (drawer->fileToDrag(), juce::File()); // nothing selected
        const auto take = loadOnly ("take.wav", levelBetween (4800, 0, 4800, 0.3f));
        EXPECT_EQ (drawer->fileToDrag(), take);
        EXPECT_EQ (getCapturesFolder().findChildFiles (juce::File::findFiles, false, "*.wav").size(), 1);

        // Any trim or fade makes a file of the region, once: the same capture and edits hand it over again.
        const auto wavFiles = [this] { return getCapturesFolder().findChildFiles (juce::File::findFiles, false, "*.wav").size(); };
        const auto dragWith = [this] (float fadeOut)
        {
            access().waveform().fadeOut = fadeOut;
            drawer->pushEditsToProcessor();
            return drawer->fileToDrag();
        };
        const auto first = dragWith (0.01f);
        EXPECT_TRUE (first.existsAsFile());
        EXPECT_NE (first, take);
        EXPECT_EQ (dragWith (0.01f), first);
        EXPECT_EQ (wavFiles(), 2);
        const auto other = dragWith (0.02f);
        EXPECT_NE (other, first);
        EXPECT_EQ (dragWith (0.01f), first); // back to the first edits: the first file
        EXPECT_EQ (wavFiles(), 3);
        EXPECT_EQ (processor->getNumCaptures(), 1); // the list does not grow

        // A file removed or changed since is written anew.
        ASSERT_TRUE (first.deleteFile());
        const auto again = dragWith (0.01f);
        EXPECT_TRUE (again.existsAsFile());
        ASSERT_TRUE (again.appendText ("changed"));
        EXPECT_NE (dragWith (0.01f), again);

        // Through the mouse: one drag per press, of that file's URI, and only past the drag threshold.
        juce::StringArray handed;
        int drags = 0;
        access().dragZone().startDrag = [&] (const juce::StringArray& uris)
        {
            handed = uris;
            ++drags;
            return true;
        };
        RepaintRecorder window (*drawer);
        const auto zone = access().dragZone().getBounds().toFloat();
        const auto files = wavFiles();
        window.drag (zone.getCentre(), zone.getCentre() + juce::Point<float> (3.0f, -2.0f)); // a twitch during a click
        EXPECT_EQ (drags, 0);
        EXPECT_EQ (wavFiles(), files);

        const auto dragged = dragWith (0.01f);
        window.drag (zone.getCentre(), zone.getCentre() + juce::Point<float> (120.0f, -80.0f));
        EXPECT_EQ (drags, 1);
        EXPECT_EQ (handed, juce::StringArray (platform::fileDragUri (dragged)));
        window.drag (zone.getCentre(), zone.getCentre() + juce::Point<float> (-40.0f, 30.0f));
        EXPECT_EQ (drags, 2);
        EXPECT_EQ (handed, juce::StringArray (platform::fileDragUri (dragged)));
        EXPECT_EQ (wavFiles(), files);

        // An unedited capture is handed over as it is.
        dragWith (0.0f);
        window.drag (zone.getCentre(), zone.getCentre() + juce::Point<float> (0.0f, 40.0f));
        EXPECT_EQ (drags, 3);
        EXPECT_EQ (handed, juce::StringArray (platform::fileDragUri (take)));
    }

    // The name field renames the capture it named when the typing began: a recording that ends meanwhile
    // (and is selected) does not take the typed name, and the user's own choice of a row drops it.
    TEST_F (VaultDrawerSafety, ANameTypedWhileACaptureArrivesRenamesTheCaptureItWasTypedFor)
    {
        const auto first = loadOnly ("first.wav", levelBetween (4800, 0, 4800, 0.2f));
        auto& field = access().nameEditor();
        field.setText ("my ta", juce::dontSendNotification);

        const auto newer = record (4);
        ASSERT_TRUE (newer.existsAsFile());
        ASSERT_EQ (access().selectedFile(), newer);
        EXPECT_EQ (field.getText(), "my ta");

        field.setText ("my take", juce::dontSendNotification);
        field.onReturnKey();
        const auto renamed = getCapturesFolder().getChildFile ("my take.wav");
        EXPECT_TRUE (renamed.existsAsFile());
        EXPECT_FALSE (first.exists());
        EXPECT_TRUE (newer.existsAsFile());
        EXPECT_EQ (access().selectedFile(), newer);
        EXPECT_EQ (field.getText(), newer.getFileNameWithoutExtension());

        // Typed, then another row chosen by the user: the field names that row, and Return renames nothing.
        field.setText ("stray", juce::dontSendNotification);
        access().selectRow (processor->indexOfCapture (renamed));
        EXPECT_EQ (field.getText(), "my take");
        field.onReturnKey();
        EXPECT_TRUE (renamed.existsAsFile());
        EXPECT_TRUE (newer.existsAsFile());
        EXPECT_FALSE (getCapturesFolder().getChildFile ("stray.wav").exists());
    }

    TEST_F (VaultDrawerSafety, HostileNamesInTheFolderListRenderAndExportSafely)
    {
        const char* const names[] = {
            "\x01" "ctl\x7f" "bell.wav", "..hidden.wav", "new\nline.wav", "%s%n%x.wav", "-rf --no-preserve-root.wav",
            "\xe5\x90\x8d\xe5\x89\x8d.wav", "???.wav", "CAPS.WAV",
        };
        int minutes = 0;
        for (const auto* name : names)
            writeCapture (juce::String::fromUTF8 (name), levelBetween (2400, 0, 2400, 0.2f), ++minutes);
        writeCapture (juce::String::repeatedString ("long", 50) + ".wav", levelBetween (2400, 0, 2400, 0.2f), ++minutes);

        drawer->vaultOpened();
        ASSERT_EQ (processor->getNumCaptures(), (int) std::size (names) + 1);

        juce::Image image (juce::Image::ARGB, 900, 252, true);
        juce::Graphics g (image);
        for (int row = 0; row < processor->getNumCaptures(); ++row)
        {
            access().selectRow (row);
            ASSERT_GT (access().loadedLength(), 0) << row;
            EXPECT_FALSE (access().nameEditor().getText().containsAnyOf ("\r\n\x01\x7f")) << row; // a one-line field shows one line
            drawer->paintEntireComponent (g, true);
            for (int shown = 0; shown < processor->getNumCaptures(); ++shown)
                drawer->paintListBoxItem (shown, g, 278, 20, shown == row);

            // Its name as the export's name: a legal, visible file inside the captures folder.
            access().waveform().trimStart = 0.5f;
            drawer->pushEditsToProcessor();
            const auto exported = drawer->exportTrimmedCapture();
            ASSERT_TRUE (exported.existsAsFile()) << row;
            EXPECT_EQ (exported.getParentDirectory(), getCapturesFolder());
            EXPECT_FALSE (exported.getFileName().startsWithChar ('.')) << exported.getFileName();
            const auto exportedName = exported.getFileName(); // the pointer walks this string: it must outlive the loop
            for (auto p = exportedName.getCharPointer(); ! p.isEmpty(); ++p)
                ASSERT_GE ((int) *p, 0x20) << row;
        }
    }

    TEST_F (VaultDrawerSafety, TicksRepaintOnlyWhatChanged)
    {
        loadOnly ("take.wav", levelBetween (96000, 0, 96000, 0.3f));
        RepaintRecorder window (*drawer);
        tick (3);
        window.forgetRepaints();
        tick (30);
        EXPECT_EQ (window.repaintRequests, 0) << "an idle drawer repaints nothing";

        // Previewing: only the playhead's strips, never the whole view.
        VaultDrawerTestAccess::click (access().playButton());
        window.forgetRepaints();
        for (int i = 0; i < 10; ++i)
        {
            play (3);
            tick();
        }
        ASSERT_GT (window.repaintRequests, 0);
        for (const auto& area : window.dirty)
            EXPECT_LE (area.getWidth(), 12) << area.toString();

        // Recording: the growing waveform and the status, never the list.
        VaultDrawerTestAccess::click (access().captureButton());
        play (10);
        window.forgetRepaints();
        tick();
        const auto dirty = window.dirty.getBounds();
        EXPECT_TRUE (window.dirty.containsRectangle (access().waveform().getBounds()));
        EXPECT_FALSE (dirty.intersects (access().captureList().getBounds()));
    }
} // namespace tharnly::testing
