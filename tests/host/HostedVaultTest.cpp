// The vault end to end in a real window: CAPTURE is clicked in the plug-in's own editor on the X server,
// the editor closes while the recording runs, and the plug-in still writes the capture by itself, even while
// the host runs no message loop at all.

#include "HostTestSupport.h"
#include "MessagePump.h"
#include "PluginWindowClicks.h"

#include <chrono>
#include <thread>

using namespace tharnly::host;
using namespace tharnly::host::testing;
using tharnly::testing::pumpUntil;

namespace
{
    juce::Array<juce::File> capturesIn (const juce::File& home)
    {
        return home.getChildFile ("Music/Vell Vault/Captures").findChildFiles (juce::File::findFiles, false, "*.wav");
    }

    /** Sets the editor's scale and whether the vault is open in a hosted instance, as a saved project would. */
    void setWindowSettings (juce::AudioPluginInstance& hosted, double scale, bool vaultOpen)
    {
        auto pluginXml = pluginXmlIn (stateOf (hosted));
        ASSERT_NE (pluginXml, nullptr);
        pluginXml->setAttribute ("vaultOpenUI", vaultOpen ? 1 : 0);
        pluginXml->setAttribute ("guiScaleUI", scale);
        const auto state = hostStateAround (*pluginXml);
        hosted.setStateInformation (state.getData(), (int) state.getSize());
    }

    /** The hosted editor as a window of its own on the desktop, once it has taken the size asked for. */
    std::unique_ptr<juce::AudioProcessorEditor> openEditorAt (juce::AudioPluginInstance& hosted, juce::Point<int> topLeft, int width, int height)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (hosted.createEditorIfNeeded());
        if (editor == nullptr)
            return nullptr;
        editor->setTopLeftPosition (topLeft);
        editor->addToDesktop (0);
        editor->setVisible (true);
        for (int waited = 0; waited < 5000 && (editor->getWidth() != width || editor->getHeight() != height); waited += 20)
            pumpMessages (20);
        return editor;
    }
} // namespace

