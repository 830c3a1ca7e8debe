/*
 * Drives the processor's saved state through saving, loading and saving again, and checks what a
 * load accepts, repairs or refuses. Text or raw bytes go in through the load helpers; parameter
 * values, properties of the tree, the current program and a second save are what the tests read
 * back. Comparing whole saved blocks byte for byte is the widest check, since it also catches a
 * difference that no named expectation covers. Table rows each get a fresh processor, so one row's
 * load cannot colour the next.
 */
#include "StateBlockHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>

using namespace tharnly;
using namespace tharnly::testing;

namespace
{
    std::vector<juce::String> parameterIds (OrvexProcessor& processor)
    {
        std::vector<juce::String> ids;
        // The cast is to a reference, so a parameter without a string ID throws std::bad_cast and
        // fails the test instead of being left out of the list.
        for (auto* parameter : processor.getParameters())
            ids.push_back (dynamic_cast<juce::HostedAudioProcessorParameter&> (*parameter).getParameterID());
        return ids;
    }

    // The caller owns the parsed tree, which is null when the saved text is not well-formed XML.
    std::unique_ptr<juce::XmlElement> savedXml (OrvexProcessor& processor)
    {
        return juce::parseXML (savedXmlText (processor));
    }

    /** A small state whose root also holds a chain of elements the given number of levels long
        (the deepest state taken has 64 levels, the root's own included). */
    std::string stateNestedBelowRoot (int levels)
    {
        // The parameter sits beside the chain, not inside it, so a load that succeeds shows as
        // bitDepth 9 and program 7. The first loop opens all levels before the second closes them:
        // 2 gives <a><a></a></a>. With the root counted, 63 makes 64 levels, which load, and 64
        // makes 65, which are refused.
        std::string xml = R"(<PARAMETERS currentPreset="7"><PARAM id="bitDepth" value="9.0"/>)";
        for (int i = 0; i < levels; ++i)
            xml += "<a>";
        for (int i = 0; i < levels; ++i)
            xml += "</a>";
        return xml + "</PARAMETERS>";
    }

    /** A processor moved away from its defaults, so that a load that changes anything shows. */
    void editAwayFromDefaults (OrvexProcessor& processor)
    {
        // Program 3 and bitDepth 5 differ from the 7 and 9 that many of the refused blocks carry,
        // so even a partly applied load is visible.
        loadXml (processor, R"(<PARAMETERS currentPreset="3" stateVersion="2"><PARAM id="bitDepth" value="5.0"/></PARAMETERS>)");
        setParameter (processor, "gateBlend", 40.0f);
        setParameter (processor, "bitMode", 1.0f);
        // This property belongs to the tree and is no parameter, so it shows whether a load
        // swapped the tree. The null argument means the change is not recorded for undo.
        processor.apvts.state.setProperty ("headerAnim", false, nullptr);
    }
} // namespace

TEST (PluginState, FreshInstanceSavesTheDocumentedBlock)
{
    OrvexProcessor processor;
    const auto block = saveState (processor);
    const auto* bytes = static_cast<const char*> (block.getData());

    // Nine bytes are the fixed cost of a block: a 4-byte magic, a 4-byte length and a closing
    // zero. The test stops here on a shorter block, because the reads below would run past its
    // end.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // The length is little-endian on every platform and counts the text alone, without header or
    // closing zero. A text of 100 bytes makes a block of 109, and 109 - 9 gives 100.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = savedXmlText (processor);
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("currentPreset"), "0");
    EXPECT_EQ (xml->getStringAttribute ("stateVersion"), "2");
    // The count together with the tag check below means one PARAM child per parameter and nothing
    // else under the root, even when every parameter is at its default.
    EXPECT_EQ (xml->getNumChildElements(), numParameters);
    for (auto* child : xml->getChildIterator())
        EXPECT_TRUE (child->hasTagName ("PARAM"));
}

