/*
 * Puts broken, lying and endless items into a captures folder and checks that scanning, loading
 * and saving still finish and leave good data intact. Small builders assemble WAV files chunk by
 * chunk, so a header can claim a size its bytes do not have. The first test sets each hostile item
 * beside a good capture in a fresh folder and passes the scan's entries on to the save. The second
 * drives only the save and looks at what becomes of an edits file that was there before.
 */
#include "VaultTestSupport.h"

#include "vault/VaultFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The captures folder is shared with everything else on the user's disk: whatever lies in it must
// neither crash nor freeze the host, and must never cost the user a good capture or its edits.
namespace tharnly::testing
{
    namespace
    {
        /** One RIFF chunk: its four-character ID, the size its header claims, and the bytes that follow. */
        struct Chunk
        {
            // Exactly four bytes are written from here, so a shorter ID needs its trailing space,
            // as in "cue ".
            const char* id;
            // Goes into the header as it stands and is not checked against the content, which is
            // how a test makes a chunk lie.
            juce::uint32 claimedSize;
            juce::MemoryBlock content;
        };

        Chunk honestChunk (const char* id, const juce::MemoryBlock& content)
        {
            return { id, (juce::uint32) content.getSize(), content };
        }

        /** A WAV file of the given chunks, each followed by a pad byte when its content is odd-sized. */
        juce::MemoryBlock riffWave (const std::vector<Chunk>& chunks)
        {
            juce::MemoryOutputStream body;
            body.write ("WAVE", 4);
            for (const auto& chunk : chunks)
            {
                body.write (chunk.id, 4);
                // The cast keeps the bit pattern: 0xfffffff0 becomes a negative int, but the same
                // four bytes reach the file, low byte first.
                body.writeInt ((int) chunk.claimedSize);
                body.write (chunk.content.getData(), chunk.content.getSize());
                // Padding follows the real size, not the claimed one. A 3-byte chunk takes 8 + 3 +
                // 1 = 12 bytes, so the next header starts at an even offset, where readers look
                // for it.
                if (chunk.content.getSize() % 2 != 0)
                    body.writeByte (0);
            }
            juce::MemoryOutputStream out;
            out.write ("RIFF", 4);
            // Counts WAVE and the chunks, but not these first 8 bytes, and stays honest even when
            // a chunk inside lies.
            out.writeInt ((int) body.getDataSize());
            out << body.getMemoryBlock();
            return out.getMemoryBlock();
        }

        /** Plain integer PCM ("fmt " content of 16 bytes). */
        Chunk formatChunk (int channels, int rate, int bits)
        {
            juce::MemoryOutputStream out;
            const auto blockAlign = channels * bits / 8;
            out.writeShort (1);
            out.writeShort ((short) channels);
            out.writeInt (rate);
            out.writeInt (rate * blockAlign);
            out.writeShort ((short) blockAlign);
            out.writeShort ((short) bits);
            return honestChunk ("fmt ", out.getMemoryBlock());
        }

        Chunk silentData (int bytes)
        {
            juce::MemoryBlock content ((size_t) bytes, true);
            return honestChunk ("data", content);
        }

        /** A chunk whose header claims far more than the 64 bytes that follow it, which claim the most
            entries they can: the count of cue points (offset 0) and of sample loops (offset 28). */
        Chunk lyingChunk (const char* id, juce::uint32 claimedSize)
        {
            juce::MemoryBlock content (64, true);
            // The four bytes are 0x7fffffff in little-endian order, the largest count that stays
            // positive as a signed 32-bit number. Both offsets are filled whatever the ID.
            for (const int countOffset : { 0, 28 })
                content.copyFrom ("\xff\xff\xff\x7f", countOffset, 4);
            return { id, claimedSize, content };
        }

        /** A 2 MB "LIST" chunk of empty "labl" entries, every size in it honest. */
        Chunk labelFlood()
        {
            constexpr int labels = 170000; // about 2 MB of 12-byte entries
            juce::MemoryOutputStream out;
            out.write ("adtl", 4);
            for (int i = 0; i < labels; ++i)
            {
                out.write ("labl", 4);
                // These 4 bytes hold the cue number alone, so no label text follows. All entries
                // together take 2,040,000 bytes.
                out.writeInt (4);
                out.writeInt (i);
            }
            return honestChunk ("LIST", out.getMemoryBlock());
        }

        /** 100 frames of 16-bit stereo at 48 kHz, with whatever chunks come before and after the audio. */
        juce::MemoryBlock stereoWave (std::vector<Chunk> before, std::vector<Chunk> after = {})
        {
            std::vector<Chunk> chunks { formatChunk (2, 48000, 16) };
            // A reader meets these chunks on its way to the audio, and the later ones only once it
            // has passed the audio.
            chunks.insert (chunks.end(), before.begin(), before.end());
            chunks.push_back (silentData (400));
            chunks.insert (chunks.end(), after.begin(), after.end());
            return riffWave (chunks);
        }

