// The header animation: its motion and tuning, the user's switch, and a timer that runs only while a
// capture records and the band is showing, checked through its timer and in a real window.

#include "EditorTestSupport.h"
#include "MessagePump.h"
#include "RepaintRecorder.h"

#include <gtest/gtest.h>

#include <cmath>

#if THARNLY_TEST_X11
 #include <X11/Xlib.h>
 #include <X11/extensions/Xcomposite.h>
#endif

using namespace tharnly;
using namespace tharnly::testing;

namespace
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    bool hasAnyPixel (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return true;
        return false;
    }

    juce::Image paintOf (juce::Component& component)
    {
        return component.createComponentSnapshot (component.getLocalBounds());
    }

    /**
        Keeps a top-level window's pixels off screen (the X server's Composite extension) while it lives. Tests
        run side by side on one X server, and another test's window that opens, moves or closes over this one
        would otherwise send it exposes, which repaint it as if it had asked. Without the extension it does
        nothing.
    */
    class OffScreenPixels
    {
    public:
        explicit OffScreenPixels ([[maybe_unused]] void* topLevelWindow)
        {
#if THARNLY_TEST_X11
            display = XOpenDisplay (nullptr);
            int eventBase = 0, errorBase = 0;
            if (display != nullptr && XCompositeQueryExtension (display, &eventBase, &errorBase))
            {
                // Redirection lasts as long as this connection does.
                XCompositeRedirectWindow (display, (::Window) reinterpret_cast<std::uintptr_t> (topLevelWindow), CompositeRedirectAutomatic);
                XSync (display, False);
            }
#endif
        }

        ~OffScreenPixels()
        {
#if THARNLY_TEST_X11
            if (display != nullptr)
                XCloseDisplay (display);
#endif
        }

    private:
#if THARNLY_TEST_X11
        Display* display = nullptr;
#endif
        JUCE_DECLARE_NON_COPYABLE (OffScreenPixels)
    };

    /** A see-through child that counts how often the band beneath it is painted in a real window. */
    struct PaintCounter : juce::Component
    {
        PaintCounter() { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics&) override { ++paints; }
        int paints = 0;
    };
} // namespace

TEST (HeaderAnimation, TuningAndMotion)
{
    HeaderAnimation animation;
    EXPECT_TRUE (animation.isAnimationEnabled());
    EXPECT_FALSE (animation.recording);
    EXPECT_EQ (animation.getGlowCentre(), juce::Point<float> (0.57f, 0.5f));
    bool clicksOnItself = true, clicksOnChildren = true;
    animation.getInterceptsMouseClicks (clicksOnItself, clicksOnChildren);
    EXPECT_FALSE (clicksOnItself || clicksOnChildren); // clicks reach the header beneath

    for (const auto& glint : animation.getGlints())
    {
        EXPECT_TRUE (glint.x >= 0.1f && glint.x < 0.9f);
        EXPECT_TRUE (glint.y >= 0.1f && glint.y < 0.8f);
        EXPECT_TRUE (glint.size >= 0.05f && glint.size < 0.15f);
        EXPECT_TRUE (glint.speed >= 1.5f && glint.speed < 4.5f);
        EXPECT_TRUE (glint.phase >= 0.0f && glint.phase < twoPi);
    }

    animation.scatterParticles();
    const auto scattered = animation.getParticles();
    for (const auto& particle : scattered)
    {
        EXPECT_TRUE (particle.x >= 0.0f && particle.x < 1.0f);
        EXPECT_TRUE (particle.y >= 0.0f && particle.y < 1.0f);
        EXPECT_TRUE (particle.length >= 0.1f && particle.length < 0.26f);
        EXPECT_TRUE (particle.speed >= 0.035f && particle.speed < 0.085f);
        EXPECT_TRUE (particle.slant >= 1.6f && particle.slant < 3.8f);
        EXPECT_TRUE (particle.alpha >= 0.1f && particle.alpha < 0.24f);
    }

    // The sweep only grows; the pulse wraps at two pi (37 frames: 6.29 becomes 0.0068).
    for (int frame = 0; frame < 37; ++frame)
        animation.advance();
    EXPECT_NEAR (animation.getSweepPhase(), 37 * 0.4f, 1.0e-3f);
    EXPECT_NEAR (animation.getPulsePhase(), 37 * 0.17f - twoPi, 1.0e-4f);

    // A streak that falls past the bottom comes back just above the top at a new place, otherwise unchanged.
    auto previous = animation.getParticles();
    int respawned = 0;
    for (int frame = 0; frame < 60; ++frame)
    {
        animation.advance();
        EXPECT_TRUE (animation.getPulsePhase() >= 0.0f && animation.getPulsePhase() <= twoPi);
        const auto& now = animation.getParticles();
        for (size_t k = 0; k < now.size(); ++k)
        {
            const auto fell = previous[k].y + previous[k].speed > 1.05f;
            EXPECT_FLOAT_EQ (now[k].y, fell ? -0.08f : previous[k].y + previous[k].speed);
            if (! fell)
            {
                EXPECT_EQ (now[k].x, previous[k].x);
            }
            EXPECT_EQ (now[k].length, scattered[k].length);
            EXPECT_EQ (now[k].speed, scattered[k].speed);
            EXPECT_EQ (now[k].slant, scattered[k].slant);
            EXPECT_EQ (now[k].alpha, scattered[k].alpha);
            respawned += fell ? 1 : 0;
        }
        previous = now;
    }
    EXPECT_GT (respawned, 84);

    // Where the washes stand: the first moves right at full speed, the second left at 0.6 of it.
    EXPECT_FLOAT_EQ (HeaderAnimation::sweepEdge (2300.0f, 1.0f, 900.0f), 500.0f);
    EXPECT_FLOAT_EQ (HeaderAnimation::sweepEdge (2300.0f, -0.6f, 900.0f), 420.0f);
    EXPECT_FLOAT_EQ (HeaderAnimation::sweepEdge (0.0f, 1.0f, 900.0f), 0.0f);
}