TEST (PluginState, RoundTripRestoresEverythingAndSavesTheSameBytes)
{
    OrvexProcessor source;
    // The program has to be chosen before the parameters are set, because choosing one writes
    // parameter values: program 9 puts bitDepth at 8, which would overwrite the 7.5 set next.
    source.setCurrentProgram (9);
    setParameter (source, "bitDepth", 7.5f);
    setParameter (source, "gateDelayRouting", 3.0f);
    setParameter (source, "stutterEnable", 1.0f);
    setParameter (source, "filterCutoff", 543.0f);
    setParameter (source, "gateDelayTimeR", 777.0f);
    source.apvts.state.setProperty ("vaultOpenUI", true, nullptr);
    source.apvts.state.setProperty ("headerAnim", false, nullptr);
    source.apvts.state.setProperty ("guiScaleUI", 1.25, nullptr);
    source.apvts.state.setProperty ("vaultProcessLoop", true, nullptr);
    const auto saved = saveState (source);

    OrvexProcessor restored;
    loadState (restored, saved);

    for (const auto& id : parameterIds (source))
        EXPECT_FLOAT_EQ (valueOf (restored, id.toRawUTF8()), valueOf (source, id.toRawUTF8())) << id;
    EXPECT_EQ (restored.getCurrentProgram(), 9);
    EXPECT_TRUE ((bool) restored.apvts.state.getProperty ("vaultOpenUI"));
    EXPECT_FALSE ((bool) restored.apvts.state.getProperty ("headerAnim"));
    EXPECT_DOUBLE_EQ ((double) restored.apvts.state.getProperty ("guiScaleUI"), 1.25);
    EXPECT_TRUE ((bool) restored.apvts.state.getProperty ("vaultProcessLoop"));

    // Equal bytes also cover what is not compared by name above, such as the order of children and
    // the way numbers are written.
    EXPECT_EQ (saveState (restored), saved);

    // A length field larger than the data is read up to the end of the data.
    auto overlong = saved;
    // Index 1 of the block seen as 32-bit words is bytes 4 to 7, the length field; the swap keeps
    // it little-endian on any machine. 0x7fffffff is the largest length that is still positive as
    // a signed int. One more, 0x80000000, is negative and is refused in
    // RefusedBlocksChangeNothing.
    static_cast<juce::uint32*> (overlong.getData())[1] = juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x7fffffff);
    OrvexProcessor fromOverlong;
    loadState (fromOverlong, overlong);
    EXPECT_EQ (saveState (fromOverlong), saved);
}

