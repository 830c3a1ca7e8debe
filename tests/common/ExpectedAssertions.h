#pragma once

#include <juce_core/juce_core.h>

namespace tharnly::testing
{
    /**
        A JUCE assertion ("file:line" of the JUCE version we build against) that is expected while this
        lives, on any thread: the test logger prints it as expected instead of failing the test. For what a
        test's own stand-ins provoke inside JUCE, never for what the plug-in's code does.
    */
    class ScopedExpectedAssertion
    {
    public:
        explicit ScopedExpectedAssertion (const char* placeToExpect) : place (placeToExpect)
        {
            const juce::SpinLock::ScopedLockType lock (placesLock());
            places().add (place);
        }

        ~ScopedExpectedAssertion()
        {
            const juce::SpinLock::ScopedLockType lock (placesLock());
            places().remove (places().indexOf (place)); // this scope's entry; others for the same place stay
        }

        static bool isExpected (const juce::String& placeOfAssertion)
        {
            const juce::SpinLock::ScopedLockType lock (placesLock());
            return places().contains (placeOfAssertion);
        }

    private:
        static juce::SpinLock& placesLock()
        {
            static juce::SpinLock lock;
            return lock;
        }

        static juce::StringArray& places()
        {
            static juce::StringArray expected;
            return expected;
        }

        const juce::String place;

        JUCE_DECLARE_NON_COPYABLE (ScopedExpectedAssertion)
    };
} // namespace tharnly::testing
