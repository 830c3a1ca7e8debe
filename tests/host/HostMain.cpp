#include "AssertionFailureLogger.h"
#include "HostCommands.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
    int printed (const tharnly::host::CommandResult& result)
    {
        std::cout << result.output;
        if (result.error.isNotEmpty())
            std::cerr << result.error << std::endl;
        return result.exitCode;
    }
} // namespace

// `info`, `programs` and `render` are the command-line tools; anything else runs the hosted tests, so CTest can list them.
int main (int argc, char** argv)
{
    const juce::String mode = argc > 1 ? argv[1] : "";

    if (mode == "info" || mode == "programs" || mode == "render" || mode == "--help")
    {
        juce::ScopedJuceInitialiser_GUI juce;

        juce::StringArray arguments;
        for (int i = 2; i < argc; ++i)
            arguments.add (juce::String::fromUTF8 (argv[i]));

        if (mode == "info")
            return printed (tharnly::host::runInfo (arguments));
        if (mode == "programs")
            return printed (tharnly::host::runPrograms (arguments));
        if (mode == "render")
            return printed (tharnly::host::runRender (arguments));

        std::cout << tharnly::host::usageText();
        return 0;
    }

    ::testing::InitGoogleTest (&argc, argv);
    // JUCE's VST3 client on Linux hands restartComponent (latency or parameter changes) to its own
    // message thread before a view attaches, so it reaches this host off the host's message thread,
    // which JUCE's hosting code asserts against. The bundle does nothing wrong there.
    tharnly::testing::AssertionFailureLogger assertions ({ "juce_VST3PluginFormat.cpp:3635" });
    int result = 0;

    // JUCE installs its X error handlers only for an application; a plug-in window of a hosted test needs them.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    return assertions.getFailures() > 0 ? 1 : result;
}
