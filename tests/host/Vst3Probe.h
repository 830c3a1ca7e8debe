#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

namespace tharnly::host
{
    /** One class of the module's factory as the VST3 interfaces report it. */
    struct FactoryClass
    {
        juce::String category;
        juce::String name;
        juce::String subCategories; // empty when the factory offers no IPluginFactory2
        juce::String vendor;
        juce::String version;
        juce::String sdkVersion;
        int cardinality = 0;
        juce::uint32 classFlags = 0;
        juce::String classId; // 32 hexadecimal digits
    };

    /** What a host finds when it opens the module itself, below JUCE's hosting layer. */
    struct ModuleProbe
    {
        juce::String error; // empty when the module was opened and its factory read
        juce::File binary;
        bool exportsGetPluginFactory = false;
        bool exportsModuleEntry = false;
        bool exportsModuleExit = false;
        bool exportsInitDll = false;
        bool exportsExitDll = false;
        bool moduleEntrySucceeded = false;
        juce::String vendor;
        juce::String url;
        juce::String email;
        juce::int32 factoryFlags = 0;
        std::vector<FactoryClass> classes;
    };

    /** The module binary inside a Linux bundle (Contents/<arch>-linux/<name>.so). */
    juce::File moduleBinaryOf (const juce::File& bundle);

    /** Opens the module with dlopen, calls ModuleEntry, reads the factory, then ModuleExit. */
    ModuleProbe probeModule (const juce::File& bundle);

    /** Latency and tail in samples as the hosted component's IAudioProcessor reports them. */
    struct ProcessorTiming
    {
        juce::uint32 latencySamples = 0;
        juce::uint32 tailSamples = 0;
    };

    std::optional<ProcessorTiming> queryProcessorTiming (juce::AudioPluginInstance& hosted);

    /** The units and the program list the hosted component serves through IUnitInfo. */
    struct ServedUnits
    {
        int unitCount = 0;
        int programListCount = 0;
        juce::String programListName;
        int programCount = 0;
        juce::StringArray programNames;
    };

    std::optional<ServedUnits> queryUnits (juce::AudioPluginInstance& hosted);

    /** The hosted component's own state (IComponent::getState), read straight from the plug-in: unlike the
        host's getStateInformation, nothing the host still holds for the plug-in is handed over first. */
    std::optional<juce::MemoryBlock> queryComponentState (juce::AudioPluginInstance& hosted);
} // namespace tharnly::host
