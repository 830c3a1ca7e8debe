/*
 * Picks what to start for the manual, a configured web address first and otherwise the page inside
 * the plug-in's bundle, and starts it as a detached command; an empty command starts nothing.
 */
#include "editor/ManualPage.h"

#include "platform/PlatformServices.h"

namespace tharnly::manual
{
    juce::File pageInBundle (const juce::File& moduleFile)
    {
        // From Contents/<arch>/Tharnly.so two steps up give Contents, whatever the arch folder is
        // called. The path is only composed here, without a check that the page exists.
        return moduleFile.getParentDirectory().getParentDirectory().getChildFile ("Resources").getChildFile ("manual").getChildFile ("index.html");
    }

    juce::StringArray openCommand (const juce::String& configuredAddress, const juce::File& moduleFile)
    {
        if (configuredAddress.isNotEmpty())
            return platform::openWebPageCommand (juce::URL (configuredAddress));
        return platform::openLocalPageCommand (pageInBundle (moduleFile));
    }

    void open (const juce::String& configuredAddress)
    {
        // In a plug-in JUCE names the module its code was loaded from, not the host's program.
        const auto command = openCommand (configuredAddress, juce::File::getSpecialLocation (juce::File::currentExecutableFile));
        if (! command.isEmpty())
            platform::launchDetached (command);
    }
} // namespace tharnly::manual
