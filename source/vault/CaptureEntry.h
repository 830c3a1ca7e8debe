#pragma once

#include <juce_core/juce_core.h>

namespace tharnly
{
    /** One row of the capture list: a file with its trim and fade edits as fractions of its length. */
    struct CaptureEntry
    {
        juce::File file;
        juce::String name;
        double durationSeconds = 0.0;
        float trimStart = 0.0f;
        float trimEnd = 1.0f;
        float fadeIn = 0.0f;
        float fadeOut = 0.0f;
        int fadeInShape = 0;
        int fadeOutShape = 0;
        bool hasEdits = false;
    };
} // namespace tharnly
