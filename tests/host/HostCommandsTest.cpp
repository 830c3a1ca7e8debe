/*
 * Runs the info, render and programs commands in-process and judges them by exit code, printed
 * text and the WAV files they leave. The render tests work in a temporary folder that holds a
 * generated input file, then read the results back and compare samples. The info test looks for
 * fragments of the output, while the programs test parses its tab-separated lines into a map and
 * checks them against a separately loaded plug-in. ASSERT checks come before results are
 * dereferenced, because a failed ASSERT leaves the test at once.
 */
#include "HostCommands.h"
#include "HostTestSupport.h"

#include <map>

using namespace tharnly::host;
using namespace tharnly::host::testing;

namespace
{
    // Owns the folder for the length of one test: the destructor deletes it with all its contents,
    // also when an ASSERT returns early.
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

    // One --set takes several id=value pairs, up to the next option. A block of 333 does not
    // divide the 22050 input samples (66 blocks leave 72 over), so a partly filled block has to be
    // handled too.
    const auto withSettings = render ({ "--in", in, "--out", files.path ("set.wav"), "--rate", "48000", "--block", "333",
                                        "--set", "bitDepth=4", "mix=60", "sampleRate=8000", "output=-6", "--save-state", state });
    ASSERT_EQ (withSettings.exitCode, 0) << withSettings.error;
    // Rate and block size match the first run, so the settings' source is the one thing that
    // differs between the two.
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
    // 2028 is the latency in samples at 48000 Hz. The input is not resampled: its 22050 samples
    // stay 22050 and last about 0.46 s instead of 0.5 s.
    EXPECT_EQ (set->audio.getNumSamples(), 22050 + 2028);
    EXPECT_EQ (largestDifference (set->audio, loaded->audio), 0.0f);
    // Without this check the exact match above would also pass if both runs ignored their settings
    // and rendered the defaults.
    EXPECT_GT (largestDifference (set->audio, plain->audio), 0.01f);

    // With no --rate the render keeps the file's 44100 Hz. Bypassed audio still arrives late by
    // the plug-in's latency, so the sample-by-sample comparison needs --compensate to line the two
    // files up.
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
    // Each row pairs arguments with a fragment of the expected error. Program 15 is the first
    // index past the end, as 15 programs run from 0 to 14. A NaN rate is worth its own row because
    // it compares false with any bound, so a plain "too small" test would let it through.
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
        // The rows share one output path, so a file left behind by one row would fail the later
        // ones as well.
        EXPECT_FALSE (juce::File (out).exists());
    }
}

TEST (HostInfo, PrintsWhatTheHostSees)
{
    const auto result = runInfo ({});
    ASSERT_EQ (result.exitCode, 0) << result.error;

    // These are fragments, so the rest of the output may change freely. The tail of 352800 samples
    // at 44100 Hz is 8 seconds. Latency does not grow in proportion to the rate, so both figures
    // are needed. The space before "0 bitDepth" keeps an index such as 10 from matching.
    for (const auto* expected : { "Factory vendor: \"Brannoch\"", "\"Audio Module Class\" name \"Tharnly\" sub-categories \"Fx\"",
                                  "At 44100 Hz: latency 1905 samples, tail 352800 samples", "At 96000 Hz: latency 3540 samples",
                                  "Layouts: Stereo to Stereo: accepted; Mono to Mono: refused", "Programs: 15, current 0, list \"Factory Presets\"",
                                  "Parameters: 89", " 0 bitDepth ", "86 toneAmount ", "\"Bypass\"", "\"Program\"" })
        EXPECT_TRUE (result.output.contains (expected)) << expected;
}

// Scripts match a real host's values against these lines: every program, every parameter of the table, with
// the values the program writes (and the defaults of those it leaves alone).
TEST (HostPrograms, PrintsEachProgramsValuesAsAHostReadsThem)
{
    const auto result = runPrograms ({});
    ASSERT_EQ (result.exitCode, 0) << result.error;

    juce::StringArray programNames;
    std::map<std::pair<int, juce::String>, float> values;
    // Without trimEnd the final newline would yield an empty last line, which would be reported as
    // unexpected.
    for (const auto& line : juce::StringArray::fromLines (result.output.trimEnd()))
    {
        const auto fields = juce::StringArray::fromTokens (line, "\t", {});
        // The index must equal the number of names read so far, so programs have to come in order
        // from 0 without gaps. A value line must then carry the index of the latest program,
        // size() - 1, which also rejects values printed before the first program line.
        if (fields.size() == 3 && fields[0] == "program" && fields[1].getIntValue() == programNames.size())
            programNames.add (fields[2]);
        else if (fields.size() == 5 && fields[0] == "value" && fields[1].getIntValue() == programNames.size() - 1)
            values[{ fields[1].getIntValue(), fields[2] }] = fields[3].getFloatValue();
        else
            ADD_FAILURE() << "Unexpected line: " << line;
    }

    const auto hosted = loadBuilt();
    ASSERT_NE (hosted, nullptr);
    ASSERT_EQ (programNames.size(), 15);
    EXPECT_EQ (programNames[9], hosted->getProgramName (9));
    // The map keeps one entry per program and ID, so a repeated line cannot make up for a missing
    // one.
    EXPECT_EQ (values.size(), (size_t) programNames.size() * expectedParameters().size());

    struct Case
    {
        int program;
        const char* id;
        double units;
    };
    // Values here are in the parameter's own units and are converted before the comparison, since
    // the printed lines hold normalised ones.
    const Case cases[] {
        { 1, "samplerSpeed", -12 }, { 1, "lpf", 9500 },         { 2, "modernPitch", -12 }, { 2, "mix", 40 },
        { 9, "bitDepth", 8 },       { 9, "sampleRate", 12000 }, { 9, "noiseType", 1 },     { 14, "mix", 8 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.program) + " " + c.id);
        auto* parameter = findParameter (*hosted, c.id);
        ASSERT_NE (parameter, nullptr);
        const auto expected = normalisedFromUnits (*parameter, c.units);
        ASSERT_TRUE (expected.has_value());
        // find() is used because operator[] would insert 0 for an absent key and hide a missing
        // line.
        const auto printed = values.find ({ c.program, c.id });
        ASSERT_TRUE (printed != values.end());
        EXPECT_NEAR (printed->second, *expected, 1.0e-5f);
    }
}
