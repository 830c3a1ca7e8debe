#pragma once

#include <juce_core/juce_core.h>

namespace tharnly::host
{
    struct CommandResult
    {
        int exitCode = 0;
        juce::String output;
        juce::String error;
    };

    /** `info [--bundle P]`: what a host sees of the plug-in. */
    CommandResult runInfo (const juce::StringArray& arguments);

    /** `render --in F --out F [options]`: a WAV file through the plug-in (options in usageText()). */
    CommandResult runRender (const juce::StringArray& arguments);

    /** `programs [--bundle P]`: each program's values as a host reads them once the program is in the
        plug-in (format in usageText()). */
    CommandResult runPrograms (const juce::StringArray& arguments);

    juce::String usageText();
} // namespace tharnly::host
