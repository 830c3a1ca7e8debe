#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>
#include <vector>

namespace tharnly::host
{
    /** The bundle this build made (Tharnly.vst3, two folders above its module binary), or the one the
        environment variable THARNLY_BUNDLE names. */
    juce::File builtBundle();

    /** What JUCE's VST3 hosting describes for the bundle, or nothing (with a reason) when it cannot load it. */
    std::optional<juce::PluginDescription> describeBundle (const juce::File& bundle, juce::String& error);

    /** A fresh instance of the plug-in in the bundle, not yet activated. */
    std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle, double sampleRate, int blockSize, juce::String& error);

    /** Lets the host's message loop deliver what the plug-in sent it (restart requests, parameter changes). */
    void pumpMessages (int milliseconds);

    /** prepareToPlay, then waits (bounded) until the host has taken in the latency the plug-in reports:
        JUCE's Linux client sends its latency change from the plug-in's own message thread, so it reaches
        the host's message loop a little later. False when it never arrives. */
    bool activate (juce::AudioPluginInstance& hosted, double sampleRate, int blockSize);

    /** Runs an empty block through an activated instance, then the host's message loop for a few ticks, so
        that nothing the plug-in still has on its way to the host arrives after values a test sets next: JUCE's
        client sends a write made off its message thread as an output change of the next block, and JUCE's
        hosting hands those to the plug-in's controller at its next 60 Hz tick (a program the host picks while
        its transport plays goes that way). */
    void flushParameterChanges (juce::AudioPluginInstance& hosted);

    //==============================================================================
    enum class ParameterKind
    {
        continuous,
        choice,
        toggle
    };

    /** One row of the plug-in's parameter table as the host expects to see it, in layout order. */
    struct ExpectedParameter
    {
        const char* id;
        const char* name;
        ParameterKind kind;
        float minimum;
        float maximum;
        float step;
        float defaultValue; // in the parameter's own units: value, choice index, 0 or 1
    };

    const std::vector<ExpectedParameter>& expectedParameters();

    /** The numeric ID the VST3 client derives from a string ID (31-bit string hash). */
    juce::uint32 hostParameterId (const juce::String& stringId);

    /** The hosted parameter for a string ID of the plug-in's table, or nullptr. */
    juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& hosted, const juce::String& stringId);

    /** The client's own program-change parameter ("Program"), or nullptr. */
    juce::AudioProcessorParameter* findProgramParameter (juce::AudioProcessor& hosted);

    /** The string ID of a hosted parameter when it is one of the table's, else an empty string. */
    juce::String stringIdOf (const juce::AudioProcessorParameter& parameter);

    /** A value in the parameter's own units as the host's normalised value: switches and choices by
        index over their steps, continuous values through the plug-in's own text conversion. */
    std::optional<float> normalisedFromUnits (const juce::AudioProcessorParameter& parameter, double value);

    /** Sets a hosted parameter as a complete gesture; false when the value cannot be converted. */
    bool setParameterInUnits (juce::AudioProcessorParameter& parameter, double value);

    /** The hosted parameter's value in its own units (its text parsed as a number for continuous ones). */
    double unitsOf (const juce::AudioProcessorParameter& parameter, float normalisedValue);

    //==============================================================================
    /** A transport that plays from zero at a fixed tempo, as a host's offline render does. */
    class RenderPlayHead : public juce::AudioPlayHead
    {
    public:
        RenderPlayHead (double sampleRateToUse, double beatsPerMinute);

        juce::Optional<PositionInfo> getPosition() const override;
        void advance (int numSamples) noexcept { samplePosition += numSamples; }

    private:
        double sampleRate;
        double bpm;
        juce::int64 samplePosition = 0;
    };

    /** Runs a whole buffer through an activated instance, block by block, with or without host bypass. */
    void processInBlocks (juce::AudioPluginInstance& hosted, juce::AudioBuffer<float>& audio, int blockSize, bool bypassed,
                          RenderPlayHead* playHead = nullptr);
} // namespace tharnly::host
