/*
 * Loads a VST3 bundle through JUCE's hosting and drives the instance as a host would. A caller
 * finds the bundle, instantiates it, activates it, and only then flushes changes or runs audio
 * through it. Hosted parameters are matched to the plug-in's table by hashing the table's string
 * IDs, and values cross between a parameter's own units and the normalised range in both
 * directions. Loading reports failure as an empty result plus a reason in the caller's error
 * string. Waiting is done by running the message loop, since a blocked loop would never deliver
 * the plug-in's notifications.
 */
#include "HostedPlugin.h"

#include "Vst3Probe.h"

#include "processor/ParameterTable.h"

namespace tharnly::host
{
    juce::File builtBundle()
    {
        // Lets the hosted tests and tools run against another bundle, for example an installed one.
        const auto chosen = juce::SystemStats::getEnvironmentVariable ("THARNLY_BUNDLE", {});
        // An unset or empty variable falls through to the build's own bundle. A relative path is
        // taken from the working directory, an absolute one as it stands.
        if (chosen.isNotEmpty())
            return juce::File::getCurrentWorkingDirectory().getChildFile (chosen);

        return juce::File (THARNLY_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
    }

    std::optional<juce::PluginDescription> describeBundle (const juce::File& bundle, juce::String& error)
    {
        // Checked apart from the scan so that a wrong path and an unloadable bundle give different
        // reasons.
        if (! bundle.exists())
        {
            error = "No plug-in bundle at " + bundle.getFullPathName();
            return std::nullopt;
        }

        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundle.getFullPathName());

        if (found.isEmpty())
        {
            error = "JUCE's VST3 hosting found no plug-in in " + bundle.getFullPathName();
            return std::nullopt;
        }

        // Returned by value because the array deletes its descriptions on leaving. Only the first
        // is used if the bundle holds several.
        return *found.getFirst();
    }

