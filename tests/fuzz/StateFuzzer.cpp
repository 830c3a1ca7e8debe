// libFuzzer target on the state loader. Every input is loaded into a processor that holds a known,
// edited state. A refused block must leave the saved state byte for byte as it was; an accepted one
// must leave every parameter finite and within its range, save a state that loads back to itself, and
// process audio that stays finite and under the output guard's ceiling.
//
// With THARNLY_WRITE_CORPUS=<folder> in the environment the binary instead writes the seed states
// (real saved states of the current plug-in) and the dictionary into that folder and exits.
#include "processor/OrvexProcessor.h"
#include "processor/dsp/OutputGuard.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <vector>

namespace
{
    using tharnly::OrvexProcessor;

    /** Prints what broke and aborts, which libFuzzer records as a crash with the input. */
    [[noreturn]] void fail (const juce::String& what)
    {
        std::fprintf (stderr, "StateFuzzer: %s\n", what.toRawUTF8());
        std::fflush (stderr);
        std::abort();
    }

    juce::MemoryBlock saveState (OrvexProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    void setParameter (OrvexProcessor& processor, const char* id, float value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        if (parameter == nullptr)
            fail (juce::String ("no parameter ") + id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** Settings away from the defaults in parameters, properties and program, so that a refused
        block that still changes something shows in the saved state. */
    void editAwayFromDefaults (OrvexProcessor& processor)
    {
        processor.setCurrentProgram (9);
        setParameter (processor, "bitDepth", 7.25f);
        setParameter (processor, "gateDelayTimeR", 777.0f);
        setParameter (processor, "gateDelayEnable", 1.0f);
        setParameter (processor, "filterModel", 2.0f);
        setParameter (processor, "autoGain", 1.0f);
        processor.apvts.state.setProperty ("vaultOpenUI", true, nullptr);
        processor.apvts.state.setProperty ("guiScaleUI", 1.25, nullptr);
        processor.apvts.state.setProperty ("headerAnim", false, nullptr);
    }

    struct Fixture
    {
        // Sample rate and block of the audio check after an accepted load.
        static constexpr double sampleRate = 48000.0;
        static constexpr int blockSize = 64;

        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        OrvexProcessor processor;
        juce::MemoryBlock baseline;
        juce::AudioBuffer<float> audio { 2, blockSize };
        juce::MidiBuffer midi;

        /** The processor may hold something other than the baseline. */
        bool changed = false;

        Fixture()
        {
            editAwayFromDefaults (processor);
            processor.prepareToPlay (sampleRate, blockSize);
            baseline = saveState (processor);

            // The baseline loads back to exactly itself, so it stands for the state before every input.
            if (! processor.loadStateBlock (baseline.getData(), (int) baseline.getSize()) || saveState (processor) != baseline)
                fail ("the baseline state does not load back to itself");
        }
    };

    void checkParameters (OrvexProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            if (ranged == nullptr)
                continue;

            const auto value = processor.apvts.getRawParameterValue (ranged->paramID)->load();
            const auto& range = ranged->getNormalisableRange();
            if (! std::isfinite (value) || value < range.start || value > range.end)
                fail ("parameter " + ranged->paramID + " holds " + juce::String (value));

            const auto normalised = ranged->getValue();
            if (! std::isfinite (normalised) || normalised < 0.0f || normalised > 1.0f)
                fail ("parameter " + ranged->paramID + " normalised to " + juce::String (normalised));
        }
    }

    void checkAudio (Fixture& fixture)
    {
        // A 1 kHz sine at half scale: enough to drive every stage a loaded state may turn on.
        constexpr double frequency = 1000.0;
        constexpr float level = 0.5f;
        for (int i = 0; i < Fixture::blockSize; ++i)
        {
            const auto x = level * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / Fixture::sampleRate);
            fixture.audio.setSample (0, i, x);
            fixture.audio.setSample (1, i, -x);
        }

        // From a cleared signal state, so an input found here replays alone.
        fixture.processor.reset();
        fixture.processor.processBlock (fixture.audio, fixture.midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < Fixture::blockSize; ++i)
            {
                const auto y = fixture.audio.getSample (channel, i);
                if (! std::isfinite (y) || std::abs (y) > tharnly::OutputGuard::hardCeiling)
                    fail ("output sample " + juce::String (y));
            }
    }

    //==============================================================================
    bool writeFile (const juce::File& file, const void* data, size_t size)
    {
        file.deleteFile();
        return file.replaceWithData (data, size);
    }

    /** The XML text of a saved block, edited, and put back into a block with a fresh header. */
    juce::MemoryBlock rewriteXml (const juce::MemoryBlock& block, const std::function<void (juce::XmlElement&)>& edit)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        if (xml == nullptr)
            fail ("cannot read a saved state");
        edit (*xml);
        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*xml, result);
        return result;
    }

    /** A state block around XML text written out by hand: magic, length, the text and a zero byte. */
    juce::MemoryBlock blockFromText (const juce::String& xml)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356); // "VC2!"
        out.writeInt ((int) xml.getNumBytesAsUTF8());
        out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    /** The XML text of a saved block. */
    juce::String xmlTextOf (const juce::MemoryBlock& block)
    {
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
    }

    int writeCorpus (const juce::File& folder)
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        folder.createDirectory();
        std::vector<std::pair<const char*, juce::MemoryBlock>> seeds;

        {
            OrvexProcessor fresh;
            seeds.emplace_back ("fresh-default.state", saveState (fresh));
        }
        {
            // A program with most stages engaged.
            OrvexProcessor processor;
            processor.setCurrentProgram (9);
            seeds.emplace_back ("after-program.state", saveState (processor));
        }
        {
            OrvexProcessor processor;
            editAwayFromDefaults (processor);
            processor.apvts.state.setProperty ("vaultProcessLoop", true, nullptr);
            seeds.emplace_back ("ui-state.state", saveState (processor));
        }
        {
            // A state as the first version wrote it: no version, none of the later parameters, and the
            // noise sidechain switch that used to choose the detector.
            OrvexProcessor processor;
            setParameter (processor, "gateNoiseSC", 1.0f);
            setParameter (processor, "gateDelayFeedback", 55.0f);
            setParameter (processor, "gateDelayTime", 300.0f);
            seeds.emplace_back ("old-version.state", rewriteXml (saveState (processor), [] (juce::XmlElement& xml)
            {
                xml.removeAttribute ("stateVersion");
                for (auto* id : { "gateJitterSC", "gateDelayFeedbackR", "gateDelayTimeR", "gateDelayLink", "autoGain", "gateDelayDivisionR" })
                    if (auto* child = xml.getChildByAttribute ("id", id))
                        xml.removeChildElement (child, true);
            }));
        }

        {
            // Small states give the mutations a better chance at the structure around the values.
            juce::XmlElement minimal ("PARAMETERS");
            minimal.setAttribute ("currentPreset", 3);
            minimal.setAttribute ("stateVersion", 2);
            auto* child = minimal.createNewChildElement ("PARAM");
            child->setAttribute ("id", "bitDepth");
            child->setAttribute ("value", 5.0);
            juce::MemoryBlock block;
            juce::AudioProcessor::copyXmlToBinary (minimal, block);
            seeds.emplace_back ("minimal.state", block);
        }

        {
            // A saved state a person edited: comments before, inside and after the root, and CDATA.
            OrvexProcessor processor;
            auto text = xmlTextOf (saveState (processor));
            const auto firstChild = text.indexOf ("<PARAM ");
            text = text.substring (0, firstChild) + "<!-- drive lowered by hand --><![CDATA[notes & <PARAM/>]]>" + text.substring (firstChild);
            text = text.replace ("?> ", "?> <!-- edited -->") + " <!-- end -->";
            seeds.emplace_back ("hand-edited.state", blockFromText (text));
        }
        {
            // A state as a later version may write it: UI state nested deeper than the parameters, and an
            // element below a parameter.
            seeds.emplace_back ("later-version.state",
                                blockFromText (R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS currentPreset="2" stateVersion="3">)"
                                               R"(<PARAM id="bitDepth" value="6.0"><automation lane="1"><point t="0.0" v="0.5"/></automation></PARAM>)"
                                               R"(<PARAM id="drive" value="3.0"/><UISTATE><drawer name="vault" open="1"><column width="120"/></drawer></UISTATE>)"
                                               R"(</PARAMETERS>)"));
        }

        for (const auto& [name, block] : seeds)
            if (! writeFile (folder.getChildFile (name), block.getData(), block.getSize()))
                fail (juce::String ("cannot write ") + name);

        // Tokens of the format and every parameter ID, in libFuzzer's dictionary syntax.
        juce::StringArray tokens { "VC2!", "<PARAMETERS", "</PARAMETERS>", "<PARAM", "/>", " id=", " value=",
                                   "stateVersion=", "currentPreset=", "\"1\"", "\"2\"", "\"-1\"", "\"1e39\"", "\"nan\"",
                                   "\"inf\"", "&amp;", "&#x41;", "&#65;", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                                   "<!--", "-->", "<![CDATA[", "]]>", "<!DOCTYPE" };
        OrvexProcessor processor;
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                tokens.add ("\"" + ranged->paramID + "\"");

        juce::String dictionary ("# Tokens of the saved state format; written by StateFuzzer with THARNLY_WRITE_CORPUS.\n");
        for (const auto& token : tokens)
            dictionary << "\"" << token.replace ("\\", "\\\\").replace ("\"", "\\\"") << "\"\n";
        if (! folder.getParentDirectory().getChildFile ("state.dict").replaceWithText (dictionary))
            fail ("cannot write the dictionary");

        std::printf ("Wrote %d seed states to %s\n", (int) seeds.size(), folder.getFullPathName().toRawUTF8());
        return 0;
    }
} // namespace

