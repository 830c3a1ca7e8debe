/*
 * Exercises the path of a recorded take: startCapture() arms the recording, processBlock() appends
 * what the host receives, stopCapture() or a full buffer leaves the take pending, and a write
 * turns it into a WAV file that joins the list. The processor must be prepared before the start,
 * or nothing is recorded. Deterministic tests use SteppedProcessor and call writePendingCapture()
 * or the writer's step() themselves; those about threads record on a plain OrvexProcessor. Results
 * are judged from the files in the captures folder, which the helpers read back, count or block,
 * as well as from the processor's own state.
 */
#include "ProcessorTestSupport.h"
#include "VaultTestSupport.h"

#include "platform/PlatformServices.h"
#include "vault/VaultFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <thread>

namespace tharnly::testing
{
    namespace
    {
        /** A test tone the chain passes in some form. */
        juce::AudioBuffer<float> toneBlock (int channels, int frames, int offset)
        {
            // The phase follows offset + i, so a caller that advances offset by the block size
            // gets one unbroken tone across its blocks. Adding c shifts each channel by one
            // radian, which makes the channels differ and lets a mix-up between them show.
            juce::AudioBuffer<float> block (channels, frames);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < frames; ++i)
                    block.setSample (c, i, 0.3f * std::sin (0.05f * (float) (offset + i) + (float) c));
            return block;
        }

        /** Processes blocks of a tone and returns what the host received, all blocks joined. */
        juce::AudioBuffer<float> processTone (OrvexProcessor& processor, int channels, int blocks, int blockSize)
        {
            juce::AudioBuffer<float> received (channels, blocks * blockSize);
            juce::MidiBuffer midi;
            for (int b = 0; b < blocks; ++b)
            {
                auto block = toneBlock (channels, blockSize, b * blockSize);
                // processBlock() works in place: after the call the block holds the output, so the
                // copy below must come after it to collect what the host received and not the
                // input tone.
                processor.processBlock (block, midi);
                for (int c = 0; c < channels; ++c)
                    received.copyFrom (c, b * blockSize, block, c, 0, blockSize);
            }
            return received;
        }

        // What a WAV file turned out to hold. The zero defaults stay when the file can't be opened
        // as WAV, so a check of frames or rate against a real value then fails.
        struct ReadBack
        {
            unsigned int channels = 0, bits = 0;
            juce::int64 frames = 0;
            double rate = 0.0;
            juce::AudioBuffer<float> audio;
        };

        ReadBack readBack (const juce::File& file)
        {
            ReadBack result;
            juce::WavAudioFormat wav;
            // The reader takes over the released stream, and the true argument has the format
            // delete it if opening fails, so neither outcome leaks it.
            std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
            if (reader == nullptr)
                return result;
            result.channels = reader->numChannels;
            result.bits = reader->bitsPerSample;
            result.frames = reader->lengthInSamples;
            result.rate = reader->sampleRate;
            result.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (result.audio.getArrayOfWritePointers(), (int) reader->numChannels, 0, (int) reader->lengthInSamples);
            return result;
        }

        juce::Array<juce::File> capturesOnDisk()
        {
            // The search does not descend into subfolders and counts only *.wav, so a plain file
            // standing in the folder's place gives an empty result.
            return getCapturesFolder().findChildFiles (juce::File::findFiles, false, "*.wav");
        }

