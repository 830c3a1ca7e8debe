#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace tharnly
{
    /**
        A transparent layer over the header band that comes alive while a capture records: falling light
        streaks in two layers, two faint washes sweeping sideways, a pulsing warm glow and six twinkling
        specks. Its timer runs only while it is switched on, a capture records, it is showing and nothing
        covers it (a drawer open over the band); otherwise it draws nothing and costs nothing. Clicks pass
        through it to the header beneath.
    */
    class HeaderAnimation : public juce::Component,
                            private juce::Timer,
                            private juce::ComponentListener
    {
    public:
        HeaderAnimation();
        ~HeaderAnimation() override;

        /** One falling streak; positions and length are fractions of the band, slant in design units. */
        struct Particle
        {
            float x = 0.0f, y = 0.0f, length = 0.0f, speed = 0.0f, slant = 0.0f, alpha = 0.0f;
        };

        /** One twinkling speck. */
        struct Glint
        {
            float x = 0.0f, y = 0.0f, size = 0.0f, speed = 0.0f, phase = 0.0f;
        };

        static constexpr int numParticles = 84; // the first half is the far layer
        static constexpr int numGlints = 6;
        static constexpr int frameIntervalMs = 33;

        /** A capture is recording; the editor's timer follows the processor's flag here. */
        bool recording = false;

        /** The user's switch: repaints, and starts or stops the timer. */
        void setAnimationEnabled (bool shouldBeEnabled);
        bool isAnimationEnabled() const noexcept { return enabled; }

        /** Starts the timer when switched on, recording, showing and not covered (a running timer is left
            alone); otherwise stops it. */
        void updateTimer();

        /** A sibling that hides the whole band while it is visible over it (a drawer with an opaque fill):
            the animation pauses beneath it and carries on when it goes, whoever shows or hides it. */
        void addCover (juce::Component& cover);

        /** A cover is visible over the whole band. */
        bool isCovered() const;

        /** A fresh random field of streaks, drawn at each recording start. */
        void scatterParticles();

        /** Where the glow is centred, as fractions of the width and height. */
        void setGlowCentre (float fractionX, float fractionY) noexcept;
        juce::Point<float> getGlowCentre() const noexcept { return { glowX, glowY }; }

        /** Seeds the random source and draws the specks anew, for repeatable pictures. */
        void reseed (juce::int64 seed);

        /** One frame of motion (what the timer does before it repaints). */
        void advance();

        float getSweepPhase() const noexcept { return sweepPhase; }
        float getPulsePhase() const noexcept { return pulsePhase; }
        const std::array<Particle, numParticles>& getParticles() const noexcept { return particles; }
        const std::array<Glint, numGlints>& getGlints() const noexcept { return glints; }
        bool isRunning() const noexcept { return isTimerRunning(); }

        /** The right edge of a sweep's wash: its phase times its speed factor, wrapped into 0..width. */
        static float sweepEdge (float phase, float speedFactor, float width) noexcept;

        void visibilityChanged() override { updateTimer(); }
        void parentHierarchyChanged() override { updateTimer(); }
        void paint (juce::Graphics&) override;

        /** One frame: advance, then repaint the band; under a cover, stop instead. */
        void timerCallback() override;

    private:
        void drawGlints();

        void componentVisibilityChanged (juce::Component&) override { updateTimer(); }
        void componentMovedOrResized (juce::Component&, bool, bool) override { updateTimer(); }
        void componentBeingDeleted (juce::Component&) override;

        bool enabled = true;
        float sweepPhase = 0.0f;
        float pulsePhase = 0.0f;
        float glowX = 0.57f, glowY = 0.5f;
        juce::Random random;
        std::array<Glint, numGlints> glints;
        std::array<Particle, numParticles> particles;
        std::vector<juce::Component::SafePointer<juce::Component>> covers;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderAnimation)
    };
} // namespace tharnly
