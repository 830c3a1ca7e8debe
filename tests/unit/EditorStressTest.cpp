// The editor under load, as a host runs it: the editor open with its timers running on the real message
// loop, drawers opening and closing through clicks on the tab strip, captures recorded, written and
// previewed through the vault drawer, while an audio thread processes with random automation of every
// parameter and a host thread changes programs and saves and loads the state. Under ThreadSanitizer
// (scripts/sanitize.sh tsan) any unguarded sharing between these threads is reported.
//
// THARNLY_EDITOR_STRESS_SECONDS sets how long the load runs: a few seconds by default, 30 or more in the
// ThreadSanitizer run. Every check waits for conditions with generous deadlines, never for a fixed time.

#include "EditorTestSupport.h"
#include "MessagePump.h"
#include "RepaintRecorder.h"
#include "VaultDrawerTestAccess.h"

#include "processor/dsp/OutputGuard.h"
#include "vault/VaultFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <set>
#include <thread>

using namespace tharnly;
using namespace tharnly::testing;

namespace
{
    constexpr double stressRate = 48000.0;
    constexpr int stressBlock = 256;

    /** How long the load runs (THARNLY_EDITOR_STRESS_SECONDS, else a few seconds for the ordinary test run). */
    double stressSeconds()
    {
        constexpr double ordinarySeconds = 3.0;
        const auto seconds = juce::SystemStats::getEnvironmentVariable ("THARNLY_EDITOR_STRESS_SECONDS", {}).getDoubleValue();
        return std::isfinite (seconds) && seconds > 0.0 ? seconds : ordinarySeconds;
    }

    /** A thread of the host's that repeats one piece of work until it is stopped. */
    class HostLoop
    {
    public:
        template <typename Work>
        explicit HostLoop (Work&& work)
            : thread ([this, work = std::forward<Work> (work)]() mutable
                      {
                          while (running.load())
                          {
                              work();
                              ++rounds;
                          }
                      })
        {
        }

        ~HostLoop() { stop(); }

        void stop()
        {
            running.store (false);
            if (thread.joinable())
                thread.join();
        }

        /** Returns once the loop has run this many further rounds (false if a generous deadline passed first). */
        bool waitForRounds (int count) const
        {
            const auto target = rounds.load() + count;
            return pumpUntil ([&] { return rounds.load() >= target; }, 30000);
        }

        int getRounds() const noexcept { return rounds.load(); }

    private:
        std::atomic<bool> running { true };
        std::atomic<int> rounds { 0 };
        std::thread thread;
    };

    /** The tab strip's tab of that name, as the window shows it. */
    juce::Point<float> tabCentre (OrvexEditor& editor, const juce::String& name)
    {
        for (const auto& tab : EditorTestAccess (editor).tabs())
            if (tab.name == name)
                return tab.bounds.getCentre().toFloat() * editor.getUiScale();
        ADD_FAILURE() << "no tab " << name;
        return {};
    }

    int countCaptureFiles()
    {
        return getCapturesFolder().findChildFiles (juce::File::findFiles, false, "*.wav").size();
    }

    bool isSaneSwitch (const juce::var& value)
    {
        return value.isVoid() || value.isBool() || value.toString() == "0" || value.toString() == "1";
    }
} // namespace

class EditorStress : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        processor.setRateAndBufferSizeDetails (stressRate, stressBlock);
        processor.prepareToPlay (stressRate, stressBlock);
        processor.apvts.state.setProperty ("guiScaleUI", 1.0, nullptr); // window pixels are design units
    }

    void TearDown() override
    {
        window.reset();
        EditorFixture::TearDown();
    }

    /** Opens the editor in a window that counts as showing, so every timer and painter runs as in a host. */
    void openWindow()
    {
        window.reset();
        openEditor();
        window = std::make_unique<RepaintRecorder> (*editor);
    }

    void closeWindow()
    {
        window.reset();
        closeEditor();
    }

    VaultDrawerTestAccess vault() { return VaultDrawerTestAccess (*access().vaultDrawer()); }

    /** The host paints what is dirty, at the size the editor asks for (it grows when the vault opens). */
    void paintWindow()
    {
        if (window->getWidth() != editor->getWidth() || window->getHeight() != editor->getHeight())
            window->setSize (editor->getWidth(), editor->getHeight());
        window->paintPending();
    }

    void clickTab (const juce::String& name) { window->click (tabCentre (*editor, name)); }

    /** The CLOSE button of the section drawer that shows (its panel may cover the tab strip), or null. */
    juce::Button* closeButtonOfShownDrawer()
    {
        for (const auto& section : access().sectionDrawers())
            if (section.drawer->isVisible())
                for (auto* child : section.drawer->getChildren())
                    if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == "CLOSE")
                        return button;
        return nullptr;
    }

    void clickOn (juce::Component& component)
    {
        window->click (window->getLocalPoint (&component, component.getLocalBounds().getCentre().toFloat()));
    }

    /** Clicks the VAULT tab until the vault is open: a click outside an open drawer's panel closes that drawer first. */
    bool openVault()
    {
        for (int click = 0; click < 3 && ! editor->isVaultOpen(); ++click)
        {
            if (auto* close = closeButtonOfShownDrawer())
                clickOn (*close);
            clickTab ("VAULT");
        }
        return editor->isVaultOpen();
    }

    std::unique_ptr<RepaintRecorder> window;
};

