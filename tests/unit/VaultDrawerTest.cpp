// The vault drawer through its own buttons, list and timer, with a real processor and a temporary captures
// folder: recording and writing, the list, previewing with edits, exporting, renaming and removing.

#include "VaultDrawerTestSupport.h"

#include "platform/PlatformServices.h"
#include "vault/FadeCurve.h"

#include <gtest/gtest.h>

namespace tharnly::testing
{
    using VaultDrawerTest = VaultDrawerFixture;

    TEST_F (VaultDrawerTest, CaptureGoesLiveAndTheStoppedRecordingIsWrittenListedFirstAndLoaded)
    {
        EXPECT_EQ (access().statusText(), "READY");
        VaultDrawerTestAccess::click (access().captureButton());
        ASSERT_TRUE (processor->isCapturing());
        EXPECT_EQ (access().statusText(), "REC 0.0s");

        play (20);
        tick();
        auto& view = access().waveform();
        EXPECT_TRUE (view.isLive());
        EXPECT_EQ (view.getNumSamples(), 20 * blockSize - OrvexProcessor::liveReadMargin);
        EXPECT_EQ (access().statusText(), "REC 0.2s");

        VaultDrawerTestAccess::click (access().stopButton());
        tick();
        ASSERT_EQ (processor->getNumCaptures(), 1);
        const auto first = processor->getCapture (0).file;
        EXPECT_TRUE (first.existsAsFile());
        EXPECT_EQ (access().selectedRow(), 0);
        EXPECT_EQ (access().selectedFile(), first);
        EXPECT_EQ (access().loadedLength(), 20 * blockSize);
        EXPECT_FALSE (view.isLive());
        EXPECT_EQ (view.getNumSamples(), 20 * blockSize);
        EXPECT_EQ (processor->getPreviewLength(), 20 * blockSize);
        EXPECT_EQ (access().nameEditor().getText(), first.getFileNameWithoutExtension());

        // A second capture goes on top and becomes the selection.
        const auto second = record (8);
        ASSERT_EQ (processor->getNumCaptures(), 2);
        EXPECT_NE (second, first);
        EXPECT_EQ (processor->getCapture (0).file, second);
        EXPECT_EQ (processor->getCapture (1).file, first);
        EXPECT_EQ (access().selectedRow(), 0);
        EXPECT_EQ (access().loadedLength(), 8 * blockSize);

        // Every load stores the capture's edits; half a second later both are in the edits file.
        EXPECT_TRUE (access().editsDirty());
        tick (15);
        EXPECT_FALSE (access().editsDirty());
        const auto edits = vault::readEditsFile (getCapturesFolder());
        EXPECT_TRUE (edits.hasProperty (first.getFileName()));
        EXPECT_TRUE (edits.hasProperty (second.getFileName()));
    }

    TEST_F (VaultDrawerTest, AFailedWriteLetsGoOfTheRecordingAndOpeningTheVaultTriesAgain)
    {
        // A plain file where the captures folder belongs: every write fails until it goes.
        const auto blocker = getCapturesFolder();
        blocker.getParentDirectory().createDirectory();
        ASSERT_TRUE (blocker.replaceWithText ("in the way"));

        VaultDrawerTestAccess::click (access().captureButton());
        play (6);
        tick();
        ASSERT_TRUE (access().waveform().isLive());
        VaultDrawerTestAccess::click (access().stopButton());

        for (int i = 0; i < 2 * CaptureWriter::attemptLimit; ++i)
        {
            tick();
            // The view no longer shows the recording once it ended, written or not.
            ASSERT_FALSE (access().waveform().isLive());
        }
        EXPECT_EQ (processor->getCaptureFlushAttempts(), CaptureWriter::attemptLimit);
        EXPECT_TRUE (processor->hasPendingCapture());
        EXPECT_EQ (processor->getNumCaptures(), 0);

        ASSERT_TRUE (blocker.deleteFile());
        tick();
        EXPECT_TRUE (processor->hasPendingCapture()); // it gave up
        drawer->vaultOpened();                        // tries again
        tick();
        EXPECT_FALSE (processor->hasPendingCapture());
        ASSERT_EQ (processor->getNumCaptures(), 1);
        EXPECT_TRUE (processor->getCapture (0).file.existsAsFile());
        EXPECT_EQ (access().selectedFile(), processor->getCapture (0).file);
        EXPECT_EQ (access().loadedLength(), 6 * blockSize);
    }

