// The main panel: every control where the design puts it, bound to its parameter with complete gestures,
// the preset stepper, the tab strip, the header menu and the editor's timer.

#include "EditorTestSupport.h"
#include "MessagePump.h"
#include "RepaintRecorder.h"
#include "processor/FactoryPresets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>

using namespace tharnly;
using namespace tharnly::testing;

namespace
{
    struct PanelRow
    {
        const char* caption; // a knob's caption, a button's text or name; empty: no caption
        juce::Rectangle<int> bounds;
        const char* parameterId; // null: not bound
    };

    // The main panel as designed: design-unit bounds on the canvas.
    const PanelRow panelRows[] = {
        { "BIT DEPTH", { 10, 130, 82, 98 }, "bitDepth" },
        { "SAMPLE RATE", { 102, 130, 82, 98 }, "sampleRate" },
        { "12 / 26k", { 16, 262, 162, 22 }, nullptr },
        { "HARD BITS", { 16, 308, 162, 20 }, "bitMode" },
        { "", { 210, 148, 128, 262 }, "samplerSpeed" },
        { "", { 358, 148, 128, 262 }, "modernPitch" },
        { "", { 238, 416, 62, 16 }, nullptr },
        { "", { 386, 416, 62, 16 }, nullptr },
        { "SPD GLIDE", { 508, 140, 80, 92 }, "speedGlide" },
        { "PCH GLIDE", { 508, 242, 80, 92 }, "pitchGlide" },
        { "SNAP", { 598, 148, 92, 20 }, "snap" },
        { "MUSICAL", { 360, 130, 100, 16 }, nullptr },
        { "GRID", { 214, 130, 48, 16 }, nullptr },
        { "MUS", { 266, 130, 48, 16 }, nullptr },
        { "0", { 304, 416, 18, 16 }, nullptr },
        { "0", { 452, 416, 18, 16 }, nullptr },
        { "", { 212, 411, 22, 22 }, "speedBlend" },
        { "", { 360, 411, 22, 22 }, "pitchBlend" },
        { "MANUAL", { 582, 30, 88, 36 }, nullptr },
        { "S.LINK", { 598, 174, 92, 20 }, "samplerLink" },
        { "S+P LINK", { 598, 200, 92, 20 }, "speedPitchLink" },
        { "OPEN VAULT", { 526, 600, 168, 34 }, nullptr },
        { "DRIVE", { 706, 130, 82, 98 }, "drive" },
        { "CRUNCH", { 800, 130, 82, 98 }, "crunch" },
        { "JITTER", { 710, 252, 74, 88 }, "jitter" },
        { "NOISE", { 806, 252, 74, 88 }, "noise" },
        { "HIGH PASS", { 8, 454, 56, 92 }, "hpf" },
        { "LOW PASS", { 72, 454, 56, 92 }, "lpf" },
        { "TONE", { 136, 454, 56, 92 }, "tone" },
        { "THRESHOLD", { 200, 454, 62, 92 }, "gateThreshold" },
        { "RELEASE", { 270, 454, 62, 92 }, "gateRelease" },
        { "NOISE SC", { 200, 548, 132, 14 }, "gateNoiseSC" },
        { "JITTER SC", { 200, 564, 128, 14 }, "gateJitterSC" },
        { "DRIFT", { 360, 454, 64, 92 }, "machineDrift" },
        { "MOTION", { 436, 454, 64, 92 }, "driftMotion" },
        { "STEREO", { 512, 454, 64, 92 }, "driftStereo" },
        { "MIX", { 618, 450, 80, 104 }, "mix" },
        { "OUTPUT", { 700, 450, 80, 104 }, "output" },
        { "", { 680, 33, 128, 30 }, nullptr },
        { "", { 816, 34, 28, 28 }, nullptr },
        { "", { 848, 34, 28, 28 }, nullptr },
        { "", { 798, 468, 86, 96 }, nullptr },
        { "DELTA", { 812, 96, 56, 16 }, "deltaMode" },
        { "GAIN MATCH", { 634, 558, 128, 18 }, "autoGain" },
    };