TEST (HeaderAnimation, DrawsAndRunsOnlyWhenSwitchedOnRecordingAndShowing)
{
    HeaderAnimation animation;
    animation.setBounds (0, 0, 900, 96);
    animation.scatterParticles();
    EXPECT_FALSE (animation.isRunning());

    // Not showing: never runs, even switched on and recording.
    animation.recording = true;
    animation.updateTimer();
    EXPECT_FALSE (animation.isRunning());
    EXPECT_TRUE (hasAnyPixel (paintOf (animation)));

    {
        RepaintRecorder window (animation);
        animation.updateTimer();
        EXPECT_TRUE (animation.isRunning());

        // Each frame repaints the whole band once.
        window.forgetRepaints();
        animation.timerCallback();
        EXPECT_EQ (window.repaintRequests, 1);
        EXPECT_EQ (window.dirty.getBounds(), juce::Rectangle<int> (0, 0, 900, 96));

        // Switched off: the timer stops, the band is cleared once and then left alone.
        const auto sweep = animation.getSweepPhase();
        window.forgetRepaints();
        animation.setAnimationEnabled (false);
        EXPECT_FALSE (animation.isRunning());
        EXPECT_EQ (window.repaintRequests, 1);
        EXPECT_FALSE (hasAnyPixel (paintOf (animation)));
        animation.setAnimationEnabled (false);
        EXPECT_EQ (window.repaintRequests, 1);

        // Switched on again: it carries on where it was.
        animation.setAnimationEnabled (true);
        EXPECT_TRUE (animation.isRunning());
        EXPECT_EQ (animation.getSweepPhase(), sweep);

        // Hidden, or taken out of its window: it stops by itself.
        animation.setVisible (false);
        EXPECT_FALSE (animation.isRunning());
        animation.setVisible (true);
        EXPECT_TRUE (animation.isRunning());

        animation.recording = false;
        animation.updateTimer();
        EXPECT_FALSE (animation.isRunning());
        EXPECT_FALSE (hasAnyPixel (paintOf (animation)));
        animation.recording = true;
        animation.updateTimer();
        EXPECT_TRUE (animation.isRunning());
    }
    EXPECT_FALSE (animation.isRunning());

    // Too small a band draws nothing.
    animation.setSize (3, 96);
    EXPECT_FALSE (hasAnyPixel (paintOf (animation)));
}

//==============================================================================
class HeaderAnimationInEditor : public PreparedEditorFixture
{
protected:
    HeaderAnimation& animation() { return access().headerAnimation(); }
};