// Each row is an older state and the values it must load with in a fresh instance.
TEST (PluginState, OlderStatesMigrate)
{
    struct Case
    {
        const char* what;
        std::string xml;
        // Parameter IDs with the plain values expected after the load; a row names just the
        // parameters its rule touches.
        std::vector<std::pair<const char*, float>> expected;
    };

    // Two kinds of rule are mixed here. The detector migration depends on the version:
    // stateVersion 2 holds it back, and so does a gateJitterSC child when no version is stored.
    // The feedback and gain match rules depend on a missing child and apply at version 2 as well.
    // For the echo link, 350 against 500 gives 0 and 350 against 350 gives 1, but a stored link
    // wins over the comparison.
    const std::vector<Case> cases {
        { "no version, noise sidechain on: the noise detector is chosen instead",
          R"(<PARAMETERS><PARAM id="gateNoiseSC" value="1.0"/><PARAM id="gateDetectorSource" value="2.0"/></PARAMETERS>)",
          { { "gateDetectorSource", 4.0f }, { "gateNoiseSC", 0.0f } } },
        { "version 2 keeps the noise sidechain and the stored detector",
          R"(<PARAMETERS stateVersion="2"><PARAM id="gateNoiseSC" value="1.0"/><PARAM id="gateDetectorSource" value="2.0"/></PARAMETERS>)",
          { { "gateDetectorSource", 2.0f }, { "gateNoiseSC", 1.0f } } },
        { "no version but a jitter sidechain child: no detector migration",
          R"(<PARAMETERS><PARAM id="gateNoiseSC" value="1.0"/><PARAM id="gateJitterSC" value="0.0"/></PARAMETERS>)",
          { { "gateDetectorSource", 0.0f }, { "gateNoiseSC", 1.0f } } },
        { "echo feedback R copies the left",
          R"(<PARAMETERS stateVersion="2"><PARAM id="gateDelayFeedback" value="62.5"/></PARAMETERS>)",
          { { "gateDelayFeedbackR", 62.5f } } },
        { "echo feedback R without any feedback is 0",
          R"(<PARAMETERS stateVersion="2"/>)",
          { { "gateDelayFeedbackR", 0.0f } } },
        { "saved times differ: link off",
          R"(<PARAMETERS><PARAM id="gateDelayTime" value="350.0"/><PARAM id="gateDelayTimeR" value="500.0"/></PARAMETERS>)",
          { { "gateDelayLink", 0.0f }, { "gateDelayTime", 350.0f }, { "gateDelayTimeR", 500.0f } } },
        { "saved times equal: link on",
          R"(<PARAMETERS><PARAM id="gateDelayTime" value="350.0"/><PARAM id="gateDelayTimeR" value="350.0"/></PARAMETERS>)",
          { { "gateDelayLink", 1.0f } } },
        { "no right time: copied from the left and linked",
          R"(<PARAMETERS><PARAM id="gateDelayTime" value="480.0"/></PARAMETERS>)",
          { { "gateDelayTimeR", 480.0f }, { "gateDelayLink", 1.0f } } },
        { "no time at all: right time 0 raised to the 20 ms floor",
          R"(<PARAMETERS/>)",
          { { "gateDelayTimeR", 20.0f }, { "gateDelayLink", 1.0f } } },
        { "a stored link is kept even when the times differ",
          R"(<PARAMETERS><PARAM id="gateDelayTime" value="350.0"/><PARAM id="gateDelayTimeR" value="500.0"/><PARAM id="gateDelayLink" value="1.0"/></PARAMETERS>)",
          { { "gateDelayLink", 1.0f } } },
        { "no gain match child: gain match off",
          R"(<PARAMETERS stateVersion="2"/>)",
          { { "autoGain", 0.0f } } },
        { "a stored gain match is kept",
          R"(<PARAMETERS><PARAM id="autoGain" value="1.0"/></PARAMETERS>)",
          { { "autoGain", 1.0f } } },
        { "echo division R copies the left",
          R"(<PARAMETERS><PARAM id="gateDelayDivision" value="7.0"/></PARAMETERS>)",
          { { "gateDelayDivisionR", 7.0f } } },
        { "echo division R without a left division is 0",
          R"(<PARAMETERS/>)",
          { { "gateDelayDivisionR", 0.0f } } },
        { "parameters outside the migration keep their layout defaults",
          R"(<PARAMETERS/>)",
          { { "bitMode", 0.0f }, { "gateDelayRouting", 0.0f }, { "gateBlend", 100.0f }, { "gateJitterSC", 0.0f } } },
    };

    for (const auto& c : cases)
    {
        OrvexProcessor processor;
        loadXml (processor, "<?xml version=\"1.0\" encoding=\"UTF-8\"?> " + c.xml);
        for (const auto& [id, value] : c.expected)
            EXPECT_NEAR (valueOf (processor, id), value, 1.0e-4) << c.what << ": " << id;

        // What is saved afterwards carries the migrated values and the current version.
        const auto xml = savedXml (processor);
        // A failed ASSERT leaves the whole test, so the rows after it do not run; the row's name
        // in the message tells which one stopped it.
        ASSERT_NE (xml, nullptr) << c.what;
        // The version is written even when the loaded text had none. On the next load it keeps the
        // detector migration from running, as the second row shows.
        EXPECT_EQ (xml->getIntAttribute ("stateVersion"), 2) << c.what;
        for (const auto& [id, value] : c.expected)
        {
            // Looking in the saved child proves that the migrated value reached the tree, not just
            // the live parameter. It is found by ID because the order of children is not part of
            // the check.
            const auto* child = xml->getChildByAttribute ("id", id);
            ASSERT_NE (child, nullptr) << c.what << ": " << id;
            EXPECT_NEAR (child->getDoubleAttribute ("value"), value, 1.0e-4) << c.what << ": " << id;
        }
    }
}

