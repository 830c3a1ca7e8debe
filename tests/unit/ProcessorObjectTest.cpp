/*
 * Checks what a processor reports about itself without preparing it or running audio. Each test
 * builds its own instances, so no state carries over between them. The cases cover fixed
 * properties, accepted bus layouts, the per-instance tag and the starting program.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

using tharnly::OrvexProcessor;

TEST (ProcessorObject, IdentityTailAndMidi)
{
    OrvexProcessor processor;
    EXPECT_EQ (processor.getName(), "Tharnly");
    EXPECT_EQ (processor.getTailLengthSeconds(), 8.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    EXPECT_TRUE (processor.hasEditor());
    // With a null bypass parameter, JUCE wrappers bypass through processBlockBypassed instead.
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
}

TEST (ProcessorObject, AcceptsOnlyStereoInAndStereoOut)
{
    OrvexProcessor processor;
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();
    const auto none = juce::AudioChannelSet::disabled();

    const struct
    {
        juce::AudioChannelSet in, out;
        bool accepted;
    } cases[] = {
        { stereo, stereo, true },
        { mono, mono, false },
        { mono, stereo, false },
        { stereo, mono, false },
        { none, stereo, false },
        { stereo, none, false },
        { juce::AudioChannelSet::createLCR(), stereo, false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        // The layout is rebuilt for each row because add appends; a reused one would collect extra
        // buses and test something else.
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (ProcessorObject, InstanceTagIsFourHexDigitsAndDiffersBetweenInstances)
{
    OrvexProcessor first, second, third;
    // One matching pair is tolerated, as two random tags agree once in 65536 runs; all three agree
    // about once in 4.3 billion.
    for (const auto* processor : { &first, &second, &third })
    {
        EXPECT_EQ (processor->getInstanceTag().length(), 4);
        EXPECT_TRUE (processor->getInstanceTag().containsOnly ("0123456789abcdef"));
    }
    // Three equal random 16-bit tags would mean the tag is not random.
    EXPECT_FALSE (first.getInstanceTag() == second.getInstanceTag() && second.getInstanceTag() == third.getInstanceTag());

    // Copied before the round trip, so the final check compares against the old tag: restoring an
    // instance's own state must keep it.
    const auto tag = first.getInstanceTag();
    juce::MemoryBlock state;
    first.getStateInformation (state);
    first.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (first.getInstanceTag(), tag);
}

// Raw parameter values are in the parameter's own units, so the release compares directly with 120
// and needs no conversion from 0..1.
TEST (ProcessorObject, FreshInstanceIsOnProgramZeroWithLayoutDefaults)
{
    OrvexProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 15);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Classic 12/26");
    // No program is applied at construction: program 0 would set 80 ms.
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("gateRelease")->load(), 120.0f);
}
