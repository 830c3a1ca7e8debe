#include "processor/OrvexProcessor.h"

#include "processor/ParameterGestures.h"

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
    namespace
    {
        /** Remembers a parameter a program has just written, with its value, for the host. */
        void remember (juce::AudioProcessorParameter* parameter, ProgramAnnouncer::Writes& writes)
        {
            if (parameter != nullptr)
                writes.add (*parameter);
        }

        /** Writes a program's 25 values and the fixed ones, one gesture each, in a fixed order. */
        void applyFactoryPreset (juce::AudioProcessorValueTreeState& state, const FactoryPreset& preset, ProgramAnnouncer::Writes& writes)
        {
            const auto plain = [&state, &writes] (const char* id, float value)
            {
                writePlainValue (state, id, value);
                remember (state.getParameter (id), writes);
            };
            const auto toggle = [&state, &writes] (const char* id, bool isOn)
            {
                writeSwitch (state, id, isOn);
                remember (dynamic_cast<juce::AudioParameterBool*> (state.getParameter (id)), writes);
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

    void OrvexProcessor::setCurrentProgram (int index)
    {
        const auto lastProgram = juce::jmax ((int) factoryPresets.size() - 1, 0);
        index = juce::jlimit (0, lastProgram, index);

        if (index == currentProgram.load())
        {
            // Choosing the current program again keeps the user's edits.
            skipNextProgramChange.exchange (false);
            return;
        }

        currentProgram.store (index);

        // A host may echo a stale program index right after restoring a state that named none:
        // that one change is swallowed until the next audio block.
        if (skipNextProgramChange.exchange (false))
            return;

        if (! juce::isPositiveAndBelow (index, (int) factoryPresets.size()))
            return;

        ProgramAnnouncer::Writes writes;
        applyFactoryPreset (apvts, factoryPresets[(size_t) index], writes);

        // On the message thread every write was a host edit already; elsewhere the host has not heard of them.
        // The message thread normally tells it within a millisecond; a host that needs its own (waiting)
        // thread for that is held up at most this long.
        constexpr int longestAnnouncementWaitMs = 200;
        if (juce::MessageManager::existsAndIsCurrentThread())
            programAnnouncer.cancel();
        else
            programAnnouncer.announce (writes, longestAnnouncementWaitMs);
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