    juce::String captionOf (juce::Component& component)
    {
        if (auto* knob = dynamic_cast<VellKnob*> (&component))
            return knob->captionLabel.getText();
        if (auto* button = dynamic_cast<juce::Button*> (&component))
            return button->getButtonText().isNotEmpty() ? button->getButtonText() : button->getName();
        return {};
    }

    juce::Component* widgetAt (juce::Component& canvas, juce::Rectangle<int> bounds)
    {
        for (auto* child : canvas.getChildren())
            if (child->getBounds() == bounds)
                return child;
        return nullptr;
    }

    juce::Point<float> grabPoint (juce::Component& widget)
    {
        // On a knob, the face above its value box; elsewhere the middle.
        if (auto* knob = dynamic_cast<VellKnob*> (&widget))
            return widget.getPosition().toFloat() + juce::Point<float> ((float) knob->slider.getWidth() / 2.0f, (float) (knob->slider.getHeight() - 14) / 2.0f);
        return widget.getBounds().getCentre().toFloat();
    }

    /** Every showing slider from a component down, in the order they are stacked. */
    void collectSliders (juce::Component& root, std::vector<juce::Slider*>& sliders)
    {
        if (! root.isVisible())
            return;
        if (auto* slider = dynamic_cast<juce::Slider*> (&root))
            sliders.push_back (slider);
        for (auto* child : root.getChildren())
            collectSliders (*child, sliders);
    }

    /** Delivers every message posted so far (a combo box's notice, say), in order: up to a marker posted
        behind them. */
    void dispatchWaitingMessages()
    {
        auto reached = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([reached] { *reached = true; });
        while (! *reached)
            juce::dispatchNextMessageOnSystemQueue (false);
    }
} // namespace

class MainPanel : public PreparedEditorFixture
{
};

TEST_F (MainPanel, EveryWidgetSitsWhereDesignedWithItsCaption)
{
    auto& canvas = access().canvas();
    for (const auto& row : panelRows)
    {
        auto* widget = widgetAt (canvas, row.bounds);
        ASSERT_NE (widget, nullptr) << row.caption << " " << row.bounds.toString();
        EXPECT_TRUE (widget->isVisible()) << row.caption;
        if (*row.caption != 0)
        {
            EXPECT_EQ (captionOf (*widget), row.caption);
        }
    }

    // Only the canvas and the host's resize corner are the editor's own children.
    EXPECT_LE (editor->getNumChildComponents(), 2);
}

TEST_F (MainPanel, NoButtonCoversAPanelScrew)
{
    // A button's face is opaque; a knob leaves its corners to the panel.
    const auto screws = EditorTestAccess::panelScrews();
    ASSERT_FALSE (screws.empty());
    for (auto* child : access().canvas().getChildren())
    {
        if (! child->isVisible() || dynamic_cast<juce::Button*> (child) == nullptr)
            continue;
        const auto face = child->getBounds().toFloat();
        for (auto screw : screws)
        {
            const auto centre = screw.getCentre();
            const juce::Point<float> nearest { juce::jlimit (face.getX(), face.getRight(), centre.x), juce::jlimit (face.getY(), face.getBottom(), centre.y) };
            EXPECT_GE (nearest.getDistanceFrom (centre), screw.getWidth() / 2.0f)
                << captionOf (*child) << " " << face.toString() << " covers the screw at " << centre.toString();
        }
    }
}

TEST_F (MainPanel, EveryBoundControlMovesItsParameterInOneGesture)
{
    RepaintRecorder window (*editor);
    auto& canvas = access().canvas();
    int bound = 0;

    for (const auto& row : panelRows)
    {
        if (row.parameterId == nullptr)
            continue;
        ++bound;

        auto* widget = widgetAt (canvas, row.bounds);
        ASSERT_NE (widget, nullptr);
        const auto before = plain (row.parameterId);
        HostEventRecorder host (processor);

        // Up from the lower half of a range, down from the upper half.
        const auto start = grabPoint (*widget);
        const auto upward = processor.apvts.getParameter (row.parameterId)->getValue() < 0.5f;
        if (dynamic_cast<juce::Button*> (widget) != nullptr)
            window.click (start);
        else
            window.drag (start, start.translated (0.0f, upward ? -60.0f : 60.0f));

        EXPECT_NE (plain (row.parameterId), before) << row.parameterId;
        EXPECT_EQ (host.count ("begin " + std::string (row.parameterId)), 1) << row.parameterId;
        EXPECT_EQ (host.count ("end " + std::string (row.parameterId)), 1) << row.parameterId;
    }

    EXPECT_EQ (bound, 30);
}

