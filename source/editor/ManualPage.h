#pragma once

#include <juce_core/juce_core.h>

namespace tharnly::manual
{
    /** The manual that travels in the bundle holding the plug-in's module (Tharnly.vst3/Contents/<arch>/
        Tharnly.so): Contents/Resources/manual/index.html. */
    juce::File pageInBundle (const juce::File& moduleFile);

    /** What MANUAL starts: the build's web address when it names one (http or https), else the manual in
        the bundle; empty when there is neither. */
    juce::StringArray openCommand (const juce::String& configuredAddress, const juce::File& moduleFile);

    /** Opens the manual as openCommand says, for the module this code runs in. */
    void open (const juce::String& configuredAddress);
} // namespace tharnly::manual
