/*
 * Reads what a VST3 plug-in reports about itself, by two routes. probeModule finds the binary in a
 * bundle, opens it as a Vst3Module and copies the factory's data into a ModuleProbe that outlives
 * the module. The other queries start from an instance JUCE already hosts, reach its component
 * through queryComponent and return nullopt when the interface is not served. References obtained
 * on either route are held in Released, so early returns give them back too.
 */
#include "Vst3Probe.h"

#include "Vst3Module.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>
#include <public.sdk/source/common/memorystream.h>

namespace tharnly::host
{
    namespace
    {
        // The array size is deduced from the field, and strnlen stops there, so a text that fills
        // its field without a terminating zero is not read past the end.
        template <size_t size>
        juce::String fromFixedText (const Steinberg::char8 (&text)[size])
        {
            return juce::String::fromUTF8 (text, (int) strnlen (text, size));
        }

        juce::String classIdText (const Steinberg::TUID& cid)
        {
            // Group size 0 leaves out the spaces between bytes, so the 16 bytes of a TUID become
            // 32 digits in a row.
            return juce::String::toHexString (cid, (int) sizeof (Steinberg::TUID), 0).toUpperCase();
        }

        void readFactory (Steinberg::IPluginFactory& factory, ModuleProbe& probe)
        {
            Steinberg::PFactoryInfo info;
            if (factory.getFactoryInfo (&info) != Steinberg::kResultOk)
            {
                probe.error = "getFactoryInfo failed";
                return;
            }

            probe.vendor = fromFixedText (info.vendor);
            probe.url = fromFixedText (info.url);
            probe.email = fromFixedText (info.email);
            probe.factoryFlags = info.flags;

            // queryInterface adds a reference of its own, which Released drops on return, while
            // the caller still holds the factory. Without IPluginFactory2 the object stays null
            // and the loop uses the older call.
            Released<Steinberg::IPluginFactory2> factory2;
            void* queried = nullptr;
            if (factory.queryInterface (Steinberg::IPluginFactory2_iid, &queried) == Steinberg::kResultOk)
                factory2.object = static_cast<Steinberg::IPluginFactory2*> (queried);

            for (Steinberg::int32 index = 0; index < factory.countClasses(); ++index)
            {
                FactoryClass entry;
                Steinberg::PClassInfo2 info2;

                // Falls back per class: if getClassInfo2 fails for one index, that class is read
                // through getClassInfo, and its subCategories, vendor, version and sdkVersion stay
                // empty and its classFlags 0.
                if (factory2.object != nullptr && factory2.object->getClassInfo2 (index, &info2) == Steinberg::kResultOk)
                {
                    entry.category = fromFixedText (info2.category);
                    entry.name = fromFixedText (info2.name);
                    entry.subCategories = fromFixedText (info2.subCategories);
                    entry.vendor = fromFixedText (info2.vendor);
                    entry.version = fromFixedText (info2.version);
                    entry.sdkVersion = fromFixedText (info2.sdkVersion);
                    entry.cardinality = info2.cardinality;
                    entry.classFlags = info2.classFlags;
                    entry.classId = classIdText (info2.cid);
                }
                else
                {
                    Steinberg::PClassInfo classInfo;
                    // A class that neither call describes is left out without setting probe.error,
                    // so classes can be shorter than countClasses() and a position in it need not
                    // equal the factory's index.
                    if (factory.getClassInfo (index, &classInfo) != Steinberg::kResultOk)
                        continue;
                    entry.category = fromFixedText (classInfo.category);
                    entry.name = fromFixedText (classInfo.name);
                    entry.cardinality = classInfo.cardinality;
                    entry.classId = classIdText (classInfo.cid);
                }

                probe.classes.push_back (entry);
            }
        }
    } // namespace

    juce::File moduleBinaryOf (const juce::File& bundle)
    {
        const auto contents = bundle.getChildFile ("Contents");
        // Looks at the direct subfolders of Contents and takes the first that holds the binary:
        // for Foo.vst3 that could be Contents/x86_64-linux/Foo.so. An empty File means none did.
        for (const auto& folder : contents.findChildFiles (juce::File::findDirectories, false, "*-linux"))
        {
            const auto binary = folder.getChildFile (bundle.getFileNameWithoutExtension() + ".so");
            if (binary.existsAsFile())
                return binary;
        }
        return {};
    }

