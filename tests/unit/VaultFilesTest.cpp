/*
 * Checks the capture file functions against real files in a sandbox folder: naming, writing,
 * reading, scanning, renaming, exporting and the JSON file that keeps the edits. Most tests run a
 * table of cases through one function and compare both the returned value and what is left on
 * disk, since a refused operation must also leave other files alone. Two helpers supply the input:
 * one makes a buffer whose channels differ, the other writes a WAV header that need not match its
 * data. Failed writes are provoked with a file size limit, which has to end before the folder is
 * checked.
 */
#include "VaultTestSupport.h"

#include "platform/PlatformServices.h"
#include "vault/FadeCurve.h"
#include "vault/VaultFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace tharnly::testing
{
    namespace
    {
        // Channel 0 runs from -0.5 up to 0.495 every 200 frames; channel 1 is inverted, halved and
        // raised by 0.1, so frame 0 holds -0.5 and 0.35. All values stay inside full scale, so
        // nothing clips, and swapped or doubled channels show up in a comparison.
        juce::AudioBuffer<float> rampBuffer (int channels, int frames)
        {
            juce::AudioBuffer<float> buffer (channels, frames);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < frames; ++i)
                    buffer.setSample (c, i, (float) ((i % 200) - 100) / 200.0f * (c == 0 ? 1.0f : -0.5f) + 0.1f * (float) c);
            return buffer;
        }

        /** Writes a plain 16-bit PCM WAV header with whatever fields a hostile file may claim. */
        void writeRawWav (const juce::File& file, int channels, juce::uint32 rate, juce::uint32 dataBytes, int actualFrames)
        {
            juce::MemoryOutputStream out;
            const auto blockAlign = (juce::uint16) (channels * 2);
            out.write ("RIFF", 4);
            // Unsigned arithmetic, so a huge claim wraps: 36 + 0xfffffff0 gives 20.
            out.writeInt ((int) (36 + dataBytes));
            out.write ("WAVEfmt ", 8);
            out.writeInt (16);
            out.writeShort (1);
            out.writeShort ((short) channels);
            out.writeInt ((int) rate);
            out.writeInt ((int) (rate * blockAlign));
            out.writeShort ((short) blockAlign);
            out.writeShort (16);
            out.write ("data", 4);
            // The claimed size, which is independent of actualFrames: a header can promise
            // gigabytes while only 100 frames follow.
            out.writeInt ((int) dataBytes);
            // With zero channels this loop writes nothing and the file ends after its header.
            for (int i = 0; i < actualFrames * channels; ++i)
                out.writeShort ((short) (i * 7));
            ASSERT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));
        }
    } // namespace

    using VaultFiles = VaultSandbox;

    TEST_F (VaultFiles, CapturesFolderIsInTheMusicFolderAndNotCreated)
    {
        // Asking for the folder must not create it, so code that writes a capture has to create it
        // first, as the tests that write there directly do.
        const auto captures = getCapturesFolder();
        EXPECT_EQ (captures, folder.getChildFile ("Music/Vell Vault/Captures"));
        EXPECT_FALSE (captures.exists());
    }

    TEST_F (VaultFiles, CaptureFileNameFollowsTheRule)
    {
        struct Case
        {
            float bitDepth, rate, speed, pitch;
            const char* expected;
        };
        // Bit depth and rate are cut to whole numbers (12.99 gives 12, 26040.7 gives 26040), while
        // speed and pitch are rounded with halves away from zero: -3.5 gives -4 and 2.5 gives 3.
        // The last case makes sure that -0.49 is written as 0 and not as -0. Speed comes before
        // pitch in the name.
        const Case cases[] = {
            { 12.0f, 26040.0f, 0.0f, 0.0f, "THARNLY_Capture_2026-01-05_070809_12bit_26040Hz_0st_0st_ab12.wav" },
            { 12.99f, 26040.7f, -3.5f, 2.5f, "THARNLY_Capture_2026-01-05_070809_12bit_26040Hz_-4st_3st_ab12.wav" },
            { 2.0f, 4000.0f, -24.0f, 24.0f, "THARNLY_Capture_2026-01-05_070809_2bit_4000Hz_-24st_24st_ab12.wav" },
            { 16.0f, 44100.0f, 0.49f, -0.49f, "THARNLY_Capture_2026-01-05_070809_16bit_44100Hz_0st_0st_ab12.wav" },
        };
        // Months count from 0 in juce::Time, so 0 is the January that appears as 01 in the names.
        // The last argument makes these local time fields, so the expected text holds in any time
        // zone.
        const juce::Time localTime (2026, 0, 5, 7, 8, 9, 0, true);
        for (const auto& c : cases)
            EXPECT_EQ (vault::makeCaptureFileName (localTime, c.bitDepth, c.rate, c.speed, c.pitch, "ab12"), juce::String (c.expected));
    }

    TEST_F (VaultFiles, TakenNamesGetNumberedSiblingsAndAreNeverReopened)
    {
        const auto dir = folder.getChildFile ("names");
        ASSERT_TRUE (dir.createDirectory().wasOk());
        // Occupies the first number a sibling would get, so the second call has to skip it and
        // take 3.
        ASSERT_TRUE (dir.getChildFile ("take(2).wav").replaceWithText ("someone else's"));

        // Each call leaves a file on disk, and that file is what makes the next call move on:
        // take, then take(3), then take(4).
        const auto first = vault::createUniqueFile (dir, "take.wav");
        const auto second = vault::createUniqueFile (dir, "take.wav");
        const auto third = vault::createUniqueFile (dir, "take.wav");
        EXPECT_EQ (first.getFileName(), "take.wav");
        EXPECT_EQ (second.getFileName(), "take(3).wav");
        EXPECT_EQ (third.getFileName(), "take(4).wav");
        EXPECT_EQ (dir.getChildFile ("take(2).wav").loadFileAsString(), "someone else's");
        EXPECT_TRUE (first.existsAsFile() && second.existsAsFile() && third.existsAsFile());

        // A folder that does not exist gives no file instead of looping or writing elsewhere.
        EXPECT_EQ (vault::createUniqueFile (dir.getChildFile ("missing"), "take.wav"), juce::File());
    }

    // A numbered name counts on from its base: a copy of "take(2)" is "take(3)", never "take(2)(2)".
    TEST_F (VaultFiles, NumberedNamesCountOnFromTheirBase)
    {
        struct Case
        {
            const char* existing; // files already in the folder, separated by '|'
            const char* wanted;
            const char* expected;
        };
        // Only a plain count in brackets at the end is taken off to find the base; leading zeros
        // or empty brackets belong to the name. The search then starts at 2 whatever the old
        // number was, so a taken "take(5)" becomes "take(2)" and "year(2024)" becomes "year(2)". A
        // space before the bracket is part of the base, and the base may be empty, as in "(2)".
        const Case cases[] = {
            { "take|take(2)", "take(2)", "take(3)" },
            { "take(2)", "take(2)", "take(3)" }, // the first free number from 2, even with "take" itself free
            { "take|take(2)|take(3)", "take(2)", "take(4)" },
            { "take(2)", "take(5)", "take(5)" }, // a free name is taken as typed
            { "take(5)", "take(5)", "take(2)" },
            { "mix (2)", "mix (2)", "mix (3)" },
            { "year(2024)", "year(2024)", "year(2)" },
            { "take(007)", "take(007)", "take(007)(2)" }, // not a count
            { "take()", "take()", "take()(2)" },
            { "(2)", "(2)", "(3)" },
        };
        for (const auto& c : cases)
        {
            for (const auto make : { 0, 1 }) // a new file, then a rename into a taken name
            {
                // Each run gets a folder of its own, because a file left by an earlier case would
                // change which number is free.
                const auto dir = folder.getChildFile ("numbered").getNonexistentSibling();
                ASSERT_TRUE (dir.createDirectory().wasOk());
                for (const auto& name : juce::StringArray::fromTokens (c.existing, "|", ""))
                    ASSERT_TRUE (dir.getChildFile (name + ".wav").replaceWithText ("someone else's"));

                juce::File made;
                if (make == 0)
                    made = vault::createUniqueFile (dir, juce::String (c.wanted) + ".wav");
                else
                {
                    // "source" is in none of the case lists, so the file being renamed does not
                    // occupy a name under test.
                    const auto source = dir.getChildFile ("source.wav");
                    ASSERT_TRUE (source.replaceWithText ("mine"));
                    made = vault::renameCaptureFile (source, c.wanted);
                }
                EXPECT_EQ (made.getFileName(), juce::String (c.expected) + ".wav") << c.wanted << (make == 0 ? " (new)" : " (rename)");
                EXPECT_TRUE (made.existsAsFile()) << c.wanted;
                dir.deleteRecursively();
            }
        }

        // Renaming "take(2)" to "take" while "take" is taken leaves it as it is: that is already its first free name.
        const auto dir = folder.getChildFile ("own");
        ASSERT_TRUE (dir.createDirectory().wasOk());
        ASSERT_TRUE (dir.getChildFile ("take.wav").replaceWithText ("someone else's"));
        const auto second = dir.getChildFile ("take(2).wav");
        ASSERT_TRUE (second.replaceWithText ("mine"));
        // An empty File means that nothing was renamed. The search from "take" reaches 2, the
        // number this file already has, and must not push it on to "take(3)".
        EXPECT_EQ (vault::renameCaptureFile (second, "take"), juce::File());
        EXPECT_TRUE (second.existsAsFile());
    }

    TEST_F (VaultFiles, WritesTwentyFourBitStereoAndReadsItBack)
    {
        struct Case
        {
            int channels, frames;
            double rate;
        };
        // Covers stereo, mono and a file of a single frame, each at a different rate, so a fixed
        // rate or a lost last frame would show.
        for (const auto& c : { Case { 2, 3000, 48000.0 }, Case { 1, 1234, 44100.0 }, Case { 2, 1, 96000.0 } })
        {
            // Ten frames more than are written, so the length check below fails if the writer uses
            // the buffer's size instead of the frame count.
            const auto source = rampBuffer (c.channels, c.frames + 10);
            const auto file = folder.getChildFile ("write-" + juce::String (c.frames) + ".wav");
            ASSERT_TRUE (vault::writeStereoWav24 (file, source, c.frames, c.rate)) << c.channels << " " << c.frames;

            juce::WavAudioFormat wav;
            // The reader takes over the released stream, and the final true has the format delete
            // it if no reader can be made, so nothing leaks either way.
            std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
            ASSERT_NE (reader, nullptr);
            EXPECT_EQ (reader->numChannels, 2u);
            EXPECT_EQ (reader->bitsPerSample, 24u);
            EXPECT_EQ (reader->lengthInSamples, c.frames);
            EXPECT_DOUBLE_EQ (reader->sampleRate, c.rate);

            juce::AudioBuffer<float> back (2, c.frames);
            ASSERT_TRUE (reader->read (back.getArrayOfWritePointers(), 2, 0, c.frames));
            for (int i = 0; i < c.frames; ++i)
            {
                // One 24-bit step is 1 / 8388608, about 1.2e-7, so the tolerance allows for
                // rounding but not for a drop to 16 bits, where a step is about 3.1e-5.
                EXPECT_NEAR (back.getSample (0, i), source.getSample (0, i), 1.0e-6f);
                // A mono source must come back on both sides, so the right channel is compared
                // with channel 0.
                EXPECT_NEAR (back.getSample (1, i), source.getSample (c.channels > 1 ? 1 : 0, i), 1.0e-6f);
            }
        }
    }

    TEST_F (VaultFiles, FailedWriteIsNotSuccessAndLeavesNoFile)
    {
        const auto source = rampBuffer (2, 20000);

        // Nothing to write, or more frames than the buffer holds.
        EXPECT_FALSE (vault::writeStereoWav24 (folder.getChildFile ("empty.wav"), source, 0, 44100.0));
        // The file exists before the refused call, so the check below shows that a failure also
        // removes a file that was already at the target.
        ASSERT_TRUE (folder.getChildFile ("over.wav").create().wasOk());
        EXPECT_FALSE (vault::writeStereoWav24 (folder.getChildFile ("over.wav"), source, 20001, 44100.0));
        EXPECT_FALSE (folder.getChildFile ("empty.wav").exists());
        EXPECT_FALSE (folder.getChildFile ("over.wav").exists());

        // The disk fills part way through: the partial file is deleted.
        const auto file = folder.getChildFile ("full.wav");
        {
            // 20000 stereo frames of 3 bytes a sample need 120000 bytes, so the write starts and
            // then fails. The block ends the limit before the rest of the test goes on.
            const ScopedFileSizeLimit limit (4096);
            ASSERT_TRUE (limit.isActive());
            EXPECT_FALSE (vault::writeStereoWav24 (file, source, 20000, 44100.0));
        }
        EXPECT_FALSE (file.exists());
    }

    TEST_F (VaultFiles, HostileWavFilesAreRefusedOrBounded)
    {
        struct Case
        {
            const char* name;
            int channels;
            juce::uint32 rate;
            juce::uint32 dataBytes;
            int frames;
            bool readable;
        };
        // Only the first header matches its data: 400 bytes at 4 bytes a frame are the 100 frames
        // that follow. The next two have rates out of range, and "nochannels" has a block size of
        // 0. "huge" claims 1073741820 frames, about 37 hours at 8 kHz. "long" claims 60000000
        // frames, which at 192 kHz is only 312.5 seconds, so a limit on duration alone would let
        // it through.
        const Case cases[] = {
            { "fine.wav", 2, 48000, 400, 100, true },
            { "slow.wav", 2, 1, 400, 100, false },
            { "fast.wav", 2, 10000000, 400, 100, false },
            { "nochannels.wav", 0, 48000, 400, 100, false },
            { "huge.wav", 2, 8000, 0xfffffff0u, 100, false },
            { "long.wav", 1, 192000, 120000000u, 100, false }, // under ten minutes, but too many frames
        };
        for (const auto& c : cases)
        {
            const auto file = folder.getChildFile (c.name);
            writeRawWav (file, c.channels, c.rate, c.dataBytes, c.frames);

            vault::CaptureAudio audio;
            const auto read = vault::readCaptureFile (file, audio);
            EXPECT_EQ (read, c.readable) << c.name;
            if (read)
            {
                EXPECT_LE (audio.audio.getNumChannels(), 2) << c.name;
                EXPECT_EQ (audio.length, c.frames) << c.name;
            }
            // The duration is read by a separate function, which must refuse the same files;
            // otherwise the list would show a length for a capture that cannot be loaded.
            EXPECT_EQ (vault::readCaptureDuration (file) > 0.0, c.readable) << c.name;
        }
    }

    TEST_F (VaultFiles, MoreThanTwoChannelsReadsOnlyTheFirstTwo)
    {
        // The writer has to be destroyed before the file is read, since that completes and closes
        // it; this block sees to that.
        const auto file = folder.getChildFile ("six.wav");
        {
            juce::WavAudioFormat wav;
            auto stream = std::make_unique<juce::FileOutputStream> (file);
            ASSERT_TRUE (stream->openedOk());
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 44100.0, 6u, 24, {}, 0));
            ASSERT_NE (writer, nullptr);
            // A writer that was created owns the stream, so the unique_ptr lets go only after the
            // check above. If creation had failed, it would still delete the stream.
            stream.release();
            juce::AudioBuffer<float> six (6, 500);
            // Each channel has its own level, 0.1 to 0.6, so the values read back tell which
            // channels were kept and that they were not mixed down.
            for (int c = 0; c < 6; ++c)
                juce::FloatVectorOperations::fill (six.getWritePointer (c), 0.1f * (float) (c + 1), 500);
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (six, 0, 500));
        }

        vault::CaptureAudio audio;
        ASSERT_TRUE (vault::readCaptureFile (file, audio));
        EXPECT_EQ (audio.audio.getNumChannels(), 2);
        EXPECT_EQ (audio.length, 500);
        EXPECT_NEAR (audio.audio.getSample (0, 250), 0.1f, 1.0e-5f);
        EXPECT_NEAR (audio.audio.getSample (1, 250), 0.2f, 1.0e-5f);
    }

    TEST_F (VaultFiles, ScanListsWavFilesOfAnyCaseNewestFirstWithDurationsAndEdits)
    {
        const auto dir = folder.getChildFile ("scan");
        ASSERT_TRUE (dir.createDirectory().wasOk());
        // An hour back, so that even the newest file, 30 minutes after this, does not lie in the
        // future.
        const auto base = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);

        struct Made
        {
            const char* name;
            int frames;
            double rate;
            int minutesAfterBase;
        };
        // Made in neither time order nor name order, so the expected order can only come from
        // sorting by modification time.
        for (const auto& m : { Made { "old.wav", 4410, 44100.0, 0 }, Made { "NEW.WAV", 9600, 48000.0, 30 }, Made { "mid.Wav", 24000, 48000.0, 10 } })
        {
            const auto file = dir.getChildFile (m.name);
            ASSERT_TRUE (vault::writeStereoWav24 (file, rampBuffer (2, m.frames), m.frames, m.rate));
            ASSERT_TRUE (file.setLastModificationTime (base + juce::RelativeTime::minutes (m.minutesAfterBase)));
        }
        // A file that cannot be read as audio is still listed, with a duration of 0, so the user
        // can see it.
        ASSERT_TRUE (dir.getChildFile ("broken.wav").replaceWithText ("not audio"));
        ASSERT_TRUE (dir.getChildFile ("broken.wav").setLastModificationTime (base - juce::RelativeTime::minutes (5)));
        ASSERT_TRUE (dir.getChildFile ("notes.txt").replaceWithText ("x"));
        // A folder with a .wav name must not be listed, and the capture inside it must not be
        // found either: the scan does not go into subfolders.
        ASSERT_TRUE (dir.getChildFile ("folder.wav").createDirectory().wasOk());
        ASSERT_TRUE (vault::writeStereoWav24 (dir.getChildFile ("folder.wav/inner.wav"), rampBuffer (2, 10), 10, 44100.0));
        // Edits are found by the full file name, here with its odd case. "gone.wav" has no file,
        // and its edits must not add an entry.
        ASSERT_TRUE (dir.getChildFile (vault::editsFileName)
                         .replaceWithText (R"({"mid.Wav":{"s":0.25,"e":0.75,"fi":0.1,"fo":0.2,"fic":2,"foc":4},"gone.wav":{"s":0.5}})"));

        const auto entries = vault::scanCaptureFolder (dir);
        ASSERT_EQ (entries.size(), 4u);
        const char* order[] = { "NEW", "mid", "old", "broken" };
        // Frames over rate in the listed order: 9600 / 48000, 24000 / 48000, 4410 / 44100, and 0
        // for the broken file.
        const double durations[] = { 0.2, 0.5, 0.1, 0.0 };
        for (size_t i = 0; i < entries.size(); ++i)
        {
            EXPECT_EQ (entries[i].name, juce::String (order[i]));
            EXPECT_NEAR (entries[i].durationSeconds, durations[i], 1.0e-9);
        }
        EXPECT_TRUE (entries[1].hasEdits);
        EXPECT_FLOAT_EQ (entries[1].trimStart, 0.25f);
        EXPECT_FLOAT_EQ (entries[1].trimEnd, 0.75f);
        EXPECT_FLOAT_EQ (entries[1].fadeIn, 0.1f);
        EXPECT_FLOAT_EQ (entries[1].fadeOut, 0.2f);
        EXPECT_EQ (entries[1].fadeInShape, 2);
        EXPECT_EQ (entries[1].fadeOutShape, 4);
        EXPECT_FALSE (entries[0].hasEdits);
        // Without stored edits the entry keeps its defaults, where the trim end of 1 means the end
        // of the file.
        EXPECT_FLOAT_EQ (entries[0].trimEnd, 1.0f);

        EXPECT_TRUE (vault::scanCaptureFolder (dir.getChildFile ("missing")).empty());
    }

    TEST_F (VaultFiles, EditsAreRangeLimitedBeforeConversion)
    {
        struct Case
        {
            const char* json;
            float s, e, fi, fo;
            int fic, foc;
            bool hasEdits;
        };
        // Fractions are limited to 0..1 and shapes to 0..4. A start after the end drops both, so
        // 0.7 and 0.2 give the full range 0 to 1. The 1e300 shapes must be limited while still
        // doubles, because converting such a value to int is undefined; 2.9 is cut to 2. Strings,
        // booleans and arrays count as absent rather than being converted. An empty object still
        // marks the entry as edited, while a bare number does not.
        const Case cases[] = {
            { R"({"s":0.7,"e":0.2})", 0.0f, 1.0f, 0.0f, 0.0f, 0, 0, true },
            { R"({"s":0.1,"e":1.5,"fi":-0.5,"fo":2,"fic":9,"foc":-3})", 0.1f, 1.0f, 0.0f, 1.0f, 4, 0, true },
            { R"({"s":0.2,"e":0.9,"fic":1e300,"foc":-1e300})", 0.2f, 0.9f, 0.0f, 0.0f, 4, 0, true },
            { R"({"s":"0.5","e":true,"fic":"3","foc":[1]})", 0.0f, 1.0f, 0.0f, 0.0f, 0, 0, true },
            { R"({"s":0.3,"e":0.6,"fic":2.9,"foc":3})", 0.3f, 0.6f, 0.0f, 0.0f, 2, 3, true },
            { R"({})", 0.0f, 1.0f, 0.0f, 0.0f, 0, 0, true },
            { R"(7)", 0.0f, 1.0f, 0.0f, 0.0f, 0, 0, false },
        };
        for (const auto& c : cases)
        {
            const auto edits = juce::JSON::parse (juce::String ("{\"a.wav\":") + c.json + "}");
            CaptureEntry entry;
            entry.file = folder.getChildFile ("a.wav");
            vault::applyEdits (edits, entry);
            EXPECT_FLOAT_EQ (entry.trimStart, c.s) << c.json;
            EXPECT_FLOAT_EQ (entry.trimEnd, c.e) << c.json;
            EXPECT_FLOAT_EQ (entry.fadeIn, c.fi) << c.json;
            EXPECT_FLOAT_EQ (entry.fadeOut, c.fo) << c.json;
            EXPECT_EQ (entry.fadeInShape, c.fic) << c.json;
            EXPECT_EQ (entry.fadeOutShape, c.foc) << c.json;
            EXPECT_EQ (entry.hasEdits, c.hasEdits) << c.json;
        }

        // A malformed file gives no edits at all.
        ASSERT_TRUE (folder.getChildFile (vault::editsFileName).replaceWithText ("{\"a.wav\": {\"s\": 0.5"));
        // A void value is what marks the file as unreadable, so half an object must not give the
        // part that was parsed.
        EXPECT_TRUE (vault::readEditsFile (folder).isVoid());
    }

    TEST_F (VaultFiles, SaveMergesThroughATemporaryFileUnderTheLock)
    {
        const auto dir = folder.getChildFile ("merge");
        ASSERT_TRUE (dir.createDirectory().wasOk());
        const auto editsFile = dir.getChildFile (vault::editsFileName);
        // One name for each path through the merge: "other.wav" is not among the entries and
        // stays, "a.wav" is replaced, and "plain.wav" is an entry without edits and is removed.
        ASSERT_TRUE (editsFile.replaceWithText (
            R"({"other.wav":{"s":0.5,"e":0.6,"fi":0,"fo":0,"fic":1,"foc":1},"a.wav":{"s":0.9},"plain.wav":{"s":0.1}})"));

        std::vector<CaptureEntry> entries (3);
        entries[0].file = dir.getChildFile ("a.wav");
        entries[0].hasEdits = true;
        entries[0].trimStart = 0.25f;
        entries[0].fadeInShape = 3;
        entries[1].file = dir.getChildFile ("b.wav");
        entries[1].hasEdits = true;
        // JSON has no way to write NaN, so the save has to put a valid number in its place; the
        // check below expects 0.
        entries[1].fadeOut = std::numeric_limits<float>::quiet_NaN();
        entries[2].file = dir.getChildFile ("plain.wav");

        // Another holder of the lock: nothing is written, and the caller can retry.
        {
            platform::UserLock other (vault::editsLockName);
            ASSERT_TRUE (other.enter (0));
            EXPECT_FALSE (vault::saveEdits (dir, entries));
            // "plain.wav" is the name a completed save removes, so finding it shows that the file
            // was not touched.
            EXPECT_TRUE (editsFile.loadFileAsString().contains ("plain.wav"));
        }

        ASSERT_TRUE (vault::saveEdits (dir, entries));
        const auto text = editsFile.loadFileAsString();
        EXPECT_FALSE (text.containsChar ('\n'));
        const auto parsed = juce::JSON::parse (text);
        auto* object = parsed.getDynamicObject();
        ASSERT_NE (object, nullptr);
        const auto& names = object->getProperties();
        // Two kept names and one new one; "plain.wav" is gone because its entry has hasEdits
        // false.
        ASSERT_EQ (names.size(), 3);
        EXPECT_EQ (names.getName (0).toString(), "other.wav"); // untouched, in its place
        EXPECT_EQ (names.getName (1).toString(), "a.wav"); // replaced in place
        EXPECT_EQ (names.getName (2).toString(), "b.wav"); // appended
        EXPECT_DOUBLE_EQ ((double) parsed["other.wav"]["s"], 0.5);
        EXPECT_DOUBLE_EQ ((double) parsed["a.wav"]["s"], 0.25);
        // The stored 0.9 start belonged to an edit without an end; the replacement writes the
        // whole entry, including values still at their default.
        EXPECT_DOUBLE_EQ ((double) parsed["a.wav"]["e"], 1.0);
        EXPECT_EQ ((int) parsed["a.wav"]["fic"], 3);
        EXPECT_DOUBLE_EQ ((double) parsed["b.wav"]["fo"], 0.0);

        // A temporary file that cannot be written whole leaves the edits file as it was, and no litter.
        std::vector<CaptureEntry> many (400);
        for (size_t i = 0; i < many.size(); ++i)
        {
            many[i].file = dir.getChildFile ("capture-" + juce::String ((int) i) + ".wav");
            many[i].hasEdits = true;
        }
        {
            const ScopedFileSizeLimit limit (4096);
            ASSERT_TRUE (limit.isActive());
            EXPECT_FALSE (vault::saveEdits (dir, many));
        }
        EXPECT_EQ (editsFile.loadFileAsString(), text);
        // The one file left is the edits file: the captures named in the entries were never made,
        // and the temporary file must be gone.
        EXPECT_EQ (dir.findChildFiles (juce::File::findFiles, false, "*").size(), 1);

        // No folder, nothing written.
        EXPECT_FALSE (vault::saveEdits (dir.getChildFile ("missing"), entries));
        EXPECT_FALSE (dir.getChildFile ("missing").exists());
    }
    TEST_F (VaultFiles, RenameNeverReplacesAnotherFile)
    {
        const auto dir = folder.getChildFile ("rename");
        ASSERT_TRUE (dir.createDirectory().wasOk());
        ASSERT_TRUE (dir.getChildFile ("taken.wav").replaceWithText ("keep me"));

        struct Case
        {
            const char* text;
            const char* expected; // empty: nothing renamed
        };
        // Spaces around the typed text are dropped and a path separator is removed, so a name
        // cannot lead into another folder. A name that is blank after that is refused.
        const Case cases[] = {
            { "  fresh name  ", "fresh name.wav" },
            { "taken", "taken(2).wav" },
            { "sub/dir", "subdir.wav" },
            { "   ", "" },
            { "ORIGINAL", "" }, // the same file, told apart only by case
        };
        for (const auto& c : cases)
        {
            const auto original = dir.getChildFile ("original.wav");
            // The typed text also serves as the file's content, so the check after the rename
            // shows that the data moved with the name.
            ASSERT_TRUE (original.replaceWithText (c.text));
            const auto renamed = vault::renameCaptureFile (original, c.text);
            if (juce::String (c.expected).isEmpty())
            {
                EXPECT_EQ (renamed, juce::File()) << c.text;
                EXPECT_TRUE (original.existsAsFile()) << c.text;
            }
            else
            {
                EXPECT_EQ (renamed, dir.getChildFile (c.expected)) << c.text;
                EXPECT_FALSE (original.exists()) << c.text;
                EXPECT_EQ (renamed.loadFileAsString(), juce::String (c.text)) << c.text;
                // Clears the folder for the next case; where nothing was renamed, the next round
                // simply writes over the original.
                renamed.deleteFile();
            }
        }
        EXPECT_EQ (dir.getChildFile ("taken.wav").loadFileAsString(), "keep me");
        EXPECT_EQ (vault::renameCaptureFile (dir.getChildFile ("missing.wav"), "x"), juce::File());
    }

    TEST_F (VaultFiles, ExportWritesTheTrimmedRegionWithItsFades)
    {
        // Mono and constant, so each exported sample divided by 0.5 is the gain, and both output
        // channels must match the single source channel.
        juce::AudioBuffer<float> loaded (1, 1000);
        for (int i = 0; i < 1000; ++i)
            loaded.setSample (0, i, 0.5f);

        CaptureEntry edits;
        // Trim and fades are all fractions of the whole capture, not of the trimmed part. Of 1000
        // frames, 250 to 750 are kept, which makes 500; the fade in is 100 frames and the fade out
        // 50.
        edits.trimStart = 0.25f;
        edits.trimEnd = 0.75f;
        edits.fadeIn = 0.1f;
        edits.fadeOut = 0.05f;
        edits.fadeInShape = 3;
        edits.fadeOutShape = 2;

        const auto file = vault::exportTrimmedCapture (loaded, 1000, 22050.0, edits, "  My Take ");
        ASSERT_TRUE (file.existsAsFile());
        // The name is trimmed and the captures folder is created by the export, since nothing
        // before this has made it.
        EXPECT_EQ (file, getCapturesFolder().getChildFile ("My Take.wav"));

        vault::CaptureAudio back;
        ASSERT_TRUE (vault::readCaptureFile (file, back));
        ASSERT_EQ (back.length, 500);
        EXPECT_DOUBLE_EQ (back.sampleRate, 22050.0);
        ASSERT_EQ (back.audio.getNumChannels(), 2);
        for (int i = 0; i < 500; ++i)
        {
            auto gain = 1.0f;
            // The fade in counts from 1, so frame 0 gets the curve at 0.01 and frame 99 reaches it
            // at 1. The fade out mirrors this: frame 450 is at 1 and frame 499 at 1 / 50. Neither
            // end asks for the curve at 0.
            if (i < 100)
                gain = fadeCurve (3, (float) (i + 1) / 100.0f);
            if (i >= 450)
                gain *= fadeCurve (2, (float) (500 - i) / 50.0f);
            ASSERT_NEAR (back.audio.getSample (0, i), 0.5f * gain, 1.0e-6f) << i;
            ASSERT_NEAR (back.audio.getSample (1, i), 0.5f * gain, 1.0e-6f) << i;
        }

        EXPECT_EQ (vault::exportTrimmedCapture (loaded, 1000, 22050.0, edits, "My Take").getFileName(), "My Take(2).wav");
        // A rate of 0 does not stop the export, and a blank name falls back to a fixed one.
        EXPECT_EQ (vault::exportTrimmedCapture (loaded, 1000, 0.0, edits, " ").getFileName(), "VellVault_Trim.wav");

        // The start now lies after the end at 0.75, so no frames are left and no file may be made.
        edits.trimStart = 0.8f;
        EXPECT_EQ (vault::exportTrimmedCapture (loaded, 1000, 22050.0, edits, "empty"), juce::File());
        EXPECT_EQ (vault::exportTrimmedCapture (loaded, 0, 22050.0, CaptureEntry(), "none"), juce::File());
        // The three files are the first export, its numbered sibling and the one with the fallback
        // name; the two refused exports left nothing behind.
        EXPECT_EQ (getCapturesFolder().findChildFiles (juce::File::findFiles, false, "*").size(), 3);
    }
} // namespace tharnly::testing
