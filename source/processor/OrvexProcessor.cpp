#include "processor/OrvexProcessor.h"

#include "processor/ParameterGestures.h"

#include <thread>

namespace tharnly
{
    OrvexProcessor::OrvexProcessor()
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
        , apvts (*this, nullptr, stateType, createParameterLayout())
    {
        // Four hex digits of a fresh UUID tell this instance's captures apart from other instances'.
        instanceTag = juce::Uuid().toDashedString().substring (0, 4);

        factoryPresets = buildFactoryPresets();

        // JUCE's VST3 client prepares at its own default rate when a host activates before setting one
        // (Qtractor does): the latency is known at that rate from the start, so that activation changes nothing
        // and announces nothing, before the host has even loaded the project's state.
        setLatencySamples (chainLatencyAt (clientDefaultSampleRate));

#define THARNLY_FETCH_RAW_VALUE(id, ...) id##Param = apvts.getRawParameterValue (#id);
        THARNLY_PARAMETERS (THARNLY_FETCH_RAW_VALUE, THARNLY_FETCH_RAW_VALUE, THARNLY_FETCH_RAW_VALUE)
#undef THARNLY_FETCH_RAW_VALUE
    }

    OrvexProcessor::~OrvexProcessor()
    {
        // The writer's thread ends first: it works on members that go with this object.
        captureWriter.shutDown();

        // A pending capture is the user's recording: it gets one last write before it is freed.
        if (hasPendingCapture())
            writePendingCapture();
    }

    const juce::String OrvexProcessor::getName() const
    {
        return "Tharnly";
    }

    double OrvexProcessor::getTailLengthSeconds() const
    {
        return 8.0;
    }

    bool OrvexProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
    {
        return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
            && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
    }

    //==============================================================================
    void OrvexProcessor::addListener (juce::AudioProcessorListener* listener)
    {
        juce::AudioProcessor::addListener (listener);
        hostLink.listenerAdded (listener);
    }

    void OrvexProcessor::removeListener (juce::AudioProcessorListener* listener)
    {
        hostLink.listenerRemoved (listener);
        juce::AudioProcessor::removeListener (listener);
    }

    //==============================================================================
    namespace
    {
        /** One value a program writes, normalised for its parameter. */
        struct ProgramWrite
        {
            juce::RangedAudioParameter* parameter;
            float normalised;
        };

        /** A program's 25 values and the fixed ones, in the order they are written. */
        std::vector<ProgramWrite> programWrites (juce::AudioProcessorValueTreeState& state, const FactoryPreset& preset)
        {
            std::vector<ProgramWrite> writes;
            const auto plain = [&state, &writes] (const char* id, float value)
            {
                if (auto* parameter = state.getParameter (id))
                    writes.push_back ({ parameter, juce::jlimit (0.0f, 1.0f, parameter->convertTo0to1 (value)) });
            };
            const auto toggle = [&state, &writes] (const char* id, bool isOn)
            {
                if (auto* parameter = dynamic_cast<juce::AudioParameterBool*> (state.getParameter (id)))
                    writes.push_back ({ parameter, isOn ? 1.0f : 0.0f });
            };
            plain ("bitDepth", preset.bitDepth);
            plain ("sampleRate", preset.sampleRate);
            plain ("drive", preset.drive);
            plain ("crunch", preset.crunch);
            plain ("samplerSpeed", preset.samplerSpeed);
            plain ("modernPitch", preset.modernPitch);
            plain ("speedGlide", preset.speedGlide);
            plain ("pitchGlide", preset.pitchGlide);
            plain ("speedBlend", FactoryPresetFixed::speedBlend);
            plain ("pitchBlend", FactoryPresetFixed::pitchBlend);
            toggle ("snap", preset.snap);
            toggle ("samplerLink", preset.samplerLink);
            toggle ("speedPitchLink", preset.speedPitchLink);
            plain ("hpf", preset.hpf);
            plain ("lpf", preset.lpf);
            plain ("tone", preset.tone);
            plain ("jitter", preset.jitter);
            plain ("mix", preset.mix);
            plain ("output", preset.output);
            plain ("noise", preset.noise);
            plain ("machineDrift", preset.machineDrift);
            plain ("driftMotion", preset.driftMotion);
            plain ("driftStereo", preset.driftStereo);
            plain ("driftTone", preset.driftTone);
            plain ("gateThreshold", programGateThreshold (preset.gateThreshold));
            plain ("gateRelease", preset.gateRelease);
            toggle ("gateNoiseSC", preset.gateNoiseSC);
            plain ("gateDetectorSource", FactoryPresetFixed::gateDetectorSource);
            toggle ("gateJitterSC", FactoryPresetFixed::gateJitterSC);
            return writes;
        }

