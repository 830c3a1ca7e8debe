#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    // The death test re-runs this binary instead of forking a process that may already hold JUCE's threads.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
