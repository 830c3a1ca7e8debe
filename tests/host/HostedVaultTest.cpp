// The vault end to end in a real window: CAPTURE is clicked in the plug-in's own editor on the X server,
// the editor closes while the recording runs, and the plug-in still writes the capture by itself.

#include "HostTestSupport.h"
#include "PluginWindowClicks.h"

using namespace tharnly::host;
using namespace tharnly::host::testing;

namespace
{
#if THARNLY_HOST_X11
    /** Whether the drawer's recording lamp shows lit at a point of the window (0xe03020). */
    bool lampLit (::Window topLevel, juce::Point<int> position)
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return false;
        const auto window = windowAt (display, topLevel, position);
        auto lit = false;
        if (auto* image = XGetImage (display, window, position.x, position.y, 1, 1, AllPlanes, ZPixmap))
        {
            constexpr unsigned long recordingLamp = 0xe03020;
            lit = (XGetPixel (image, 0, 0) & 0xffffff) == recordingLamp;
            XDestroyImage (image);
        }
        XCloseDisplay (display);
        return lit;
    }
#endif

    juce::Array<juce::File> capturesIn (const juce::File& home)
    {
        return home.getChildFile ("Music/Vell Vault/Captures").findChildFiles (juce::File::findFiles, false, "*.wav");
    }
} // namespace

TEST (HostedVault, ARecordingStartedInTheEditorIsWrittenAfterTheEditorCloses)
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

    // The editor opens with the vault open, at scale 1, as a project saved that way reopens.
    auto pluginXml = pluginXmlIn (stateOf (*hosted));
    ASSERT_NE (pluginXml, nullptr);
    pluginXml->setAttribute ("vaultOpenUI", 1);
    pluginXml->setAttribute ("guiScaleUI", 1.0);
    const auto state = hostStateAround (*pluginXml);
    hosted->setStateInformation (state.getData(), (int) state.getSize());

    std::unique_ptr<juce::AudioProcessorEditor> editor (hosted->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setTopLeftPosition (20, 20);
    editor->addToDesktop (0);
    editor->setVisible (true);

    constexpr int windowWidth = 900, windowHeight = 904; // design units at scale 1, vault open
    for (int waited = 0; waited < 5000 && editor->getHeight() != windowHeight; waited += 20)
        pumpMessages (20);
    ASSERT_EQ (editor->getWidth(), windowWidth);
    ASSERT_EQ (editor->getHeight(), windowHeight);
    ASSERT_NE (editor->getPeer(), nullptr);

    // Once the plug-in's window has mapped inside the host's, CAPTURE is clicked until the drawer's lamp shows
    // the recording (a click that comes while the window is still settling may be lost; another restarts it).
    const auto topLevel = (::Window) (juce::pointer_sized_uint) editor->getPeer()->getNativeHandle();
    const juce::Point<int> captureButton { 302 + 48, 652 + 140 + 12 }; // the CAPTURE button's centre
    const juce::Point<int> recordingLamp { 900 - 256 + 4, 652 + 9 + 4 };  // the lamp's centre
    auto clicks = 0;
    auto lit = false;
    for (int waited = 0; waited < 20000 && ! lit; waited += 50)
    {
        pumpMessages (50);
        if (waited % 1000 == 0 && clickInWindow (topLevel, captureButton))
            ++clicks;
        lit = lampLit (topLevel, recordingLamp);
    }
    ASSERT_GT (clicks, 0) << "the plug-in's window never appeared";
    EXPECT_TRUE (lit) << "the recording lamp never lit after " << clicks << " clicks";

    auto audio = sine (blockSize * 16, rate, 220.0, 0.25f);
    processInBlocks (*hosted, audio, blockSize, false);
    pumpMessages (100);

    // The editor goes while the recording runs; the recording ends when its 60 seconds are full.
    editor.reset();
    pumpMessages (100);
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

    // Written by the plug-in's own timer within half a second or so; generous for a loaded machine. The
    // file exists (empty) a moment before it is written, so the wait is for a readable capture.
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
        pumpMessages (50);

    const auto files = capturesIn (home);
    ASSERT_EQ (files.size(), 1) << "no capture was written after the editor closed";
    const auto written = readWav (files[0]);
    ASSERT_TRUE (written.has_value());
    EXPECT_DOUBLE_EQ (written->sampleRate, rate);
    EXPECT_EQ (written->audio.getNumChannels(), 2);
    EXPECT_EQ (written->audio.getNumSamples(), capacity);
    EXPECT_TRUE (files[0].getFileName().startsWith ("THARNLY_Capture_"));

    hosted->releaseResources();
    hosted.reset();
    home.deleteRecursively();
#endif
}