        /**
            Writes values the controller left to the plug-in as whole gestures. JUCE's client reports a write made
            on its message thread to the host as an edit, and a host that holds a lock around its call would wait
            on itself in that edit; written from any other thread, the values only go out with the next block.
            While a view is attached the host's thread is the client's message thread, so inside a VST3 client
            the writes are then made from a thread of their own.
        */
        void writeWithoutHostEdits (const std::vector<ProgramWrite>& writes, const HostControllerLink& link)
        {
            const auto writeAll = [&writes]
            {
                for (const auto& write : writes)
                    writeNormalised (*write.parameter, write.normalised);
            };

            if (! writes.empty() && link.hasController() && juce::MessageManager::existsAndIsCurrentThread())
                std::thread (writeAll).join();
            else
                writeAll();
        }
    } // namespace

    int OrvexProcessor::getNumPrograms()
    {
        return (int) factoryPresets.size();
    }

    int OrvexProcessor::getCurrentProgram()
    {
        return currentProgram.load();
    }

    int OrvexProcessor::takeProgramChange (int index)
    {
        const auto lastProgram = juce::jmax ((int) factoryPresets.size() - 1, 0);
        index = juce::jlimit (0, lastProgram, index);

        if (index == currentProgram.load())
        {
            // Choosing the current program again keeps the user's edits.
            skipNextProgramChange.exchange (false);
            return -1;
        }

        currentProgram.store (index);

        // A host may echo a stale program index right after restoring a state that named none:
        // that one change is swallowed until the next audio block.
        if (skipNextProgramChange.exchange (false))
            return -1;

        return juce::isPositiveAndBelow (index, (int) factoryPresets.size()) ? index : -1;
    }

    std::vector<HostControllerLink::PickedValue> OrvexProcessor::applyProgramWithoutEdits (int program)
    {
        // Each value goes in through the plug-in's controller, as VST3 has a program go in, so nothing waits for
        // a later block to repeat over a state the host loads next, and the host is sent no edits. While the
        // transport plays the client leaves the values to the host's next block: those, and every value outside
        // a VST3 client, are written by the plug-in.
        std::vector<ProgramWrite> leftToThePlugIn;
        std::vector<HostControllerLink::PickedValue> throughTheController;
        for (const auto& write : programWrites (apvts, factoryPresets[(size_t) program]))
        {
            if (hostLink.setThroughController (*write.parameter, write.normalised))
                throughTheController.push_back ({ write.parameter, write.parameter->getValue() });
            else
                leftToThePlugIn.push_back (write);
        }
        writeWithoutHostEdits (leftToThePlugIn, hostLink);

        // The client's "Program" parameter takes the host's value only after a pick returns: a re-read must not
        // show the previous program meanwhile.
        hostLink.showProgramOnController (program);
        return throughTheController;
    }

    void OrvexProcessor::setCurrentProgram (int index)
    {
        {
            // The program number and its values change together: a save or a load on another thread sees
            // them before or after, never half way.
            const juce::ScopedLock lock (stateLock);
            const auto program = takeProgramChange (index);
            if (program < 0)
                return;

            // The host picked it: the host is sent no edits of a change it made itself, and none the user's last pick
            // left waiting. A host that writes its own copy of the values back (Ardour) learns them at a following
            // block.
            hostLink.dropPickedValues();
            hostLink.announcePickedValues (applyProgramWithoutEdits (program));
        }

        // Outside the state lock: a host may read the whole state again when asked.
        hostLink.requestHostReread();
    }

    void OrvexProcessor::chooseProgram (int index)
    {
        // A host that takes no burst of edits is told of the values a few at a time, once they hold.
        const auto paced = hostLink.takesEditsPaced();
        std::vector<HostControllerLink::PickedValue> pacedValues;
        int program = -1;
        {
            const juce::ScopedLock lock (stateLock);
            skipNextProgramChange.store (false);
            program = takeProgramChange (index);
            if (program < 0)
                return;

            // The user's pick reaches the host as edits: what an earlier host pick left must not follow.
            hostLink.dropPickedValues();
            hostLink.dropHostReread();

            if (paced)
            {
                applyProgramWithoutEdits (program);
                for (const auto& write : programWrites (apvts, factoryPresets[(size_t) program]))
                    pacedValues.push_back ({ write.parameter, write.parameter->getValue() });
            }
            else
            {
                // The user's own edits, one whole gesture each: with the editor open the client's message thread
                // is the host's, where the client reports each write to the host as an edit.
                for (const auto& write : programWrites (apvts, factoryPresets[(size_t) program]))
                    writeNormalised (*write.parameter, write.normalised);
            }
        }

        // Outside the state lock, as every call into the host.
        if (paced)
        {
            hostLink.reportPacedEdits (std::move (pacedValues), program);
            return;
        }

        // The client reports the program to the host as an edit too, and asks it to read every value again, at
        // once on the host's UI thread: the controller shows what the plug-in runs first, values the host sent
        // through its blocks among them. Its "Program" parameter still shows the program before, which is how the
        // client knows to report the change.
        hostLink.showParameterValuesOnController();
        updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
    }

    const juce::String OrvexProcessor::getProgramName (int index)
    {
        if (juce::isPositiveAndBelow (index, (int) factoryPresets.size()))
            return factoryPresets[(size_t) index].name;
        return {};
    }

} // namespace tharnly

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new tharnly::OrvexProcessor();
}
