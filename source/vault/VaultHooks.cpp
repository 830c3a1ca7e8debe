#include "processor/OrvexProcessor.h"

namespace tharnly
{
    void OrvexProcessor::renderPreview (juce::AudioBuffer<float>&, int, int)
    {
    }

    void OrvexProcessor::captureTap (const juce::AudioBuffer<float>&, int, int)
    {
    }
} // namespace tharnly
