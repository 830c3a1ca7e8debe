#pragma once

#include <juce_core/juce_core.h>

namespace tharnly::vault
{
    /**
        The name a user's text gives a capture file, without its extension: control characters and the
        characters file names may not hold are dropped, leading dots (hidden files) and surrounding spaces
        are stripped, and the result is cut to fit a file name with room for a "(n)" and the extension.
        Empty when nothing usable is left: the caller then renames nothing or uses its own default.
    */
    juce::String legalCaptureName (const juce::String& text);
} // namespace tharnly::vault
