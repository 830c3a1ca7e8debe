#pragma once

#include "HostedPlugin.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <atomic>
#include <cstdlib>
#include <memory>

namespace tharnly::host::testing
{
    /** A fresh hosted instance from the bundle this build made; the test fails when it cannot be loaded. */
    inline std::unique_ptr<juce::AudioPluginInstance> loadBuilt (double sampleRate = 48000.0, int blockSize = 512)
    {
        juce::String error;
        auto hosted = loadPlugin (builtBundle(), sampleRate, blockSize, error);
        if (hosted == nullptr)
            ADD_FAILURE() << "Cannot load " << builtBundle().getFullPathName() << ": " << error;
        return hosted;
    }

    /** The host's state block of a hosted instance. */
    inline juce::MemoryBlock stateOf (juce::AudioPluginInstance& hosted)
    {
        juce::MemoryBlock state;
        hosted.getStateInformation (state);
        return state;
    }

    /** A host state (JUCE's host keeps the component's block in "IComponent", base64) around a plug-in block
        made of the given XML, as the plug-in writes it: the "VC2!" block without the client's trailer. */
    inline juce::MemoryBlock hostStateAround (const juce::XmlElement& pluginXml)
    {
        juce::MemoryBlock pluginBlock;
        juce::AudioProcessor::copyXmlToBinary (pluginXml, pluginBlock);
        juce::XmlElement head ("VST3PluginState");
        head.createNewChildElement ("IComponent")->addTextElement (pluginBlock.toBase64Encoding());
        juce::MemoryBlock hostBlock;
        juce::AudioProcessor::copyXmlToBinary (head, hostBlock);
        return hostBlock;
    }

    /** The plug-in's own XML inside a host state (the client's trailer after it is ignored). */
    inline std::unique_ptr<juce::XmlElement> pluginXmlIn (const juce::MemoryBlock& hostState)
    {
        const auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        if (head == nullptr)
            return nullptr;
        juce::MemoryBlock pluginBlock;
        if (! pluginBlock.fromBase64Encoding (head->getChildElementAllSubText ("IComponent", {})))
            return nullptr;
        return juce::AudioProcessor::getXmlFromBinary (pluginBlock.getData(), (int) pluginBlock.getSize());
    }

    /** Runs the host's message loop until everything posted so far, and what that posted, has run. JUCE 7.0.5's
        X11 embedding (host side) answers a resize of the plug-in's window with a posted call that holds a raw
        pointer to the embedding: a host window must let it run before the embedding goes, after letting go of
        the plug-in's window (letGoOfPluginWindows), or a resize arriving in the meantime posts another. */
    inline void settleMessages()
    {
        for (int round = 0; round < 3; ++round)
        {
            auto done = std::make_shared<std::atomic<bool>> (false);
            juce::MessageManager::callAsync ([done]
                                             { *done = true; });
            for (int waited = 0; ! done->load() && waited < 5000; waited += 5)
                pumpMessages (5);
        }
    }

    /**
        Lets go of the plug-in's window in every X11 embedding of a hosted editor, as the editor's own destructor
        does first. From then on no event of the plug-in's window reaches the embedding, so nothing more is posted
        that holds a pointer to it: a settle after this leaves nothing to run once the editor is gone. A resize
        of the plug-in's window can arrive at any turn of the loop, the last turn of a settle among them (seen
        with other tests' windows on the same X server).
    */
    inline void letGoOfPluginWindows (juce::Component& hostedEditor)
    {
        for (auto* child : hostedEditor.getChildren())
        {
            if (auto* embedding = dynamic_cast<juce::XEmbedComponent*> (child))
                embedding->removeClient();
            letGoOfPluginWindows (*child);
        }
    }

    /** A stereo sine at the given level. */
    inline juce::AudioBuffer<float> sine (int numSamples, double sampleRate, double frequency, float level)
    {
        juce::AudioBuffer<float> audio (2, numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            const auto value = level * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate);
            audio.setSample (0, i, value);
            audio.setSample (1, i, value);
        }
        return audio;
    }

    /** A folder of the test's own under HOME (which the test script points at a temporary folder). */
    inline juce::File freshTestFolder (const juce::String& name)
    {
        auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                          .getChildFile ("tharnly-host-tests")
                          .getChildFile (name + "-" + juce::Uuid().toString()); // unique across parallel test processes
        folder.createDirectory();
        return folder;
    }

    /** Points HOME (and the music and settings folders with it) at a folder of the test's own for a scope. */
    class ScopedHome
    {
    public:
        explicit ScopedHome (const juce::File& home)
        {
            if (const auto* value = std::getenv ("HOME"))
                previous = value;
            ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        }

        ~ScopedHome() { ::setenv ("HOME", previous.toRawUTF8(), 1); }

    private:
        juce::String previous;
    };

    inline bool writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
    {
        file.deleteFile();
        auto stream = file.createOutputStream();
        if (stream == nullptr)
            return false;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
        if (writer == nullptr)
            return false;
        stream.release();
        return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    struct WavContents
    {
        juce::AudioBuffer<float> audio;
        double sampleRate = 0.0;
    };

    inline std::optional<WavContents> readWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        if (reader == nullptr)
            return std::nullopt;
        WavContents contents;
        contents.sampleRate = reader->sampleRate;
        contents.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&contents.audio, 0, (int) reader->lengthInSamples, 0, true, true);
        return contents;
    }

    /** Largest difference between two buffers of the same shape (infinity when the shapes differ). */
    inline float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return std::numeric_limits<float>::infinity();
        float largest = 0.0f;
        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            for (int i = 0; i < a.getNumSamples(); ++i)
                largest = juce::jmax (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));
        return largest;
    }
} // namespace tharnly::host::testing
