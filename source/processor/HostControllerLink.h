#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace Steinberg
{
    class FUnknown;
    namespace Vst
    {
        class IComponentHandler;
        class IEditController;
    } // namespace Vst
} // namespace Steinberg

namespace tharnly
{
    /**
        The plug-in's way to its VST3 edit controller (JUCE's client) and to the host's component handler,
        for applying a program the host picked.

        VST3 applies such a program in the controller and then asks the host to read every value again
        (restartComponent with kParamValuesChanged), all on the thread the host called on. JUCE 7.0.5's client
        does neither for a program: the processor's writes reach the host as edits only on the client's own
        message thread, which on Linux is a thread of its own while no view is open, and elsewhere they wait as
        output changes of the next audio block, which a state loaded meanwhile does not replace. Writing each
        value through the controller instead updates the controller's view and the parameter at once (the
        client marks that write as the host's own, so nothing waits for the next block), and the restart then
        shows the host every value, with no edit calls.

        The controller is the processor listener JUCE's client registers (it is one IEditController); the
        handler comes through VST3ClientExtensions. Outside a VST3 client neither exists and nothing is done.
        Called on the host's threads, never on the audio thread.
    */
    class HostControllerLink
    {
    public:
        HostControllerLink() = default;
        ~HostControllerLink();

        /** A listener the processor gained or lost; kept while it is the client's edit controller. */
        void listenerAdded (juce::AudioProcessorListener* listener);
        void listenerRemoved (juce::AudioProcessorListener* listener);

        /** The host's component handler, as the client hands it on (it may be null). */
        void setComponentHandler (Steinberg::FUnknown* handler);

        /**
            Sets one parameter through the controller, as a host's own setParamNormalized would. True when the
            parameter now holds the value; false when there is no controller or the client left the value to
            the host's next block (it does so while the host's transport plays).
        */
        bool setThroughController (const juce::Array<juce::AudioProcessorParameter*>& parameters,
                                   juce::AudioProcessorParameter& parameter,
                                   float normalised);

        /** Shows the program on the controller's "Program" parameter, so a re-read keeps it. */
        void showProgramOnController (int program, int numPrograms);

        /** Asks the host to read every value again; nothing when it has not given the plug-in a handler. */
        void askHostToReadEveryValue();

    private:
        /** The controller's parameter ID for each of the processor's parameters (by index), read from the
            controller the first time it is needed: the client lists them only after it starts listening. */
        bool mapParameterIds (const juce::Array<juce::AudioProcessorParameter*>& parameters);

        juce::CriticalSection lock;
        juce::AudioProcessorListener* controllerListener = nullptr;
        Steinberg::Vst::IEditController* controller = nullptr;
        Steinberg::Vst::IComponentHandler* handler = nullptr; // holds one reference
        std::vector<juce::uint32> parameterIds;
        juce::uint32 programParameterId = 0;
        bool hasProgramParameter = false;

        JUCE_DECLARE_NON_COPYABLE (HostControllerLink)
    };
} // namespace tharnly
