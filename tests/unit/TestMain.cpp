#include "AssertionFailureLogger.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    tharnly::testing::AssertionFailureLogger assertions;
    int result = 0;

    // JUCE installs its X error handlers only for an application: without them an X error from a window a
    // test opens (or from a cursor shown over a test's stand-in window) would end the process.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    return assertions.getFailures() > 0 ? 1 : result;
}