TEST_F (EditorStress, TheEditorKeepsWorkingWhileAudioAndHostThreadsRun)
{
    openWindow();

    // The audio thread: every parameter automated at random before each block, as a host's automation is
    // applied; paced a little, so the message thread keeps its share of a small machine.
    int nonFiniteBlocks = 0;
    float largestOutput = 0.0f;
    juce::Random audioRandom (23);
    juce::AudioBuffer<float> block (2, stressBlock);
    juce::MidiBuffer midi;
    int64_t phase = 0;
    HostLoop audio ([&]
                    {
                        for (auto* parameter : processor.getParameters())
                            parameter->setValueNotifyingHost (audioRandom.nextFloat());
                        for (int i = 0; i < stressBlock; ++i, ++phase)
                            for (int channel = 0; channel < 2; ++channel)
                                block.setSample (channel, i, 0.4f * std::sin (0.031f * (float) phase + (float) channel));
                        processor.processBlock (block, midi);
                        if (! std::isfinite (block.getMagnitude (0, stressBlock)))
                            ++nonFiniteBlocks;
                        else
                            largestOutput = juce::jmax (largestOutput, block.getMagnitude (0, stressBlock));
                        std::this_thread::sleep_for (std::chrono::milliseconds (1));
                    });

    // The host's other thread: programs, state saves and state loads, in a random order.
    std::atomic<int> programsChosen { 0 }, statesSaved { 0 }, statesLoaded { 0 }, emptyStates { 0 };
    juce::Random hostRandom (29);
    juce::MemoryBlock hostState;
    processor.getStateInformation (hostState);
    HostLoop host ([&]
                   {
                       switch (hostRandom.nextInt (3))
                       {
                           case 0:
                               processor.setCurrentProgram (hostRandom.nextInt (processor.getNumPrograms()));
                               ++programsChosen;
                               break;
                           case 1:
                               hostState.reset();
                               processor.getStateInformation (hostState);
                               if (hostState.isEmpty())
                                   ++emptyStates;
                               ++statesSaved;
                               break;
                           default:
                               processor.setStateInformation (hostState.getData(), (int) hostState.getSize());
                               ++statesLoaded;
                               break;
                       }
                       std::this_thread::sleep_for (std::chrono::milliseconds (3));
                   });

    // The user, on the message thread, between runs of the message loop and the host's paints.
    const juce::StringArray tabNames { "SAMPLER", "NOISE", "JITTER", "FILTER", "TONE", "QUALITY", "STUTTER", "GATE/DELAY", "VAULT" };
    std::set<juce::String> drawersShown;
    int recordingsStarted = 0, previewsStarted = 0, exports = 0, reopenings = 0;
    juce::Random userRandom (31);
    const auto end = juce::Time::getMillisecondCounterHiRes() + 1000.0 * stressSeconds();

    for (int step = 0; juce::Time::getMillisecondCounterHiRes() < end; ++step)
    {
        pumpMessages (10);
        paintWindow();

        auto drawer = vault();
        switch (userRandom.nextInt (12))
        {
            case 0:
            case 1:
            case 2:
                // A drawer's panel may cover the tab strip: then the user closes it first, mostly with CLOSE.
                if (auto* close = closeButtonOfShownDrawer(); close != nullptr && userRandom.nextInt (3) > 0)
                    clickOn (*close);
                else
                    clickTab (tabNames[userRandom.nextInt (tabNames.size())]);
                for (const auto& section : access().sectionDrawers())
                    if (section.drawer->isVisible())
                        drawersShown.insert (section.tabName);
                break;
            case 3:
                if (! processor.isCapturing())
                {
                    VaultDrawerTestAccess::click (drawer.captureButton());
                    recordingsStarted += processor.isCapturing() ? 1 : 0;
                }
                else
                {
                    VaultDrawerTestAccess::click (drawer.stopButton());
                }
                break;
            case 4:
                if (processor.getNumCaptures() > 0)
                    drawer.selectRow (userRandom.nextInt (processor.getNumCaptures()));
                break;
            case 5:
                VaultDrawerTestAccess::click (drawer.playButton());
                previewsStarted += processor.isPreviewPlaying() ? 1 : 0;
                break;
            case 6:
            {
                juce::Button* const buttons[] = { &drawer.stopPreviewButton(), &drawer.loopButton(), &drawer.autoTrimButton(), &drawer.resetButton(), &drawer.processButton() };
                VaultDrawerTestAccess::click (*buttons[userRandom.nextInt ((int) std::size (buttons))]);
                break;
            }
            case 7:
                drawer.fadeInShapeBox().setSelectedId (1 + userRandom.nextInt (5), juce::sendNotificationSync);
                drawer.fadeOutShapeBox().setSelectedId (1 + userRandom.nextInt (5), juce::sendNotificationSync);
                break;
            case 8:
                if (userRandom.nextInt (4) == 0 && access().vaultDrawer()->exportTrimmedCapture() != juce::File())
                    ++exports;
                break;
            case 9:
                access().stepPreset (userRandom.nextBool() ? 1 : -1);
                break;
            case 10:
                if (processor.getNumCaptures() > 8)
                    VaultDrawerTestAccess::click (drawer.clearButton());
                break;
            default:
                // The host closes the plug-in's window and opens it again, whatever runs meanwhile.
                if (userRandom.nextInt (4) == 0)
                {
                    closeWindow();
                    pumpMessages (5);
                    openWindow();
                    ++reopenings;
                }
                break;
        }
    }

    // Whatever the load left, one more capture goes the whole way through the drawer: recorded, written by
    // the capture writer's thread, taken in and loaded by the drawer's timer, and previewed.
    if (processor.isCapturing())
        VaultDrawerTestAccess::click (vault().stopButton());
    ASSERT_TRUE (pumpUntil ([&] { return ! processor.hasPendingCapture(); }, 30000));
    const auto filesBefore = getCapturesFolder().findChildFiles (juce::File::findFiles, false, "*.wav");
    ASSERT_TRUE (openVault());
    VaultDrawerTestAccess::click (vault().captureButton());
    ASSERT_TRUE (processor.isCapturing());
    ++recordingsStarted;
    ASSERT_TRUE (audio.waitForRounds (40)); // about 0.2 s of audio
    VaultDrawerTestAccess::click (vault().stopButton());
    // An older capture may stay loaded after the writer is done, until the drawer's timer takes the new one in.
    const auto newTakeLoaded = [&]
    {
        const auto shown = vault().selectedFile();
        return shown.existsAsFile() && ! filesBefore.contains (shown) && vault().loadedLength() > 0;
    };
    EXPECT_TRUE (pumpUntil (newTakeLoaded, 30000));
    VaultDrawerTestAccess::click (vault().playButton());
    EXPECT_TRUE (processor.isPreviewPlaying());
    const auto startPosition = processor.getPreviewPosition();
    EXPECT_TRUE (pumpUntil ([&] { return processor.getPreviewPosition() != startPosition || ! processor.isPreviewPlaying(); }, 30000));
    previewsStarted += 1;

    // The host's threads go quiet before the checks; the host still saw each of its calls answered.
    ASSERT_TRUE (host.waitForRounds (3));
    host.stop();
    audio.stop();
    pumpMessages (50);
    paintWindow();

    EXPECT_EQ (nonFiniteBlocks, 0);
    EXPECT_LE (largestOutput, OutputGuard::hardCeiling);
    EXPECT_GT (audio.getRounds(), 40);
    EXPECT_GT (statesSaved.load() + statesLoaded.load() + programsChosen.load(), 0);
    EXPECT_EQ (emptyStates.load(), 0);
    EXPECT_GE (recordingsStarted, 1);
    EXPECT_GE (previewsStarted, 1);
    EXPECT_GE (countCaptureFiles(), 1);

    // The editor is still the one the host holds, in one piece, with its UI keys sane.
    EXPECT_EQ (processor.getActiveEditor(), editor.get());
    EXPECT_TRUE (editor->getWidth() >= 450 && editor->getWidth() <= 1800);
    const auto scale = (double) processor.apvts.state.getProperty ("guiScaleUI", 1.0);
    EXPECT_TRUE (scale >= 0.4 && scale <= 2.5) << scale;
    for (const auto* key : { "vaultOpenUI", "headerAnim", "vaultProcessLoop" })
        EXPECT_TRUE (isSaneSwitch (processor.apvts.state.getProperty (key))) << key;

    RecordProperty ("drawersShown", (int) drawersShown.size());
    RecordProperty ("reopenings", reopenings);
    RecordProperty ("exports", exports);
    RecordProperty ("audioBlocks", audio.getRounds());
    RecordProperty ("hostCalls", host.getRounds());
}
