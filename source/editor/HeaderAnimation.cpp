#include "editor/HeaderAnimation.h"

#include <algorithm>
#include <cmath>

namespace tharnly
{
    namespace
    {
        constexpr float twoPi = juce::MathConstants<float>::twoPi;

        // Motion per frame.
        constexpr float sweepStep = 0.4f;  // design units
        constexpr float pulseStep = 0.17f; // radians
        constexpr float respawnBelow = 1.05f, respawnAt = -0.08f; // a streak past the bottom starts again above the top

        // The two sweeps: speed factor and how far down the band each starts (fraction of the height).
        constexpr float sweepFactors[] = { 1.0f, -0.6f };
        constexpr float secondSweepDrop = 0.15f;
        const juce::Colour sweepLight { 0x12ffffff };

        // Streaks: the far layer is fainter, thinner and shorter than the near one.
        struct StreakLayer
        {
            float alphaScale, thickness, lengthScale;
        };
        constexpr StreakLayer farLayer { 0.5f, 0.8f, 0.55f }, nearLayer { 1.0f, 1.1f, 1.0f };
        const juce::Colour streakLight { 0xffbfd4e0 };

        // The glow's opacity swings between 0.14 and 0.34; its radius is a fraction of the band's height.
        constexpr float glowFloor = 0.14f, glowSwing = 0.2f, glowRadiusFraction = 0.6f;
        const juce::Colour glowLight { 0xffe0a050 };

        // Specks: their size in design units, and how their brightness follows the twinkle.
        constexpr float glintWidth = 2.0f, glintHeight = 2.4f;
        constexpr float glintBase = 0.55f, glintSwing = 0.45f, glintGain = 1.7f;
        const juce::Colour glintLight { 0xffe8b060 };

        // Nothing is drawn into a band smaller than this (design units).
        constexpr float smallestSide = 4.0f;

        /** A value in [low, low + span) from the next random number. */
        float randomIn (juce::Random& random, float low, float span)
        {
            return low + span * random.nextFloat();
        }
    } // namespace

    HeaderAnimation::HeaderAnimation()
    {
        setInterceptsMouseClicks (false, false);
        drawGlints();
    }

    HeaderAnimation::~HeaderAnimation()
    {
        stopTimer();
        for (auto& cover : covers)
            if (cover != nullptr)
                cover->removeComponentListener (this);
    }

    void HeaderAnimation::addCover (juce::Component& cover)
    {
        covers.emplace_back (&cover);
        cover.addComponentListener (this);
        updateTimer();
    }

    void HeaderAnimation::componentBeingDeleted (juce::Component& component)
    {
        component.removeComponentListener (this);
        covers.erase (std::remove (covers.begin(), covers.end(), &component), covers.end());
        updateTimer();
    }

    bool HeaderAnimation::isCovered() const
    {
        // Covers are siblings in front of the band, so their bounds and ours are in the same units.
        return std::any_of (covers.begin(), covers.end(), [this] (const auto& cover) { return cover != nullptr && cover->isVisible() && cover->getBounds().contains (getBounds()); });
    }

    void HeaderAnimation::drawGlints()
    {
        for (auto& glint : glints)
        {
            glint.x = randomIn (random, 0.1f, 0.8f);
            glint.y = randomIn (random, 0.1f, 0.7f);
            glint.size = randomIn (random, 0.05f, 0.1f);
            glint.speed = randomIn (random, 1.5f, 3.0f);
            glint.phase = randomIn (random, 0.0f, twoPi);
        }
    }

    void HeaderAnimation::scatterParticles()
    {
        for (auto& particle : particles)
        {
            particle.x = random.nextFloat();
            particle.y = random.nextFloat();
            particle.length = randomIn (random, 0.1f, 0.16f);
            particle.speed = randomIn (random, 0.035f, 0.05f);
            particle.slant = randomIn (random, 1.6f, 2.2f);
            particle.alpha = randomIn (random, 0.1f, 0.14f);
        }
    }

