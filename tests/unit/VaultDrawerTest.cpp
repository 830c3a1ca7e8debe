// The vault drawer through its own buttons, list and timer, with a real processor and a temporary captures
// folder: recording and writing, the list, previewing with edits, exporting, renaming and removing.

#include "VaultDrawerTestSupport.h"

#include "editor/look/MonoFont.h"
#include "platform/PlatformServices.h"
#include "vault/FadeCurve.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tharnly::testing
{
    using VaultDrawerTest = VaultDrawerFixture;

    // Follows one recording through its states: live in the waveform view while the processor
    // captures, then a file on disk, then the top row of the list with its audio loaded for
    // preview. The steps advance by play() for audio and tick() for the drawer's timer, so nothing
    // here waits for real time.
    TEST_F (VaultDrawerTest, CaptureGoesLiveAndTheStoppedRecordingIsWrittenListedFirstAndLoaded)
    {
        EXPECT_EQ (access().statusText(), "READY");
        VaultDrawerTestAccess::click (access().captureButton());
        ASSERT_TRUE (processor->isCapturing());
        EXPECT_EQ (access().statusText(), "REC 0.0s");

        // play() alone feeds the processor; the view and the status text are checked after the
        // tick.
        play (20);
        tick();
        auto& view = access().waveform();
        EXPECT_TRUE (view.isLive());
        // The live view stays liveReadMargin samples behind the 20 blocks recorded. The finished
        // capture has no such margin, so the same view later shows the full 20 * blockSize.
        EXPECT_EQ (view.getNumSamples(), 20 * blockSize - OrvexProcessor::liveReadMargin);
        EXPECT_EQ (access().statusText(), "REC 0.2s");

        VaultDrawerTestAccess::click (access().stopButton());
        // One tick after the stop is enough to write the file, list it, select it and load it.
        tick();
        ASSERT_EQ (processor->getNumCaptures(), 1);
        // Kept as a file rather than as index 0, because the next recording pushes this one down
        // to index 1.
        const auto first = processor->getCapture (0).file;
        EXPECT_TRUE (first.existsAsFile());
        EXPECT_EQ (access().selectedRow(), 0);
        EXPECT_EQ (access().selectedFile(), first);
        EXPECT_EQ (access().loadedLength(), 20 * blockSize);
        EXPECT_FALSE (view.isLive());
        EXPECT_EQ (view.getNumSamples(), 20 * blockSize);
        // The preview is loaded along with the view, so PLAY would work without another selection.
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
        // The edits are still dirty just before this wait, which shows that the store is delayed
        // and not done at load.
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
        // The file below can only be made if its parent folder exists; the captures folder itself
        // must stay absent so that the file can take its path.
        blocker.getParentDirectory().createDirectory();
        ASSERT_TRUE (blocker.replaceWithText ("in the way"));

        VaultDrawerTestAccess::click (access().captureButton());
        play (6);
        tick();
        ASSERT_TRUE (access().waveform().isLive());
        VaultDrawerTestAccess::click (access().stopButton());

        // Runs twice as many ticks as there are attempts, so a writer that kept trying on every
        // tick would overshoot the count checked below.
        for (int i = 0; i < 2 * CaptureWriter::attemptLimit; ++i)
        {
            tick();
            // The view no longer shows the recording once it ended, written or not.
            ASSERT_FALSE (access().waveform().isLive());
        }
        EXPECT_EQ (processor->getCaptureFlushAttempts(), CaptureWriter::attemptLimit);
        // Giving up ends the attempts but keeps the recording in memory. That is what lets a later
        // opening of the vault still save it.
        EXPECT_TRUE (processor->hasPendingCapture());
        EXPECT_EQ (processor->getNumCaptures(), 0);

        ASSERT_TRUE (blocker.deleteFile());
        // The path is free now, yet a tick on its own does not start a new round of attempts.
        tick();
        EXPECT_TRUE (processor->hasPendingCapture()); // it gave up
        drawer->vaultOpened();                        // tries again
        tick();
        EXPECT_FALSE (processor->hasPendingCapture());
        ASSERT_EQ (processor->getNumCaptures(), 1);
        EXPECT_TRUE (processor->getCapture (0).file.existsAsFile());
        EXPECT_EQ (access().selectedFile(), processor->getCapture (0).file);
        // All 6 blocks come back, so the failed attempts cost none of the audio.
        EXPECT_EQ (access().loadedLength(), 6 * blockSize);
    }

    TEST_F (VaultDrawerTest, TransportLoopProcessAndFadeShapesReachThePreview)
    {
        // Sound lies in frames 12000 to 36000 of 48000. The auto trim below must therefore land on
        // 12000 / 48000 = 0.25 and 36000 / 48000 = 0.75.
        loadOnly ("take.wav", levelBetween (48000, 12000, 36000, 0.3f));

        VaultDrawerTestAccess::click (access().playButton());
        EXPECT_TRUE (processor->isPreviewPlaying());
        // With no edits the preview region is the whole capture, with the end given as one past
        // the last frame.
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
        // PROCESS is also stored as a property of the plug-in state, which is where the new drawer
        // at the end of this test finds it again.
        EXPECT_TRUE ((bool) processor->apvts.state.getProperty ("vaultProcessLoop"));

        // Item ids start at 1 because a combo box uses 0 for no selection, while shapes count from
        // 0: id 3 gives shape 2 and id 5 gives shape 4. The synchronous notification runs the
        // change handler before the next line.
        access().fadeInShapeBox().setSelectedId (3, juce::sendNotificationSync);  // Log
        access().fadeOutShapeBox().setSelectedId (5, juce::sendNotificationSync); // Equal Pwr
        EXPECT_EQ (access().waveform().fadeInShape, 2);
        EXPECT_EQ (processor->getCapture (0).fadeInShape, 2);
        EXPECT_EQ (processor->getCapture (0).fadeOutShape, 4);

        // AUTO TRIM finds the sound; the fades stay, within the region.
        access().waveform().fadeIn = 0.1f;
        // Fade lengths are fractions of the whole capture, not of the region. The trimmed region
        // is 0.75 - 0.25 = 0.5 long, so this 0.9 is cut to 0.5 while the fade-in of 0.1 fits and
        // stays.
        access().waveform().fadeOut = 0.9f;
        VaultDrawerTestAccess::click (access().autoTrimButton());
        EXPECT_FLOAT_EQ (access().waveform().trimStart, 0.25f);
        EXPECT_FLOAT_EQ (access().waveform().trimEnd, 0.75f);
        EXPECT_FLOAT_EQ (access().waveform().fadeIn, 0.1f);
        EXPECT_FLOAT_EQ (access().waveform().fadeOut, 0.5f);
        // The trim reaches the processor in frames as well, without a separate push: 0.25 * 48000
        // and 0.75 * 48000.
        EXPECT_EQ (processor->getPreviewStart(), 12000);
        EXPECT_EQ (processor->getPreviewEnd(), 36000);

        // Reset opens the trim and clears the fade lengths, but the chosen shapes survive: the
        // fade-out is still shape 4.
        VaultDrawerTestAccess::click (access().resetButton());
        EXPECT_EQ (access().waveform().trimStart, 0.0f);
        EXPECT_EQ (access().waveform().trimEnd, 1.0f);
        EXPECT_EQ (access().waveform().fadeOut, 0.0f);
        EXPECT_EQ (access().waveform().fadeOutShape, 4);
        EXPECT_EQ (processor->getPreviewEnd(), 48000);

        // A new drawer keeps PROCESS from the plug-in state and shows the loop the preview has.
        makeDrawer();
        // The two switches come back by different routes: PROCESS from the stored property, the
        // loop from the processor's running preview.
        EXPECT_TRUE (access().processOn());
        EXPECT_TRUE (access().loopOn());
        EXPECT_EQ (access().processButton().findColour (juce::TextButton::textColourOffId), juce::Colour (0xff4e92bc));
    }

    TEST_F (VaultDrawerTest, AutoTrimOfSilenceLeavesNothingToPlay)
    {
        // Silence gives an empty region at the very end, not the whole capture, so there are no
        // frames to play.
        EXPECT_EQ (VaultDrawer::audibleRegion (levelBetween (1000, 0, 0, 0.0f), 1000), juce::Range<float> (1.0f, 1.0f));
        // A level of 0.0025 already counts as sound, and the region then covers the full length.
        EXPECT_EQ (VaultDrawer::audibleRegion (levelBetween (1000, 0, 1000, 0.0025f), 1000), juce::Range<float> (0.0f, 1.0f));
        // The end is exclusive: a single loud frame at 999 of 1000 gives 0.999 to 1.0, so even the
        // last frame keeps a length of one.
        EXPECT_EQ (VaultDrawer::audibleRegion (levelBetween (1000, 999, 1000, 0.5f), 1000), juce::Range<float> (0.999f, 1.0f));
        // A length of zero gives the full range whatever the buffer holds, so no fraction has to
        // be divided by zero.
        EXPECT_EQ (VaultDrawer::audibleRegion (levelBetween (1000, 0, 1000, 0.0024f), 0), juce::Range<float> (0.0f, 1.0f));

        loadOnly ("silence.wav", levelBetween (4800, 0, 0, 0.0f));
        VaultDrawerTestAccess::click (access().autoTrimButton());
        EXPECT_EQ (access().waveform().trimStart, 1.0f);
        // Start and end meet at 1.0 here, and PLAY on an empty region must leave the preview
        // stopped.
        VaultDrawerTestAccess::click (access().playButton());
        EXPECT_FALSE (processor->isPreviewPlaying());
    }

    // The cases form a chain: an export becomes the selected capture, and the next case exports
    // half of that one. Their order therefore decides both the "(n)" numbers and the expected
    // lengths.
    TEST_F (VaultDrawerTest, ExportWritesTheRegionUnderTheNameAndSelectsIt)
    {
        loadOnly ("take.wav", levelBetween (48000, 0, 48000, 0.5f));
        // Half of 48000 frames leaves a region of 24000. The fade-in of 0.25 is measured on the
        // whole capture, so it lasts 12000 frames, half of what gets exported.
        access().waveform().trimStart = 0.5f;
        access().waveform().fadeIn = 0.25f;
        // The lines above only assign fields of the view; this hands them to the processor.
        drawer->pushEditsToProcessor();

        struct Case
        {
            // Null means the name field is left as the previous export filled it, unlike "", which
            // empties it.
            const char* name;
            const char* expected;
        };
        const Case cases[] = {
            { "", "VellVault_Trim.wav" },
            { "VellVault_Trim", "VellVault_Trim(2).wav" }, // the field now shows the export's own name
            { nullptr, "VellVault_Trim(3).wav" },          // the export of that export counts on
            { "  my  bounce ", "my  bounce.wav" },
            { "///", "VellVault_Trim(4).wav" },         // legalises to nothing
            { "..\x01hidden\tname", "hiddenname.wav" }, // no hidden file, no control characters
        };
        // The loop takes its cases by reference because the case index is worked out from the
        // element's address. That index halves the expected length at each step: 24000, 12000,
        // 6000, 3000, 1500, 750.
        for (const auto& c : cases)
        {
            if (c.name != nullptr)
                access().nameEditor().setText (juce::String::fromUTF8 (c.name), juce::dontSendNotification);
            else
                EXPECT_EQ (access().nameEditor().getText(), "VellVault_Trim(2)");
            const auto before = processor->getNumCaptures();
            VaultDrawerTestAccess::click (access().exportButton());
            // Stops the test if nothing was added, since index 0 would then still be the previous
            // capture and the checks below would mislead.
            ASSERT_EQ (processor->getNumCaptures(), before + 1) << c.expected;
            const auto exported = processor->getCapture (0);
            EXPECT_EQ (exported.file.getFileName(), c.expected);
            EXPECT_TRUE (exported.file.isAChildOf (getCapturesFolder()));
            EXPECT_EQ (access().selectedFile(), exported.file);
            EXPECT_EQ (access().selectedRow(), 0);
            // Exports are new captures: the region becomes the whole of the next one.
            EXPECT_EQ (access().loadedLength(), 24000 >> (&c - cases)) << c.expected;
            EXPECT_NEAR (exported.durationSeconds, (double) access().loadedLength() / rate, 1.0e-9);
            // The new capture starts untrimmed, so it is halved again for the next case.
            access().waveform().trimStart = 0.5f;
            drawer->pushEditsToProcessor();
        }

        // The first export's fade: a quarter of the capture, from the region's first frame.
        vault::CaptureAudio back;
        // Reads the file from disk instead of the loaded audio, so the fade is shown to be
        // rendered into the export. The later exports took other names, so this one is still the
        // first.
        ASSERT_TRUE (vault::readCaptureFile (getCapturesFolder().getChildFile ("VellVault_Trim.wav"), back));
        // The ramp counts from one, not zero: the first of the 12000 fade frames has position 1 /
        // 12000 and is therefore not fully silent.
        EXPECT_NEAR (back.audio.getSample (0, 0), 0.5f * fadeCurve (0, 1.0f / 12000.0f), 1.0e-6f);
        // Frame 12000 is the first one after the fade, where the level is back at the source's
        // 0.5.
        EXPECT_NEAR (back.audio.getSample (0, 12000), 0.5f, 1.0e-6f);
    }

    TEST_F (VaultDrawerTest, RenameLegalisesTheNameAndCarriesTheEditsToIt)
    {
        // The third argument is the capture's age: larger values sort further down the list. At 30
        // this one stays below "original.wav" at 1.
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
        // Each case writes "original.wav" anew and deletes the result at the end, so it starts
        // with just that file and "taken.wav" in the folder.
        for (const auto& c : cases)
        {
            const auto original = writeCapture ("original.wav", levelBetween (4800, 0, 4800, 0.2f), 1);
            drawer->vaultOpened();
            // The row is looked up by file, so the test does not depend on where the scan put it.
            access().selectRow (processor->indexOfCapture (original));
            // A trim that differs from the default, so the edits found under the new name can be
            // told from fresh ones.
            access().waveform().trimStart = 0.25f;
            drawer->pushEditsToProcessor();

            access().nameEditor().setText (juce::String::fromUTF8 (c.text), juce::dontSendNotification);
            // Calling an empty std::function would throw, so a missing handler is reported here
            // first.
            ASSERT_NE (access().nameEditor().onReturnKey, nullptr);
            access().nameEditor().onReturnKey();

            // The selection follows the renamed file, which is how the test learns the name that
            // was really given.
            const auto renamed = access().selectedFile();
            EXPECT_EQ (renamed.getFileName(), c.expected) << c.text;
            EXPECT_TRUE (renamed.existsAsFile()) << c.text;

            // A renamed capture's name shows, and its edits are saved under the new name at once.
            if (renamed != original)
            {
                EXPECT_EQ (access().nameEditor().getText(), renamed.getFileNameWithoutExtension()) << c.text;
                const auto edits = vault::readEditsFile (getCapturesFolder());
                ASSERT_TRUE (edits.hasProperty (renamed.getFileName())) << c.text;
                // "s" holds the trim start. No tick has run since the rename, so the value was
                // saved by the rename itself.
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

        // Opening the field also selects the row, so the capture being renamed is the one loaded.
        drawer->beginRename (1);
        auto& field = access().renameEditor();
        EXPECT_TRUE (field.isVisible());
        EXPECT_EQ (field.getText(), "older");
        EXPECT_EQ (access().renameRow(), 1);
        EXPECT_EQ (access().selectedFile().getFileName(), "older.wav");
        // Over the row, inset by one unit, in the drawer's coordinates.
        EXPECT_EQ (field.getBounds(), (access().captureList().getRowPosition (1, true) + access().captureList().getPosition()).reduced (1));

        // The text is changed before Escape, so a commit that slipped through would show up as a
        // missing "older.wav".
        field.setText ("kept", juce::dontSendNotification);
        field.onEscapeKey();
        EXPECT_FALSE (field.isVisible());
        drawer->commitRename(); // a late focus loss does nothing
        EXPECT_TRUE (getCapturesFolder().getChildFile ("older.wav").existsAsFile());

        drawer->beginRename (1);
        field.setText ("renamed", juce::dontSendNotification);
        field.onReturnKey();
        EXPECT_FALSE (field.isVisible());
        // A rename keeps the capture's place: "renamed.wav" stays second instead of moving to the
        // top as a new capture would.
        EXPECT_EQ (listedNames(), juce::StringArray ({ "newer.wav", "renamed.wav" }));
    }

    TEST_F (VaultDrawerTest, ClearAndDeleteLeaveNothingSelectedAndDeleteGoesToTheTrash)
    {
        // Ages 3, 2 and 1 put the newest first, so the list reads c, b, a.
        const auto a = writeCapture ("a.wav", levelBetween (4800, 0, 4800, 0.2f), 3);
        const auto b = writeCapture ("b.wav", levelBetween (4800, 0, 4800, 0.2f), 2);
        const auto c = writeCapture ("c.wav", levelBetween (4800, 0, 4800, 0.2f), 1);
        drawer->vaultOpened();
        ASSERT_EQ (listedNames(), juce::StringArray ({ "c.wav", "b.wav", "a.wav" }));

        access().selectRow (1);
        VaultDrawerTestAccess::click (access().playButton());
        // Clearing takes the selected row, b, out of the list while it is playing. The preview has
        // to stop, as its capture is no longer loaded.
        VaultDrawerTestAccess::click (access().clearButton());
        EXPECT_FALSE (processor->isPreviewPlaying());
        EXPECT_EQ (listedNames(), juce::StringArray ({ "c.wav", "a.wav" }));
        EXPECT_TRUE (b.existsAsFile()); // kept on disk
        // No neighbour takes over the selection; the view, the preview length and the name field
        // are emptied with it.
        EXPECT_EQ (access().selectedRow(), -1);
        EXPECT_EQ (access().loadedLength(), 0);
        EXPECT_FALSE (access().waveform().hasAudio());
        EXPECT_TRUE (access().nameEditor().isEmpty());

        // Removing another row keeps the selection on its capture, wherever it moves.
        access().selectRow (1);
        // The selection is on a at row 1. Deleting c above it moves a to row 0, so the selection
        // must be held by file and not by row number.
        drawer->rowMenuChosen (c, VaultDrawer::deleteItem);
        EXPECT_EQ (listedNames(), juce::StringArray ({ "a.wav" }));
        EXPECT_EQ (access().selectedRow(), 0);
        EXPECT_EQ (access().selectedFile(), a);
        EXPECT_GT (access().loadedLength(), 0);

        EXPECT_FALSE (c.exists());
        const auto trash = platform::getTrashFolder();
        // A trashed file has two parts: the file itself under "files" and a matching ".trashinfo"
        // record under "info", which a desktop needs to restore it.
        EXPECT_TRUE (trash.getChildFile ("files/c.wav").existsAsFile());
        EXPECT_TRUE (trash.getChildFile ("info/c.wav.trashinfo").existsAsFile());

        // A kept file comes back at the next scan.
        drawer->vaultOpened();
        EXPECT_EQ (listedNames(), juce::StringArray ({ "b.wav", "a.wav" }));
        // b returns above a and pushes it back to row 1, yet a stays selected.
        EXPECT_EQ (access().selectedFile(), a);
    }

    namespace
    {
        /** The drawer painted, cut to an area. */
        juce::Image paintedArea (VaultDrawer& drawer, juce::Rectangle<int> area)
        {
            // The image starts out transparent and has the drawer's full size, so the area can be
            // given in the drawer's own coordinates.
            juce::Image image (juce::Image::ARGB, drawer.getWidth(), drawer.getHeight(), true);
            juce::Graphics g (image);
            drawer.paintEntireComponent (g, true);
            // A clipped image shares pixels with the full one; the copy lets the full image go.
            return image.getClippedImage (area).createCopy();
        }

        bool samePixels (const juce::Image& a, const juce::Image& b)
        {
            // Sizes are compared first, so the loops never read outside either image.
            if (a.getBounds() != b.getBounds())
                return false;
            for (int y = 0; y < a.getHeight(); ++y)
                for (int x = 0; x < a.getWidth(); ++x)
                    if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                        return false;
            return true;
        }

        /** A writable folder on another file system than the test's home (a tmpfs), or none. */
        juce::File folderOnAnotherDrive (const juce::File& home)
        {
            // The device number in this record is what tells file systems apart. If it cannot be
            // read there is nothing to compare with, and the answer is none.
            struct stat homeInfo {};
            if (::stat (home.getFullPathName().toRawUTF8(), &homeInfo) != 0)
                return {};
            for (const auto* candidate : { "/dev/shm", "/run/shm", "/run/user" })
            {
                auto path = juce::File (candidate);
                // This candidate holds one folder per user, named by the numeric user id, so the
                // path goes one level deeper.
                if (juce::String (candidate) == "/run/user")
                    path = path.getChildFile (juce::String ((juce::int64) ::getuid()));
                struct stat info {};
                // A candidate must exist, be a folder, have a different device number from the
                // home and be writable by this process. The first that meets all four is taken.
                if (::stat (path.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode) && info.st_dev != homeInfo.st_dev
                    && ::access (path.getFullPathName().toRawUTF8(), W_OK) == 0)
                    return path;
            }
            return {};
        }
    } // namespace

    // Delete never drops a row whose file is still there: a file no trash can take keeps its row, and the
    // drawer says so under the list.
    TEST_F (VaultDrawerTest, DeleteThatNoTrashTakesKeepsTheRowAndSaysSo)
    {
        const auto a = writeCapture ("a.wav", levelBetween (4800, 0, 4800, 0.2f), 2);
        writeCapture ("b.wav", levelBetween (4800, 0, 4800, 0.2f), 1);
        drawer->vaultOpened();
        access().selectRow (1);
        ASSERT_EQ (access().selectedFile(), a);

        const juce::Rectangle<int> underTheList (0, 224, 292, 28);
        // Painted before the failed delete, as the reference for both the notice appearing and its
        // going away.
        const auto quiet = paintedArea (*drawer, underTheList);

        // The home trash cannot be made: where its folder should be lies a file.
        const auto blocker = folder.getChildFile ("blocked");
        // A folder cannot be created beneath a plain file, so pointing the data home at "share"
        // inside it makes the home trash impossible.
        ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
        ::setenv ("XDG_DATA_HOME", blocker.getChildFile ("share").getFullPathName().toRawUTF8(), 1);
        drawer->rowMenuChosen (a, VaultDrawer::deleteItem);
        EXPECT_TRUE (a.existsAsFile());
        EXPECT_EQ (listedNames(), juce::StringArray ({ "b.wav", "a.wav" }));
        EXPECT_EQ (access().selectedFile(), a);
        EXPECT_GT (access().loadedLength(), 0);
        // Compares pixels, so it shows that something is drawn there but not what it says.
        EXPECT_FALSE (samePixels (paintedArea (*drawer, underTheList), quiet)); // told

        // Once the trash can take it, it goes, and the notice with it.
        ::setenv ("XDG_DATA_HOME", folder.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
        drawer->rowMenuChosen (a, VaultDrawer::deleteItem);
        EXPECT_FALSE (a.exists());
        EXPECT_EQ (listedNames(), juce::StringArray ({ "b.wav" }));
        EXPECT_TRUE (platform::getTrashFolder().getChildFile ("files/a.wav").existsAsFile());
        // The strip lies outside the rows, so it can match the first picture even though the list
        // has become shorter.
        EXPECT_TRUE (samePixels (paintedArea (*drawer, underTheList), quiet));
    }

    // A music folder on another drive, on a real second file system where the machine has one (a tmpfs):
    // Delete moves the capture into that drive's own trash instead of failing to rename it home.
    TEST_F (VaultDrawerTest, DeleteOnAnotherDriveGoesToThatDrivesTrash)
    {
        const auto drive = folderOnAnotherDrive (folder);
        if (drive == juce::File())
            GTEST_SKIP() << "no writable folder on a second file system";

        // The drive is shared with other programs. The unique tag lets the test find its own file
        // in that drive's trash and remove nothing else.
        const auto tag = juce::Uuid().toString();
        const auto music = drive.getChildFile ("tharnly-test-" + tag).getChildFile ("Music");
        ASSERT_TRUE (music.createDirectory().wasOk());
        // create() also makes the missing ".config" folder, which the write on the next line
        // depends on.
        ASSERT_TRUE (folder.getChildFile (".config/user-dirs.dirs").create().wasOk());
        ASSERT_TRUE (folder.getChildFile (".config/user-dirs.dirs").replaceWithText ("XDG_MUSIC_DIR=\"" + music.getFullPathName() + "\"\n"));
        // Checked before any capture is written: if the music folder setting were not picked up,
        // the rest would test the home drive instead.
        ASSERT_TRUE (getCapturesFolder().isAChildOf (music));

        const auto name = "take " + tag + ".wav";
        const auto take = writeCapture (name, levelBetween (4800, 0, 4800, 0.2f), 1);
        drawer->vaultOpened();
        access().selectRow (0);
        drawer->rowMenuChosen (take, VaultDrawer::deleteItem);

        const auto mount = platform::systemTrashSteps().mountFolderOf (music);
        const auto user = juce::String ((juce::int64) ::getuid());
        // A drive's trash may be a shared ".Trash" with a folder per user id, or a ".Trash-"
        // folder with the id in its name. Both are accepted, and the one holding the file is used
        // from here on.
        auto trash = mount.getChildFile (".Trash").getChildFile (user);
        if (! trash.getChildFile ("files").getChildFile (name).existsAsFile())
            trash = mount.getChildFile (".Trash-" + user);
        const auto trashed = trash.getChildFile ("files").getChildFile (name);
        const auto info = trash.getChildFile ("info").getChildFile (name + ".trashinfo");
        EXPECT_FALSE (take.exists());
        EXPECT_EQ (processor->getNumCaptures(), 0);
        EXPECT_TRUE (trashed.existsAsFile());
        // In a drive's own trash the recorded path is relative to the mount point and
        // percent-encoded, so it stays valid wherever the drive is mounted.
        EXPECT_TRUE (info.loadFileAsString().contains ("Path=" + platform::percentEncodedPath (take.getRelativePathFrom (mount))));
        // The home trash must not hold a copy as well.
        EXPECT_FALSE (platform::getTrashFolder().getChildFile ("files").getChildFile (name).exists());

        // Only what this test put there goes; the drive's trash folders stay, as any desktop leaves them.
        trashed.deleteFile();
        info.deleteFile();
        // The parent is the tagged folder around "Music", so one call takes everything the test
        // created outside the trash.
        music.getParentDirectory().deleteRecursively();
    }

    // Captures whose names differ only at the end (an export's "(2)", the seconds) look different in the
    // list, and the whole name shows on hover.
    TEST_F (VaultDrawerTest, LongNamesShowWhatTellsThemApartAndTheWholeNameOnHover)
    {
        const juce::String capture ("THARNLY_Capture_2026-12-17_043012_12bit_26040Hz_0st_0st_ab12");
        // The first pair differs only in the "(2)" at the end, the last two only in the seconds,
        // 12 against 47, well before the end. Cutting names at one fixed side could hide either
        // difference.
        const juce::String names[] = { capture + "(2)", capture, "THARNLY_Capture_2026-12-17_043047_12bit_26040Hz_0st_0st_ab12" };
        // Ages 1 to 3 list the captures in the order of the array, so a row number can index names
        // below.
        for (int i = 0; i < 3; ++i)
            writeCapture (names[i] + ".wav", levelBetween (480, 0, 480, 0.2f), i + 1);
        drawer->vaultOpened();
        ASSERT_EQ (processor->getCapture (0).name, names[0]);

        auto& list = access().captureList();
        std::vector<juce::Image> rows;
        for (int row = 0; row < 3; ++row)
        {
            juce::Image image (juce::Image::ARGB, list.getVisibleRowWidth(), list.getRowHeight(), true);
            juce::Graphics g (image);
            // Painted directly and unselected, so no selection highlight can account for a
            // difference between two rows.
            drawer->paintListBoxItem (row, g, image.getWidth(), image.getHeight(), false);
            rows.push_back (image);

            // What the drawer's tooltip window asks the component under the mouse (while the host has the focus).
            auto* under = dynamic_cast<juce::TooltipClient*> (list.getComponentAt (list.getRowPosition (row, true).getCentre()));
            // The cast gives null both when no component lies at that point and when it has no
            // tooltip to offer.
            ASSERT_NE (under, nullptr);
            EXPECT_EQ (under->getTooltip(), names[row]);
        }
        EXPECT_EQ (access().listTooltips().getParentComponent(), drawer.get()); // shown inside the plug-in's window
        EXPECT_FALSE (samePixels (rows[0], rows[1]));
        EXPECT_FALSE (samePixels (rows[1], rows[2]));
        EXPECT_FALSE (samePixels (rows[0], rows[2]));
    }

    TEST_F (VaultDrawerTest, ShortenedNamesKeepTheirEndAndFit)
    {
        const auto font = monoFont (9.0f);
        const juce::String name ("THARNLY_Capture_2026-12-17_043012_12bit_26040Hz_0st_0st_ab12(2)");
        EXPECT_EQ (VaultDrawer::shortenedName ("short", font, 200.0f), "short");
        // The limit is inclusive: a name exactly as wide as the space is returned whole.
        EXPECT_EQ (VaultDrawer::shortenedName (name, font, font.getStringWidthFloat (name)), name);
        for (const auto width : { 208.0f, 120.0f, 40.0f, 12.0f })
        {
            // The result is an ellipsis and the last n characters, n + 1 in all. The last check in
            // this loop uses that length to take a tail one character longer and shows that it
            // would not fit; 0.01 allows for rounding in the widths.
            const auto shown = VaultDrawer::shortenedName (name, font, width);
            EXPECT_LE (font.getStringWidthFloat (shown), width) << width;
            ASSERT_TRUE (shown.startsWithChar ((juce::juce_wchar) 0x2026)) << width;
            EXPECT_TRUE (name.endsWith (shown.substring (1))) << width;
            // As much of the end as fits: one more character would not.
            EXPECT_GT (font.getStringWidthFloat (name.substring (name.length() - shown.length())), width - font.getStringWidthFloat (juce::String::charToString (0x2026)) - 0.01f) << width;
        }
        // With no width at all even the ellipsis is left out.
        EXPECT_TRUE (VaultDrawer::shortenedName (name, font, 0.0f).isEmpty());
    }

    TEST_F (VaultDrawerTest, RowMenuHasItsFourItems)
    {
        const auto menu = VaultDrawer::makeRowMenu();
        juce::StringArray items;
        // The iterator starts before the first item, so next() has to succeed before getItem() may
        // be read.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.add (it.getItem().isSeparator ? "-" : juce::String (it.getItem().itemID) + " " + it.getItem().text);
        // The numbers are the item ids that rowMenuChosen() receives, so a changed order or id
        // shows here along with the texts.
        EXPECT_EQ (items, juce::StringArray ({ "1 Rename", "2 Reveal in Finder", "-", "3 Remove from Tray (keep file)", "4 Delete File (Move to Trash)" }));
    }
} // namespace tharnly::testing
