// What the vault engine and the platform layer offer the drawer: rows found by file, the recording read
// under the lock, written takes listed once, the names users' text gives files, and the URIs a file drag
// hands over.

#include "ProcessorTestSupport.h"
#include "VaultTestSupport.h"

#include "platform/PlatformServices.h"
#include "processor/OrvexProcessor.h"
#include "vault/CaptureNames.h"
#include "vault/VaultFiles.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tharnly::testing
{
    using VaultEngineForTheDrawer = VaultSandbox;

    TEST_F (VaultEngineForTheDrawer, ATakeTheWriterWroteIsListedOnceWhetherTheDrawerOrAScanTakesItIn)
    {
        SteppedProcessor processor;
        processor.prepareToPlay (8000.0, 512);
        const auto recordOneTake = [&processor]
        {
            ASSERT_TRUE (processor.startCapture());
            juce::AudioBuffer<float> block (2, 512);
            block.clear();
            juce::MidiBuffer midi;
            processor.processBlock (block, midi);
            processor.stopCapture();
            processor.getCaptureWriter().step();
        };

        // Written, but listed only when the message thread takes it in.
        recordOneTake();
        EXPECT_FALSE (processor.hasPendingCapture());
        EXPECT_EQ (processor.getNumCaptures(), 0);
        const auto first = processor.listWrittenCaptures();
        EXPECT_TRUE (first.existsAsFile());
        EXPECT_EQ (processor.listWrittenCaptures(), juce::File()); // taken in once
        EXPECT_EQ (processor.indexOfCapture (first), 0);

        // A scan finds a written take on disk and does not list it twice.
        recordOneTake();
        processor.scanVault();
        EXPECT_EQ (processor.getNumCaptures(), 2);
        EXPECT_EQ (processor.listWrittenCaptures(), juce::File());
        EXPECT_EQ (processor.indexOfCapture (getCapturesFolder().getChildFile ("none.wav")), -1);
        EXPECT_EQ (processor.indexOfCapture (juce::File()), -1);
    }

    TEST_F (VaultEngineForTheDrawer, TheRecordingIsReadAMarginBehindWhileItGrows)
    {
        // The test steps the writer: a writer of its own would write the stopped take, and reset its count,
        // whenever its thread came round.
        SteppedProcessor processor;
        auto& writer = processor.getCaptureWriter();
        processor.prepareToPlay (8000.0, 1000);
        const auto readable = [&]
        {
            int frames = -1;
            processor.readRecording ([&] (const juce::AudioBuffer<float>& buffer, int count)
                                     {
                                         EXPECT_LE (count, buffer.getNumSamples());
                                         frames = count;
                                     });
            return frames;
        };
        EXPECT_EQ (readable(), 0); // no buffer yet

        ASSERT_TRUE (processor.startCapture());
        juce::AudioBuffer<float> block (2, 1000);
        block.clear();
        juce::MidiBuffer midi;
        processor.processBlock (block, midi);
        EXPECT_EQ (readable(), 0);
        for (int i = 0; i < 3; ++i)
            processor.processBlock (block, midi);
        EXPECT_EQ (writer.step(), CaptureWriter::recordingPollMs); // the writer's look leaves a recording alone
        EXPECT_EQ (readable(), 4000 - OrvexProcessor::liveReadMargin);

        // Stopped and not yet written: the whole take. Written: nothing is left to read.
        processor.stopCapture();
        EXPECT_EQ (readable(), 4000);
        writer.step();
        EXPECT_FALSE (processor.hasPendingCapture());
        EXPECT_EQ (readable(), 0);
    }

    TEST (VaultNames, UserTextBecomesALegalVisibleFileName)
    {
        struct Case
        {
            const char* text;
            const char* expected;
        };
        const Case cases[] = {
            { "  take one  ", "take one" },
            { "///", "" },
            { "...", "" },
            { "..hidden", "hidden" },
            { ". . dotted", "dotted" },
            { "tab\there", "tabhere" },
            { "line\r\nbreak", "linebreak" },
            { "bell\x07", "bell" },
            { "del\x7f", "del" },
            { "c1\xc2\x85" "control", "c1control" }, // U+0085, a C1 control
            { "a/b\\c:d*e?f\"g<h>i|j", "abcdefghij" },
            { "na\xc3\xafve caf\xc3\xa9", "na\xc3\xafve caf\xc3\xa9" },
        };
        for (const auto& c : cases)
            EXPECT_EQ (vault::legalCaptureName (juce::String::fromUTF8 (c.text)), juce::String::fromUTF8 (c.expected)) << c.text;

        // A long name is cut (by whole characters) to fit a file name with its "(n)" and extension.
        const auto longest = vault::legalCaptureName (juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x9c\x93"), 120));
        EXPECT_LE (longest.getNumBytesAsUTF8() + std::strlen ("(100000).wav"), 255u);
        EXPECT_TRUE (longest.isNotEmpty());
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (longest.toRawUTF8(), (int) longest.getNumBytesAsUTF8()));
    }

    TEST_F (VaultEngineForTheDrawer, DraggedUrisNameAwkwardFilesExactly)
    {
        const char* const names[] = { "take 100%.wav", "take#2.wav", "a+b=c&d.wav", "\xc3\x9cn\xc3\xaf" "c\xc3\xb6" "d\xc3\xa9 \xe2\x9c\x93.wav",
                                      "semi;colon's \"quoted\".wav", "line\nbreak.wav", "%41%2F.wav" };
        for (const auto* name : names)
        {
            const auto file = getCapturesFolder().getChildFile (juce::String::fromUTF8 (name)); // "Vell Vault" has a space too
            const auto uri = platform::fileDragUri (file);
            ASSERT_TRUE (uri.startsWith ("file:///")) << uri;
            for (auto p = uri.getCharPointer(); ! p.isEmpty(); ++p)
            {
                const auto c = *p;
                ASSERT_TRUE (c > 0x20 && c < 0x7f && c != '#' && c != '+' && c != '"') << name << ": " << uri;
            }

            // A target that decodes the URI as JUCE's own drop target does, and as a URL, finds the same file.
            const auto escaped = uri.replace ("+", "%2B").replace ("file://", juce::String(), true);
            EXPECT_EQ (juce::URL::removeEscapeChars (escaped), file.getFullPathName()) << name;
            EXPECT_EQ (juce::URL (uri).getLocalFile(), file) << name;
        }
    }
} // namespace tharnly::testing