TEST_F (MainPanel, PresetStepperWrapsAndTheBoxFollowsQuietly)
{
    const auto last = processor.getNumPrograms() - 1;
    ASSERT_GT (last, 0);
    HostEventRecorder host (processor);

    access().stepPreset (-1);
    EXPECT_EQ (processor.getCurrentProgram(), last);
    EXPECT_EQ (access().presetBox().getSelectedId(), last + 1);
    EXPECT_EQ (host.count ("program"), 1); // the box did not fire its own handler

    access().stepPreset (1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (access().presetBox().getSelectedId(), 1);

    // A pick in the box tells the host once.
    host.events.clear();
    access().presetBox().setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (processor.getCurrentProgram(), 3);
    EXPECT_EQ (host.count ("program"), 1);

    // A program changed elsewhere shows up at the next tick, without being chosen again.
    processor.setCurrentProgram (5);
    host.events.clear();
    access().tick();
    EXPECT_EQ (access().presetBox().getSelectedId(), 6);
    EXPECT_EQ (host.count ("program"), 0);
}

TEST_F (MainPanel, APickAfterAStateLoadWithNoAudioIsNotSwallowed)
{
    // A state that names no program arms the guard against a host's stale program index; only an audio
    // block would clear it. The user's own pick must still apply.
    auto xml = savedXmlText (processor);
    xml = xml.replace ("currentPreset=\"0\"", "");
    loadXml (processor, xml.toStdString());

    const auto presets = buildFactoryPresets();
    int target = 1;
    while (target < (int) presets.size() && presets[(size_t) target].sampleRate == valueOf (processor, "sampleRate"))
        ++target;
    ASSERT_LT (target, (int) presets.size());
    access().choosePreset (target);
    EXPECT_EQ (processor.getCurrentProgram(), target);
    EXPECT_NEAR (valueOf (processor, "sampleRate"), presets[(size_t) target].sampleRate, 1.0f);
}

TEST_F (MainPanel, ClassicButtonRestoresTwelveBitsAtTwentySixKilohertzInGestures)
{
    RepaintRecorder window (*editor);
    setPlain ("bitDepth", 6.0f);
    setPlain ("sampleRate", 8000.0f);
    HostEventRecorder host (processor);
    window.click (access().classicButton().getBounds().getCentre().toFloat());

    EXPECT_FLOAT_EQ (plain ("bitDepth"), 12.0f);
    EXPECT_NEAR (plain ("sampleRate"), 26040.0f, 1.0f);
    for (const auto* id : { "bitDepth", "sampleRate" })
    {
        EXPECT_EQ (host.count ("begin " + std::string (id)), 1) << id;
        EXPECT_EQ (host.count ("end " + std::string (id)), 1) << id;
    }
}

TEST_F (MainPanel, GridAndMusSnapTheSpeedFaderAndExcludeEachOther)
{
    RepaintRecorder window (*editor);
    auto& speed = access().speedFader();
    const auto clickOn = [&] (LEDButton& led) { window.click (led.getBounds().getCentre().toFloat()); };

    clickOn (access().gridButton());
    EXPECT_TRUE (speed.snapEnabled);
    EXPECT_EQ (speed.ticks.size(), 7u);

    clickOn (access().musButton());
    EXPECT_FALSE (access().gridButton().getToggleState());
    EXPECT_TRUE (speed.snapEnabled);
    EXPECT_EQ (speed.ticks.size(), 19u);
    EXPECT_TRUE (access().speedDisplay().isMusicalMode());

    clickOn (access().musButton());
    EXPECT_FALSE (speed.snapEnabled);
    EXPECT_EQ (speed.ticks.size(), 7u);

    clickOn (access().musicalButton());
    EXPECT_TRUE (access().pitchFader().snapEnabled);
    EXPECT_TRUE (access().pitchDisplay().isMusicalMode());
}

TEST_F (MainPanel, GateArmingFromThresholdAndSidechains)
{
    RepaintRecorder window (*editor);

    // Dragging THRESHOLD with the gate off arms it, in a gesture of its own.
    setPlain ("gateEnable", 0.0f);
    HostEventRecorder host (processor);
    const auto threshold = grabPoint (access().thresholdKnob());
    window.drag (threshold, threshold.translated (0.0f, -30.0f));
    EXPECT_GT (plain ("gateEnable"), 0.5f);
    EXPECT_EQ (host.count ("begin gateEnable"), 1);
    EXPECT_EQ (host.count ("end gateEnable"), 1);

    struct Case
    {
        float threshold;
        bool expectAuto;
    };
    for (const auto& c : { Case { -80.0f, true }, Case { -79.0f, false } })
    {
        for (auto* led : { &access().noiseScButton(), &access().jitterScButton() })
        {
            setPlain ("gateEnable", 0.0f);
            setPlain ("gateAutoThresh", 0.0f);
            setPlain ("gateThreshold", c.threshold);
            setPlain ("gateNoiseSC", 0.0f);
            setPlain ("gateJitterSC", 0.0f);

            window.click (led->getBounds().getCentre().toFloat());
            EXPECT_GT (plain ("gateEnable"), 0.5f);
            EXPECT_EQ (plain ("gateAutoThresh") > 0.5f, c.expectAuto) << c.threshold;

            // Switching the sidechain off does nothing more.
            setPlain ("gateEnable", 0.0f);
            window.click (led->getBounds().getCentre().toFloat());
            EXPECT_LT (plain ("gateEnable"), 0.5f);
        }
    }
}

TEST_F (MainPanel, TabsHoverAndSelect)
{
    RepaintRecorder window (*editor);
    const auto& tabs = access().tabs();
    ASSERT_EQ (tabs.size(), 9u);
    EXPECT_EQ (tabs[0].bounds, juce::Rectangle<int> (18, 96, 94, 18));
    EXPECT_EQ (tabs[7].name, "GATE/DELAY");
    EXPECT_EQ (tabs[8].bounds, juce::Rectangle<int> (642, 96, 62, 18));

    // Hovering repaints the strip once per change of tab, not on every move.
    window.forgetRepaints();
    window.moveTo ({ 120.0f, 100.0f });
    window.moveTo ({ 130.0f, 105.0f });
    EXPECT_EQ (access().hoveredTab(), 1);
    EXPECT_EQ (window.repaintRequests, 1);
    window.moveTo ({ 113.0f, 100.0f }); // the gap between two tabs
    EXPECT_EQ (access().hoveredTab(), -1);
    EXPECT_EQ (window.repaintRequests, 2);

    // The VAULT tab toggles the vault (when the drawer exists); SAMPLER stays active meanwhile.
    window.click ({ 660.0f, 104.0f });
    EXPECT_EQ (editor->isVaultOpen(), access().hasVaultDrawer());
    EXPECT_EQ (access().selectedTab(), "SAMPLER");
    window.click ({ 660.0f, 104.0f });
    EXPECT_FALSE (editor->isVaultOpen());

    // A right click on a tab selects it like a left click; one in the header opens the menu instead.
    window.click ({ 30.0f, 104.0f }, true);
    EXPECT_EQ (access().selectedTab(), "SAMPLER");
}

TEST_F (MainPanel, HeaderMenuSwitchesTheAnimationAndStoresIt)
{
    auto menu = editor->makeHeaderMenu();
    juce::PopupMenu::MenuItemIterator items (menu);
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().text, "Vault recording animation");
    EXPECT_EQ (items.getItem().itemID, OrvexEditor::headerMenuAnimationItem);
    EXPECT_TRUE (items.getItem().isTicked);
    EXPECT_FALSE (items.next());

    editor->headerMenuChosen (0); // dismissed
    EXPECT_TRUE ((bool) processor.apvts.state.getProperty ("headerAnim", true));
    editor->headerMenuChosen (OrvexEditor::headerMenuAnimationItem);
    EXPECT_FALSE ((bool) processor.apvts.state.getProperty ("headerAnim", true));

    const auto menuAgain = editor->makeHeaderMenu(); // the iterator only refers to the menu
    juce::PopupMenu::MenuItemIterator again (menuAgain);
    ASSERT_TRUE (again.next());
    EXPECT_FALSE (again.getItem().isTicked);
}

