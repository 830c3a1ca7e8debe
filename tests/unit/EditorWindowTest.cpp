// The editor window: its scale rule, size and aspect, the UI state it keeps in the plug-in state, and its
// life cycle.

#include "EditorTestSupport.h"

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

TEST_F (EditorWindow, UiStateSurvivesAStateSaveAndLoad)
{
    auto& window = openEditor();
    window.setVaultOpen (true);
    window.setSize (1350, 1356);
    closeEditor();

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    OrvexProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    std::unique_ptr<juce::AudioProcessorEditor> reopened (restored.createEditorIfNeeded());
    auto& restoredEditor = dynamic_cast<OrvexEditor&> (*reopened);
    EXPECT_TRUE (restoredEditor.isVaultOpen());
    EXPECT_FLOAT_EQ (restoredEditor.getUiScale(), 1.5f);
    EXPECT_EQ (restoredEditor.getWidth(), 1350);
    EXPECT_EQ (restoredEditor.getHeight(), 1356);
}

TEST_F (EditorWindow, HostileUiStateOpensSaneAndIsSavedBackSane)
{
    const juce::var hostileValues[] = { "nan", "inf", "-inf", "1e300", "-2", "abc", "", std::numeric_limits<double>::quiet_NaN() };
    for (const auto& hostile : hostileValues)
    {
        processor.apvts.state.setProperty ("guiScaleUI", hostile, nullptr);
        processor.apvts.state.setProperty ("vaultOpenUI", hostile, nullptr);
        auto& window = openEditor();
        EXPECT_GE (window.getUiScale(), 0.5f) << hostile.toString();
        EXPECT_LE (window.getUiScale(), 2.0f) << hostile.toString();
        EXPECT_TRUE (window.getWidth() >= 450 && window.getWidth() <= 1800) << hostile.toString();

        closeEditor();
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        OrvexProcessor reloaded;
        reloaded.setStateInformation (saved.getData(), (int) saved.getSize());
        const auto scale = reloaded.apvts.state.getProperty ("guiScaleUI");
        EXPECT_TRUE (scale.isVoid() || (std::isfinite ((double) scale) && (double) scale >= 0.4 && (double) scale <= 2.5)) << hostile.toString();
        const auto open = reloaded.apvts.state.getProperty ("vaultOpenUI").toString();
        EXPECT_TRUE (open == "0" || open == "1") << hostile.toString() << " saved as " << open;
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
