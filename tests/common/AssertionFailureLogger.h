#pragma once

#include "ExpectedAssertions.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <iostream>
#include <utility>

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
        /** Assertions known to be harmless, as "file:line" of the JUCE version we build against, are
            printed as expected instead of failing. */
        explicit AssertionFailureLogger (juce::StringArray expectedAssertions = {})
            : expected (std::move (expectedAssertions))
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
            const juce::String prefix ("JUCE Assertion failure in ");
            if (! message.startsWith (prefix))
            {
                std::cerr << message << std::endl;
                return;
            }

            // Printed without the failure text, which ctest also treats as a failure in these builds.
            const auto place = message.fromFirstOccurrenceOf (prefix, false, false).trim();
            if (expected.contains (place) || ScopedExpectedAssertion::isExpected (place))
            {
                std::cerr << "Expected JUCE assertion: " << message.fromFirstOccurrenceOf (prefix, false, false) << std::endl;
                return;
            }

            std::cerr << message << std::endl;
            ++failures;
            ADD_FAILURE() << message;
        }

        const juce::StringArray expected;
        std::atomic<int> failures { 0 };

        JUCE_DECLARE_NON_COPYABLE (AssertionFailureLogger)
    };
} // namespace tharnly::testing