TEST_F (MainPanel, SafetyLampHoldsTwelveTicksAfterTheLastFault)
{
    processor.faultFlag = true;
    access().tick();
    EXPECT_TRUE (access().safetyLampOn());
    for (int i = 1; i < 12; ++i)
    {
        access().tick();
        EXPECT_TRUE (access().safetyLampOn()) << i;
    }
    access().tick();
    EXPECT_FALSE (access().safetyLampOn());

    for (int i = 0; i < 30; ++i)
    {
        processor.faultFlag = true;
        access().tick();
        EXPECT_TRUE (access().safetyLampOn());
    }
}

TEST_F (MainPanel, MeterAndToneTargetTakeThePeaksOnce)
{
    processor.inputPeak = 0.25f;
    processor.outputPeakLeft = 0.5f;
    processor.outputPeakRight = 0.8f;
    access().tick();
    EXPECT_FLOAT_EQ (access().outputMeter().outputLevel, 0.8f);
    EXPECT_FLOAT_EQ (access().outputMeter().inputLevel, 0.25f);
    EXPECT_FLOAT_EQ (processor.outputPeakRight.load(), 0.0f);

    EXPECT_FLOAT_EQ (OrvexEditor::toneTargetFor (0.8f), 3.0f);
    EXPECT_FLOAT_EQ (OrvexEditor::toneTargetFor (0.0f), -20.0f);
    EXPECT_NEAR (OrvexEditor::toneTargetFor (0.1f), 0.0f, 1.0e-5f);
    EXPECT_FLOAT_EQ (OrvexEditor::toneTargetFor (std::numeric_limits<float>::quiet_NaN()), -20.0f);
    EXPECT_FLOAT_EQ (OrvexEditor::toneTargetFor (std::numeric_limits<float>::infinity()), -20.0f);

    // Peaks that are not numbers reach the meter as silence.
    processor.inputPeak = std::numeric_limits<float>::infinity();
    processor.outputPeakLeft = std::numeric_limits<float>::quiet_NaN();
    access().tick();
    EXPECT_TRUE (std::isfinite (access().outputMeter().inputLevel));
    EXPECT_TRUE (std::isfinite (access().outputMeter().outputLevel));
}