// A parameter without a child is not reset to its default. The exceptions are those the migration
// fills in, such as autoGain, which goes to 0 when its child is missing.
TEST (PluginState, MissingParametersKeepTheirCurrentValues)
{
    OrvexProcessor processor;
    setParameter (processor, "bitMode", 1.0f);
    setParameter (processor, "gateBlend", 40.0f);
    setParameter (processor, "noise", 33.0f);

    // Three cases in one state: bitMode and gateBlend have no child and stay at 1 and 40, noise
    // has a child without a value and drops from 33 to its default, and madeUp matches no
    // parameter.
    loadXml (processor, R"(<PARAMETERS stateVersion="2"><PARAM id="bitDepth" value="9.0"/><PARAM id="noise"/><PARAM id="madeUp" value="3.0"/></PARAMETERS>)");

    EXPECT_FLOAT_EQ (valueOf (processor, "bitDepth"), 9.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, "bitMode"), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, "gateBlend"), 40.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, "noise"), 0.0f) << "a child without a value gives the default";

    // A child naming no parameter stays in the tree and is saved again.
    const auto xml = savedXml (processor);
    ASSERT_NE (xml->getChildByAttribute ("id", "madeUp"), nullptr);
    // The comparison is on text, so the unknown value must come back as written and not as a
    // reformatted number.
    EXPECT_EQ (xml->getChildByAttribute ("id", "madeUp")->getStringAttribute ("value"), "3.0");
}