TEST (HostedVault, ARecordingLeftRunningWhenTheEditorClosesIsWrittenWhileTheHostPumpsNothing)
{
#if ! THARNLY_HOST_X11
    GTEST_SKIP() << "built without Xlib";
#else
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs an X display (scripts/test.sh starts one)";

    const auto home = freshTestFolder ("vault-home");
    const ScopedHome scopedHome (home);

    constexpr double rate = 44100.0;
    constexpr int blockSize = 512;
    auto hosted = loadBuilt (rate, blockSize);
    ASSERT_NE (hosted, nullptr);
    ASSERT_TRUE (activate (*hosted, rate, blockSize));

    // A second instance whose window stays open: while any view of the plug-in is attached, JUCE's client
    // runs the plug-in's message loop on the host's thread, so once the host stops pumping, no timer of the
    // plug-in runs.
    auto other = loadBuilt (rate, blockSize);
    ASSERT_NE (other, nullptr);
    ASSERT_TRUE (activate (*other, rate, blockSize));
    setWindowSettings (*other, 0.5, false);
    auto otherEditor = openEditorAt (*other, {960, 20}, 450, 326);
    ASSERT_NE (otherEditor, nullptr);

    // The recording instance's editor opens with the vault open, at scale 1.
    setWindowSettings (*hosted, 1.0, true);
    constexpr int windowWidth = 900, windowHeight = 904; // design units at scale 1, vault open
    auto editor = openEditorAt (*hosted, {20, 20}, windowWidth, windowHeight);
    ASSERT_NE (editor, nullptr);
    ASSERT_EQ (editor->getWidth(), windowWidth);
    ASSERT_EQ (editor->getHeight(), windowHeight);
    ASSERT_NE (editor->getPeer(), nullptr);

    // Once the plug-in's window has mapped inside the host's, CAPTURE is clicked until the drawer's lamp shows
    // the recording (a click that comes while the window is still settling may be lost; another restarts it).
    // The lamp is read from the window's own pixels, whatever other windows on the X server lie over it.
    const auto topLevel = (::Window) (juce::pointer_sized_uint) editor->getPeer()->getNativeHandle();
    const OwnWindowPixels pixels (topLevel);
    const juce::Point<int> captureButton { 302 + 48, 652 + 140 + 12 }; // the CAPTURE button's centre
    const juce::Point<int> recordingLamp { 900 - 256 + 4, 652 + 9 + 4 };  // the lamp's centre
    constexpr unsigned long lampLit = 0xe03020;
    auto clicks = 0;
    auto lit = false;
    for (int waited = 0; waited < 20000 && ! lit; waited += 50)
    {
        pumpMessages (50);
        if (waited % 1000 == 0 && clickInWindow (topLevel, captureButton))
            ++clicks;
        lit = pixels.pixelAt (recordingLamp) == lampLit;
    }
    ASSERT_GT (clicks, 0) << "the plug-in's window never appeared";
    if (! lit)
    {
        // What the window showed, kept beside the test's HOME for whoever looks into it.
        const auto seen = home.getSiblingFile ("vault-window-" + juce::Uuid().toString() + ".png");
        juce::FileOutputStream out (seen);
        juce::PNGImageFormat().writeImageToStream (pixels.imageOf ({ 0, 0, windowWidth, windowHeight }), out);
        // Whether the window takes a click at all: SKIP BRIEFING in the panel, then the vault's CLOSE beside CAPTURE.
        const auto settings = home.getChildFile (".QuellanPlugins/QuellanPlugins.settings");
        clickInWindow (topLevel, { 245, 494 });
        const auto skipped = pumpUntil ([&] { return settings.loadFileAsString().contains ("seen_"); }, 5000);
        clickInWindow (topLevel, { 900 - 74 + 32, 652 + 3 + 10 });
        const auto vaultClosed = pumpUntil ([&]
                                            {
                                                const auto xml = pluginXmlIn (stateOf (*hosted));
                                                return xml != nullptr && ! xml->getBoolAttribute ("vaultOpenUI");
                                            },
                                            5000);
        FAIL() << "the recording lamp never lit after " << clicks << " clicks; the window is in " << seen.getFullPathName()
               << "; under CAPTURE: " << describeWindowsAt (topLevel, captureButton)
               << (skipped ? "; SKIP BRIEFING took a click" : "; SKIP BRIEFING took no click")
               << (vaultClosed ? "; CLOSE took a click" : "; CLOSE took no click");
    }

    auto audio = sine (blockSize * 16, rate, 220.0, 0.25f);
    processInBlocks (*hosted, audio, blockSize, false);

    // The editor goes while the recording runs, and from here on the host runs no message loop: the
    // recording ends when its 60 seconds are full and must still reach the disk.
    editor->setVisible (false);
    letGoOfPluginWindows (*editor);
    settleMessages();
    editor.reset();
    const auto capacity = 8 + (int) (60.0 * rate);
    const auto blocksToFill = capacity / blockSize + 2;
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocksToFill; ++b)
    {
        block.clear();
        block.setSample (0, 0, 0.1f);
        hosted->processBlock (block, midi);
    }

    // The file exists (empty) a moment before it is written, so the wait is for a readable capture. The bound
    // only keeps a broken writer from hanging the test; a working one takes a fraction of a second.
    const auto readableCapture = [&]() -> std::optional<WavContents>
    {
        const auto files = capturesIn (home);
        if (files.size() != 1)
            return std::nullopt;
        auto contents = readWav (files[0]);
        if (contents.has_value() && contents->audio.getNumSamples() == capacity)
            return contents;
        return std::nullopt;
    };
    for (int waited = 0; waited < 30000 && ! readableCapture().has_value(); waited += 50)
        std::this_thread::sleep_for (std::chrono::milliseconds (50));

    const auto files = capturesIn (home);
    ASSERT_EQ (files.size(), 1) << "no capture was written after the editor closed";
    const auto written = readWav (files[0]);
    ASSERT_TRUE (written.has_value());
    EXPECT_DOUBLE_EQ (written->sampleRate, rate);
    EXPECT_EQ (written->audio.getNumChannels(), 2);
    EXPECT_EQ (written->audio.getNumSamples(), capacity);
    EXPECT_TRUE (files[0].getFileName().startsWith ("THARNLY_Capture_"));

    // The host comes back to life and closes the other window as a host does.
    otherEditor->setVisible (false);
    letGoOfPluginWindows (*otherEditor);
    settleMessages();
    otherEditor.reset();
    settleMessages();
    other->releaseResources();
    other.reset();
    hosted->releaseResources();
    hosted.reset();
    home.deleteRecursively();
#endif
}