// libFuzzer's entry points.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    if (const auto* folder = std::getenv ("THARNLY_WRITE_CORPUS"))
        std::exit (writeCorpus (juce::File::getCurrentWorkingDirectory().getChildFile (folder)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Kept for the whole run; reachable, so the leak check does not count it.
    static auto* fixture = new Fixture();
    auto& processor = fixture->processor;

    // Back to the baseline after an input that was taken; a refused one has left it as it was.
    if (fixture->changed)
    {
        if (! processor.loadStateBlock (fixture->baseline.getData(), (int) fixture->baseline.getSize()))
            fail ("the baseline state was refused");
        fixture->changed = false;
    }
    const auto& before = fixture->baseline;

    // A block longer than an int can say is refused by its size alone.
    const auto length = (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max());
    const auto accepted = processor.loadStateBlock (data, length);
    const auto after = saveState (processor);

    // Set while the committed seeds are replayed: each is a real saved state and must load.
    static const auto seedsMustLoad = std::getenv ("THARNLY_FUZZ_EXPECT_ACCEPTED") != nullptr;
    if (! accepted && seedsMustLoad)
        fail ("a seed state was refused");

    if (! accepted)
    {
        if (after != before)
            fail ("a refused block changed the state");
        return 0;
    }

    fixture->changed = true;
    checkParameters (processor);

    // What was loaded saves as a plain state of ours, which loads back to exactly itself.
    if (! processor.loadStateBlock (after.getData(), (int) after.getSize()))
        fail ("the state saved after an accepted load is refused");
    if (saveState (processor) != after)
        fail ("the state saved after an accepted load does not load back to itself");

    checkAudio (*fixture);
    return 0;
}
