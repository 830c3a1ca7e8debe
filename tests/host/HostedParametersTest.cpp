#include "HostTestSupport.h"
#include "Vst3Probe.h"

using namespace tharnly::host;
using namespace tharnly::host::testing;

namespace
{
    /** A parameter's text shows two decimals at most, so a value read back through it is this close. */
    double textTolerance (double value)
    {
        return 0.006 + 1.0e-5 * std::abs (value);
    }
} // namespace

// The string IDs are the contract with saved projects and automation: the host must see every one,
// in layout order, with the table's name, kind, range and default, then the client's two parameters.
TEST (HostedParameters, HostSeesTheTableThenBypassAndProgram)
{
    const auto hosted = loadBuilt();
    ASSERT_NE (hosted, nullptr);

    const auto& expected = expectedParameters();
    const auto& parameters = hosted->getParameters();
    ASSERT_EQ (expected.size(), 87u);
    ASSERT_EQ (parameters.size(), 89);
    EXPECT_EQ (juce::String (expected.front().id), "bitDepth");
    EXPECT_EQ (juce::String (expected.back().id), "toneAmount");

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& row = expected[i];
        const auto& parameter = *parameters[(int) i];
        SCOPED_TRACE (row.id);

        EXPECT_EQ (stringIdOf (parameter), row.id);
        EXPECT_EQ (parameter.getName (128), row.name);
        EXPECT_TRUE (parameter.isAutomatable());

        switch (row.kind)
        {
            case ParameterKind::continuous:
                EXPECT_FALSE (parameter.isDiscrete());
                EXPECT_NEAR (unitsOf (parameter, 0.0f), row.minimum, textTolerance (row.minimum));
                EXPECT_NEAR (unitsOf (parameter, 1.0f), row.maximum, textTolerance (row.maximum));
                EXPECT_NEAR (unitsOf (parameter, parameter.getDefaultValue()), row.defaultValue, textTolerance (row.defaultValue));
                break;
            case ParameterKind::choice:
                EXPECT_TRUE (parameter.isDiscrete());
                EXPECT_GE (parameter.getNumSteps(), 2);
                EXPECT_EQ (unitsOf (parameter, parameter.getDefaultValue()), row.defaultValue);
                break;
            case ParameterKind::toggle:
                EXPECT_TRUE (parameter.isDiscrete());
                EXPECT_EQ (parameter.getNumSteps(), 2);
                EXPECT_EQ (parameter.getDefaultValue(), row.defaultValue);
                break;
        }

        // A fresh instance stands at its defaults.
        EXPECT_FLOAT_EQ (parameter.getValue(), parameter.getDefaultValue());
    }

    const auto& bypass = *parameters[87];
    EXPECT_EQ (&bypass, hosted->getBypassParameter());
    EXPECT_EQ (bypass.getName (64), "Bypass");
    EXPECT_EQ (bypass.getNumSteps(), 2);
    EXPECT_EQ (bypass.getValue(), 0.0f);

    const auto& program = *parameters[88];
    EXPECT_EQ (&program, findProgramParameter (*hosted));
    EXPECT_EQ (program.getName (64), "Program");
    EXPECT_EQ (program.getNumSteps(), 15);
    EXPECT_EQ (hosted->getNumPrograms(), 15);
    EXPECT_EQ (hosted->getCurrentProgram(), 0);
    for (int index = 0; index < hosted->getNumPrograms(); ++index)
        EXPECT_TRUE (hosted->getProgramName (index).isNotEmpty()) << index;
    EXPECT_EQ (program.getCurrentValueAsText(), hosted->getProgramName (0));

    // One flat list: no groups, so the component serves only its root unit, which holds the program list.
    EXPECT_TRUE (hosted->getParameterTree().getSubgroups (false).isEmpty());
    const auto units = queryUnits (*hosted);
    ASSERT_TRUE (units.has_value());
    EXPECT_EQ (units->unitCount, 1);
    EXPECT_EQ (units->programListCount, 1);
    EXPECT_EQ (units->programListName, "Factory Presets");
    EXPECT_EQ (units->programCount, 15);
    ASSERT_EQ (units->programNames.size(), hosted->getNumPrograms());
    for (int index = 0; index < hosted->getNumPrograms(); ++index)
        EXPECT_EQ (units->programNames[index], hosted->getProgramName (index));
}

// The test host's own conversion: a value in the parameter's units reaches the plug-in's parameter
// and reads back the same, through skews, choices, switches and the plug-in's clamping.
TEST (HostedParameters, ValuesInTheirOwnUnitsReadBackThroughThePlugIn)
{
    const auto hosted = loadBuilt();
    ASSERT_NE (hosted, nullptr);

    struct Case
    {
        const char* id;
        double value;
        double readBack;
    };
    const Case cases[] {
        { "bitDepth", 8.0, 8.0 },
        { "bitDepth", 40.0, 16.0 },          // clamped to the range
        { "sampleRate", 11025.0, 11025.0 },
        { "stutterRateMs", 1000.0, 1000.0 }, // skewed
        { "tone", -50.0, -50.0 },
        { "bitMode", 1.0, 1.0 },
        { "noiseType", 3.0, 3.0 },
        { "stutterEnable", 1.0, 1.0 },
        { "gateEnable", 0.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " = " + juce::String (c.value));
        auto* parameter = findParameter (*hosted, c.id);
        ASSERT_NE (parameter, nullptr);
        ASSERT_TRUE (setParameterInUnits (*parameter, c.value));
        EXPECT_NEAR (unitsOf (*parameter, parameter->getValue()), c.readBack, textTolerance (c.readBack));
    }

    EXPECT_EQ (findParameter (*hosted, "noSuchParameter"), nullptr);
}
