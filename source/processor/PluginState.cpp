#include "processor/OrvexProcessor.h"

namespace tharnly
{
    void OrvexProcessor::getStateInformation (juce::MemoryBlock& destData)
    {
        const auto state = apvts.copyState();
        if (const auto xml = state.createXml())
            copyXmlToBinary (*xml, destData);
    }

    void OrvexProcessor::setStateInformation (const void* data, int sizeInBytes)
    {
        if (const auto xml = getXmlFromBinary (data, sizeInBytes))
            if (xml->hasTagName (apvts.state.getType()))
                apvts.replaceState (juce::ValueTree::fromXml (*xml));
    }

} // namespace tharnly