        /** Puts a plain file where the captures folder belongs, so every write fails until it is removed. */
        juce::File blockCapturesFolder()
        {
            // The parent is created first because the text file can't be written without it. The
            // caller gets the blocker back and must delete it before a write can succeed.
            const auto blocker = getCapturesFolder();
            blocker.getParentDirectory().createDirectory();
            blocker.replaceWithText ("in the way");
            return blocker;
        }
    } // namespace

    using VaultCapture = VaultSandbox;

    TEST_F (VaultCapture, CapacityIsSixtySecondsAtTheHostRate)
    {
        struct Case
        {
            double rate;
            int capacity;
        };
        // Each capacity is sixty seconds of frames plus 8, for example 60 * 44100 + 8 = 2646008.
        for (const auto& c : { Case { 44100.0, 2646008 }, Case { 48000.0, 2880008 }, Case { 96000.0, 5760008 } })
        {
            SteppedProcessor processor;
            // The capacity depends on the host rate, so it is 0 until prepareToPlay() has supplied
            // one.
            EXPECT_EQ (processor.getMaxCaptureSamples(), 0);
            processor.prepareToPlay (c.rate, 512);
            EXPECT_EQ (processor.getMaxCaptureSamples(), c.capacity);
        }
    }

    TEST_F (VaultCapture, CaptureBeforePreparationRecordsNothing)
    {
        SteppedProcessor processor;
        // The start is accepted without a prepared processor, but the later prepareToPlay() does
        // not bring it to life: the four blocks that follow leave nothing pending.
        ASSERT_TRUE (processor.startCapture());
        processor.prepareToPlay (44100.0, 256);
        processTone (processor, 2, 4, 256);
        processor.stopCapture();
        EXPECT_FALSE (processor.hasPendingCapture());
        // An empty File is the answer when there is nothing to write, the same answer a failed
        // write gives; hasPendingCapture() tells the two apart.
        EXPECT_EQ (processor.writePendingCapture(), juce::File());
        EXPECT_TRUE (capturesOnDisk().isEmpty());
    }

    TEST_F (VaultCapture, TapRecordsWhatTheHostReceives)
    {
        // Stereo and mono hosts both end up with a two-channel recording, so both layouts go
        // through the same checks.
        for (const auto channels : { 2, 1 })
        {
            SteppedProcessor processor;
            processor.prepareToPlay (44100.0, 256);
            ASSERT_TRUE (processor.startCapture());
            EXPECT_TRUE (processor.isCapturing());
            EXPECT_FALSE (processor.hasPendingCapture());

            const auto received = processTone (processor, channels, 5, 256);
            processor.stopCapture();
            // Asserted, not merely expected, because the loop below reads this many frames from
            // the capture buffer.
            ASSERT_EQ (processor.getCapturedSamples(), 5 * 256);
            EXPECT_TRUE (processor.hasPendingCapture());

            const auto& recorded = processor.getCaptureBuffer();
            for (int i = 0; i < 5 * 256; ++i)
            {
                ASSERT_EQ (recorded.getSample (0, i), received.getSample (0, i)) << i;
                // With a mono host the second recorded channel must repeat the first, so it is
                // compared with received channel 0. Equality is exact because the recording has to
                // match the output sample for sample.
                ASSERT_EQ (recorded.getSample (1, i), received.getSample (channels > 1 ? 1 : 0, i)) << i;
            }

            // Blocks after STOP are not recorded.
            processTone (processor, channels, 2, 256);
            EXPECT_EQ (processor.getCapturedSamples(), 5 * 256);
        }
    }

    TEST_F (VaultCapture, CaptureRestartsAndDiscardsAPendingRecording)
    {
        SteppedProcessor processor;
        processor.prepareToPlay (44100.0, 128);
        ASSERT_TRUE (processor.startCapture());
        processTone (processor, 2, 3, 128);
        ASSERT_TRUE (processor.startCapture()); // while recording: from silence again
        processTone (processor, 2, 1, 128);
        // The restart dropped the first three blocks (384 frames), so only the single block after
        // it counts.
        EXPECT_EQ (processor.getCapturedSamples(), 128);
        processor.stopCapture();
        ASSERT_TRUE (processor.startCapture()); // while pending: discarded
        EXPECT_EQ (processor.getCapturedSamples(), 0);
        EXPECT_TRUE (processor.isCapturing());
    }

    TEST_F (VaultCapture, FullBufferStopsTheRecordingMidBlock)
    {
        // The lowest rate the processor accepts keeps the 60-second buffer small.
        SteppedProcessor processor;
        processor.prepareToPlay (8000.0, 4096);
        const auto capacity = processor.getMaxCaptureSamples();
        ASSERT_EQ (capacity, 480008);
        ASSERT_TRUE (processor.startCapture());

        // 480008 / 4096 gives 117 whole blocks, or 479232 frames, leaving room for 776. The 118th
        // block therefore fills the buffer part way through, and the 119th arrives when the
        // recording has already ended.
        const auto blocks = capacity / 4096 + 2;
        processTone (processor, 2, blocks, 4096);
        EXPECT_FALSE (processor.isCapturing());
        EXPECT_TRUE (processor.hasPendingCapture());
        // The count reaches the capacity exactly: the part of the block that fits is kept and the
        // rest is dropped.
        EXPECT_EQ (processor.getCapturedSamples(), capacity);

        const auto file = processor.writePendingCapture();
        ASSERT_TRUE (file.existsAsFile());
        const auto back = readBack (file);
        EXPECT_EQ (back.frames, capacity);
        EXPECT_DOUBLE_EQ (back.rate, 8000.0);
    }

    TEST_F (VaultCapture, WrittenCaptureIsNamedListedAndReadsBackAsTwentyFourBitStereo)
    {
        SteppedProcessor processor;
        processor.prepareToPlay (48000.0, 256);
        // Fractional values show how the file name turns them into whole numbers: 8.6 appears as
        // 8, not 9, and -2.5 as -3, not -2.
        setParameter (processor, "bitDepth", 8.6f);
        setParameter (processor, "sampleRate", 11025.0f);
        setParameter (processor, "samplerSpeed", -2.5f);
        setParameter (processor, "modernPitch", 7.0f);

        ASSERT_TRUE (processor.startCapture());
        const auto received = processTone (processor, 2, 10, 256);
        processor.stopCapture();

        const auto file = processor.writePendingCapture();
        ASSERT_TRUE (file.existsAsFile());
        EXPECT_EQ (file.getParentDirectory(), folder.getChildFile ("Music/Vell Vault/Captures"));
        const auto name = file.getFileName();
        EXPECT_TRUE (name.startsWith ("THARNLY_Capture_")) << name;
        EXPECT_TRUE (name.endsWith ("_8bit_11025Hz_-3st_7st_" + processor.getInstanceTag() + ".wav")) << name;
        EXPECT_TRUE (name.substring (16, 33).matchesWildcard ("????" "-??" "-??_??????", false)) << name;

        const auto back = readBack (file);
        EXPECT_EQ (back.channels, 2u);
        EXPECT_EQ (back.bits, 24u);
        EXPECT_EQ (back.frames, 2560);
        EXPECT_DOUBLE_EQ (back.rate, 48000.0);
        // Checks a spread of frames, not all 2560. One step of 24-bit audio is about 1.2e-7, so
        // the tolerance leaves room for the rounding of the write but not for an audible
        // difference.
        for (int i = 0; i < 2560; i += 97)
            EXPECT_NEAR (back.audio.getSample (1, i), received.getSample (1, i), 1.0e-6f);

        EXPECT_FALSE (processor.hasPendingCapture());
        const auto list = processor.getCaptures();
        ASSERT_FALSE (list.empty());
        // The direct write also lists the take, at the front, with no call to
        // listWrittenCaptures().
        EXPECT_EQ (list.front().file, file);
        EXPECT_EQ (list.front().name, file.getFileNameWithoutExtension());
        EXPECT_NEAR (list.front().durationSeconds, 2560.0 / 48000.0, 1.0e-12);
        EXPECT_FALSE (list.front().hasEdits);

        // Nothing is pending any more: no second file.
        EXPECT_EQ (processor.writePendingCapture(), juce::File());
        EXPECT_EQ (capturesOnDisk().size(), 1);
    }

    TEST_F (VaultCapture, FailedWriteKeepsTheCapturePendingAndLeavesNoFile)
    {
        SteppedProcessor processor;
        processor.prepareToPlay (44100.0, 512);
        ASSERT_TRUE (processor.startCapture());
        processTone (processor, 2, 40, 512);
        processor.stopCapture();

        // The folder cannot be made.
        auto blocker = blockCapturesFolder();
        // With a plain file in the folder's place the write returns an empty File, and the take
        // must stay pending for the next attempt.
        EXPECT_EQ (processor.writePendingCapture(), juce::File());
        EXPECT_TRUE (processor.hasPendingCapture());
        ASSERT_TRUE (blocker.deleteFile());

        // The disk fills part way through the file.
        {
            // The take needs 40 * 512 * 2 channels * 3 bytes = 122880 bytes of audio, far above
            // 8192, so the write starts and then fails. The limit ends with this scope, which lets
            // the last write below succeed.
            const ScopedFileSizeLimit limit (8192);
            // Without an active limit the write would go through and the failure would not be
            // tested at all.
            ASSERT_TRUE (limit.isActive());
            EXPECT_EQ (processor.writePendingCapture(), juce::File());
        }
        EXPECT_TRUE (processor.hasPendingCapture());
        // A write that fails half way must remove what it had written, or a truncated file would
        // turn up as a capture.
        EXPECT_TRUE (capturesOnDisk().isEmpty());
        EXPECT_TRUE (processor.getCaptures().empty());

        // The same take survives two different failures and is written in full once the obstacles
        // are gone.
        const auto file = processor.writePendingCapture();
        ASSERT_TRUE (file.existsAsFile());
        EXPECT_EQ (readBack (file).frames, 40 * 512);
    }

    TEST_F (VaultCapture, WriterThreadWritesEveryFinishedTakeWithNoMessageLoopRunning)
    {
        // Nothing here runs a message loop: the writer's own thread is all that writes.
        OrvexProcessor processor;
        processor.prepareToPlay (8000.0, 4096); // the lowest rate keeps the 60-second buffer small
        const auto waitForListedTake = [&processor]
        {
            juce::File listed;
            // The result is stored inside the condition because listWrittenCaptures() hands out a
            // written take once; asking again after the wait would return an empty File.
            waitUntil ([&] { return (listed = processor.listWrittenCaptures()) != juce::File(); });
            return listed;
        };

        // Ended by STOP.
        ASSERT_TRUE (processor.startCapture());
        EXPECT_TRUE (processor.getCaptureWriter().isThreadRunning());
        processTone (processor, 2, 8, 512);
        EXPECT_TRUE (capturesOnDisk().isEmpty()); // still recording
        processor.stopCapture();
        const auto stopped = waitForListedTake();
        ASSERT_TRUE (stopped.existsAsFile());
        EXPECT_EQ (readBack (stopped).frames, 8 * 512);
        EXPECT_FALSE (processor.hasPendingCapture());

        // Ended by the audio thread when the buffer is full, which wakes nobody.
        ASSERT_TRUE (processor.startCapture());
        // At 8000 Hz this is 480008 / 4096 + 2 = 119 blocks, enough to fill the buffer with no
        // stopCapture() call. The writer's thread has to notice the finished take by itself.
        processTone (processor, 2, processor.getMaxCaptureSamples() / 4096 + 2, 4096);
        EXPECT_FALSE (processor.isCapturing());
        const auto filled = waitForListedTake();
        ASSERT_TRUE (filled.existsAsFile());
        EXPECT_EQ (readBack (filled).frames, processor.getMaxCaptureSamples());

        const auto list = processor.getCaptures();
        ASSERT_EQ (list.size(), 2u);
        // The list runs from newest to oldest, so the second take comes first.
        EXPECT_EQ (list[0].file, filled);
        EXPECT_EQ (list[1].file, stopped);
        EXPECT_EQ (capturesOnDisk().size(), 2);
    }

    TEST_F (VaultCapture, WriterGivesUpAfterFiveFailedWritesUntilANewRecordingOrARetry)
    {
        SteppedProcessor processor;
        // The test makes the writer's moves itself through step(), which returns how long to pause
        // before the next one. That keeps the number of attempts exact.
        auto& writer = processor.getCaptureWriter();
        processor.prepareToPlay (44100.0, 512);
        auto blocker = blockCapturesFolder();

        ASSERT_TRUE (processor.startCapture());
        processTone (processor, 2, 4, 512);
        EXPECT_EQ (writer.step(), CaptureWriter::recordingPollMs); // still recording: it only looks
        processor.stopCapture();

        for (int attempt = 1; attempt <= CaptureWriter::attemptLimit; ++attempt)
        {
            // Each failed step adds one to the count. Attempts below the limit ask for another try
            // after retryIntervalMs; the one that reaches it returns sleepUntilWoken instead.
            const auto pause = writer.step();
            EXPECT_EQ (processor.getCaptureFlushAttempts(), attempt);
            EXPECT_EQ (pause, attempt < CaptureWriter::attemptLimit ? CaptureWriter::retryIntervalMs : CaptureWriter::sleepUntilWoken);
        }
        ASSERT_TRUE (blocker.deleteFile());
        // The folder could be made again by now, yet the step does not try: once the limit is
        // reached, a free path alone does not restart the writing, and the take stays pending.
        EXPECT_EQ (writer.step(), CaptureWriter::sleepUntilWoken); // gave up: waits to be woken
        EXPECT_TRUE (processor.hasPendingCapture());
        EXPECT_TRUE (capturesOnDisk().isEmpty());

        // The user opens the vault: the take is tried again and written.
        processor.retryPendingCapture();
        EXPECT_EQ (processor.getCaptureFlushAttempts(), 0);
        writer.step();
        EXPECT_FALSE (processor.hasPendingCapture());
        EXPECT_EQ (capturesOnDisk().size(), 1);

        // A new recording starts with no failures counted.
        ASSERT_TRUE (getCapturesFolder().deleteRecursively());
        blocker = blockCapturesFolder();
        ASSERT_TRUE (processor.startCapture());
        processTone (processor, 2, 4, 512);
        processor.stopCapture();
        for (int attempt = 0; attempt < CaptureWriter::attemptLimit; ++attempt)
            writer.step();
        ASSERT_TRUE (blocker.deleteFile());
        // Starting again discards the take that could not be written and clears its failures, so
        // the next step writes the new recording at the first try.
        ASSERT_TRUE (processor.startCapture());
        EXPECT_EQ (processor.getCaptureFlushAttempts(), 0);
        processTone (processor, 2, 4, 512);
        processor.stopCapture();
        writer.step();
        EXPECT_FALSE (processor.hasPendingCapture());
        EXPECT_EQ (capturesOnDisk().size(), 1);
    }

    TEST_F (VaultCapture, RateChangeKeepsTheCaptureAtItsOwnRate)
    {
        struct Case
        {
            bool stopBeforeRateChange;
        };
        for (const auto c : { Case { true }, Case { false } })
        {
            SteppedProcessor processor;
            processor.prepareToPlay (48000.0, 256);
            ASSERT_TRUE (processor.startCapture());
            processTone (processor, 2, 6, 256);
            // Either the take is already pending when the rate changes, or it is still being
            // recorded and the change itself has to end it.
            if (c.stopBeforeRateChange)
                processor.stopCapture();

            processor.releaseResources();
            // Releasing must not lose what was recorded: all 6 * 256 = 1536 frames are still
            // there.
            EXPECT_EQ (processor.getCapturedSamples(), 6 * 256);
            processor.prepareToPlay (44100.0, 256);
            EXPECT_FALSE (processor.isCapturing());
            ASSERT_TRUE (processor.hasPendingCapture());
            // The take keeps the rate it was recorded at. Taking the processor's current 44100 Hz
            // for the file would make it play slower and lower.
            EXPECT_DOUBLE_EQ (processor.getCaptureSampleRate(), 48000.0);

            // Blocks at the new rate do not join the recording made at the old one.
            processTone (processor, 2, 2, 256);
            const auto file = processor.writePendingCapture();
            ASSERT_TRUE (file.existsAsFile());
            const auto back = readBack (file);
            EXPECT_DOUBLE_EQ (back.rate, 48000.0);
            EXPECT_EQ (back.frames, 6 * 256);
            EXPECT_TRUE (file.deleteFile());

            // The next recording is made at the new rate.
            ASSERT_TRUE (processor.startCapture());
            EXPECT_DOUBLE_EQ (processor.getCaptureSampleRate(), 44100.0);
            // The capacity now follows the new rate: 60 * 44100 + 8.
            EXPECT_EQ (processor.getMaxCaptureSamples(), 2646008);
        }
    }

    TEST_F (VaultCapture, DestructionWritesAPendingCaptureOnce)
    {
        {
            // The inner scope destroys the processor with a take pending, so the destructor is the
            // only thing here that can write it. The folder is read only after the scope has
            // closed.
            SteppedProcessor processor;
            processor.prepareToPlay (44100.0, 512);
            ASSERT_TRUE (processor.startCapture());
            processTone (processor, 2, 3, 512);
            processor.stopCapture();
        }
        const auto files = capturesOnDisk();
        ASSERT_EQ (files.size(), 1);
        EXPECT_EQ (readBack (files[0]).frames, 3 * 512);

        // Nothing pending, nothing written.
        {
            SteppedProcessor processor;
            processor.prepareToPlay (44100.0, 512);
        }
        EXPECT_EQ (capturesOnDisk().size(), 1);
    }

    TEST_F (VaultCapture, ScanAndSaveThroughTheProcessor)
    {
        SteppedProcessor processor;
        processor.prepareToPlay (44100.0, 512);
        processor.scanVault(); // no folder yet: the list stays as it is
        EXPECT_TRUE (processor.getCaptures().empty());

        for (int i = 0; i < 2; ++i)
        {
            ASSERT_TRUE (processor.startCapture());
            // The takes differ in length, two blocks and then three, and the longer, newer one
            // ends up in row 0.
            processTone (processor, 2, 2 + i, 512);
            processor.stopCapture();
            ASSERT_TRUE (processor.writePendingCapture().existsAsFile());
        }

        // This is a copy of the entry, so the changes reach the processor only through
        // setCaptureEdits(). Its file member serves below to find the same capture again.
        auto edits = processor.getCaptures().front();
        edits.trimStart = 0.2f;
        edits.fadeOutShape = 3;
        processor.setCaptureEdits (0, edits);
        ASSERT_TRUE (processor.saveVaultEdits());

        // A second processor shares no memory with the first, so the edits it shows can only have
        // come from what saveVaultEdits() stored.
        OrvexProcessor other;
        other.scanVault();
        const auto list = other.getCaptures();
        ASSERT_EQ (list.size(), 2u);
        // Looked up by file because the row a scan gives a capture need not be the one it had in
        // the first processor.
        const auto edited = std::find_if (list.begin(), list.end(), [&] (const CaptureEntry& e) { return e.file == edits.file; });
        ASSERT_NE (edited, list.end());
        EXPECT_TRUE (edited->hasEdits);
        EXPECT_FLOAT_EQ (edited->trimStart, 0.2f);
        EXPECT_EQ (edited->fadeOutShape, 3);

        ASSERT_TRUE (other.renameCapture (1, "renamed"));
        EXPECT_EQ (other.getCapture (1).name, "renamed");
        EXPECT_TRUE (other.getCapture (1).file.existsAsFile());
        // Only rows 0 and 1 exist, so index 5 is refused by the return value.
        EXPECT_FALSE (other.renameCapture (5, "nowhere"));

        // With true the file leaves the captures folder as well as the list: one WAV remains, and
        // the trash holds one .trashinfo record.
        other.removeCapture (0, true);
        EXPECT_EQ (other.getCaptures().size(), 1u);
        EXPECT_EQ (capturesOnDisk().size(), 1);
        EXPECT_EQ (platform::getTrashFolder().getChildFile ("info").findChildFiles (juce::File::findFiles, false, "*.trashinfo").size(), 1);
    }
} // namespace tharnly::testing