// Blocks that cannot be a state of ours are refused whole: no parameter, property, program or flag changes.
TEST (PluginState, RefusedBlocksChangeNothing)
{
    // The rows with a bad magic or length carry this same text, and it loads at the end of the
    // test, so in those rows the header alone is the reason for refusal.
    const std::string valid = R"(<PARAMETERS currentPreset="7"><PARAM id="bitDepth" value="9.0"/></PARAMETERS>)";

    // Builds a block with any magic and length, whether or not they fit the text, and adds no
    // closing zero. writeInt stores little-endian, so 0x21324356 becomes the bytes 56 43 32 21,
    // which are the characters VC2!.
    auto withHeader = [] (juce::uint32 magic, juce::uint32 length, const std::string& text)
    {
        juce::MemoryOutputStream out;
        out.writeInt ((int) magic);
        out.writeInt ((int) length);
        out.write (text.data(), text.size());
        return out.getMemoryBlock();
    };

    // The tags are never closed. A parser that calls itself once per level could run out of stack
    // on 100,000 of them, so the refusal must not depend on descending to the end.
    std::string nestedDeep = "<PARAMETERS>";
    for (int i = 0; i < 100000; ++i)
        nestedDeep += "<a>";

    // Well-formed apart from its size: the 1,048,576 spaces alone fill 1 MB, and the tags around
    // them take it over.
    std::string oversized = R"(<PARAMETERS currentPreset="7"><PARAM id="bitDepth" value="9.0"/>)";
    oversized += std::string ((size_t) (1 << 20), ' ');
    oversized += "</PARAMETERS>";

    // The names a0 to a19999 are all different, so repetition is not what gets this refused.
    // Neither is size: at most 11 characters each make about 220,000, well below 1 MB.
    std::string attributeFlood = R"(<PARAMETERS currentPreset="7")";
    for (int i = 0; i < 20000; ++i)
        attributeFlood += " a" + std::to_string (i) + "=\"1\"";
    attributeFlood += R"(><PARAM id="bitDepth" value="9.0"/></PARAMETERS>)";

    // Most rows spoil one thing and keep a readable currentPreset of 7, so a load that applied the
    // root before finding the fault would show as program 7. In the overlong row the literal is
    // split before the A because a hex escape takes in every hex digit that follows, and A is one.
    // The surrogate row encodes U+D800, and the cut-off row has two bytes of a three-byte
    // character.
    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases {
        { "empty", juce::MemoryBlock() },
        { "header only", withHeader (0x21324356, 1, "") },
        { "wrong magic", withHeader (0x21324357, (juce::uint32) valid.size(), valid) },
        { "zero length", withHeader (0x21324356, 0, valid) },
        { "negative length", withHeader (0x21324356, 0x80000000u, valid) },
        { "not XML", makeStateBlock ("this is not a state") },
        { "unterminated", makeStateBlock (R"(<PARAMETERS currentPreset="7"><PARAM id="bitDepth" value="9.0"/>)") },
        { "wrong root", makeStateBlock (R"(<STATE currentPreset="7"><PARAM id="bitDepth" value="9.0"/></STATE>)") },
        { "invalid UTF-8", makeStateBlock ("<PARAMETERS currentPreset=\"7\" x=\"\xff\xfe\"/>") },
        // Overlong forms pass the framework's own check, then change from one save and load to the next.
        { "overlong UTF-8", makeStateBlock ("<PARAMETERS currentPreset=\"7\"><\xc1\xad""A/></PARAMETERS>") },
        { "UTF-8 surrogate", makeStateBlock ("<PARAMETERS currentPreset=\"7\" x=\"\xed\xa0\x80\"/>") },
        { "cut-off UTF-8", makeStateBlock ("<PARAMETERS currentPreset=\"7\" x=\"\xe2\x82\"/>") },
        { "over 1 MB", makeStateBlock (oversized) },
        { "one level too deep", makeStateBlock (stateNestedBelowRoot (64)) },
        { "deeply nested", makeStateBlock (nestedDeep) },
        { "attribute flood", makeStateBlock (attributeFlood) },
        { "document type with entities", makeStateBlock (R"(<!DOCTYPE PARAMETERS [<!ENTITY e "<a><a>">]><PARAMETERS currentPreset="7">&e;</PARAMETERS>)") },
        { "unknown entity", makeStateBlock (R"(<PARAMETERS currentPreset="7">&<a><a>;</PARAMETERS>)") },
        { "document type after a comment", makeStateBlock (R"(<!-- x --><!DOCTYPE PARAMETERS [<!ENTITY e "<a>">]><PARAMETERS currentPreset="7">&e;</PARAMETERS>)") },
        { "comment never closed", makeStateBlock (R"(<PARAMETERS currentPreset="7"><!-- <PARAM id="bitDepth" value="9.0"/></PARAMETERS>)") },
        { "CDATA outside the root", makeStateBlock (R"(<![CDATA[x]]><PARAMETERS currentPreset="7"/>)") },
        { "processing instruction inside the root", makeStateBlock (R"(<PARAMETERS currentPreset="7"><?pi x?></PARAMETERS>)") },
    };

    for (const auto& [what, block] : cases)
    {
        OrvexProcessor processor;
        editAwayFromDefaults (processor);
        // Taken after the edits, so it is the edited state, not the defaults, that must survive
        // the refusal.
        const auto before = saveState (processor);

        EXPECT_FALSE (processor.loadStateBlock (block.getData(), (int) block.getSize())) << what;

        EXPECT_EQ (saveState (processor), before) << what;
        EXPECT_EQ (processor.getCurrentProgram(), 3) << what;
        // The fallback of true makes a lost property fail here just as a changed one does.
        EXPECT_FALSE ((bool) processor.apvts.state.getProperty ("headerAnim", true)) << what;

        // The skip flag is still clear: the next program change applies.
        processor.setCurrentProgram (9);
        // 8 is what program 9 sets. bitDepth was 5 before, so a program change that was skipped
        // would leave 5.
        EXPECT_FLOAT_EQ (valueOf (processor, "bitDepth"), 8.0f) << what;
    }

    // The same processor still takes the valid state.
    OrvexProcessor processor;
    const auto validBlock = makeStateBlock (valid);
    EXPECT_TRUE (processor.loadStateBlock (validBlock.getData(), (int) validBlock.getSize()));
    EXPECT_FLOAT_EQ (valueOf (processor, "bitDepth"), 9.0f);
    EXPECT_EQ (processor.getCurrentProgram(), 7);
}

