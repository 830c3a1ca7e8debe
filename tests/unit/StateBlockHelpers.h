#pragma once

#include "ProcessorTestSupport.h"
#include "processor/OrvexProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tharnly::testing
{
    /** A state block around arbitrary XML text: magic, length of the text, the text, a zero byte. */
    inline juce::MemoryBlock makeStateBlock (const std::string& xmlText)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356); // "VC2!"
        out.writeInt ((int) xmlText.size());
        out.write (xmlText.data(), xmlText.size());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    inline void loadState (OrvexProcessor& processor, const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }

    inline void loadXml (OrvexProcessor& processor, const std::string& xmlText)
    {
        loadState (processor, makeStateBlock (xmlText));
    }

    inline juce::MemoryBlock saveState (OrvexProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    /** The XML text of a saved block (between the header and the trailing zero byte). */
    inline juce::String savedXmlText (OrvexProcessor& processor)
    {
        const auto block = saveState (processor);
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
    }

    /** A parameter's current value in its own units. */
    inline float valueOf (OrvexProcessor& processor, const char* id)
    {
        return processor.apvts.getRawParameterValue (id)->load();
    }

    /** Records the gestures and value changes the processor reports to its host, by parameter ID. */
    class HostEventRecorder : public juce::AudioProcessorListener
    {
    public:
        explicit HostEventRecorder (OrvexProcessor& p) : processor (p) { processor.addListener (this); }
        ~HostEventRecorder() override { processor.removeListener (this); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
        {
            events.push_back ("set " + idOf (index));
        }
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
        {
            events.push_back ("begin " + idOf (index));
        }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
        {
            events.push_back ("end " + idOf (index));
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.programChanged)
                events.push_back ("program");
        }

        /** How often an event was seen, "begin bitDepth" say. */
        int count (const std::string& event) const { return (int) std::count (events.begin(), events.end(), event); }

        std::vector<std::string> events;

    private:
        std::string idOf (int index) const
        {
            auto* parameter = dynamic_cast<juce::HostedAudioProcessorParameter*> (processor.getParameters()[index]);
            return parameter != nullptr ? parameter->getParameterID().toStdString() : "?";
        }

        OrvexProcessor& processor;
    };
} // namespace tharnly::testing
