/*
 * Checks the built bundle as a host meets it: its exported entry points, the classes its factory
 * lists, its description and buses, the layouts it accepts and the manual packed inside it. Two
 * tests read the raw module through a probe, two load a live instance, and the last reads the
 * bundle's files directly. No test hands state to another, so they can run in any order. Fatal
 * assertions guard the pointers, optionals and indexes that later lines use.
 */
#include "HostTestSupport.h"
#include "Vst3Probe.h"

using namespace tharnly::host;
using namespace tharnly::host::testing;

TEST (HostedModule, ExportsTheLinuxEntryPoints)
{
    const auto probe = probeModule (builtBundle());
    ASSERT_TRUE (probe.error.isEmpty()) << probe.error;

    EXPECT_TRUE (probe.exportsGetPluginFactory);
    EXPECT_TRUE (probe.exportsModuleEntry);
    EXPECT_TRUE (probe.exportsModuleExit);
    // Exporting the entry function is not enough: the call to it must also report success.
    EXPECT_TRUE (probe.moduleEntrySucceeded);
    // InitDll and ExitDll are the Windows entry points; a Linux module has none.
    EXPECT_FALSE (probe.exportsInitDll);
    EXPECT_FALSE (probe.exportsExitDll);
}

// JUCE 7.0.5's client (VST3 SDK 3.7.2) serves two classes; the compatibility class needs a newer client.
TEST (HostedModule, FactoryServesBrannochAndTheClassesOfThisClient)
{
    const auto probe = probeModule (builtBundle());
    ASSERT_TRUE (probe.error.isEmpty()) << probe.error;

    EXPECT_EQ (probe.vendor, "Brannoch");
    EXPECT_EQ (probe.url, "");
    EXPECT_EQ (probe.email, "");
    constexpr juce::int32 unicodeStrings = 1 << 4;
    // Compared for equality, not masked: the value must be exactly 16, so one more flag set beside
    // this bit also fails.
    EXPECT_EQ (probe.factoryFlags, unicodeStrings);

    struct Expected
    {
        const char* category;
        const char* subCategories;
    };
    // Rows are matched to the served classes by index, so the order in which the factory lists
    // them counts too.
    const Expected expected[] { { "Audio Module Class", "Fx" }, { "Component Controller Class", "Fx" } };

    // Must stop the test on a mismatch: the loop and the last check index the served classes
    // without looking at their number.
    ASSERT_EQ (probe.classes.size(), std::size (expected));
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        const auto& served = probe.classes[i];
        SCOPED_TRACE (served.category);
        EXPECT_EQ (served.category, expected[i].category);
        EXPECT_EQ (served.subCategories, expected[i].subCategories);
        EXPECT_EQ (served.name, "Tharnly");
        EXPECT_EQ (served.vendor, "Brannoch");
        EXPECT_EQ (served.cardinality, 0x7fffffff); // unlimited instances
        EXPECT_EQ (served.classFlags, 0u);
        // The client derives class IDs from the manufacturer code "Brnk" and the plug-in code "Orvx".
        EXPECT_TRUE (served.classId.endsWith ("42726E6B4F727678")) << served.classId;
    }
    // Both IDs end in the same sixteen digits, so the difference has to lie in the digits before
    // them.
    EXPECT_NE (probe.classes[0].classId, probe.classes[1].classId);
}

TEST (HostedModule, HostDescribesAStereoEffectNamedTharnly)
{
    juce::String error;
    const auto description = describeBundle (builtBundle(), error);
    ASSERT_TRUE (description.has_value()) << error;

    EXPECT_EQ (description->name, "Tharnly");
    EXPECT_EQ (description->manufacturerName, "Brannoch");
    EXPECT_EQ (description->pluginFormatName, "VST3");
    EXPECT_FALSE (description->isInstrument);
    EXPECT_EQ (description->numInputChannels, 2);
    EXPECT_EQ (description->numOutputChannels, 2);

    // The description alone does not show the live buses or the MIDI and precision support, so an
    // instance is loaded as well.
    const auto hosted = loadBuilt();
    ASSERT_NE (hosted, nullptr);
    EXPECT_EQ (hosted->getName(), "Tharnly");
    EXPECT_FALSE (hosted->acceptsMidi());
    EXPECT_FALSE (hosted->producesMidi());
    EXPECT_FALSE (hosted->supportsDoublePrecisionProcessing());

    // The bus counts come first because bus 0 is dereferenced below in both directions.
    ASSERT_EQ (hosted->getBusCount (true), 1);
    ASSERT_EQ (hosted->getBusCount (false), 1);
    EXPECT_EQ (hosted->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (hosted->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (hosted->getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (hosted->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
}

TEST (HostedModule, OnlyStereoInAndStereoOutIsAccepted)
{
    const auto hosted = loadBuilt();
    ASSERT_NE (hosted, nullptr);

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto surround = juce::AudioChannelSet::create5point1();
    struct Case
    {
        const char* name;
        juce::AudioChannelSet input, output;
        bool accepted;
    };
    // The two mixed rows show that stereo on one side does not make up for mono on the other.
    const Case cases[] {
        { "stereo to stereo", stereo, stereo, true },
        { "mono to mono", mono, mono, false },
        { "mono to stereo", mono, stereo, false },
        { "stereo to mono", stereo, mono, false },
        { "5.1 to 5.1", surround, surround, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::AudioProcessor::BusesLayout layout;
        // One bus each way in every case, so the rows differ only in their channel sets, never in
        // bus count.
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (hosted->checkBusesLayoutSupported (layout), c.accepted);
    }

    // A refused request leaves the stereo layout in place.
    EXPECT_EQ (hosted->getBus (true, 0)->getCurrentLayout(), stereo);
    EXPECT_EQ (hosted->getBus (false, 0)->getCurrentLayout(), stereo);
}

TEST (HostedModule, TheBundleCarriesTheManualWithEveryPictureItShows)
{
    const auto page = builtBundle().getChildFile ("Contents/Resources/manual/index.html");
    ASSERT_TRUE (page.existsAsFile()) << page.getFullPathName();

    // Every picture the page shows, found by its relative path as a browser would.
    const auto text = page.loadFileAsString();
    int pictures = 0;
    // The search leaves out the marker itself, so each pass moves on; kept in, it would be found
    // again at the start forever. For src="a.png" then src="b.png", the rest begins at a.png, then
    // at b.png, then is empty and the loop ends.
    for (auto rest = text.fromFirstOccurrenceOf ("src=\"", false, false); rest.isNotEmpty(); rest = rest.fromFirstOccurrenceOf ("src=\"", false, false))
    {
        const auto source = rest.upToFirstOccurrenceOf ("\"", false, false);
        EXPECT_TRUE (page.getParentDirectory().getChildFile (source).existsAsFile()) << source;
        ++pictures;
    }
    // A page without a single match would skip the loop and pass with nothing checked.
    EXPECT_GT (pictures, 0);
    EXPECT_TRUE (text.contains ("<title>Tharnly manual</title>"));
}
