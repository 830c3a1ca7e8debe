#pragma once

#include "ExpectedAssertions.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tharnly::testing
{
    /**
        A window for one component that records, instead of drawing, every area the component asks to have
        repainted, and paints on request. It needs no display: its peer is a recorder, not a real window,
        yet the component counts as showing, so timers and painters that depend on that run as in a host.

            RepaintRecorder window (editor);
            ... tick timers ...
            EXPECT_TRUE (window.dirty.isEmpty());
            window.paintPending();   // what the host would do next: paint what is dirty, once
    */
    class RepaintRecorder : public juce::Component
    {
    public:
        explicit RepaintRecorder (juce::Component& content) : shown (content)
        {
            setBounds (content.getBounds().withZeroOrigin());
            addAndMakeVisible (content);
            setVisible (true);
            addToDesktop (0);
        }

        ~RepaintRecorder() override
        {
            removeFromDesktop();
            removeChildComponent (&shown);
        }

        void resized() override { shown.setBounds (getLocalBounds()); }

        /** What has been asked to repaint since the last paint, in window pixels. */
        juce::RectangleList<int> dirty;
        int repaintRequests = 0;
        int paints = 0;

        /** Paints the window once when anything is dirty, as a host's next frame would; true when it did. */
        bool paintPending()
        {
            if (dirty.isEmpty())
                return false;

            dirty.clear();
            ++paints;
            juce::Image image (juce::Image::ARGB, juce::jmax (1, getWidth()), juce::jmax (1, getHeight()), true);
            juce::Graphics g (image);
            paintEntireComponent (g, true);
            return true;
        }

        /** Mouse events as the window system would deliver them, at positions in window pixels. Clicks
            are a second apart, so none counts as a double click. */
        void click (juce::Point<float> position, bool rightButton = false)
        {
            press (position, rightButton);
            release (position);
        }

        void drag (juce::Point<float> from, juce::Point<float> to, int steps = 8)
        {
            press (from, false);
            for (int i = 1; i <= steps; ++i)
                send (from + (to - from) * ((float) i / (float) steps), juce::ModifierKeys::leftButtonModifier, 10);
            release (to);
        }

        void press (juce::Point<float> position, bool rightButton = false)
        {
            send (position, {}, 1000);
            send (position, rightButton ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier, 10);
        }

        void release (juce::Point<float> position) { send (position, {}, 10); }

        void moveTo (juce::Point<float> position) { send (position, {}, 10); }

        /** A move with the left button held, after press. */
        void dragTo (juce::Point<float> position) { send (position, juce::ModifierKeys::leftButtonModifier, 10); }

        /** Wheel notches over a point, a tenth of a second apart: positive scrolls up, as a mouse wheel's
            notch does on Linux. */
        void wheel (juce::Point<float> position, float notches)
        {
            constexpr float notchDelta = 50.0f / 256.0f; // what JUCE's X11 peer reports for one notch
            juce::MouseWheelDetails details;
            details.deltaX = 0.0f;
            details.deltaY = notches * notchDelta;
            details.isReversed = false;
            details.isSmooth = false;
            details.isInertial = false;
            eventTime += 100;
            if (auto* peer = getPeer())
                peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, position, eventTime, details);
        }

        void forgetRepaints()
        {
            dirty.clear();
            repaintRequests = 0;
        }

    private:
        class RecordingPeer : public juce::ComponentPeer
        {
        public:
            RecordingPeer (RepaintRecorder& ownerWindow) : juce::ComponentPeer (ownerWindow, 0), window (ownerWindow) {}

            void* getNativeHandle() const override { return nullptr; }
            void setVisible (bool) override {}
            void setTitle (const juce::String&) override {}
            void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
            juce::Rectangle<int> getBounds() const override { return bounds; }
            juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
            juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
            using juce::ComponentPeer::localToGlobal; // the rectangle forms stay visible
            using juce::ComponentPeer::globalToLocal;
            void setMinimised (bool) override {}
            bool isMinimised() const override { return false; }
            void setFullScreen (bool) override {}
            bool isFullScreen() const override { return false; }
            void setIcon (const juce::Image&) override {}
            bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
            OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
            juce::BorderSize<int> getFrameSize() const override { return {}; }
            bool setAlwaysOnTop (bool) override { return false; }
            void toFront (bool) override {}
            void toBehind (juce::ComponentPeer*) override {}
            bool isFocused() const override { return false; }
            void grabFocus() override {}
            void repaint (const juce::Rectangle<int>& area) override
            {
                ++window.repaintRequests;
                window.dirty.add (area.getIntersection (bounds.withZeroOrigin()));
            }
            void performAnyPendingRepaintsNow() override {}
            void setAlpha (float) override {}
            juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }
            void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

        private:
            RepaintRecorder& window;
            juce::Rectangle<int> bounds;
        };

        juce::ComponentPeer* createNewPeer (int, void*) override { return new RecordingPeer (*this); }

        void send (juce::Point<float> position, juce::ModifierKeys buttons, juce::int64 millisecondsLater)
        {
            eventTime += millisecondsLater;
            if (auto* peer = getPeer())
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons, 0.0f, 0.0f, eventTime);
        }

        juce::Component& shown;
        juce::int64 eventTime = juce::Time::currentTimeMillis();

        // The stand-in has no X window: when a mouse event changes the cursor, JUCE shows it on window 0, which
        // it asserts against (X answers with an error that JUCE's handlers report and ignore).
        ScopedExpectedAssertion cursorWithoutWindow { "juce_linux_XWindowSystem.cpp:2420" };
    };
} // namespace tharnly::testing
