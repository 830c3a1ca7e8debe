#pragma once

#include <juce_core/juce_core.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/vsttypes.h>

namespace tharnly::host
{
    /** Releases a COM-style interface when it goes out of scope. */
    template <typename Interface>
    struct Released
    {
        Interface* object = nullptr;
        ~Released()
        {
            if (object != nullptr)
                object->release();
        }
    };

    /** The text of a VST3 string (UTF-16). */
    inline juce::String fromString128 (const Steinberg::Vst::String128 text)
    {
        return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
    }

    /**
        A module binary opened with dlopen and entered through its Linux entry point (ModuleEntry), below
        JUCE's hosting layer. ModuleExit and dlclose when it goes.
    */
    class Vst3Module
    {
    public:
        explicit Vst3Module (const juce::File& binary);
        ~Vst3Module();

        /** Empty when the module was opened and entered, else why not. */
        const juce::String& getError() const noexcept { return error; }
        bool wasEntered() const noexcept { return entered; }
        bool exports (const char* symbolName) const;

        /** The module's factory with a reference the caller releases, or nullptr. */
        Steinberg::IPluginFactory* getFactory() const;

    private:
        void* handle = nullptr;
        bool entered = false;
        juce::String error;

        JUCE_DECLARE_NON_COPYABLE (Vst3Module)
    };
} // namespace tharnly::host
