/*
 * Builds the plugin's parameter layout by expanding one parameter table through three local
 * macros, one each for floats, choices and switches. The small functions ahead of it supply the
 * texts of the choice lists, and a choice's value is its position in its list, so the order of the
 * entries carries meaning.
 */
#include "processor/Parameters.h"

namespace tharnly
{
    juce::StringArray tempoDivisionItems()
    {
        // Must match divisionFactors and echoDivisionFactors entry for entry: index 5, "1/8D", is
        // 0.75 quarter notes in both. "1/64" sits last, out of length order, at index 12 with
        // 0.0625.
        return { "1/32", "1/16", "1/16D", "1/16T", "1/8", "1/8D", "1/8T", "1/4", "1/4D", "1/4T", "1/2", "1/1", "1/64" };
    }

    juce::StringArray bitModeItems() { return { "Warm", "Hard" }; }
    juce::StringArray qualityModeItems() { return { "Vintage", "Smooth", "High" }; }
    juce::StringArray recycleModeItems() { return { "Depth", "Mix" }; }
    juce::StringArray noiseTypeItems() { return { "White", "Pink", "Ladder", "Vintage", "Vinyl" }; }
    // The state migration selects "Noise" by writing index 4, so it has to stay the fifth entry.
    juce::StringArray detectorSourceItems() { return { "Input", "Post Vell", "Post Tone", "Post Filter", "Noise" }; }
    juce::StringArray echoCharacterItems() { return { "Drum", "Tape", "Rack", "Modern" }; }
    juce::StringArray echoRoutingItems() { return { "Stereo", "Ping Pong", "Dual Mono", "Motion" }; }
    juce::StringArray filterModelItems() { return { "Ladder", "Vintage", "Sampler" }; }
    juce::StringArray filterPositionItems() { return { "Before Vell", "After Vell", "Before Tone", "After Tone", "Parallel Blend" }; }
    juce::StringArray toneModelItems() { return { "Punch", "British", "Console", "Ladder", "Vell" }; }

    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;

// #id turns the table's bare token into the ID string, so the ID is spelled like the constant in
// ParameterDefaults.
#define THARNLY_ADD_FLOAT(id, name, minimum, maximum, step, skew, defaultValue, hint) \
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { #id, hint },  \
                                                             name,                           \
                                                             juce::NormalisableRange<float> (minimum, maximum, step, skew), \
                                                             defaultValue));
// The table passes the bare name of a list function, which is called here.
#define THARNLY_ADD_CHOICE(id, name, items, defaultIndex, hint) \
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { #id, hint }, name, items(), defaultIndex));
#define THARNLY_ADD_BOOL(id, name, defaultValue, hint) \
    layout.add (std::make_unique<QuantisedBool> (juce::ParameterID { #id, hint }, name, defaultValue));

        THARNLY_PARAMETERS (THARNLY_ADD_FLOAT, THARNLY_ADD_CHOICE, THARNLY_ADD_BOOL)

#undef THARNLY_ADD_FLOAT
#undef THARNLY_ADD_CHOICE
#undef THARNLY_ADD_BOOL

        return layout;
    }
} // namespace tharnly
