#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <iostream>

namespace tharnly::testing
{
    /**
        In builds with JUCE's assertions logged (THARNLY_LOG_ASSERTIONS), an assertion JUCE reports while
        this logger is installed fails the running test; any other log line is printed. It may be called
        on any thread, the audio thread of a concurrency test included. In other builds it does nothing.
    */
    class AssertionFailureLogger : public juce::Logger
    {
    public:
        AssertionFailureLogger()
        {
           #if JUCE_LOG_ASSERTIONS
            juce::Logger::setCurrentLogger (this);
           #endif
        }

        ~AssertionFailureLogger() override
        {
           #if JUCE_LOG_ASSERTIONS
            juce::Logger::setCurrentLogger (nullptr);
           #endif
        }

        /** Assertions seen so far, including any outside a test (at start-up or shut-down). */
        int getFailures() const noexcept { return failures.load(); }

    private:
        void logMessage (const juce::String& message) override
        {
            std::cerr << message << std::endl;
            if (message.startsWith ("JUCE Assertion failure"))
            {
                ++failures;
                ADD_FAILURE() << message;
            }
        }

        std::atomic<int> failures { 0 };

        JUCE_DECLARE_NON_COPYABLE (AssertionFailureLogger)
    };
} // namespace tharnly::testing
