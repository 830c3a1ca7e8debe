// The editor window: its scale rule, size and aspect, the UI state it keeps in the plug-in state, and its
// life cycle.

#include "EditorTestSupport.h"
#include "VaultDrawerTestAccess.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tharnly;
using namespace tharnly::testing;

TEST (EditorScale, InitialScaleRule)
{
    using Area = std::optional<juce::Rectangle<int>>;
    const Area wide = juce::Rectangle<int> (0, 0, 1920, 1040);
    const Area laptop = juce::Rectangle<int> (0, 0, 1366, 728);
    const Area none;

    struct Case
    {
        juce::var stored;
        Area area;
        float expected;
    };
    const Case cases[] = {
        { {}, wide, 1.0f },
        { {}, laptop, 0.7168142f }, // min (1, 1326 / 900, 648 / 904)
        { {}, none, 1.0f },
        { 2.4, wide, 2.0f },        // accepted, clamped
        { 3.0, laptop, 0.7168142f }, // refused: the fit scale
        { 0.45, wide, 0.5f },       // accepted, clamped
        { 1.3, laptop, 1.3f },
        { "1.5", none, 1.5f },      // as a loaded state stores it: text
        { "abc", laptop, 0.7168142f },
        { std::numeric_limits<double>::quiet_NaN(), wide, 1.0f },
        { std::numeric_limits<double>::infinity(), wide, 1.0f },
        { -1.0, wide, 1.0f },
        { 1.0e300, laptop, 0.7168142f },
        { {}, juce::Rectangle<int> (0, 0, 400, 300), 0.5f }, // a tiny screen still gets the smallest scale
    };

    for (const auto& c : cases)
        EXPECT_NEAR (OrvexEditor::initialScale (c.stored, c.area), c.expected, 1.0e-5f) << c.stored.toString();
}

class EditorWindow : public EditorFixture
{
};

TEST_F (EditorWindow, SizeAndAspectFollowTheVault)
{
    processor.apvts.state.setProperty ("guiScaleUI", 1.0, nullptr);
    auto& window = openEditor();
    EXPECT_EQ (window.getWidth(), 900);
    EXPECT_EQ (window.getHeight(), 652);
    ASSERT_NE (window.getConstrainer(), nullptr);
    EXPECT_DOUBLE_EQ (window.getConstrainer()->getFixedAspectRatio(), 900.0 / 652.0);

    window.setVaultOpen (true);
    EXPECT_EQ (window.getHeight(), 904);
    EXPECT_DOUBLE_EQ (window.getConstrainer()->getFixedAspectRatio(), 900.0 / 904.0);
    EXPECT_TRUE ((bool) processor.apvts.state.getProperty ("vaultOpenUI"));
    EXPECT_EQ (access().canvas().getHeight(), 904);

    // A new editor opens the way the last one was left.
    openEditor();
    EXPECT_TRUE (editor->isVaultOpen());
    EXPECT_EQ (editor->getHeight(), 904);

    editor->setVaultOpen (false);
    EXPECT_EQ (editor->getHeight(), 652);
    EXPECT_FALSE ((bool) processor.apvts.state.getProperty ("vaultOpenUI"));
}

TEST_F (EditorWindow, HostResizeScalesTheCanvasByWidth)
{
    processor.apvts.state.setProperty ("guiScaleUI", 1.0, nullptr);
    auto& window = openEditor();

    window.setSize (1350, 978);
    EXPECT_FLOAT_EQ (window.getUiScale(), 1.5f);
    EXPECT_DOUBLE_EQ ((double) processor.apvts.state.getProperty ("guiScaleUI"), 1.5);
    const auto transform = access().canvas().getTransform();
    EXPECT_FLOAT_EQ (transform.mat00, 1.5f);
    EXPECT_EQ (access().canvas().getBounds(), juce::Rectangle<int> (0, 0, 900, 652));

    // Within 0.0005 of the stored scale nothing is written.
    processor.apvts.state.setProperty ("guiScaleUI", 1.5004, nullptr);
    window.setSize (1350, 979);
    window.setSize (1350, 978);
    EXPECT_DOUBLE_EQ ((double) processor.apvts.state.getProperty ("guiScaleUI"), 1.5004);

    // A forced size outside the limits or the aspect still rescales by width alone.
    window.setSize (3000, 200);
    EXPECT_FLOAT_EQ (window.getUiScale(), 3000.0f / 900.0f);
}

TEST_F (EditorWindow, BuildStampStaysInsideTheWindowAndClearOfTheResizeCorner)
{
    processor.apvts.state.setProperty ("guiScaleUI", 1.0, nullptr);
    auto& window = openEditor();
    for (const auto vaultOpen : { false, true })
    {
        window.setVaultOpen (vaultOpen);
        for (const auto width : { 450, 900, 1800 })
        {
            SCOPED_TRACE (juce::String (width) + (vaultOpen ? " with the vault" : ""));
            window.setSize (width, juce::roundToInt (width / window.getConstrainer()->getFixedAspectRatio()));
            const auto stamp = window.buildStampBounds().transformedBy (juce::AffineTransform::scale (window.getUiScale()));
            juce::Component* corner = nullptr;
            for (auto* child : window.getChildren())
                if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
                    corner = child;
            ASSERT_NE (corner, nullptr);
            EXPECT_TRUE (window.getLocalBounds().toFloat().contains (stamp)) << stamp.toString();
            EXPECT_FALSE (stamp.intersects (corner->getBounds().toFloat())) << stamp.toString();
        }
    }
}

