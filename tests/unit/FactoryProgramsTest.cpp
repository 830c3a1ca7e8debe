/*
 * Checks how choosing a factory program changes the processor's parameters, its current program
 * index and what the host hears of it. Expected values are written out here as plain numbers, so a
 * changed program table shows up as a failure. Tests that look for written values first scramble
 * the parameters or load a marker value, so that a program change that wrote nothing could not
 * pass. Choosing the program that is already current writes nothing, which is why tests move to a
 * different program before the one they examine.
 */
#include "StateBlockHelpers.h"

#include <gtest/gtest.h>

using namespace tharnly;
using namespace tharnly::testing;

namespace
{
    /** The parameters a program writes, in the order it writes them. */
    const std::vector<std::string> programWriteOrder {
        "bitDepth", "sampleRate", "drive", "crunch", "samplerSpeed", "modernPitch", "speedGlide", "pitchGlide",
        "speedBlend", "pitchBlend", "snap", "samplerLink", "speedPitchLink", "hpf", "lpf", "tone", "jitter", "mix",
        "output", "noise", "machineDrift", "driftMotion", "driftStereo", "driftTone", "gateThreshold", "gateRelease",
        "gateNoiseSC", "gateDetectorSource", "gateJitterSC"
    };

    /** Moves every value a program writes away from what any program gives it. */
    void scrambleProgramValues (OrvexProcessor& processor)
    {
        for (const auto& id : programWriteOrder)
        {
            // Works on normalised values. One above 0.5 drops to 0.13 and the rest rise to 0.87,
            // so 1.0 becomes 0.13 and 0.5 becomes 0.87: a move of at least 0.37 of the range,
            // enough to flip a two-way switch as well.
            auto* parameter = processor.apvts.getParameter (id);
            const auto current = parameter->getValue();
            parameter->setValueNotifyingHost (current > 0.5f ? 0.13f : 0.87f);
        }
    }
} // namespace

// Looking up a name doesn't clamp its index as setCurrentProgram does: 15 and -1 give an empty
// name, not that of the nearest program.
TEST (FactoryPrograms, NamesInProgramOrderAndNoneOutside)
{
    OrvexProcessor processor;
    EXPECT_EQ (processor.getProgramName (6), "Vocal Case Drop");
    EXPECT_EQ (processor.getProgramName (14), "Full Mix Ghost");
    EXPECT_EQ (processor.getProgramName (15), "");
    EXPECT_EQ (processor.getProgramName (-1), "");
}