    void HeaderAnimation::reseed (juce::int64 seed)
    {
        random.setSeed (seed);
        drawGlints();
    }

    void HeaderAnimation::setGlowCentre (float fractionX, float fractionY) noexcept
    {
        glowX = fractionX;
        glowY = fractionY;
    }

    void HeaderAnimation::setAnimationEnabled (bool shouldBeEnabled)
    {
        if (shouldBeEnabled == enabled)
            return;

        enabled = shouldBeEnabled;
        updateTimer();
        repaint();
    }

    void HeaderAnimation::updateTimer()
    {
        if (enabled && recording && isShowing() && ! isCovered())
        {
            if (! isTimerRunning())
                startTimer (frameIntervalMs);
        }
        else
        {
            stopTimer();
        }
    }

    void HeaderAnimation::advance()
    {
        // The sweep phase only grows; the sweeps wrap it into the band themselves.
        sweepPhase += sweepStep;
        pulsePhase += pulseStep;
        if (pulsePhase > twoPi)
            pulsePhase -= twoPi;

        for (auto& particle : particles)
        {
            particle.y += particle.speed;
            if (particle.y > respawnBelow)
            {
                particle.y = respawnAt;
                particle.x = random.nextFloat();
            }
        }
    }

    void HeaderAnimation::timerCallback()
    {
        // A frame already due when a cover came over the band paints nothing beneath it.
        if (isCovered())
        {
            stopTimer();
            return;
        }
        advance();
        repaint();
    }

    float HeaderAnimation::sweepEdge (float phase, float speedFactor, float width) noexcept
    {
        const auto edge = std::fmod (phase * speedFactor, width);
        return edge < 0.0f ? edge + width : edge;
    }

    void HeaderAnimation::paint (juce::Graphics& g)
    {
        if (! enabled || ! recording)
            return;

        const auto w = (float) getWidth();
        const auto h = (float) getHeight();
        if (w < smallestSide || h < smallestSide)
            return;

        // The washes: full light left of their band, fading to nothing at the edge, nothing right of it.
        for (size_t i = 0; i < std::size (sweepFactors); ++i)
        {
            const auto edge = sweepEdge (sweepPhase, sweepFactors[i], w);
            g.setGradientFill (juce::ColourGradient (sweepLight, edge - w / 2.0f, 0.0f, sweepLight.withAlpha ((juce::uint8) 0), edge, 0.0f, false));
            g.fillRect (juce::Rectangle<float> (0.0f, secondSweepDrop * h * (float) i, w, h));
        }

        for (size_t k = 0; k < particles.size(); ++k)
        {
            const auto& particle = particles[k];
            const auto& layer = k < particles.size() / 2 ? farLayer : nearLayer;
            g.setColour (streakLight.withAlpha (particle.alpha * layer.alphaScale));
            const auto x = w * particle.x, y = h * particle.y;
            g.drawLine (x, y, x + particle.slant, y + h * particle.length * layer.lengthScale, layer.thickness);
        }

        const auto glowOpacity = (std::sin (pulsePhase) * 0.5f + 0.5f) * glowSwing + glowFloor;
        const juce::Point<float> glowCentre { w * glowX, h * glowY };
        const auto radius = glowRadiusFraction * h;
        g.setGradientFill (juce::ColourGradient (glowLight.withAlpha (glowOpacity), glowCentre,
                                                 glowLight.withAlpha ((juce::uint8) 0), glowCentre.translated (radius, 0.0f), true));
        g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (glowCentre));

        for (const auto& glint : glints)
        {
            const auto twinkle = std::sin (glint.speed * pulsePhase + glint.phase);
            g.setColour (glintLight.withAlpha ((twinkle * glintSwing + glintBase) * glint.size * glintGain));
            g.fillRect (juce::Rectangle<float> (w * glint.x, h * glint.y, glintWidth, glintHeight));
        }
    }
} // namespace tharnly