        constexpr double stereoWaveSeconds = 100.0 / 48000.0;

        /** True while something holds the FIFO open for reading (a scan stuck in it). */
        bool fifoHasReader (const juce::File& fifo)
        {
            // Opening a FIFO for writing without blocking fails with ENXIO when nobody reads it.
            // Without O_NONBLOCK this call would itself wait for a reader and hang the test.
            const auto fd = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            // Another error proves nothing, so it counts as a reader and fails the check instead
            // of passing unnoticed.
            if (fd < 0)
                return errno != ENXIO;
            ::close (fd);
            return true;
        }
    } // namespace

    using VaultHostileFolder = VaultSandbox;

    // Each hostile capture goes through scan, load, save and rescan. A hostile edits file skips
    // the load and the rescan: it is no capture, and it has replaced the good capture's edits.
    TEST_F (VaultHostileFolder, NoContentCrashesOrHangsTheScanTheLoadOrTheSave)
    {
        // The returned function holds its own copy of the bytes, so the temporaries that built a
        // case may be gone when the loop calls it.
        const auto writeBytes = [] (const juce::MemoryBlock& bytes)
        { return [bytes] (const juce::File& file) { ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize())); }; };
        // Nothing writes to it, so a plain blocking open for reading would wait for good.
        const auto makeFifo = [] (const juce::File& file) { ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0); };
        // The target need not exist for symlink to succeed. Reading /dev/zero never reaches an
        // end, so code that reads until the end of the file would not return.
        const auto linkTo = [] (const char* target)
        { return [target] (const juce::File& file) { ASSERT_EQ (::symlink (target, file.getFullPathName().toRawUTF8()), 0); }; };
        // Nothing is ever closed, so a parser that calls itself for each level would go 100,000
        // calls deep and could exhaust the stack.
        const auto nested = [] (const char* opener)
        {
            std::string text;
            for (int i = 0; i < 100000; ++i)
                text += opener;
            return juce::MemoryBlock (text.data(), text.size());
        };

        struct Case
        {
            const char* what;
            const char* name; // the hostile item's name in the folder
            std::function<void (const juce::File&)> make;
            double seconds; // the duration it is listed with (a .wav name), 0 when unreadable
        };
        // A lying chunk ahead of the audio makes the file unreadable, with 0 seconds, while one
        // behind the audio leaves the duration intact. The wide file is honest, with 80,000 bytes
        // for 10 frames of 8000, and is refused all the same.
        const std::vector<Case> cases {
            { "edits nested 100,000 arrays deep", vault::editsFileName, writeBytes (nested ("[")), 0.0 },
            { "edits nested 100,000 objects deep", vault::editsFileName, writeBytes (nested ("{\"a\":")), 0.0 },
            { "a FIFO as the edits file", vault::editsFileName, makeFifo, 0.0 },
            { "the edits file linked to /dev/zero", vault::editsFileName, linkTo ("/dev/zero"), 0.0 },
            { "smpl claiming 16 MB", "smpl.wav", writeBytes (stereoWave ({ lyingChunk ("smpl", 16u << 20) })), 0.0 },
            { "smpl claiming 2 GB", "smpl.wav", writeBytes (stereoWave ({ lyingChunk ("smpl", 0x7ffffff0u) })), 0.0 },
            { "cue claiming 2 GB", "cue.wav", writeBytes (stereoWave ({ lyingChunk ("cue ", 0x7ffffff0u) })), 0.0 },
            { "bext claiming 4 GB", "bext.wav", writeBytes (stereoWave ({ lyingChunk ("bext", 0xfffffff0u) })), 0.0 },
            { "a 516-byte file whose smpl after the audio claims 16 MB", "late.wav",
              writeBytes (stereoWave ({}, { lyingChunk ("smpl", 16u << 20) })), stereoWaveSeconds },
            { "2 MB of empty labels", "labels.wav", writeBytes (stereoWave ({ labelFlood() })), stereoWaveSeconds },
            { "an odd-sized chunk with its pad byte", "odd.wav",
              writeBytes (stereoWave ({ honestChunk ("note", juce::MemoryBlock (3, true)) })), stereoWaveSeconds },
            { "frames of 2000 channels", "wide.wav", writeBytes (riffWave ({ formatChunk (2000, 48000, 32), silentData (2000 * 4 * 10) })), 0.0 },
            { "a FIFO named .wav", "fifo.wav", makeFifo, 0.0 },
            { "a .wav linked to /dev/zero", "zero.wav", linkTo ("/dev/zero"), 0.0 },
            { "a link to nowhere", "gone.wav", linkTo ("/nonexistent/vault-test"), 0.0 },
            { "an empty file", "empty.wav", [] (const juce::File& file) { ASSERT_TRUE (file.create().wasOk()); }, 0.0 },
            { "a zero-frame WAV", "silent.wav", writeBytes (riffWave ({ formatChunk (2, 48000, 16), silentData (0) })), 0.0 },
            { "a file nobody may read", "locked.wav", [&] (const juce::File& file)
              {
                  // Written first and locked second, since an ordinary user could not open it for
                  // writing after the chmod.
                  writeBytes (stereoWave ({})) (file);
                  ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0), 0);
              },
              stereoWaveSeconds },
        };

        const auto base = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            const auto dir = folder.getChildFile ("hostile").getNonexistentSibling();
            ASSERT_TRUE (dir.createDirectory().wasOk());

            // A good capture with its edits, then the hostile item beside it.
            const auto good = dir.getChildFile ("good.wav");
            juce::AudioBuffer<float> audio (2, 4800);
            audio.clear();
            ASSERT_TRUE (vault::writeStereoWav24 (good, audio, 4800, 48000.0));
            ASSERT_TRUE (good.setLastModificationTime (base));
            ASSERT_TRUE (dir.getChildFile (vault::editsFileName).replaceWithText (R"({"good.wav":{"s":0.25,"e":0.5,"fi":0,"fo":0,"fic":1,"foc":2}})"));
            const auto hostile = dir.getChildFile (c.name);
            if (hostile.getFileName() == vault::editsFileName)
            {
                // mkfifo and symlink fail when the name is taken, so the good edits file has to go
                // first.
                ASSERT_TRUE (hostile.deleteFile());
            }
            c.make (hostile);
            const auto hostileEdits = hostile.getFileName() == vault::editsFileName;
            // Root reads every file whatever its permissions.
            const auto expectedSeconds = ::access (hostile.getFullPathName().toRawUTF8(), R_OK) == 0 || hostileEdits ? c.seconds : 0.0;

            std::vector<CaptureEntry> entries;
            const auto find = [&entries] (const juce::File& file) -> const CaptureEntry*
            {
                for (const auto& entry : entries)
                    if (entry.file == file)
                        return &entry;
                return nullptr;
            };

            runWithDeadline (juce::String ("scan: ") + c.what, [&] { entries = vault::scanCaptureFolder (dir); });
            // An unreadable capture is still listed, but the edits file is not: two entries beside
            // a hostile .wav, one otherwise.
            ASSERT_EQ (entries.size(), hostileEdits ? 1u : 2u);
            const auto* goodEntry = find (good);
            ASSERT_NE (goodEntry, nullptr);
            EXPECT_NEAR (goodEntry->durationSeconds, 0.1, 1.0e-9);
            // With its edits file spoilt, the good capture must still be listed, only without
            // edits and with its trim start back at 0.
            EXPECT_EQ (goodEntry->hasEdits, ! hostileEdits);
            EXPECT_FLOAT_EQ (goodEntry->trimStart, hostileEdits ? 0.0f : 0.25f);
            if (! hostileEdits)
            {
                const auto* hostileEntry = find (hostile);
                ASSERT_NE (hostileEntry, nullptr);
                EXPECT_NEAR (hostileEntry->durationSeconds, expectedSeconds, 1.0e-9);

                vault::CaptureAudio loaded;
                auto read = false;
                runWithDeadline (juce::String ("load: ") + c.what, [&] { read = vault::readCaptureFile (hostile, loaded); });
                // Load and scan must agree: a capture listed with a duration loads, and one listed
                // with 0 is refused.
                EXPECT_EQ (read, expectedSeconds > 0.0);
                if (read)
                {
                    EXPECT_EQ (loaded.length, 100);
                }
            }

            auto wasSaved = false;
            // The save must succeed even when the edits file in its way is a FIFO, an endless link
            // or deeply nested text.
            runWithDeadline (juce::String ("save: ") + c.what, [&] { wasSaved = vault::saveEdits (dir, entries); });
            EXPECT_TRUE (wasSaved);
            if (! hostileEdits)
            {
                runWithDeadline (juce::String ("rescan: ") + c.what, [&] { entries = vault::scanCaptureFolder (dir); });
                // The rescan replaced the contents of the vector, so goodEntry may no longer be
                // used and the capture is looked up again.
                ASSERT_NE (find (good), nullptr);
                EXPECT_TRUE (find (good)->hasEdits);
                EXPECT_FLOAT_EQ (find (good)->trimEnd, 0.5f);
            }

            // Nothing was left holding a FIFO open, wherever it ended up.
            for (const auto& child : dir.findChildFiles (juce::File::findFiles, false, "*"))
            {
                struct stat info {};
                // lstat looks at the item itself; stat would follow a link and judge its target
                // instead.
                if (::lstat (child.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode))
                {
                    EXPECT_FALSE (fifoHasReader (child)) << child.getFileName();
                }
            }
        }
    }

    // An edits file this instance cannot read may hold every other instance's edits: a save keeps it
    // beside the new file instead of writing over it, and keeps only the newest few such files.
    TEST_F (VaultHostileFolder, AnUnreadableEditsFileIsKeptAsideBeforeASave)
    {
        const auto asidesIn = [] (const juce::File& dir)
        { return dir.findChildFiles (juce::File::findFiles, false, juce::String (vault::editsFileName) + ".unreadable-*"); };

        // Well-formed JSON throughout: 22 entries, then 16 MiB of spaces, then one last entry.
        // Only its size can be the reason to refuse it.
        std::string oversized = "{";
        for (int i = 0; i < 22; ++i)
            oversized += "\"other-" + std::to_string (i) + ".wav\":{\"s\":0.5,\"e\":0.75},";
        oversized += std::string ((size_t) 16 << 20, ' ') + "\"last.wav\":{}}";

        struct Case
        {
            const char* what;
            std::string content;
            bool keptAside;
        };
        // The 40 brackets are balanced, so depth alone is wrong there, and the bytes 0xff and 0xfe
        // occur in no UTF-8 text. An empty file holds nothing to lose, so it leaves no file aside.
        const std::vector<Case> cases {
            { "over 16 MiB", oversized, true },
            { "cut off", R"({"other.wav":{"s":0.5,"e")", true },
            { "nested deeper than edits ever are", R"({"other.wav":)" + std::string (40, '[') + std::string (40, ']') + "}", true },
            { "not an object", "[1,2,3]", true },
            { "not UTF-8", "{\"\xff\xfe.wav\":{}}", true },
            { "empty", "", false },
            { "a readable file", R"({"other.wav":{"s":0.5}})", false },
        };

        std::vector<CaptureEntry> entries (1);
        entries[0].hasEdits = true;
        entries[0].trimStart = 0.25f;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            const auto dir = folder.getChildFile ("unreadable").getNonexistentSibling();
            ASSERT_TRUE (dir.createDirectory().wasOk());
            const auto editsFile = dir.getChildFile (vault::editsFileName);
            ASSERT_TRUE (editsFile.create().wasOk());
            ASSERT_TRUE (editsFile.appendData (c.content.data(), c.content.size()));
            entries[0].file = dir.getChildFile ("mine.wav");

            ASSERT_TRUE (vault::saveEdits (dir, entries));

            const auto written = vault::readEditsFile (dir);
            ASSERT_NE (written.getDynamicObject(), nullptr);
            EXPECT_DOUBLE_EQ ((double) written["mine.wav"]["s"], 0.25);

            const auto asides = asidesIn (dir);
            ASSERT_EQ (asides.size(), c.keptAside ? 1 : 0);
            if (c.keptAside)
            {
                juce::MemoryBlock kept;
                ASSERT_TRUE (asides[0].loadFileAsData (kept));
                EXPECT_TRUE (kept.matches (c.content.data(), c.content.size()));
                // Only mine.wav may be there: nothing half-parsed from the refused file gets into
                // the new one.
                EXPECT_EQ (written.getDynamicObject()->getProperties().size(), 1);
            }
        }

        // Unreadable again and again: the newest three stay.
        const auto dir = folder.getChildFile ("rounds");
        ASSERT_TRUE (dir.createDirectory().wasOk());
        entries[0].file = dir.getChildFile ("mine.wav");
        // The save of one round leaves a readable file, so the next round spoils it again. The
        // unquoted key makes the text invalid JSON.
        for (int round = 1; round <= 5; ++round)
        {
            ASSERT_TRUE (dir.getChildFile (vault::editsFileName).replaceWithText ("{ round " + juce::String (round)));
            ASSERT_TRUE (vault::saveEdits (dir, entries));
        }
        juce::StringArray kept;
        for (const auto& aside : asidesIn (dir))
            kept.add (aside.loadFileAsString());
        // Folder order is not fixed, so the texts are sorted; with single digits that is also the
        // order of the rounds.
        kept.sort (false);
        EXPECT_EQ (kept.joinIntoString (","), "{ round 3,{ round 4,{ round 5");
    }
} // namespace tharnly::testing