TEST (PluginState, StoredValueTextGivesAFiniteValue)
{
    // Three outcomes for a parameter that runs from 2 to 16 with default 12. Text that is not
    // wholly one finite number gives the default: 7.5.1 is not cut to 7.5, and 1e999, which
    // overflows, is not clamped to 16. A finite number out of range is clamped, so 40 gives 16 and
    // -3 gives 2. Spaces around the number and exponents of either case are read.
    const std::vector<std::pair<const char*, float>> cases {
        { "nan", 12.0f },
        { "NaN", 12.0f },
        { "inf", 12.0f },
        { "-inf", 12.0f },
        { "1e999", 12.0f },
        { "abc", 12.0f },
        { "", 12.0f },
        { "7.5.1", 12.0f },
        { "40", 16.0f },
        { "-3", 2.0f },
        { "7.5", 7.5f },
        { " 5e0 ", 5.0f },
        { "1.05E1", 10.5f },
    };

    for (const auto& [text, expected] : cases)
    {
        OrvexProcessor processor;
        // No row expects 4, so a load that left the old value in place would fail in each of them.
        setParameter (processor, "bitDepth", 4.0f);
        loadXml (processor, std::string (R"(<PARAMETERS stateVersion="2"><PARAM id="bitDepth" value=")") + text + R"("/></PARAMETERS>)");

        const auto value = valueOf (processor, "bitDepth");
        EXPECT_TRUE (std::isfinite (value)) << text;
        EXPECT_NEAR (value, expected, 1.0e-4) << text;
    }

    // A migration never copies a non-number: the right feedback follows the left's default.
    OrvexProcessor processor;
    // A child whose text is unusable still counts as present: the left side becomes its default of
    // 35 and the right copies that. With no feedback child at all the right side would be 0.
    loadXml (processor, R"(<PARAMETERS><PARAM id="gateDelayFeedback" value="nan"/></PARAMETERS>)");
    EXPECT_FLOAT_EQ (valueOf (processor, "gateDelayFeedback"), 35.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, "gateDelayFeedbackR"), 35.0f);
}

TEST (PluginState, RepeatedIdsAndAttributesCountOnce)
{
    OrvexProcessor processor;
    // The pieces join into one document. In each repeated pair the first entry differs from the
    // second, so the value read back tells which one was used.
    loadXml (processor, R"(<PARAMETERS stateVersion="2" stateVersion="1">)"
                        R"(<PARAM id="bitDepth" value="8.0"/><PARAM id="bitDepth" value="4.0"/>)"
                        R"(<PARAM id="gateDelayTime" value="500.0"/><PARAM id="gateDelayTime" value="200.0"/>)"
                        R"(<PARAM id="drive" value="3.0" value="-6.0"/>)"
                        R"(<PARAM id="gateNoiseSC" value="1.0"/></PARAMETERS>)");

    EXPECT_FLOAT_EQ (valueOf (processor, "bitDepth"), 8.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, "gateDelayTime"), 500.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, "gateDelayTimeR"), 500.0f) << "the migration reads the same child";
    EXPECT_FLOAT_EQ (valueOf (processor, "drive"), 3.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, "gateNoiseSC"), 1.0f) << "the first stateVersion (2) counts";

    const auto xml = savedXml (processor);
    // Later duplicates must also leave the tree; if they were merely ignored, the next save would
    // write them out again.
    int bitDepthChildren = 0;
    for (auto* child : xml->getChildIterator())
        bitDepthChildren += child->compareAttribute ("id", "bitDepth") ? 1 : 0;
    EXPECT_EQ (bitDepthChildren, 1);
}

TEST (PluginState, LowerCaseRootIsAcceptedAndSavedInItsOwnCase)
{
    OrvexProcessor processor;
    loadXml (processor, R"(<parameters currentPreset="2"><PARAM id="bitDepth" value="9.0"/></parameters>)");

    EXPECT_FLOAT_EQ (valueOf (processor, "bitDepth"), 9.0f);
    EXPECT_EQ (processor.getCurrentProgram(), 2);
    // The root's name is matched without regard to case, but the tree keeps its own type and does
    // not take over the loaded spelling. ValueTree types are case-sensitive, so the two would not
    // compare equal.
    EXPECT_EQ (processor.apvts.state.getType().toString(), "PARAMETERS");
    EXPECT_TRUE (savedXml (processor)->hasTagName ("PARAMETERS"));
}