TEST_F (HeaderAnimationInEditor, LiesBehindTheHeaderAndFollowsTheCapture)
{
    EXPECT_EQ (animation().getBounds(), juce::Rectangle<int> (0, 0, 900, 96));
    EXPECT_EQ (access().canvas().getChildren().getFirst(), &animation());
    EXPECT_EQ (animation().getGlowCentre(), juce::Point<float> (0.56f, 0.5f));

    RepaintRecorder window (*editor);
    for (int i = 0; i < 3; ++i)
        access().tick();
    EXPECT_FALSE (animation().isRunning());

    // A recording start draws a fresh field of streaks and starts the animation.
    ASSERT_TRUE (processor.startCapture());
    access().tick();
    EXPECT_TRUE (animation().recording);
    EXPECT_TRUE (animation().isRunning());
    const auto firstField = animation().getParticles();
    EXPECT_NE (firstField[0].speed, 0.0f);

    // Every frame repaints the band, once, and nothing else.
    window.paintPending();
    window.forgetRepaints();
    const auto paintsBefore = window.paints;
    for (int frame = 0; frame < 10; ++frame)
    {
        animation().timerCallback();
        EXPECT_EQ (window.dirty.getBounds(), juce::Rectangle<int> (0, 0, 900, 96));
        EXPECT_TRUE (window.paintPending());
    }
    EXPECT_EQ (window.paints - paintsBefore, 10);
    EXPECT_EQ (window.repaintRequests, 10);

    // When the recording ends the band is cleared once, the timer stops and nothing more is repainted.
    processor.stopCapture();
    access().tick();
    EXPECT_FALSE (animation().recording);
    EXPECT_FALSE (animation().isRunning());
    EXPECT_TRUE (window.dirty.containsRectangle ({ 0, 0, 900, 96 }));
    window.paintPending();
    const auto paints = window.paints;
    for (int i = 0; i < 60; ++i) // long enough for the recording glow to go out too
    {
        access().tick();
        window.paintPending();
    }
    window.forgetRepaints();
    for (int i = 0; i < 20; ++i)
        access().tick();
    EXPECT_EQ (window.repaintRequests, 0);
    EXPECT_GT (window.paints, paints); // the fading glow, not the band

    // The next recording starts from a new field.
    ASSERT_TRUE (processor.startCapture());
    access().tick();
    EXPECT_NE (animation().getParticles()[0].x, firstField[0].x);
    processor.stopCapture();
}

TEST_F (HeaderAnimationInEditor, PausesUnderAnOpenDrawerWhileTheGlowGoesOn)
{
    const juce::Rectangle<int> band { 0, 0, 900, 96 };
    const juce::Rectangle<int> recordingGlow { 782, 556, 138, 138 }; // the panel's recording glow (window pixels at scale 1)
    RepaintRecorder window (*editor);
    ASSERT_TRUE (processor.startCapture());
    access().tick();
    ASSERT_TRUE (animation().isRunning());

    // A real click on the NOISE tab opens its drawer over the whole canvas, the header band included.
    window.click ({ 147.0f, 105.0f });
    ASSERT_EQ (access().selectedTab(), "NOISE");
    EXPECT_FALSE (animation().isRunning());
    window.paintPending();
    window.forgetRepaints();
    const auto sweep = animation().getSweepPhase();
    for (int i = 0; i < 8; ++i)
    {
        access().tick();
        animation().timerCallback(); // a frame that was already due
        window.paintPending();
    }
    EXPECT_FALSE (animation().isRunning());
    EXPECT_EQ (animation().getSweepPhase(), sweep);
    EXPECT_FALSE (window.dirty.intersectsRectangle (band));
    EXPECT_GT (window.paints, 0); // the recording glow still pulses beside the drawer
    window.forgetRepaints();
    access().tick();
    EXPECT_TRUE (window.dirty.intersectsRectangle (recordingGlow));

    // A click outside the drawer's panel closes it: the band is uncovered and the animation carries on.
    window.click ({ 3.0f, 3.0f });
    ASSERT_EQ (access().selectedTab(), "SAMPLER");
    EXPECT_TRUE (animation().isRunning());
    window.paintPending();
    window.forgetRepaints();
    animation().timerCallback();
    EXPECT_GT (animation().getSweepPhase(), sweep);
    EXPECT_EQ (window.dirty.getBounds(), band);

    // However a drawer is shown or hidden, the animation follows it.
    access().gateDrawer().setVisible (true);
    EXPECT_FALSE (animation().isRunning());
    access().gateDrawer().setVisible (false);
    EXPECT_TRUE (animation().isRunning());
    processor.stopCapture();
}

