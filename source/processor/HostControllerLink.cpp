#include "processor/HostControllerLink.h"

// The interface headers of the VST3 SDK that JUCE carries (no definitions: the IIDs used here are the
// headers' own inline constants). They are not written to our warning flags.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor",
                                     "-Wshadow",
                                     "-Wconversion",
                                     "-Wsign-conversion",
                                     "-Wextra-semi",
                                     "-Wzero-as-null-pointer-constant",
                                     "-Wunused-parameter",
                                     "-Wpedantic")
#include <pluginterfaces/vst/ivsteditcontroller.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace tharnly
{
    namespace
    {
        juce::String fromString128 (const Steinberg::Vst::String128 text)
        {
            return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
        }

        /** Values that differ by less than this are the same value: the parameter classes store a
            normalised value through their ranges, which may round it by an ulp or two. */
        constexpr float sameNormalisedValue = 1.0e-6f;
    } // namespace

    HostControllerLink::~HostControllerLink()
    {
        setComponentHandler (nullptr);
    }

    void HostControllerLink::listenerAdded (juce::AudioProcessorListener* listener)
    {
        // The client's controller is a processor listener and an IEditController in one object.
        auto* asController = dynamic_cast<Steinberg::Vst::IEditController*> (listener);
        if (asController == nullptr)
            return;

        const juce::ScopedLock scope (lock);
        controllerListener = listener;
        controller = asController;
        parameterIds.clear();
        hasProgramParameter = false;
    }

    void HostControllerLink::listenerRemoved (juce::AudioProcessorListener* listener)
    {
        const juce::ScopedLock scope (lock);
        if (listener != controllerListener)
            return;

        // The controller is going (it stops listening when terminated): so is its host's handler.
        controllerListener = nullptr;
        controller = nullptr;
        parameterIds.clear();
        hasProgramParameter = false;
        if (handler != nullptr)
        {
            handler->release();
            handler = nullptr;
        }
    }

    void HostControllerLink::setComponentHandler (Steinberg::FUnknown* newHandler)
    {
        Steinberg::Vst::IComponentHandler* queried = nullptr;
        if (newHandler != nullptr)
        {
            void* found = nullptr;
            if (newHandler->queryInterface (Steinberg::Vst::IComponentHandler_iid, &found) == Steinberg::kResultOk)
                queried = static_cast<Steinberg::Vst::IComponentHandler*> (found);
        }

        const juce::ScopedLock scope (lock);
        if (handler != nullptr)
            handler->release();
        handler = queried; // queryInterface took the reference this holds
    }

    bool HostControllerLink::mapParameterIds (const juce::Array<juce::AudioProcessorParameter*>& parameters)
    {
        if (! parameterIds.empty())
            return true;

        // The client lists the processor's parameters first and in order, then its own (bypass, program);
        // a title that differs means some other layout, and then nothing goes through the controller.
        if (controller->getParameterCount() < parameters.size())
            return false;

        std::vector<juce::uint32> ids;
        for (int index = 0; index < parameters.size(); ++index)
        {
            Steinberg::Vst::ParameterInfo info{};
            if (controller->getParameterInfo (index, info) != Steinberg::kResultOk
                || fromString128 (info.title) != parameters[index]->getName (128))
                return false;
            ids.push_back (info.id);
        }

        for (Steinberg::int32 index = parameters.size(); index < controller->getParameterCount(); ++index)
        {
            Steinberg::Vst::ParameterInfo info{};
            if (controller->getParameterInfo (index, info) == Steinberg::kResultOk
                && (info.flags & Steinberg::Vst::ParameterInfo::kIsProgramChange) != 0)
            {
                programParameterId = info.id;
                hasProgramParameter = true;
            }
        }

        parameterIds = std::move (ids);
        return true;
    }

    bool HostControllerLink::setThroughController (const juce::Array<juce::AudioProcessorParameter*>& parameters,
                                                   juce::AudioProcessorParameter& parameter,
                                                   float normalised)
    {
        const juce::ScopedLock scope (lock);
        const auto index = parameter.getParameterIndex();
        if (controller == nullptr || ! mapParameterIds (parameters) || ! juce::isPositiveAndBelow (index, (int) parameterIds.size()))
            return false;

        controller->setParamNormalized (parameterIds[(size_t) index], (Steinberg::Vst::ParamValue) normalised);

        // What the parameter holds for this value, through its own range and rounding.
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (&parameter);
        const auto held = ranged != nullptr ? ranged->convertTo0to1 (ranged->convertFrom0to1 (normalised)) : normalised;
        return std::abs (parameter.getValue() - held) < sameNormalisedValue;
    }

    void HostControllerLink::showProgramOnController (int program, int numPrograms)
    {
        const juce::ScopedLock scope (lock);
        if (controller == nullptr || ! hasProgramParameter || numPrograms < 2)
            return;

        // The client's "Program" parameter counts its steps from 0 to the last program.
        controller->setParamNormalized (programParameterId, (Steinberg::Vst::ParamValue) program / (Steinberg::Vst::ParamValue) (numPrograms - 1));
    }

    void HostControllerLink::askHostToReadEveryValue()
    {
        const juce::ScopedLock scope (lock);
        if (handler != nullptr)
            handler->restartComponent (Steinberg::Vst::kParamValuesChanged);
    }
} // namespace tharnly