    TEST_F (VaultDrawerTest, TransportLoopProcessAndFadeShapesReachThePreview)
    {
        loadOnly ("take.wav", levelBetween (48000, 12000, 36000, 0.3f));

        VaultDrawerTestAccess::click (access().playButton());
        EXPECT_TRUE (processor->isPreviewPlaying());
        EXPECT_EQ (processor->getPreviewStart(), 0);
        EXPECT_EQ (processor->getPreviewEnd(), 48000);
        VaultDrawerTestAccess::click (access().stopPreviewButton());
        EXPECT_FALSE (processor->isPreviewPlaying());

        VaultDrawerTestAccess::click (access().loopButton());
        EXPECT_TRUE (access().loopOn());
        EXPECT_TRUE (processor->isPreviewLooping());
        EXPECT_EQ (access().loopButton().findColour (juce::TextButton::buttonColourId), juce::Colour (0xff14240e));

        VaultDrawerTestAccess::click (access().processButton());
        EXPECT_TRUE (processor->isPreviewThroughChain());
        EXPECT_TRUE ((bool) processor->apvts.state.getProperty ("vaultProcessLoop"));

        access().fadeInShapeBox().setSelectedId (3, juce::sendNotificationSync);  // Log
        access().fadeOutShapeBox().setSelectedId (5, juce::sendNotificationSync); // Equal Pwr
        EXPECT_EQ (access().waveform().fadeInShape, 2);
        EXPECT_EQ (processor->getCapture (0).fadeInShape, 2);
        EXPECT_EQ (processor->getCapture (0).fadeOutShape, 4);

        // AUTO TRIM finds the sound; the fades stay, within the region.
        access().waveform().fadeIn = 0.1f;
        access().waveform().fadeOut = 0.9f;
        VaultDrawerTestAccess::click (access().autoTrimButton());
        EXPECT_FLOAT_EQ (access().waveform().trimStart, 0.25f);
        EXPECT_FLOAT_EQ (access().waveform().trimEnd, 0.75f);
        EXPECT_FLOAT_EQ (access().waveform().fadeIn, 0.1f);
        EXPECT_FLOAT_EQ (access().waveform().fadeOut, 0.5f);
        EXPECT_EQ (processor->getPreviewStart(), 12000);
        EXPECT_EQ (processor->getPreviewEnd(), 36000);

        VaultDrawerTestAccess::click (access().resetButton());
        EXPECT_EQ (access().waveform().trimStart, 0.0f);
        EXPECT_EQ (access().waveform().trimEnd, 1.0f);
        EXPECT_EQ (access().waveform().fadeOut, 0.0f);
        EXPECT_EQ (access().waveform().fadeOutShape, 4);
        EXPECT_EQ (processor->getPreviewEnd(), 48000);

        // A new drawer keeps PROCESS from the plug-in state and shows the loop the preview has.
        makeDrawer();
        EXPECT_TRUE (access().processOn());
        EXPECT_TRUE (access().loopOn());
        EXPECT_EQ (access().processButton().findColour (juce::TextButton::textColourOffId), juce::Colour (0xff4e92bc));
    }

    TEST_F (VaultDrawerTest, AutoTrimOfSilenceLeavesNothingToPlay)
    {
        EXPECT_EQ (VaultDrawer::audibleRegion (levelBetween (1000, 0, 0, 0.0f), 1000), juce::Range<float> (1.0f, 1.0f));
        EXPECT_EQ (VaultDrawer::audibleRegion (levelBetween (1000, 0, 1000, 0.0025f), 1000), juce::Range<float> (0.0f, 1.0f));
        EXPECT_EQ (VaultDrawer::audibleRegion (levelBetween (1000, 999, 1000, 0.5f), 1000), juce::Range<float> (0.999f, 1.0f));
        EXPECT_EQ (VaultDrawer::audibleRegion (levelBetween (1000, 0, 1000, 0.0024f), 0), juce::Range<float> (0.0f, 1.0f));

        loadOnly ("silence.wav", levelBetween (4800, 0, 0, 0.0f));
        VaultDrawerTestAccess::click (access().autoTrimButton());
        EXPECT_EQ (access().waveform().trimStart, 1.0f);
        VaultDrawerTestAccess::click (access().playButton());
        EXPECT_FALSE (processor->isPreviewPlaying());
    }