// Values from the program table, checked parameter by parameter after a change from scrambled values.
TEST (FactoryPrograms, SelectingAProgramWritesItsValues)
{
    struct Case
    {
        int program;
        std::vector<std::pair<const char*, float>> expected;
    };

    // The values every program writes besides its own record.
    const std::vector<std::pair<const char*, float>> fixed {
        { "speedBlend", 100.0f }, { "pitchBlend", 100.0f }, { "speedPitchLink", 0.0f }, { "gateThreshold", -80.0f },
        { "gateRelease", 80.0f }, { "gateNoiseSC", 0.0f }, { "gateDetectorSource", 0.0f }, { "gateJitterSC", 0.0f },
    };

    // Plain values in the parameters' own units. A record lists 21 parameters and the fixed list
    // 8, which together make up the 29 ids of programWriteOrder; a parameter added to the programs
    // needs an entry in that order and in one of these lists.
    const std::vector<Case> cases {
        { 0, { { "bitDepth", 12 }, { "sampleRate", 26040 }, { "drive", 0 }, { "crunch", 20 }, { "samplerSpeed", 0 }, { "modernPitch", 0 }, { "speedGlide", 50 }, { "pitchGlide", 40 }, { "snap", 1 }, { "samplerLink", 1 }, { "hpf", 20 }, { "lpf", 12000 }, { "tone", 0 }, { "jitter", 5 }, { "mix", 100 }, { "output", 0 }, { "noise", 0 }, { "machineDrift", 15 }, { "driftMotion", 25 }, { "driftStereo", 50 }, { "driftTone", 0 } } },
        { 3, { { "bitDepth", 12 }, { "sampleRate", 26040 }, { "drive", 3 }, { "crunch", 35 }, { "samplerSpeed", -12 }, { "modernPitch", 12 }, { "speedGlide", 80 }, { "pitchGlide", 50 }, { "snap", 1 }, { "samplerLink", 1 }, { "hpf", 20 }, { "lpf", 10000 }, { "tone", -10 }, { "jitter", 6 }, { "mix", 80 }, { "output", -1 }, { "noise", 2 }, { "machineDrift", 20 }, { "driftMotion", 20 }, { "driftStereo", 50 }, { "driftTone", 0 } } },
        { 6, { { "bitDepth", 12 }, { "sampleRate", 22000 }, { "drive", 1 }, { "crunch", 25 }, { "samplerSpeed", 0 }, { "modernPitch", -12 }, { "speedGlide", 50 }, { "pitchGlide", 150 }, { "snap", 0 }, { "samplerLink", 1 }, { "hpf", 20 }, { "lpf", 8500 }, { "tone", -18 }, { "jitter", 4 }, { "mix", 40 }, { "output", 0 }, { "noise", 3 }, { "machineDrift", 0 }, { "driftMotion", 25 }, { "driftStereo", 50 }, { "driftTone", 0 } } },
        { 9, { { "bitDepth", 8 }, { "sampleRate", 12000 }, { "drive", 14 }, { "crunch", 75 }, { "samplerSpeed", 0 }, { "modernPitch", 0 }, { "speedGlide", 50 }, { "pitchGlide", 40 }, { "snap", 1 }, { "samplerLink", 0 }, { "hpf", 30 }, { "lpf", 6000 }, { "tone", 15 }, { "jitter", 10 }, { "mix", 100 }, { "output", -5 }, { "noise", 8 }, { "machineDrift", 30 }, { "driftMotion", 40 }, { "driftStereo", 50 }, { "driftTone", 50 } } },
        { 12, { { "bitDepth", 12 }, { "sampleRate", 26040 }, { "drive", 1 }, { "crunch", 18 }, { "samplerSpeed", 0 }, { "modernPitch", 0 }, { "speedGlide", 70 }, { "pitchGlide", 50 }, { "snap", 1 }, { "samplerLink", 1 }, { "hpf", 20 }, { "lpf", 13000 }, { "tone", 0 }, { "jitter", 4 }, { "mix", 100 }, { "output", 0 }, { "noise", 0 }, { "machineDrift", 50 }, { "driftMotion", 30 }, { "driftStereo", 72 }, { "driftTone", 10 } } },
        { 13, { { "bitDepth", 9 }, { "sampleRate", 18000 }, { "drive", 8 }, { "crunch", 55 }, { "samplerSpeed", -3 }, { "modernPitch", 0 }, { "speedGlide", 50 }, { "pitchGlide", 40 }, { "snap", 1 }, { "samplerLink", 0 }, { "hpf", 30 }, { "lpf", 8500 }, { "tone", 10 }, { "jitter", 8 }, { "mix", 100 }, { "output", -2 }, { "noise", 5 }, { "machineDrift", 80 }, { "driftMotion", 50 }, { "driftStereo", 50 }, { "driftTone", 60 } } },
    };

    for (const auto& c : cases)
    {
        OrvexProcessor processor;
        // Without this step a case whose program was already current would be ignored by the
        // change below, and the scrambled values would stay.
        processor.setCurrentProgram (c.program == 1 ? 2 : 1); // start from another program
        scrambleProgramValues (processor);
        // This id isn't in programWriteOrder, so neither the scrambling nor a program should touch
        // it.
        setParameter (processor, "stutterRateMs", 999.0f);

        processor.setCurrentProgram (c.program);

        EXPECT_EQ (processor.getCurrentProgram(), c.program);
        // The tolerance leaves room for rounding, as values pass through the normalised range on
        // their way in and out.
        for (const auto& [id, value] : c.expected)
            EXPECT_NEAR (valueOf (processor, id), value, 1.0e-3) << "program " << c.program << ": " << id;
        for (const auto& [id, value] : fixed)
            EXPECT_NEAR (valueOf (processor, id), value, 1.0e-3) << "program " << c.program << ": " << id;
        EXPECT_FLOAT_EQ (valueOf (processor, "stutterRateMs"), 999.0f) << "other parameters keep their values";
    }
}

// The editor's pick, and the host's outside a VST3 client (no controller to write through), write each
// value as a complete gesture, in order; the editor's then tells the host of the program.
TEST (FactoryPrograms, EachWriteIsACompleteGestureInOrder)
{
    // Three events for each of the 29 ids, 87 in all; the editor's pick adds one more at the end.
    std::vector<std::string> expected;
    for (const auto& id : programWriteOrder)
    {
        expected.push_back ("begin " + id);
        expected.push_back ("set " + id);
        expected.push_back ("end " + id);
    }

    for (const auto byEditor : { true, false })
    {
        SCOPED_TRACE (byEditor ? "picked in the editor" : "picked by the host");
        OrvexProcessor processor;
        // Scrambled before the recorder exists, so these changes don't show up among the recorded
        // events.
        scrambleProgramValues (processor);
        HostEventRecorder recorder (processor);

        if (byEditor)
            processor.chooseProgram (5);
        else
            processor.setCurrentProgram (5);

        // A copy, so that the closing event of the editor's pass doesn't carry over into the
        // host's pass.
        auto expectedHere = expected;
        if (byEditor)
            expectedHere.push_back ("program");
        // Compares the whole sequence: a missing, extra or reordered event fails, and so does a
        // write to a parameter outside the list.
        EXPECT_EQ (recorder.events, expectedHere);
    }
}

