#include "HostCommands.h"
#include "HostTestSupport.h"

using namespace tharnly::host;
using namespace tharnly::host::testing;

namespace
{
    struct RenderFolder
    {
        RenderFolder()
            : folder (freshTestFolder ("render"))
        {
            // Half a second of a stereo sine at the file's own rate.
            writeFloatWav (input(), sine (22050, 44100.0, 330.0, 0.4f), 44100.0);
        }

        ~RenderFolder() { folder.deleteRecursively(); }

        juce::File input() const { return folder.getChildFile ("in.wav"); }
        juce::String path (const juce::String& name) const { return folder.getChildFile (name).getFullPathName(); }

        juce::File folder;
    };

    CommandResult render (juce::StringArray arguments)
    {
        return runRender (arguments);
    }
} // namespace

// A state saved by one run and loaded by the next gives the same audio as the run that made it,
// and the host's bypass with latency compensation gives back the input unchanged.
TEST (HostRender, CarriesAStateBetweenRunsAndBypassesExactly)
{
    RenderFolder files;
    const auto in = files.input().getFullPathName();
    const auto state = files.path ("settings.state");

    const auto withSettings = render ({ "--in", in, "--out", files.path ("set.wav"), "--rate", "48000", "--block", "333",
                                        "--set", "bitDepth=4", "mix=60", "sampleRate=8000", "output=-6", "--save-state", state });
    ASSERT_EQ (withSettings.exitCode, 0) << withSettings.error;
    const auto fromState = render ({ "--in", in, "--out", files.path ("loaded.wav"), "--rate", "48000", "--block", "333",
                                     "--load-state", state });
    ASSERT_EQ (fromState.exitCode, 0) << fromState.error;
    const auto defaults = render ({ "--in", in, "--out", files.path ("defaults.wav"), "--rate", "48000", "--block", "333" });
    ASSERT_EQ (defaults.exitCode, 0) << defaults.error;

    const auto set = readWav (files.folder.getChildFile ("set.wav"));
    const auto loaded = readWav (files.folder.getChildFile ("loaded.wav"));
    const auto plain = readWav (files.folder.getChildFile ("defaults.wav"));
    ASSERT_TRUE (set.has_value() && loaded.has_value() && plain.has_value());

    // The file's samples are played at the chosen rate, with the latency appended so all of the input comes out.
    EXPECT_EQ (set->sampleRate, 48000.0);
    EXPECT_EQ (set->audio.getNumChannels(), 2);
    EXPECT_EQ (set->audio.getNumSamples(), 22050 + 2028);
    EXPECT_EQ (largestDifference (set->audio, loaded->audio), 0.0f);
    EXPECT_GT (largestDifference (set->audio, plain->audio), 0.01f);

    const auto bypassed = render ({ "--in", in, "--out", files.path ("bypassed.wav"), "--block", "100", "--bypass", "--compensate" });
    ASSERT_EQ (bypassed.exitCode, 0) << bypassed.error;
    const auto original = readWav (files.input());
    const auto passed = readWav (files.folder.getChildFile ("bypassed.wav"));
    ASSERT_TRUE (original.has_value() && passed.has_value());
    EXPECT_EQ (passed->sampleRate, 44100.0);
    EXPECT_LT (largestDifference (original->audio, passed->audio), 1.0e-6f);
}

TEST (HostRender, RefusesBadArgumentsAndWritesNothing)
{
    RenderFolder files;
    const auto in = files.input().getFullPathName();
    const auto out = files.path ("out.wav");

    struct Case
    {
        juce::StringArray arguments;
        const char* message;
    };
    const Case cases[] {
        { { "--in", in }, "needs --in and --out" },
        { { "--in", files.path ("missing.wav"), "--out", out }, "Cannot read audio" },
        { { "--in", in, "--out", out, "--set", "noSuchParameter=1" }, "No parameter with the ID noSuchParameter" },
        { { "--in", in, "--out", out, "--set", "mix=loud" }, "Not a value for mix" },
        { { "--in", in, "--out", out, "--set", "mix" }, "--set takes id=value" },
        { { "--in", in, "--out", out, "--program", "15" }, "--program takes an index from 0 to 14" },
        { { "--in", in, "--out", out, "--block", "0" }, "--block needs" },
        { { "--in", in, "--out", out, "--rate", "nan" }, "--rate needs" },
        { { "--in", in, "--out", out, "--load-state", files.path ("missing.state") }, "Cannot read a state" },
        { { "--in", in, "--out", out, "--loudness" }, "Missing value after --loudness" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        const auto result = render (c.arguments);
        EXPECT_NE (result.exitCode, 0);
        EXPECT_TRUE (result.error.contains (c.message)) << result.error;
        EXPECT_FALSE (juce::File (out).exists());
    }
}

TEST (HostInfo, PrintsWhatTheHostSees)
{
    const auto result = runInfo ({});
    ASSERT_EQ (result.exitCode, 0) << result.error;

    for (const auto* expected : { "Factory vendor: \"Brannoch\"", "\"Audio Module Class\" name \"Tharnly\" sub-categories \"Fx\"",
                                  "At 44100 Hz: latency 1905 samples, tail 352800 samples", "At 96000 Hz: latency 3540 samples",
                                  "Layouts: Stereo to Stereo: accepted; Mono to Mono: refused", "Programs: 15, current 0, list \"Factory Presets\"",
                                  "Parameters: 89", " 0 bitDepth ", "86 toneAmount ", "\"Bypass\"", "\"Program\"" })
        EXPECT_TRUE (result.output.contains (expected)) << expected;
}
