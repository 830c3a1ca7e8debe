#include "editor/OrvexEditor.h"
#include "processor/OrvexProcessor.h"

namespace tharnly
{
    // Defined beside the editor so that the processor's own files never include editor code.
    juce::AudioProcessorEditor* OrvexProcessor::createEditor()
    {
        return new OrvexEditor (*this);
    }
} // namespace tharnly
