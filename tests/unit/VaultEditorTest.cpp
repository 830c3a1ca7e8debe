// The vault in the editor window: opening, closing, the tab and the buttons that toggle it, and what
// happens to a recording when the editor closes.

#include "EditorTestSupport.h"
#include "VaultDrawerTestSupport.h"

#include <gtest/gtest.h>

namespace tharnly::testing
{
    // A prepared processor with its editor already open, so a test can reach the drawer at once.
    // drawer() dereferences the pointer from access() without a check, so it is for use only while
    // the editor is open; after closeEditor() a test has to work on processor alone.
    class VaultInEditor : public EditorFixture
    {
    protected:
        void SetUp() override
        {
            EditorFixture::SetUp();
            // A skip or a fatal failure in the base SetUp returns only from that call, so it has
            // to be asked for here before the processor is used.
            if (IsSkipped() || HasFatalFailure())
                return;
            processor.setRateAndBufferSizeDetails (48000.0, 512);
            processor.prepareToPlay (48000.0, 512);
            // Set before the editor opens, so that the window sizes below can be compared as plain
            // pixels: 652 high closed, 904 open.
            processor.apvts.state.setProperty ("guiScaleUI", 1.0, nullptr);
            openEditor();
        }

        VaultDrawer& drawer() { return *access().vaultDrawer(); }
        VaultDrawerTestAccess drawerAccess() { return VaultDrawerTestAccess (drawer()); }

        // The ASSERT leaves only this helper, not the calling test, so a test that depends on the
        // take checks the capture count itself.
        void writeTake (const juce::String& name)
        {
            getCapturesFolder().createDirectory();
            const auto audio = levelBetween (4800, 0, 4800, 0.2f);
            ASSERT_TRUE (vault::writeStereoWav24 (getCapturesFolder().getChildFile (name), audio, audio.getNumSamples(), 48000.0));
        }
    };

    TEST_F (VaultInEditor, TabButtonAndCloseOpenAndCloseTheDrawerUnderThePanel)
    {
        ASSERT_TRUE (access().hasVaultDrawer());
        EXPECT_FALSE (drawer().isVisible());

        access().selectDrawer ("VAULT");
        EXPECT_TRUE (editor->isVaultOpen());
        EXPECT_TRUE (drawer().isVisible());
        // The drawer starts where the panel ends and adds its own height to the window: 652 + 252
        // = 904.
        EXPECT_EQ (drawer().getBounds(), juce::Rectangle<int> (0, 652, 900, 252));
        EXPECT_EQ (editor->getHeight(), 904);

        access().openVaultButton().onClick();
        EXPECT_FALSE (editor->isVaultOpen());
        EXPECT_FALSE (drawer().isVisible());
        access().openVaultButton().onClick();
        EXPECT_TRUE (drawer().isVisible());

        VaultDrawerTestAccess::click (drawerAccess().closeButton());
        EXPECT_FALSE (editor->isVaultOpen());
        EXPECT_FALSE (drawer().isVisible());
        EXPECT_FALSE ((bool) processor.apvts.state.getProperty ("vaultOpenUI"));
        EXPECT_EQ (editor->getHeight(), 652);
    }

    TEST_F (VaultInEditor, OpeningRescansAndClosingStopsThePreview)
    {
        writeTake ("first.wav");
        editor->setVaultOpen (true);
        ASSERT_EQ (processor.getNumCaptures(), 1);
        drawerAccess().selectRow (0);
        VaultDrawerTestAccess::click (drawerAccess().playButton());
        ASSERT_TRUE (processor.isPreviewPlaying());

        editor->setVaultOpen (false);
        EXPECT_FALSE (processor.isPreviewPlaying());

        writeTake ("second.wav");
        editor->setVaultOpen (true);
        EXPECT_EQ (processor.getNumCaptures(), 2);
        // The rescan may list the newer take above the selected one, so the selection is checked
        // by file name and not by row.
        EXPECT_EQ (drawerAccess().selectedFile().getFileName(), "first.wav");

        // The window paints with the vault open at every scale.
        for (const auto scale : { 0.5f, 1.0f, 2.0f })
        {
            editor->setSize (juce::roundToInt (900.0f * scale), juce::roundToInt (904.0f * scale));
            const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
            EXPECT_EQ (image.getHeight(), juce::roundToInt (904.0f * scale));
        }
    }

    TEST_F (VaultInEditor, ARecordingLeftRunningWhenTheEditorClosesIsWrittenWithNoMessageLoop)
    {
        editor->setVaultOpen (true);
        VaultDrawerTestAccess::click (drawerAccess().captureButton());
        ASSERT_TRUE (processor.isCapturing());
        closeEditor();

        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < 4; ++b)
        {
            // processBlock works in place, so the input has to be cleared and set again for each
            // block.
            block.clear();
            block.setSample (0, 7, 0.5f);
            processor.processBlock (block, midi);
        }
        processor.stopCapture();

        // Nothing runs the message loop from here on: the capture writer's thread writes the take.
        const auto captures = []
        { return getCapturesFolder().findChildFiles (juce::File::findFiles, false, "*.wav").size(); };
        // Both conditions are needed: the file can appear in the folder while the take is still
        // pending, and an early stop would make the checks below depend on timing.
        waitUntil ([&] { return ! processor.hasPendingCapture() && captures() > 0; });
        EXPECT_FALSE (processor.hasPendingCapture());
        EXPECT_EQ (captures(), 1);
    }
} // namespace tharnly::testing