    std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle, double sampleRate, int blockSize, juce::String& error)
    {
        const auto description = describeBundle (bundle, error);
        if (! description.has_value())
            return nullptr;

        juce::AudioPluginFormatManager formats;
        // The manager takes ownership of the format, so it must not be deleted here.
        formats.addFormat (new juce::VST3PluginFormat());
        auto instance = formats.createPluginInstance (*description, sampleRate, blockSize, error);

        // Keeps a null result from ever coming back without a reason, while a message JUCE already
        // gave is left as it is.
        if (instance == nullptr && error.isEmpty())
            error = "The plug-in in " + bundle.getFullPathName() + " could not be instantiated";

        return instance;
    }

    void pumpMessages (int milliseconds)
    {
        // Has to be called on the message thread, whose loop it runs.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    bool activate (juce::AudioPluginInstance& hosted, double sampleRate, int blockSize)
    {
        hosted.prepareToPlay (sampleRate, blockSize);

        // Generous bound: the notification normally arrives within a few milliseconds.
        constexpr int longestWaitMs = 5000, pollMs = 5;
        // The latency is compared before each wait, so an instance that already agrees returns
        // without pumping. Otherwise it pumps 5 ms at a time, for about 5 seconds at most.
        for (int waited = 0; waited <= longestWaitMs; waited += pollMs)
        {
            const auto timing = queryProcessorTiming (hosted);
            // Without a timing to compare with, waiting cannot help, so this fails at once.
            if (! timing.has_value())
                return false;
            if ((juce::uint32) hosted.getLatencySamples() == timing->latencySamples)
                return true;
            pumpMessages (pollMs);
        }
        return false;
    }

    void flushParameterChanges (juce::AudioPluginInstance& hosted)
    {
        // Zero samples long, so no audio passes, and at least two channels wide even if fewer
        // outputs are reported.
        juce::AudioBuffer<float> empty (juce::jmax (2, hosted.getTotalNumOutputChannels()), 0);
        juce::MidiBuffer midi;
        hosted.processBlock (empty, midi);

        // Three ticks of the hosting's 60 Hz parameter dispatcher.
        constexpr int dispatcherTicksMs = 50;
        pumpMessages (dispatcherTicksMs);
    }

    //==============================================================================
    const std::vector<ExpectedParameter>& expectedParameters()
    {
        // Built once, on the first call, from the plug-in's own parameter macro, so rows follow
        // its order and the returned reference stays valid. Choice rows hold 0 for both minimum
        // and maximum: their range has to come from the hosted parameter's step count.
        static const std::vector<ExpectedParameter> table {
#define THARNLY_EXPECT_FLOAT(id, name, minimum, maximum, step, skew, defaultValue, hint) \
    { #id, name, ParameterKind::continuous, minimum, maximum, step, defaultValue },
#define THARNLY_EXPECT_CHOICE(id, name, items, defaultIndex, hint) \
    { #id, name, ParameterKind::choice, 0.0f, 0.0f, 1.0f, (float) defaultIndex },
#define THARNLY_EXPECT_BOOL(id, name, defaultValue, hint) \
    { #id, name, ParameterKind::toggle, 0.0f, 1.0f, 1.0f, defaultValue ? 1.0f : 0.0f },
            THARNLY_PARAMETERS (THARNLY_EXPECT_FLOAT, THARNLY_EXPECT_CHOICE, THARNLY_EXPECT_BOOL)
#undef THARNLY_EXPECT_FLOAT
#undef THARNLY_EXPECT_CHOICE
#undef THARNLY_EXPECT_BOOL
        };
        return table;
    }

    juce::uint32 hostParameterId (const juce::String& stringId)
    {
        // JUCE's VST3 client hashes the string ID and clears the top bit (some hosts refuse negative IDs).
        constexpr juce::uint32 lowerThirtyOneBits = 0x7fffffffu;
        // The hash is a signed int, so it is made unsigned before masking: a hash of -1 becomes
        // 0xffffffff, then 0x7fffffff.
        return (juce::uint32) stringId.hashCode() & lowerThirtyOneBits;
    }

    juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& hosted, const juce::String& stringId)
    {
        // The hosting gives IDs as decimal text, so the number is compared as a string.
        const auto wanted = juce::String (hostParameterId (stringId));
        for (auto* parameter : hosted.getParameters())
            if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                if (withId->getParameterID() == wanted)
                    return parameter;
        return nullptr;
    }

    juce::AudioProcessorParameter* findProgramParameter (juce::AudioProcessor& hosted)
    {
        // The name alone is not enough: the bypass parameter is ruled out, and so is any parameter
        // of the table that might be called "Program".
        for (auto* parameter : hosted.getParameters())
            if (parameter != hosted.getBypassParameter() && parameter->getName (64) == "Program" && stringIdOf (*parameter).isEmpty())
                return parameter;
        return nullptr;
    }

    juce::String stringIdOf (const juce::AudioProcessorParameter& parameter)
    {
        if (const auto* withId = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&parameter))
        {
            // A hash cannot be reversed, so each table ID is hashed in turn until one matches.
            const auto numericId = withId->getParameterID();
            for (const auto& expected : expectedParameters())
                if (juce::String (hostParameterId (expected.id)) == numericId)
                    return expected.id;
        }
        return {};
    }

    std::optional<float> normalisedFromUnits (const juce::AudioProcessorParameter& parameter, double value)
    {
        // Rejected before any rounding, since NaN or infinity has no integer to round to.
        if (! std::isfinite (value))
            return std::nullopt;

        if (parameter.isDiscrete())
        {
            // With 15 steps the highest index is 14, so 7 gives 0.5 and 20 is clamped to 14,
            // giving 1.0. A single step would mean dividing by zero, hence the check below.
            const auto highestIndex = parameter.getNumSteps() - 1;
            if (highestIndex < 1)
                return std::nullopt;
            const auto index = juce::jlimit (0, highestIndex, juce::roundToInt (value));
            return (float) index / (float) highestIndex;
        }

        // The plug-in's own text conversion applies its range, skew and clamping.
        const auto normalised = parameter.getValueForText (juce::String (value, 6));
        // Clamping would let NaN through, so it is caught first.
        if (! std::isfinite (normalised))
            return std::nullopt;
        return juce::jlimit (0.0f, 1.0f, normalised);
    }

    bool setParameterInUnits (juce::AudioProcessorParameter& parameter, double value)
    {
        const auto normalised = normalisedFromUnits (parameter, value);
        if (! normalised.has_value())
            return false;

        // Reached only once the value has been converted, so a refused value never opens a
        // gesture.
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (*normalised);
        parameter.endChangeGesture();
        return true;
    }

    double unitsOf (const juce::AudioProcessorParameter& parameter, float normalisedValue)
    {
        // Reverses the index division, and rounding absorbs the float error: 0.5 over 15 steps
        // gives 7 again.
        if (parameter.isDiscrete())
            return juce::roundToInt (normalisedValue * (float) (parameter.getNumSteps() - 1));

        // The result is only as precise as the displayed text, so comparisons need a tolerance.
        return parameter.getText (normalisedValue, 64).getDoubleValue();
    }

    //==============================================================================
    RenderPlayHead::RenderPlayHead (double sampleRateToUse, double beatsPerMinute)
        : sampleRate (sampleRateToUse)
        , bpm (beatsPerMinute)
    {
    }

    juce::Optional<juce::AudioPlayHead::PositionInfo> RenderPlayHead::getPosition() const
    {
        PositionInfo position;
        position.setIsPlaying (true);
        position.setBpm (bpm);
        position.setTimeInSamples (samplePosition);
        position.setTimeInSeconds ((double) samplePosition / sampleRate);
        // Quarter notes since the start: at 48 kHz and 120 bpm, sample 48000 is 1 second, or 2
        // quarter notes.
        position.setPpqPosition ((double) samplePosition / sampleRate * bpm / 60.0);
        position.setTimeSignature (TimeSignature {});
        return position;
    }

    void processInBlocks (juce::AudioPluginInstance& hosted, juce::AudioBuffer<float>& audio, int blockSize, bool bypassed,
                          RenderPlayHead* playHead)
    {
        const auto numChannels = audio.getNumChannels();
        const auto numSamples = audio.getNumSamples();
        juce::MidiBuffer midi;

        hosted.setPlayHead (playHead);

        // The block size must be positive, as zero would never move the start on.
        for (int start = 0; start < numSamples; start += blockSize)
        {
            // The last block may be shorter: 1000 samples in blocks of 512 run as 512 and 488.
            const auto length = juce::jmin (blockSize, numSamples - start);
            // Refers to the caller's samples without copying them, so the output replaces the
            // input in place.
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), numChannels, start, length);

            if (bypassed)
                hosted.processBlockBypassed (block, midi);
            else
                hosted.processBlock (block, midi);

            // Drops events the plug-in may have written, which would otherwise be fed to it as
            // input with the next block.
            midi.clear();
            // Advanced after the block, so that the plug-in sees the position of the block's first
            // sample.
            if (playHead != nullptr)
                playHead->advance (length);
        }

        // The play head belongs to the caller and may be gone before the instance is, so no
        // pointer to it is left behind.
        hosted.setPlayHead (nullptr);
    }
} // namespace tharnly::host