    TEST_F (VaultDrawerTest, ExportWritesTheRegionUnderTheNameAndSelectsIt)
    {
        loadOnly ("take.wav", levelBetween (48000, 0, 48000, 0.5f));
        access().waveform().trimStart = 0.5f;
        access().waveform().fadeIn = 0.25f;
        drawer->pushEditsToProcessor();

        struct Case
        {
            const char* name;
            const char* expected;
        };
        const Case cases[] = {
            { "", "VellVault_Trim.wav" },
            { "VellVault_Trim", "VellVault_Trim(2).wav" }, // the field now shows the export's own name
            { "  my  bounce ", "my  bounce.wav" },
            { "///", "VellVault_Trim(3).wav" },              // legalises to nothing
            { "..\x01hidden\tname", "hiddenname.wav" },       // no hidden file, no control characters
        };
        for (const auto& c : cases)
        {
            access().nameEditor().setText (juce::String::fromUTF8 (c.name), juce::dontSendNotification);
            const auto before = processor->getNumCaptures();
            VaultDrawerTestAccess::click (access().exportButton());
            ASSERT_EQ (processor->getNumCaptures(), before + 1) << c.name;
            const auto exported = processor->getCapture (0);
            EXPECT_EQ (exported.file.getFileName(), c.expected);
            EXPECT_TRUE (exported.file.isAChildOf (getCapturesFolder()));
            EXPECT_EQ (access().selectedFile(), exported.file);
            EXPECT_EQ (access().selectedRow(), 0);
            // Exports are new captures: the region becomes the whole of the next one.
            EXPECT_EQ (access().loadedLength(), 24000 >> (&c - cases)) << c.name;
            EXPECT_NEAR (exported.durationSeconds, (double) access().loadedLength() / rate, 1.0e-9);
            access().waveform().trimStart = 0.5f;
            drawer->pushEditsToProcessor();
        }

        // The first export's fade: a quarter of the capture, from the region's first frame.
        vault::CaptureAudio back;
        ASSERT_TRUE (vault::readCaptureFile (getCapturesFolder().getChildFile ("VellVault_Trim.wav"), back));
        EXPECT_NEAR (back.audio.getSample (0, 0), 0.5f * fadeCurve (0, 1.0f / 12000.0f), 1.0e-6f);
        EXPECT_NEAR (back.audio.getSample (0, 12000), 0.5f, 1.0e-6f);
    }

    TEST_F (VaultDrawerTest, RenameLegalisesTheNameAndCarriesTheEditsToIt)
    {
        const auto taken = writeCapture ("taken.wav", levelBetween (4800, 0, 4800, 0.2f), 30);
        const auto takenSize = taken.getSize();
        struct Case
        {
            const char* text;
            const char* expected; // the name afterwards
        };
        const Case cases[] = {
            { "fresh name", "fresh name.wav" },
            { "taken", "taken(2).wav" },
            { "///", "original.wav" },      // legalises to nothing: no ".wav"
            { "ORIGINAL", "original.wav" }, // differs only in case: nothing happens
            { "..\tdotted", "dotted.wav" },
            { "a/b\\c:d", "abcd.wav" },
        };
        for (const auto& c : cases)
        {
            const auto original = writeCapture ("original.wav", levelBetween (4800, 0, 4800, 0.2f), 1);
            drawer->vaultOpened();
            access().selectRow (processor->indexOfCapture (original));
            access().waveform().trimStart = 0.25f;
            drawer->pushEditsToProcessor();

            access().nameEditor().setText (juce::String::fromUTF8 (c.text), juce::dontSendNotification);
            ASSERT_NE (access().nameEditor().onReturnKey, nullptr);
            access().nameEditor().onReturnKey();

            const auto renamed = access().selectedFile();
            EXPECT_EQ (renamed.getFileName(), c.expected) << c.text;
            EXPECT_TRUE (renamed.existsAsFile()) << c.text;

            // A renamed capture's name shows, and its edits are saved under the new name at once.
            if (renamed != original)
            {
                EXPECT_EQ (access().nameEditor().getText(), renamed.getFileNameWithoutExtension()) << c.text;
                const auto edits = vault::readEditsFile (getCapturesFolder());
                ASSERT_TRUE (edits.hasProperty (renamed.getFileName())) << c.text;
                EXPECT_FLOAT_EQ ((float) edits[renamed.getFileName().toRawUTF8()]["s"], 0.25f) << c.text;
                EXPECT_FALSE (original.exists()) << c.text;
            }
            renamed.deleteFile();
        }
        EXPECT_EQ (taken.getSize(), takenSize); // never replaced
    }