TEST_F (MainPanel, RecordingGlowRisesAndFadesAndAnIdleEditorRepaintsNothing)
{
    RepaintRecorder window (*editor);
    for (int i = 0; i < 3; ++i)
        access().tick(); // the first ticks may settle the displays
    window.forgetRepaints();

    for (int i = 0; i < 30; ++i)
        access().tick();
    EXPECT_EQ (window.repaintRequests, 0);

    ASSERT_TRUE (processor.startCapture());
    for (int i = 0; i < 5; ++i)
        access().tick();
    EXPECT_NEAR (access().recordingGlow(), 1.0f - std::pow (0.75f, 5.0f), 1.0e-5f);
    EXPECT_GT (window.repaintRequests, 0);
    auto glowDirty = window.dirty;
    glowDirty.subtract (juce::Rectangle<int> (0, 0, 900, 96)); // the recording start also wakes the header animation
    EXPECT_TRUE (juce::Rectangle<int> (782, 556, 138, 138).contains (glowDirty.getBounds()));

    processor.stopCapture();
    for (int i = 0; i < 60; ++i)
        access().tick();
    EXPECT_EQ (access().recordingGlow(), 0.0f);
    window.forgetRepaints();
    for (int i = 0; i < 30; ++i)
        access().tick();
    EXPECT_EQ (window.repaintRequests, 0);
}