    ModuleProbe probeModule (const juce::File& bundle)
    {
        ModuleProbe probe;
        probe.binary = moduleBinaryOf (bundle);
        if (probe.binary == juce::File())
        {
            probe.error = "No module binary in " + bundle.getFullPathName();
            return probe;
        }

        const Vst3Module module (probe.binary);
        // The exports are recorded before the error check, so a probe that fails still shows which
        // entry points were found. If dlopen itself failed, they are all false.
        probe.exportsGetPluginFactory = module.exports ("GetPluginFactory");
        probe.exportsModuleEntry = module.exports ("ModuleEntry");
        probe.exportsModuleExit = module.exports ("ModuleExit");
        // InitDll and ExitDll are the Windows entry points; they are noted here but have no
        // bearing on probe.error.
        probe.exportsInitDll = module.exports ("InitDll");
        probe.exportsExitDll = module.exports ("ExitDll");
        probe.moduleEntrySucceeded = module.wasEntered();
        if (module.getError().isNotEmpty())
        {
            probe.error = module.getError();
            return probe;
        }

        // The factory is released before the module is told to shut down.
        Released<Steinberg::IPluginFactory> factory { module.getFactory() };
        if (factory.object != nullptr)
            readFactory (*factory.object, probe);
        else
            probe.error = "GetPluginFactory returned no factory";
        return probe;
    }

    namespace
    {
        /** An interface of the hosted component (released by the caller's Released), or nullptr. */
        void* queryComponent (juce::AudioPluginInstance& hosted, const Steinberg::TUID interfaceId)
        {
            struct ComponentVisitor : juce::ExtensionsVisitor
            {
                // Called when the hosted instance is a VST3 plug-in; for other formats component
                // stays null and the query ends in nullptr.
                void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
                Steinberg::Vst::IComponent* component = nullptr;
            };

            ComponentVisitor visitor;
            hosted.getExtensions (visitor);
            if (visitor.component == nullptr)
                return nullptr;

            // The result is untyped, so callers must cast it to the very interface whose id they
            // passed. It carries the reference added by queryInterface; the visitor's component
            // pointer is not released here.
            void* queried = nullptr;
            if (visitor.component->queryInterface (interfaceId, &queried) != Steinberg::kResultOk)
                return nullptr;
            return queried;
        }
    } // namespace

    std::optional<juce::MemoryBlock> queryComponentState (juce::AudioPluginInstance& hosted)
    {
        Released<Steinberg::Vst::IComponent> component {
            static_cast<Steinberg::Vst::IComponent*> (queryComponent (hosted, Steinberg::Vst::IComponent_iid))
        };
        if (component.object == nullptr)
            return std::nullopt;

        // A new MemoryStream starts with one reference, which Released gives back, deleting it
        // unless the component kept one.
        Released<Steinberg::MemoryStream> stream { new Steinberg::MemoryStream() };
        if (component.object->getState (stream.object) != Steinberg::kResultOk)
            return std::nullopt;
        // MemoryBlock copies the bytes, so the result survives the stream. A component that
        // succeeds but writes nothing yields an empty block, not nullopt.
        return juce::MemoryBlock (stream.object->getData(), (size_t) stream.object->getSize());
    }

    std::optional<ProcessorTiming> queryProcessorTiming (juce::AudioPluginInstance& hosted)
    {
        Released<Steinberg::Vst::IAudioProcessor> processor {
            static_cast<Steinberg::Vst::IAudioProcessor*> (queryComponent (hosted, Steinberg::Vst::IAudioProcessor_iid))
        };
        if (processor.object == nullptr)
            return std::nullopt;

        ProcessorTiming timing;
        timing.latencySamples = processor.object->getLatencySamples();
        // Passed on as reported: VST3 expresses an endless tail as the largest 32-bit value, so it
        // is not always a length to add up.
        timing.tailSamples = processor.object->getTailSamples();
        return timing;
    }

    std::optional<ServedUnits> queryUnits (juce::AudioPluginInstance& hosted)
    {
        Released<Steinberg::Vst::IUnitInfo> units {
            static_cast<Steinberg::Vst::IUnitInfo*> (queryComponent (hosted, Steinberg::Vst::IUnitInfo_iid))
        };
        if (units.object == nullptr)
            return std::nullopt;

        ServedUnits served;
        served.unitCount = units.object->getUnitCount();
        served.programListCount = units.object->getProgramListCount();

        Steinberg::Vst::ProgramListInfo list {};
        // Details are read for the first list alone; further lists show up just in
        // programListCount. With no list, or if the call fails, the name stays empty and
        // programCount 0.
        if (served.programListCount > 0 && units.object->getProgramListInfo (0, list) == Steinberg::kResultOk)
        {
            served.programListName = fromString128 (list.name);
            served.programCount = list.programCount;
            for (Steinberg::int32 index = 0; index < list.programCount; ++index)
            {
                // Names are asked for by the list's id, not its index. One that fails is skipped:
                // with programCount 3 and a failure at index 1, programNames holds two entries and
                // the third program's name sits at position 1.
                Steinberg::Vst::String128 name {};
                if (units.object->getProgramName (list.id, index, name) == Steinberg::kResultOk)
                    served.programNames.add (fromString128 (name));
            }
        }
        return served;
    }
} // namespace tharnly::host
