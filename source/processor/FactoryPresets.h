#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tharnly
{
    /** One factory program offered to the host. */
    struct FactoryPreset
    {
        juce::String name;
    };

    /** The factory programs in program order. */
    std::vector<FactoryPreset> buildFactoryPresets();
} // namespace tharnly
