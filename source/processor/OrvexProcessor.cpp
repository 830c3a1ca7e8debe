#include "processor/OrvexProcessor.h"

#include "processor/ParameterGestures.h"

namespace tharnly
{
    OrvexProcessor::OrvexProcessor()
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
        , apvts (*this, nullptr, "PARAMETERS", createParameterLayout())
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
        stopTimer();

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
        /** Writes a program's 25 values and the fixed ones, one gesture each, in a fixed order. */
        void applyFactoryPreset (juce::AudioProcessorValueTreeState& state, const FactoryPreset& preset)
        {
            writePlainValue (state, "bitDepth", preset.bitDepth);
            writePlainValue (state, "sampleRate", preset.sampleRate);
            writePlainValue (state, "drive", preset.drive);
            writePlainValue (state, "crunch", preset.crunch);
            writePlainValue (state, "samplerSpeed", preset.samplerSpeed);
            writePlainValue (state, "modernPitch", preset.modernPitch);
            writePlainValue (state, "speedGlide", preset.speedGlide);
            writePlainValue (state, "pitchGlide", preset.pitchGlide);
            writePlainValue (state, "speedBlend", FactoryPresetFixed::speedBlend);
            writePlainValue (state, "pitchBlend", FactoryPresetFixed::pitchBlend);
            writeSwitch (state, "snap", preset.snap);
            writeSwitch (state, "samplerLink", preset.samplerLink);
            writeSwitch (state, "speedPitchLink", preset.speedPitchLink);
            writePlainValue (state, "hpf", preset.hpf);
            writePlainValue (state, "lpf", preset.lpf);
            writePlainValue (state, "tone", preset.tone);
            writePlainValue (state, "jitter", preset.jitter);
            writePlainValue (state, "mix", preset.mix);
            writePlainValue (state, "output", preset.output);
            writePlainValue (state, "noise", preset.noise);
            writePlainValue (state, "machineDrift", preset.machineDrift);
            writePlainValue (state, "driftMotion", preset.driftMotion);
            writePlainValue (state, "driftStereo", preset.driftStereo);
            writePlainValue (state, "driftTone", preset.driftTone);
            writePlainValue (state, "gateThreshold", programGateThreshold (preset.gateThreshold));
            writePlainValue (state, "gateRelease", preset.gateRelease);
            writeSwitch (state, "gateNoiseSC", preset.gateNoiseSC);
            writePlainValue (state, "gateDetectorSource", FactoryPresetFixed::gateDetectorSource);
            writeSwitch (state, "gateJitterSC", FactoryPresetFixed::gateJitterSC);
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

        if (juce::isPositiveAndBelow (index, (int) factoryPresets.size()))
            applyFactoryPreset (apvts, factoryPresets[(size_t) index]);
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