namespace tharnly::testing
{
    TEST_F (VaultCapture, HandOverHoldsWhileTheAudioThreadRuns)
    {
        // The audio thread keeps processing while the message side records, writes, loads and clears, and
        // the capture writer's own thread writes what each round left.
        OrvexProcessor processor;
        processor.prepareToPlay (44100.0, 256);
        // Shared by both threads, so it must be atomic: a plain bool would be a data race, and the
        // loop might never see the change.
        std::atomic<bool> running { true };
        constexpr int blockSize = 256;

        // The thread uses the processor, the flag and blockSize by reference, so it has to be
        // joined before they go out of scope.
        std::thread audio ([&]
                           {
                               juce::AudioBuffer<float> block (2, blockSize);
                               juce::MidiBuffer midi;
                               while (running.load())
                               {
                                   // Refilled on each pass because processBlock() overwrites the
                                   // block with its output.
                                   for (int c = 0; c < 2; ++c)
                                       juce::FloatVectorOperations::fill (block.getWritePointer (c), 0.25f, blockSize);
                                   processor.processBlock (block, midi);
                               } });

        juce::AudioBuffer<float> previewSource (2, 5000);
        previewSource.clear();
        for (int round = 0; round < 12; ++round)
        {
            // A refused start skips the round and does not fail the test, so the number of files
            // is not fixed at twelve.
            if (! processor.startCapture())
                continue;
            // The length grows from 1000 to 1000 + 300 * 11 = 4300 frames, within the 5000 of the
            // source, so each round hands over a preview of a new size.
            processor.loadPreview (previewSource, 1000 + 300 * round);
            processor.setPreviewThroughChain (round % 2 == 0);
            processor.startPreview();
            std::this_thread::sleep_for (std::chrono::milliseconds (3));
            processor.stopCapture();
            // The writer's own thread may have taken this recording first, so the result is not
            // checked; either side may write it.
            processor.writePendingCapture();
            processor.clearPreview();
        }
        // The flag has to be cleared before the join, or the audio loop would not end.
        running.store (false);
        audio.join();

        // With the audio thread gone, this writes what is still pending, and the next call lists
        // takes the writer's thread wrote. Both must come before the list is compared with the
        // folder.
        processor.writePendingCapture();
        processor.listWrittenCaptures();
        EXPECT_FALSE (processor.hasPendingCapture());
        const auto list = processor.getCaptures();
        // Equal counts mean that no take was written without being listed, and none was listed
        // twice, whichever thread wrote it.
        EXPECT_EQ ((int) list.size(), capturesOnDisk().size());
        for (const auto& entry : list)
        {
            const auto back = readBack (entry.file);
            EXPECT_EQ (back.channels, 2u);
            EXPECT_GT (back.frames, 0);
            // This relies on no round filling the buffer: 2646008 is not a multiple of 256, so a
            // full take would end in a partial block of 248 frames. A pause of 3 ms per round
            // stays far from that.
            EXPECT_EQ (back.frames % blockSize, 0) << "only whole blocks are appended";
            EXPECT_NEAR (entry.durationSeconds, (double) back.frames / 44100.0, 1.0e-9);
        }
    }
} // namespace tharnly::testing