TEST (FactoryPrograms, IndexIsClampedAndTheCurrentProgramIsNotReapplied)
{
    OrvexProcessor processor;
    // 14 is the last program. The lpf check shows that its values were written too, not just the
    // index.
    processor.setCurrentProgram (99);
    EXPECT_EQ (processor.getCurrentProgram(), 14);
    EXPECT_FLOAT_EQ (valueOf (processor, "lpf"), 15000.0f);

    processor.setCurrentProgram (-3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_FLOAT_EQ (valueOf (processor, "lpf"), 12000.0f);

    // Choosing the current program again keeps the user's edits and tells the host nothing.
    setParameter (processor, "lpf", 4000.0f);
    // Attached after the edit to lpf, whose own events would otherwise be recorded.
    HostEventRecorder recorder (processor);
    processor.setCurrentProgram (0);
    // Clamps to 0, which is already current, so the comparison with the current program must use
    // the clamped index. Applying program 0 again would put lpf back to 12000.
    processor.setCurrentProgram (-7);
    EXPECT_TRUE (recorder.events.empty());
    EXPECT_FLOAT_EQ (valueOf (processor, "lpf"), 4000.0f);
}

// A state load without "currentPreset" swallows one program change, until the next audio block.
TEST (FactoryPrograms, StateLoadSkipsOneProgramChange)
{
    // What happens between loading the state and the change to program 9.
    enum class Between
    {
        nothing,
        audioBlock,
        currentProgramChosen,
        swallowedChange,
    };

    struct Case
    {
        const char* what;
        bool stateNamesProgram;
        Between between;
        // Whether program 9's values get written. Its index is taken either way.
        bool applied;
    };

    const std::vector<Case> cases {
        { "state without program, change at once: skipped", false, Between::nothing, false },
        { "state without program, an audio block first: applied", false, Between::audioBlock, true },
        { "state without program, the current program chosen first: applied", false, Between::currentProgramChosen, true },
        { "state without program, a second change: applied", false, Between::swallowedChange, true },
        { "state naming a program, change at once: applied", true, Between::nothing, true },
    };

    for (const auto& c : cases)
    {
        OrvexProcessor processor;
        processor.prepareToPlay (44100.0, 64);
        // A bit depth of 3 is the marker: program 9 sets 8, so reading 3 afterwards means that its
        // values were skipped.
        loadXml (processor, c.stateNamesProgram
                                ? R"(<PARAMETERS currentPreset="2" stateVersion="2"><PARAM id="bitDepth" value="3.0"/></PARAMETERS>)"
                                : R"(<PARAMETERS stateVersion="2"><PARAM id="bitDepth" value="3.0"/></PARAMETERS>)");

        const auto current = processor.getCurrentProgram();
        switch (c.between)
        {
            case Between::nothing:
                break;
            case Between::audioBlock:
            {
                juce::AudioBuffer<float> buffer (2, 64);
                buffer.clear();
                juce::MidiBuffer midi;
                processor.processBlock (buffer, midi);
                break;
            }
            case Between::currentProgramChosen:
                // Writes no values, yet it uses up the pending skip, so the next change is
                // applied.
                processor.setCurrentProgram (current);
                break;
            case Between::swallowedChange:
                // Must differ from the current program, or this would repeat the case above.
                // Programs 12 and 13 set bit depths of 12 and 9, so a marker still at 3 proves the
                // skip.
                processor.setCurrentProgram (current == 13 ? 12 : 13);
                EXPECT_FLOAT_EQ (valueOf (processor, "bitDepth"), 3.0f) << c.what;
                break;
        }

        processor.setCurrentProgram (9);
        // Holds for skipped changes too: only the values are held back, while the index moves on.
        EXPECT_EQ (processor.getCurrentProgram(), 9) << c.what;
        EXPECT_FLOAT_EQ (valueOf (processor, "bitDepth"), c.applied ? 8.0f : 3.0f) << c.what;
        processor.releaseResources();
    }
}
