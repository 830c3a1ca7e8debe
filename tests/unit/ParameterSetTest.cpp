/*
 * Checks the processor's parameters as a host and the audio code see them: identity and order,
 * defaults, range curves, on/off rounding and choice lists. The first test walks the live
 * parameter list and the expected table side by side by index, so a row's position is under test
 * as much as its contents. The other tests fetch single parameters by ID and probe what the table
 * can't express. Each test builds its own processor, so a value written in one can't leak into
 * another. Adding or removing a parameter means changing both the table and the literal count.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

using tharnly::OrvexProcessor;

namespace
{
    // Coarse parameter type, written by hand in the table and derived from the live object by
    // kindOf, so the two sides compare as plain enum values.
    enum class Kind
    {
        floating,
        choice,
        boolean
    };

    // Rows are matched by position, not looked up by ID: swapping two rows fails both, even though
    // every ID still exists.
    struct ExpectedParameter
    {
        const char* id;
        const char* name;
        Kind kind;
        // In the parameter's own units, not the host's 0 to 1 scale. A choice holds its zero-based
        // index, so the 4 of stutterDivision means choices[4], "1/8"; a boolean holds 0 or 1.
        float defaultValue;
        // Not sorted: bitMode carries 2 between two rows with 1, because the rows follow layout
        // order and not the hint.
        int versionHint;
    };

    // The host contract, in layout order: saved projects and automation depend on every ID staying put.
    const ExpectedParameter expectedParameters[] = {
        { "bitDepth", "Bit Depth", Kind::floating, 12.0f, 1 },
        { "bitMode", "Bit Mode", Kind::choice, 0.0f, 2 },
        { "sampleRate", "Sample Rate", Kind::floating, 26040.0f, 1 },
        { "drive", "Drive", Kind::floating, 0.0f, 1 },
        { "crunch", "Crunch", Kind::floating, 20.0f, 1 },
        { "samplerSpeed", "Sampler Speed", Kind::floating, 0.0f, 1 },
        { "modernPitch", "Pitch", Kind::floating, 0.0f, 1 },
        { "speedGlide", "Speed Glide", Kind::floating, 50.0f, 1 },
        { "pitchGlide", "Pitch Glide", Kind::floating, 40.0f, 1 },
        { "speedBlend", "Speed Blend", Kind::floating, 100.0f, 1 },
        { "pitchBlend", "Pitch Blend", Kind::floating, 100.0f, 1 },
        { "sliderQualityMode", "Quality", Kind::choice, 1.0f, 1 },
        { "pitchBody", "Body", Kind::floating, 35.0f, 1 },
        { "antiThin", "Anti-Thin", Kind::floating, 40.0f, 1 },
        { "pitchSmooth", "Smooth", Kind::floating, 35.0f, 1 },
        { "analogRecover", "Recover", Kind::floating, 20.0f, 1 },
        { "transientHold", "Transient", Kind::floating, 30.0f, 1 },
        { "stutterEnable", "Stutter", Kind::boolean, 0.0f, 1 },
        { "stutterSync", "Stutter Sync", Kind::boolean, 1.0f, 1 },
        { "stutterDivision", "Stutter Division", Kind::choice, 4.0f, 1 },
        { "stutterRateMs", "Stutter Rate", Kind::floating, 250.0f, 1 },
        { "recycleBlend", "Blend", Kind::floating, 100.0f, 1 },
        { "recycleMode", "Blend Mode", Kind::choice, 0.0f, 1 },
        { "snap", "Snap", Kind::boolean, 1.0f, 1 },
        { "samplerLink", "Sampler Link", Kind::boolean, 1.0f, 1 },
        { "speedPitchLink", "Speed/Pitch Link", Kind::boolean, 0.0f, 1 },
        { "hpf", "HPF", Kind::floating, 20.0f, 1 },
        { "lpf", "LPF", Kind::floating, 12000.0f, 1 },
        { "tone", "Tone", Kind::floating, 0.0f, 1 },
        { "jitter", "Jitter", Kind::floating, 5.0f, 1 },
        { "jitterRate", "Jitter Rate", Kind::floating, 50.0f, 1 },
        { "jitterTrans", "Jitter Transient", Kind::floating, 0.0f, 1 },
        { "jitterBlend", "Jitter Blend", Kind::floating, 100.0f, 1 },
        { "noise", "Noise", Kind::floating, 0.0f, 1 },
        { "noiseType", "Noise Type", Kind::choice, 1.0f, 1 },
        { "noiseHP", "Noise HP", Kind::floating, 20.0f, 1 },
        { "noiseLP", "Noise LP", Kind::floating, 20000.0f, 1 },
        { "mix", "Mix", Kind::floating, 100.0f, 1 },
        { "output", "Output", Kind::floating, 0.0f, 1 },
        { "autoGain", "Gain Match", Kind::boolean, 1.0f, 2 },
        { "machineDrift", "Machine Drift", Kind::floating, 15.0f, 1 },
        { "driftMotion", "Drift Motion", Kind::floating, 25.0f, 1 },
        { "driftStereo", "Stereo Width", Kind::floating, 50.0f, 1 },
        { "driftTone", "Drift Tone", Kind::floating, 0.0f, 1 },
        { "gateEnable", "Gate Enable", Kind::boolean, 1.0f, 1 },
        { "gateBlend", "Gate Blend", Kind::floating, 100.0f, 3 },
        { "gateDetectorSource", "Gate Detector Source", Kind::choice, 0.0f, 1 },
        { "gateDetectorListen", "Gate Detector Listen", Kind::boolean, 0.0f, 1 },
        { "gateThreshold", "Gate Threshold", Kind::floating, -80.0f, 1 },
        { "gateAutoThresh", "Gate Auto Threshold", Kind::boolean, 0.0f, 1 },
        { "gateRange", "Gate Range", Kind::floating, 60.0f, 1 },
        { "gateAttack", "Gate Attack", Kind::floating, 2.0f, 1 },
        { "gateHold", "Gate Hold", Kind::floating, 120.0f, 1 },
        { "gateRelease", "Gate Release", Kind::floating, 120.0f, 1 },
        { "gateHysteresis", "Gate Hysteresis", Kind::floating, 3.0f, 1 },
        { "gateCurve", "Gate Curve", Kind::floating, 50.0f, 1 },
        { "gateNoiseSC", "Gate Noise Sidechain", Kind::boolean, 0.0f, 1 },
        { "gateJitterSC", "Gate Jitter Sidechain", Kind::boolean, 0.0f, 4 },
        { "gateDelayEnable", "Echo Enable", Kind::boolean, 0.0f, 1 },
        { "gateDelayMode", "Echo Character", Kind::choice, 1.0f, 1 },
        { "gateDelayRouting", "Echo Mode", Kind::choice, 0.0f, 2 },
        { "gateDelayTime", "Echo Time", Kind::floating, 350.0f, 1 },
        { "gateDelayTimeR", "Echo Time R", Kind::floating, 350.0f, 2 },
        { "gateDelayLink", "Echo Time Link", Kind::boolean, 1.0f, 2 },
        { "gateDelaySync", "Echo Sync", Kind::boolean, 0.0f, 1 },
        { "gateDelayDivision", "Echo Division", Kind::choice, 4.0f, 1 },
        { "gateDelayDivisionR", "Echo Division R", Kind::choice, 4.0f, 2 },
        { "gateDelayFeedback", "Echo Feedback", Kind::floating, 35.0f, 1 },
        { "gateDelayFeedbackR", "Echo Feedback R", Kind::floating, 35.0f, 2 },
        { "gateDelayMix", "Echo Mix", Kind::floating, 0.0f, 1 },
        { "gateDelayTone", "Echo Tone", Kind::floating, 0.0f, 1 },
        { "gateDelayMod", "Echo Mod", Kind::floating, 25.0f, 1 },
        { "gateDelayWidth", "Echo Width", Kind::floating, 30.0f, 1 },
        { "gateDelayDucking", "Echo Ducking", Kind::floating, 0.0f, 1 },
        { "gateDelayHPF", "Echo HPF", Kind::floating, 20.0f, 1 },
        { "gateDelayLPF", "Echo LPF", Kind::floating, 20000.0f, 1 },
        { "deltaMode", "Delta Mode", Kind::boolean, 0.0f, 1 },
        { "filterEnabled", "Filter Enable", Kind::boolean, 0.0f, 1 },
        { "filterModel", "Filter Model", Kind::choice, 0.0f, 1 },
        { "filterCutoff", "Filter Cutoff", Kind::floating, 2000.0f, 1 },
        { "filterRes", "Filter Resonance", Kind::floating, 12.0f, 1 },
        { "filterDrive", "Filter Drive", Kind::floating, 15.0f, 1 },
        { "filterMovement", "Filter Movement", Kind::floating, 8.0f, 1 },
        { "filterMix", "Filter Mix", Kind::floating, 100.0f, 1 },
        { "filterPosition", "Filter Position", Kind::choice, 1.0f, 1 },
        { "toneModel", "Tone Model", Kind::choice, 4.0f, 1 },
        { "toneAmount", "Tone Amount", Kind::floating, 0.0f, 1 },
    };

    // Anything that is neither a QuantisedBool nor a choice is reported as floating, a null
    // pointer included, so callers check for null first.
    Kind kindOf (juce::AudioProcessorParameter* parameter)
    {
        if (dynamic_cast<tharnly::QuantisedBool*> (parameter) != nullptr)
            return Kind::boolean;
        if (dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr)
            return Kind::choice;
        return Kind::floating;
    }
} // namespace

TEST (ParameterSet, EveryIdNameKindDefaultAndHintInLayoutOrder)
{
    OrvexProcessor processor;
    const auto& parameters = processor.getParameters();
    // Must stop the test on a mismatch: the loop below indexes the table with the live count and
    // would otherwise read past its end.
    ASSERT_EQ (parameters.size(), (int) std::size (expectedParameters));
    // The literal ties the constant to the 87 rows above, so a parameter can't be added or dropped
    // by changing the constant and the layout alone.
    ASSERT_EQ (tharnly::numParameters, 87);

    for (int index = 0; index < parameters.size(); ++index)
    {
        const auto& expected = expectedParameters[index];
        // The ID, the version hint and the conversion to real units need the ranged type; the
        // host-facing list only hands out the base class.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
        ASSERT_NE (parameter, nullptr) << expected.id;
        SCOPED_TRACE (expected.id);

        EXPECT_EQ (parameter->getParameterID(), expected.id);
        // 64 is the longest name the caller accepts. It exceeds every name in the table, so the
        // comparison sees the full text and not a shortened one.
        EXPECT_EQ (parameter->getName (64), expected.name);
        EXPECT_EQ (kindOf (parameter), expected.kind);
        EXPECT_EQ (parameter->getVersionHint(), expected.versionHint);
        // getDefaultValue is normalised, so it is mapped back through the range first. That round
        // trip can lose a few bits, hence the float comparison with its small tolerance.
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), expected.defaultValue);

        // The raw value the audio thread reads starts at the default too.
        auto* raw = processor.apvts.getRawParameterValue (expected.id);
        // The lookup gives null for an unknown ID, and the next line dereferences the result.
        ASSERT_NE (raw, nullptr);
        EXPECT_FLOAT_EQ (raw->load(), expected.defaultValue);
    }
}

TEST (ParameterSet, SkewedRangesPutTheirMidpointsWhereExpected)
{
    OrvexProcessor processor;
    const struct
    {
        const char* id;
        // Value in real units at normalised 0.5. Hosts store normalised positions, so a changed
        // limit or skew would make existing automation land on a different value.
        float atHalf;
    } cases[] = { { "hpf", 140.0f }, { "lpf", 6005.0f }, { "filterCutoff", 1269.0f } };

    for (const auto& c : cases)
        EXPECT_NEAR (processor.apvts.getParameter (c.id)->convertFrom0to1 (0.5f), c.atHalf, 0.5f) << c.id;
}

TEST (ParameterSet, BooleanParametersReadBackExactlyZeroOrOne)
{
    OrvexProcessor processor;
    auto* snap = processor.apvts.getParameter ("snap");

    const struct
    {
        // Exactly 0.5 counts as on. NaN comes after a case that leaves the parameter at 1, so
        // reading back 0 shows that the write switched it off and was not merely ignored.
        float written, readBack;
    } cases[] = { { 0.3f, 0.0f }, { 0.5f, 1.0f }, { 0.7f, 1.0f }, { std::numeric_limits<float>::quiet_NaN(), 0.0f } };

    for (const auto& c : cases)
    {
        snap->setValue (c.written);
        // Exact equality is the point: 0.7 has to come back as 1 and not as 0.7, so code reading
        // the value never sees an in-between state.
        EXPECT_EQ (snap->getValue(), c.readBack) << c.written;
    }
}

TEST (ParameterSet, ChoiceListsAndTempoDivisions)
{
    OrvexProcessor processor;
    // The list of choices exists only on the choice class. A missing ID and a parameter of another
    // type both end up as null here.
    auto* source = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter ("gateDetectorSource"));
    ASSERT_NE (source, nullptr);
    // The order matters as well as the words: the stored value is an index, so reordering the list
    // would give saved settings another meaning.
    EXPECT_EQ (source->choices, juce::StringArray ({ "Input", "Post Vell", "Post Tone", "Post Filter", "Noise" }));

    auto* division = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter ("stutterDivision"));
    ASSERT_NE (division, nullptr);
    // Entries are paired with the tempo factors by index, so the list and the tables have to stay
    // the same length and in the same order.
    EXPECT_EQ (division->choices.size(), tharnly::numTempoDivisions);
    EXPECT_EQ (division->choices[4], "1/8");
    EXPECT_EQ (division->choices[12], "1/64");

    // "1/8T" at 120 bpm: the stutter and the echo count triplets slightly differently.
    EXPECT_NEAR (tharnly::divisionMilliseconds (tharnly::divisionFactors[6], 120.0), 166.665, 1e-9);
    // At 120 bpm a beat lasts 500 ms: 166.665 is 0.33333 of it and 166.65 is 0.3333. The tolerance
    // is far below that 0.015 ms gap, so swapping or merging the two tables fails.
    EXPECT_NEAR (tharnly::divisionMilliseconds (tharnly::echoDivisionFactors[6], 120.0), 166.65, 1e-9);
}