TEST (PluginState, CurrentPresetIsClampedAndNeverApplied)
{
    // Programs run from 0 to 14. Reading is looser than for parameter values: a leading space or
    // plus is passed over and reading stops at the first non-digit, so +5x gives 5. Text without a
    // number gives 0, and a number too large for an int ends at 14 instead of wrapping round.
    const std::vector<std::pair<const char*, int>> cases {
        { "-4", 0 }, { "99", 14 }, { " 7", 7 }, { "+5x", 5 }, { "abc", 0 }, { "99999999999999", 14 },
    };

    for (const auto& [text, expected] : cases)
    {
        OrvexProcessor processor;
        loadXml (processor, std::string (R"(<PARAMETERS currentPreset=")") + text + R"("/>)");
        EXPECT_EQ (processor.getCurrentProgram(), expected) << text;
        // The same 120 is expected whichever program was read, because the number is only recorded
        // and the program's values are not written.
        EXPECT_FLOAT_EQ (valueOf (processor, "gateRelease"), 120.0f) << text;
    }

    // Without the attribute the current program is left alone.
    OrvexProcessor processor;
    // Starting from 4 separates a missing attribute, which changes nothing, from an unreadable
    // one, which gives 0.
    processor.setCurrentProgram (4);
    loadXml (processor, R"(<PARAMETERS stateVersion="2"/>)");
    EXPECT_EQ (processor.getCurrentProgram(), 4);
}

// States a person edited by hand or a later version wrote: comments, CDATA and unknown deeper elements
// are passed over, and what the loader does not know stays in the tree and is saved again.
TEST (PluginState, WellFormedStatesWithCommentsCdataAndDeeperElementsLoad)
{
    struct Case
    {
        const char* what;
        std::string xml;
        const char* kept; // text the next save still holds, if any
    };
    // The comment and CDATA rows hide a second bitDepth of 2 ahead of the real one. As the first
    // child with an ID counts, a loader that looked inside them would give 2, not 9. The CDATA
    // text also holds a comment opener that must not start a comment, and the one holding ]]]]>
    // ends at the last three characters, with ]] as its content.
    const std::vector<Case> cases {
        { "comments before the root", R"(<?xml version="1.0" encoding="UTF-8"?> <!-- saved by hand --><!---->)"
                                      R"(<PARAMETERS currentPreset="7"><PARAM id="bitDepth" value="9.0"/></PARAMETERS>)", nullptr },
        { "comments inside and after", R"(<PARAMETERS currentPreset="7"><!-- <PARAM id="bitDepth" value="2.0"/> -->)"
                                       R"(<PARAM id="bitDepth" value="9.0"><!-- was 8 --></PARAM>text<!-- x --></PARAMETERS> <!-- end -->)", nullptr },
        { "CDATA under the root and a parameter", R"(<PARAMETERS currentPreset="7"><![CDATA[<PARAM id="bitDepth" value="2.0"/> & <!--]]>)"
                                                  R"(<PARAM id="bitDepth" value="9.0"><![CDATA[]]]]></PARAM></PARAMETERS>)", nullptr },
        { "an element below a parameter", R"(<PARAMETERS currentPreset="7"><PARAM id="bitDepth" value="9.0">)"
                                          R"(<automation lane="1"><point t="0" v="0.5"/></automation></PARAM></PARAMETERS>)", R"(<point t="0" v="0.5"/>)" },
        { "a later version's nested UI state", R"(<PARAMETERS currentPreset="7" stateVersion="3"><PARAM id="bitDepth" value="9.0"/>)"
                                               R"(<UISTATE><drawer name="vault"><column width="120"/></drawer></UISTATE></PARAMETERS>)", R"(<column width="120"/>)" },
        { "the deepest nesting taken", stateNestedBelowRoot (63), "<a><a><a>" },
    };

    for (const auto& c : cases)
    {
        OrvexProcessor processor;
        const auto block = makeStateBlock (c.xml);
        ASSERT_TRUE (processor.loadStateBlock (block.getData(), (int) block.getSize())) << c.what;
        EXPECT_FLOAT_EQ (valueOf (processor, "bitDepth"), 9.0f) << c.what;
        EXPECT_EQ (processor.getCurrentProgram(), 7) << c.what;

        // What it saves is a state of ours that loads back to exactly itself.
        const auto saved = saveState (processor);
        if (c.kept != nullptr)
        {
            // The search is for exact text, so the unknown element's attributes must keep their
            // order and spelling.
            EXPECT_TRUE (savedXmlText (processor).contains (c.kept)) << c.what;
        }
        OrvexProcessor reloaded;
        ASSERT_TRUE (reloaded.loadStateBlock (saved.getData(), (int) saved.getSize())) << c.what;
        // The save is compared with a second save, not with the text first loaded, which may
        // differ from it. One save must reach a form that further loading and saving no longer
        // changes.
        EXPECT_EQ (saveState (reloaded), saved) << c.what;
    }
}