    TEST_F (VaultDrawerTest, RenameFieldOverARowCommitsOnReturnAndEscapeCancels)
    {
        writeCapture ("older.wav", levelBetween (4800, 0, 4800, 0.2f), 5);
        writeCapture ("newer.wav", levelBetween (4800, 0, 4800, 0.2f), 1);
        drawer->vaultOpened();

        drawer->beginRename (1);
        auto& field = access().renameEditor();
        EXPECT_TRUE (field.isVisible());
        EXPECT_EQ (field.getText(), "older");
        EXPECT_EQ (access().renameRow(), 1);
        EXPECT_EQ (access().selectedFile().getFileName(), "older.wav");
        // Over the row, inset by one unit, in the drawer's coordinates.
        EXPECT_EQ (field.getBounds(), (access().captureList().getRowPosition (1, true) + access().captureList().getPosition()).reduced (1));

        field.setText ("kept", juce::dontSendNotification);
        field.onEscapeKey();
        EXPECT_FALSE (field.isVisible());
        drawer->commitRename(); // a late focus loss does nothing
        EXPECT_TRUE (getCapturesFolder().getChildFile ("older.wav").existsAsFile());

        drawer->beginRename (1);
        field.setText ("renamed", juce::dontSendNotification);
        field.onReturnKey();
        EXPECT_FALSE (field.isVisible());
        EXPECT_EQ (listedNames(), juce::StringArray ({ "newer.wav", "renamed.wav" }));
    }

    TEST_F (VaultDrawerTest, ClearAndDeleteLeaveNothingSelectedAndDeleteGoesToTheTrash)
    {
        const auto a = writeCapture ("a.wav", levelBetween (4800, 0, 4800, 0.2f), 3);
        const auto b = writeCapture ("b.wav", levelBetween (4800, 0, 4800, 0.2f), 2);
        const auto c = writeCapture ("c.wav", levelBetween (4800, 0, 4800, 0.2f), 1);
        drawer->vaultOpened();
        ASSERT_EQ (listedNames(), juce::StringArray ({ "c.wav", "b.wav", "a.wav" }));

        access().selectRow (1);
        VaultDrawerTestAccess::click (access().playButton());
        VaultDrawerTestAccess::click (access().clearButton());
        EXPECT_FALSE (processor->isPreviewPlaying());
        EXPECT_EQ (listedNames(), juce::StringArray ({ "c.wav", "a.wav" }));
        EXPECT_TRUE (b.existsAsFile()); // kept on disk
        EXPECT_EQ (access().selectedRow(), -1);
        EXPECT_EQ (access().loadedLength(), 0);
        EXPECT_FALSE (access().waveform().hasAudio());
        EXPECT_TRUE (access().nameEditor().isEmpty());

        // Removing another row keeps the selection on its capture, wherever it moves.
        access().selectRow (1);
        drawer->rowMenuChosen (c, VaultDrawer::deleteItem);
        EXPECT_EQ (listedNames(), juce::StringArray ({ "a.wav" }));
        EXPECT_EQ (access().selectedRow(), 0);
        EXPECT_EQ (access().selectedFile(), a);
        EXPECT_GT (access().loadedLength(), 0);

        EXPECT_FALSE (c.exists());
        const auto trash = platform::getTrashFolder();
        EXPECT_TRUE (trash.getChildFile ("files/c.wav").existsAsFile());
        EXPECT_TRUE (trash.getChildFile ("info/c.wav.trashinfo").existsAsFile());

        // A kept file comes back at the next scan.
        drawer->vaultOpened();
        EXPECT_EQ (listedNames(), juce::StringArray ({ "b.wav", "a.wav" }));
        EXPECT_EQ (access().selectedFile(), a);
    }

    TEST_F (VaultDrawerTest, RowMenuHasItsFourItems)
    {
        const auto menu = VaultDrawer::makeRowMenu();
        juce::StringArray items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.add (it.getItem().isSeparator ? "-" : juce::String (it.getItem().itemID) + " " + it.getItem().text);
        EXPECT_EQ (items, juce::StringArray ({ "1 Rename", "2 Reveal in Finder", "-", "3 Remove from Tray (keep file)", "4 Delete File (Move to Trash)" }));
    }
} // namespace tharnly::testing
