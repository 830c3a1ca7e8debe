#pragma once

// The factory program the hosted program tests pick, what it writes, and how a view of the parameter table is
// compared with it.

#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace tharnly::host::testing
{
    /** Values of the parameter table by string ID, in each parameter's own units. */
    using ParameterValues = std::map<juce::String, double>;

    constexpr int pickedProgram = 9; // "Destroyed Loop": far from the defaults in most of what it writes

    /** Everything program 9 writes, in each parameter's own units. */
    inline const ParameterValues pickedProgramValues {
        { "bitDepth", 8 }, { "sampleRate", 12000 }, { "drive", 14 }, { "crunch", 75 }, { "samplerSpeed", 0 },
        { "modernPitch", 0 }, { "speedGlide", 50 }, { "pitchGlide", 40 }, { "speedBlend", 100 }, { "pitchBlend", 100 },
        { "snap", 1 }, { "samplerLink", 0 }, { "speedPitchLink", 0 }, { "hpf", 30 }, { "lpf", 6000 }, { "tone", 15 },
        { "jitter", 10 }, { "mix", 100 }, { "output", -5 }, { "noise", 8 }, { "machineDrift", 30 }, { "driftMotion", 40 },
        { "driftStereo", 50 }, { "driftTone", 50 }, { "gateThreshold", -80 }, { "gateRelease", 80 }, { "gateNoiseSC", 0 },
        { "gateDetectorSource", 0 }, { "gateJitterSC", 0 },
    };

    /** Values a host sets before it picks the program and never reads, far from what the program writes: Crunch
        10, Output +8.4 dB and Machine Drift 90 (the program has 75, -5 dB and 30), normalised. */
    inline const std::pair<const char*, double> valuesTheHostSetsBeforeThePick[] { { "crunch", 0.1 }, { "output", 0.9 }, { "machineDrift", 0.9 } };

    /** A host's values are read through their text, which shows two decimals; the plug-in writes its own in full. */
    constexpr double hostTextTolerance = 0.006, stateTolerance = 1.0e-4;

    /** The table's values in the plug-in's own XML (its PARAM children with "id" and "value"). */
    inline ParameterValues parameterValuesIn (const juce::XmlElement& plugin)
    {
        ParameterValues read;
        for (const auto& row : expectedParameters())
            if (const auto* child = plugin.getChildByAttribute ("id", row.id))
                read[row.id] = child->getDoubleAttribute ("value");
        return read;
    }

    /** Where the seen values differ from the expected ones (beyond the tolerance and a relative part). */
    inline juce::StringArray valueDifferences (const ParameterValues& seen, const ParameterValues& expected, double tolerance)
    {
        juce::StringArray differing;
        for (const auto& [id, value] : expected)
        {
            const auto found = seen.find (id);
            if (found == seen.end())
                differing.add (id + " missing");
            else if (std::abs (found->second - value) > tolerance + 1.0e-5 * std::abs (value))
                differing.add (id + " " + juce::String (found->second) + ", expected " + juce::String (value));
        }
        return differing;
    }

    /** Expects a view of the values (the plug-in's, the host's, a saved state's) to show the expected ones. */
    inline void expectShows (const char* view, const std::optional<ParameterValues>& values, const ParameterValues& expected, double tolerance)
    {
        ASSERT_TRUE (values.has_value()) << view << ": none";
        const auto differing = valueDifferences (*values, expected, tolerance);
        EXPECT_TRUE (differing.isEmpty()) << view << ": " << differing.joinIntoString ("; ");
    }
} // namespace tharnly::host::testing
