#include "processor/OrvexProcessor.h"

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

    juce::AudioProcessorEditor* OrvexProcessor::createEditor()
    {
        return new juce::GenericAudioProcessorEditor (*this);
    }

    //==============================================================================
    int OrvexProcessor::getNumPrograms()
    {
        return (int) factoryPresets.size();
    }

    int OrvexProcessor::getCurrentProgram()
    {
        return currentProgram;
    }

    void OrvexProcessor::setCurrentProgram (int index)
    {
        if (juce::isPositiveAndBelow (index, (int) factoryPresets.size()))
            currentProgram = index;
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