TEST_F (MainPanel, PaintsAtEveryScale)
{
    for (const auto scale : { 0.5f, 1.0f, 2.0f })
    {
        editor->setSize (juce::roundToInt (900.0f * scale), juce::roundToInt (652.0f * scale));
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        EXPECT_EQ (image.getWidth(), juce::roundToInt (900.0f * scale));
    }
}

TEST_F (MainPanel, TheSafetyLampAndItsCaptionAreSeenWhenLit)
{
    // The lamp sits on the tab band and its caption above it, clear of the DELTA switch.
    const auto lampPixel = [this]
    {
        const auto image = editor->createComponentSnapshot ({ 880, 99, 8, 8 });
        return image.getPixelAt (4, 4);
    };
    const auto brightestCaptionPixel = [this]
    {
        const auto image = editor->createComponentSnapshot ({ 864, 86, 40, 9 });
        float brightest = 0.0f;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                brightest = juce::jmax (brightest, image.getPixelAt (x, y).getBrightness());
        return brightest;
    };

    const auto outLamp = lampPixel();
    const auto outCaption = brightestCaptionPixel();
    processor.faultFlag = true;
    access().tick();
    const auto litLamp = lampPixel();
    EXPECT_GT (litLamp.getRed(), 200);
    EXPECT_LT (litLamp.getGreen(), 100);
    EXPECT_LT (outLamp.getRed(), 100);
    EXPECT_GT (brightestCaptionPixel(), outCaption + 0.2f);
    EXPECT_FALSE (access().deltaButton().getBounds().intersects (juce::Rectangle<int> (864, 86, 40, 9)));
}

TEST_F (MainPanel, AWheelNotchOnASnappingFaderMovesToTheNextTick)
{
    RepaintRecorder window (*editor);
    const auto clickOn = [&] (LEDButton& led) { window.click (led.getBounds().getCentre().toFloat()); };

    struct WheelCase
    {
        const char* what;
        LEDButton* snapSwitch; // null: no snapping
        SnapSlider* fader;
        const char* parameterId;
        float notchesEach;
        std::vector<float> expected; // the value after each notch
        float oneBack;               // after a notch the other way
    };
    const WheelCase cases[] = {
        { "GRID up", &access().gridButton(), &access().speedFader(), "samplerSpeed", 1.0f, { 7.0f, 12.0f, 24.0f, 24.0f, 24.0f, 24.0f }, 12.0f },
        { "MUS up", &access().musButton(), &access().speedFader(), "samplerSpeed", 1.0f, { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 7.0f }, 5.0f },
        { "MUSICAL down", &access().musicalButton(), &access().pitchFader(), "modernPitch", -1.0f, { -1.0f, -2.0f, -3.0f, -4.0f, -5.0f, -7.0f }, -5.0f },
    };

    for (const auto& wheelCase : cases)
    {
        wheelCase.fader->setValue (0.0, juce::sendNotificationSync);
        if (! wheelCase.snapSwitch->getToggleState())
            clickOn (*wheelCase.snapSwitch);
        ASSERT_TRUE (wheelCase.fader->snapEnabled) << wheelCase.what;

        HostEventRecorder host (processor);
        const auto over = wheelCase.fader->getBounds().getCentre().toFloat();
        for (size_t notch = 0; notch < wheelCase.expected.size(); ++notch)
        {
            window.wheel (over, wheelCase.notchesEach);
            EXPECT_FLOAT_EQ (plain (wheelCase.parameterId), wheelCase.expected[notch]) << wheelCase.what << ", notch " << notch + 1;
        }

        // Each notch that moved the fader is one gesture; the notches at the end of the scale are none.
        const auto moves = (int) std::set<float> (wheelCase.expected.begin(), wheelCase.expected.end()).size();
        EXPECT_EQ (host.count ("begin " + std::string (wheelCase.parameterId)), moves) << wheelCase.what;
        EXPECT_EQ (host.count ("end " + std::string (wheelCase.parameterId)), moves) << wheelCase.what;

        // And back the other way.
        window.wheel (over, -wheelCase.notchesEach);
        EXPECT_FLOAT_EQ (plain (wheelCase.parameterId), wheelCase.oneBack) << wheelCase.what;
        clickOn (*wheelCase.snapSwitch);
    }

    // Without snapping the wheel keeps JUCE's own small step: it moves off 0 without landing on a tick.
    ASSERT_FALSE (access().speedFader().snapEnabled);
    access().speedFader().setValue (0.0, juce::sendNotificationSync);
    window.wheel (access().speedFader().getBounds().getCentre().toFloat(), 1.0f);
    EXPECT_GT (plain ("samplerSpeed"), 0.0f);
    EXPECT_LT (plain ("samplerSpeed"), 7.0f);
}

