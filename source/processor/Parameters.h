#pragma once

#include "processor/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace tharnly
{
    /** The boolean parameter type: the host always reads back exactly 0 or 1. */
    class QuantisedBool : public juce::AudioParameterBool
    {
    public:
        using juce::AudioParameterBool::AudioParameterBool;

        float getValue() const override
        {
            // get() compares the stored value with 0.5, so a stored NaN reads as off.
            return get() ? 1.0f : 0.0f;
        }
    };

    /** The value each parameter starts at, in its own units (choice index, 0 or 1 for switches). */
    namespace ParameterDefaults
    {
#define THARNLY_FLOAT_DEFAULT(id, name, minimum, maximum, step, skew, defaultValue, hint) \
    inline constexpr float id = defaultValue;
#define THARNLY_CHOICE_DEFAULT(id, name, items, defaultIndex, hint) inline constexpr float id = (float) defaultIndex;
#define THARNLY_BOOL_DEFAULT(id, name, defaultValue, hint) inline constexpr float id = defaultValue ? 1.0f : 0.0f;
        THARNLY_PARAMETERS (THARNLY_FLOAT_DEFAULT, THARNLY_CHOICE_DEFAULT, THARNLY_BOOL_DEFAULT)
#undef THARNLY_FLOAT_DEFAULT
#undef THARNLY_CHOICE_DEFAULT
#undef THARNLY_BOOL_DEFAULT
    } // namespace ParameterDefaults

#define THARNLY_COUNT_PARAMETER(...) +1
    inline constexpr int numParameters = 0 THARNLY_PARAMETERS (THARNLY_COUNT_PARAMETER, THARNLY_COUNT_PARAMETER, THARNLY_COUNT_PARAMETER);
#undef THARNLY_COUNT_PARAMETER

    /** Number of entries in the tempo-division list shared by the stutter, the echo and the division knob. */
    inline constexpr int numTempoDivisions = 13;

    /** Length of each tempo division in quarter notes, as the stutter counts it. */
    inline constexpr std::array<double, numTempoDivisions> divisionFactors {
        0.125, 0.25, 0.375, 0.16667, 0.5, 0.75, 0.33333, 1.0, 1.5, 0.66667, 2.0, 4.0, 0.0625
    };

    /** The same lengths as the echo and the division knob's text count them (shorter triplets). */
    inline constexpr std::array<double, numTempoDivisions> echoDivisionFactors {
        0.125, 0.25, 0.375, 0.1667, 0.5, 0.75, 0.3333, 1.0, 1.5, 0.6667, 2.0, 4.0, 0.0625
    };

    /** A division's length in milliseconds at a tempo in beats per minute. */
    inline double divisionMilliseconds (double quarterNotes, double beatsPerMinute) noexcept
    {
        return 60000.0 / beatsPerMinute * quarterNotes;
    }

    juce::StringArray tempoDivisionItems();
    juce::StringArray bitModeItems();
    juce::StringArray qualityModeItems();
    juce::StringArray recycleModeItems();
    juce::StringArray noiseTypeItems();
    juce::StringArray detectorSourceItems();
    juce::StringArray echoCharacterItems();
    juce::StringArray echoRoutingItems();
    juce::StringArray filterModelItems();
    juce::StringArray filterPositionItems();
    juce::StringArray toneModelItems();

    /** The 87 host parameters in table order. */
    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** Reads a parameter's raw value once; a missing or non-finite value gives the parameter's default. */
    inline float readParameter (const std::atomic<float>* raw, float defaultValue) noexcept
    {
        if (raw == nullptr)
            return defaultValue;

        const auto value = raw->load (std::memory_order_relaxed);
        return std::isfinite (value) ? value : defaultValue;
    }

    /** A switch reads as on above one half. */
    inline bool isSwitchOn (float value) noexcept
    {
        return value > 0.5f;
    }

    /** A choice index or any other count taken from a float: truncated toward zero and clamped, NaN-safe. */
    inline int toIndex (float value, int lowest, int highest) noexcept
    {
        if (! (value >= (float) lowest))
            return lowest;
        if (value >= (float) highest)
            return highest;
        return (int) value;
    }
} // namespace tharnly