TEST_F (HeaderAnimationInEditor, TheMenuSwitchStopsItAndSurvivesAStateSaveAndLoad)
{
    RepaintRecorder window (*editor);
    ASSERT_TRUE (processor.startCapture());
    access().tick();
    EXPECT_TRUE (animation().isRunning());

    editor->headerMenuChosen (OrvexEditor::headerMenuAnimationItem);
    EXPECT_FALSE (animation().isAnimationEnabled());
    EXPECT_FALSE (animation().isRunning());
    window.forgetRepaints();
    for (int i = 0; i < 5; ++i)
        access().tick();
    EXPECT_FALSE (animation().isRunning());
    EXPECT_FALSE (window.dirty.intersectsRectangle ({ 0, 0, 900, 96 }));
    processor.stopCapture();
    access().tick();

    // A new editor on the restored state keeps the animation off, and its menu says so.
    closeEditor();
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    OrvexProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    OpenedEditor<> reopened (restored.createEditorIfNeeded());
    auto& restoredEditor = dynamic_cast<OrvexEditor&> (*reopened);
    EXPECT_FALSE (EditorTestAccess (restoredEditor).headerAnimation().isAnimationEnabled());
    const auto menu = restoredEditor.makeHeaderMenu(); // the iterator only refers to the menu
    juce::PopupMenu::MenuItemIterator items (menu);
    ASSERT_TRUE (items.next());
    EXPECT_FALSE (items.getItem().isTicked);

    restoredEditor.headerMenuChosen (OrvexEditor::headerMenuAnimationItem);
    EXPECT_TRUE (EditorTestAccess (restoredEditor).headerAnimation().isAnimationEnabled());
    EXPECT_TRUE ((bool) restored.apvts.state.getProperty ("headerAnim"));
}

TEST_F (HeaderAnimationInEditor, RunsInARealWindowOnlyWhileItShows)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X server (scripts/test.sh starts one)";

    PaintCounter counter;
    counter.setBounds (animation().getLocalBounds());
    animation().addAndMakeVisible (counter);

    {
        juce::DocumentWindow window ("Tharnly", juce::Colours::black, 0);
        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (editor.get(), true);
        window.addToDesktop();
        const OffScreenPixels offScreen (window.getWindowHandle());
        window.setVisible (true);
        ASSERT_TRUE (pumpUntil ([&] { return animation().isShowing(); }));
        pumpMessages (100);
        EXPECT_FALSE (animation().isRunning());

        // Recording: the editor's timer starts the animation, whose own timer moves and repaints the band.
        ASSERT_TRUE (processor.startCapture());
        EXPECT_TRUE (pumpUntil ([&] { return animation().isRunning() && animation().getSweepPhase() > 0.0f && counter.paints > 2; }));

        // The window hidden: it stops within an editor tick and stands still.
        window.setVisible (false);
        EXPECT_TRUE (pumpUntil ([&] { return ! animation().isRunning(); }));
        auto sweep = animation().getSweepPhase();
        pumpMessages (300);
        EXPECT_EQ (animation().getSweepPhase(), sweep);

        // Shown again while the recording still runs: it picks up again.
        window.setVisible (true);
        EXPECT_TRUE (pumpUntil ([&] { return animation().isRunning() && animation().getSweepPhase() > sweep; }));

        // The recording over: it stops, and once the stop's own repaint and any late exposes of a loaded X
        // server have arrived (a quiet spell no running animation leaves), the band is no longer repainted.
        // A running animation would paint about a dozen times in 400 ms.
        processor.stopCapture();
        EXPECT_TRUE (pumpUntil ([&] { return ! animation().isRunning(); }));
        sweep = animation().getSweepPhase();
        constexpr juce::uint32 quietSpellMs = 250;
        auto paintsSeen = counter.paints;
        auto lastPaintAt = juce::Time::getMillisecondCounter();
        EXPECT_TRUE (pumpUntil ([&]
                                {
                                    const auto now = juce::Time::getMillisecondCounter();
                                    if (counter.paints != paintsSeen)
                                    {
                                        paintsSeen = counter.paints;
                                        lastPaintAt = now;
                                    }
                                    return now - lastPaintAt >= quietSpellMs;
                                }));
        // A loaded X server may still send a late expose or two of its own; the standing sweep is the firm proof.
        constexpr int lateExposesAllowed = 3;
        const auto paints = counter.paints;
        pumpMessages (400);
        EXPECT_EQ (animation().getSweepPhase(), sweep);
        EXPECT_LE (counter.paints, paints + lateExposesAllowed);

        window.clearContentComponent();
    }
    animation().removeChildComponent (&counter);
}