TEST_F (MainPanel, APresetPickWinsOverATimerTickBeforeItsNotice)
{
    ASSERT_EQ (processor.getCurrentProgram(), 0);
    HostEventRecorder host (processor);

    // A pick from the list tells the editor asynchronously; the timer runs before the notice arrives.
    access().presetBox().setSelectedId (5, juce::sendNotificationAsync);
    access().tick();
    EXPECT_EQ (access().presetBox().getSelectedId(), 5);
    dispatchWaitingMessages();
    EXPECT_EQ (processor.getCurrentProgram(), 4);
    EXPECT_EQ (access().presetBox().getSelectedId(), 5);
    EXPECT_EQ (host.count ("program"), 1);

    // The box still follows a program chosen elsewhere.
    processor.setCurrentProgram (2);
    access().tick();
    EXPECT_EQ (access().presetBox().getSelectedId(), 3);
    dispatchWaitingMessages();
    EXPECT_EQ (processor.getCurrentProgram(), 2);
}

TEST_F (MainPanel, ClosingTheWindowMidDragEndsEveryOpenGesture)
{
    // Where to look for sliders: a main-panel widget by its place, or a drawer by its tab.
    struct DragCase
    {
        juce::String tab; // empty: the main panel
        juce::Rectangle<int> widgetBounds;
    };
    std::vector<DragCase> cases { { {}, { 210, 148, 128, 262 } }, { {}, { 360, 454, 64, 92 } }, { {}, { 212, 411, 22, 22 } } };
    for (const auto& section : access().sectionDrawers())
        cases.push_back ({ section.tabName, {} });

    // A fresh window for each drag: the one before was closed under it.
    const auto openAndFindSliders = [this] (const DragCase& dragCase)
    {
        openEditor();
        std::vector<juce::Slider*> sliders;
        if (dragCase.tab.isEmpty())
        {
            collectSliders (*widgetAt (access().canvas(), dragCase.widgetBounds), sliders);
            return sliders;
        }
        access().selectDrawer (dragCase.tab);
        for (const auto& section : access().sectionDrawers())
            if (dragCase.tab == section.tabName)
                collectSliders (*section.drawer, sliders);
        return sliders;
    };
    const auto countOf = [] (const HostEventRecorder& host, const std::string& kind)
    { return std::count_if (host.events.begin(), host.events.end(), [&kind] (const std::string& event) { return event.rfind (kind, 0) == 0; }); };

    int dragged = 0;
    for (const auto& dragCase : cases)
    {
        const auto sliderCount = openAndFindSliders (dragCase).size();
        ASSERT_GT (sliderCount, 0u) << dragCase.tab;

        for (size_t index = 0; index < sliderCount; ++index)
        {
            auto* slider = openAndFindSliders (dragCase)[index];
            RepaintRecorder window (*editor);
            const auto grab = window.getLocalPoint (slider, juce::Point<float> ((float) slider->getWidth() / 2.0f, (float) juce::jmax (1, slider->getHeight() - 14) / 2.0f));
            HostEventRecorder host (processor);

            window.press (grab);
            window.dragTo (grab.translated (0.0f, -20.0f));
            const auto begins = countOf (host, "begin ");
            if (begins > 0)
            {
                ++dragged;
                closeEditor();
                EXPECT_EQ (countOf (host, "end "), begins) << "slider " << index << " of " << (dragCase.tab.isEmpty() ? "the main panel" : dragCase.tab);
            }
            window.release (grab);
        }
    }

    // Every bound slider of the window and the drawers, not just a few.
    EXPECT_GT (dragged, 30);
}