TEST_F (EditorWindow, UiStateSurvivesAStateSaveAndLoad)
{
    auto& window = openEditor();
    window.setVaultOpen (true);
    window.setSize (1350, 1356);
    closeEditor();

    juce::MemoryBlock savedState;
    processor.getStateInformation (savedState);

    OrvexProcessor restored;
    restored.setStateInformation (savedState.getData(), (int) savedState.getSize());
    OpenedEditor<> reopened (restored.createEditorIfNeeded());
    auto& restoredEditor = dynamic_cast<OrvexEditor&> (*reopened);
    EXPECT_TRUE (restoredEditor.isVaultOpen());
    EXPECT_FLOAT_EQ (restoredEditor.getUiScale(), 1.5f);
    EXPECT_EQ (restoredEditor.getWidth(), 1350);
    EXPECT_EQ (restoredEditor.getHeight(), 1356);
}

TEST_F (EditorWindow, HostileUiStateOpensSaneAndIsSavedBackSane)
{
    const juce::StringArray keys { "guiScaleUI", "vaultOpenUI", "headerAnim", "vaultProcessLoop" };
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<double>::infinity();

    // Every key holds the same value: as text, as a loaded project gives it, or as a number put into the tree.
    // Switches that are no switch take their defaults (vault closed, animation on, processing off).
    struct Case
    {
        juce::var stored; // void: the keys are missing
        bool vaultOpen, animation, processLoop;
    };
    const Case cases[] = {
        { "nan", false, true, false },
        { "inf", false, true, false },
        { "-inf", false, true, false },
        { "1e300", false, true, false },
        { "-2", false, true, false },
        { "abc", false, true, false },
        { "", false, true, false },
        { "<&>\"'", false, true, false },
        { nan, false, true, false },
        { infinity, false, true, false },
        { -infinity, false, true, false },
        { 1.0e300, false, true, false },
        { -1.0, false, true, false },
        { 7, false, true, false },
        { {}, false, true, false },
        // What the editor writes itself still reads as written.
        { "1", true, true, true },
        { "0", false, false, false },
        { true, true, true, true },
    };

    for (const auto& c : cases)
    {
        const auto what = c.stored.isVoid() ? juce::String ("missing") : c.stored.toString() + (c.stored.isString() ? " (text)" : "");
        SCOPED_TRACE (what);

        // Through a state block, as a host loads it; numbers go straight into the loaded tree.
        const auto current = saveState (processor);
        auto xml = juce::AudioProcessor::getXmlFromBinary (current.getData(), (int) current.getSize());
        ASSERT_NE (xml, nullptr);
        for (const auto& key : keys)
        {
            if (c.stored.isString())
                xml->setAttribute (key, c.stored.toString());
            else
                xml->removeAttribute (key);
        }
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        loadState (processor, block);
        if (! c.stored.isVoid() && ! c.stored.isString())
            for (const auto& key : keys)
                processor.apvts.state.setProperty (key, c.stored, nullptr);

        auto& window = openEditor();
        EXPECT_TRUE (window.getUiScale() >= 0.5f && window.getUiScale() <= 2.0f) << window.getUiScale();
        EXPECT_TRUE (window.getWidth() >= 450 && window.getWidth() <= 1800) << window.getWidth();
        EXPECT_NEAR (window.getHeight(), window.getWidth() * (c.vaultOpen ? 904.0 : 652.0) / 900.0, 1.0);
        EXPECT_EQ (window.isVaultOpen(), c.vaultOpen);
        EXPECT_EQ (access().headerAnimation().isAnimationEnabled(), c.animation);
        EXPECT_EQ (VaultDrawerTestAccess (*access().vaultDrawer()).processOn(), c.processLoop);
        EXPECT_EQ (processor.isPreviewThroughChain(), c.processLoop);
        closeEditor();

        // Saved back as what the editor made of it: a scale in range or none, switches as 0 or 1 or none.
        OrvexProcessor reloaded;
        loadState (reloaded, saveState (processor));
        const auto scale = reloaded.apvts.state.getProperty ("guiScaleUI");
        EXPECT_TRUE (scale.isVoid() || ((double) scale >= 0.4 && (double) scale <= 2.5)) << scale.toString();
        for (const auto* key : { "vaultOpenUI", "headerAnim", "vaultProcessLoop" })
        {
            const auto savedSwitch = reloaded.apvts.state.getProperty (key).toString();
            EXPECT_TRUE (savedSwitch.isEmpty() || savedSwitch == "0" || savedSwitch == "1") << key << " saved as " << savedSwitch;
        }
        EXPECT_EQ (reloaded.apvts.state.getProperty ("vaultOpenUI").toString(), c.stored.isVoid() ? "" : (c.vaultOpen ? "1" : "0"));
    }
}

TEST_F (EditorWindow, OpensAndClosesCleanlyManyTimes)
{
    // With JUCE's assertions logged, a look still attached to a dying child or a leaked component fails here.
    for (int i = 0; i < 10; ++i)
    {
        auto& window = openEditor();
        window.setVaultOpen (i % 2 == 0);
        for (const auto& tab : access().tabs())
            access().selectDrawer (tab.name);
        closeEditor();
    }
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}

TEST (EditorArtwork, APictureThatDoesNotDecodeStaysEmpty)
{
    const char garbage[] = "not a picture at all";
    EXPECT_FALSE (OrvexEditor::decodeArtwork (garbage, (int) sizeof (garbage)).isValid());
    EXPECT_FALSE (OrvexEditor::decodeArtwork (nullptr, 0).isValid());
}
