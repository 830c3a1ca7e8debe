/*
 * Shows a tone model box, an amount knob and a needle meter that is drawn by hand over the panel
 * picture. The level to show arrives in meterTargetDb; each timer tick moves meterDisplayDb part
 * of the way there and asks for a repaint of the meter window alone. Painting turns the displayed
 * level into an angle and strokes the needle from its pivot, clipped to that same window. The
 * meter's geometry is fixed to the panel's size, so a new panel picture needs new numbers here.
 */
#include "editor/drawers/ToneDrawer.h"

#include "editor/look/KnobGeometry.h"
#include "processor/Parameters.h"

#include <BinaryData.h>

#include <cmath>

namespace tharnly
{
    namespace
    {
        const DrawerPanelStyle tonePanel { 860, 422, 10.0f, juce::Colour (0xff05080d), BinaryData::drawer_tone_png, BinaryData::drawer_tone_pngSize };

        const ChoiceColours modelColours { juce::Colour (0xff0c1826), juce::Colour (0xff86cdec), juce::Colour (0xff37688a), juce::Colour (0xff86cdec),
                                           juce::Colour (0xff0b141f), juce::Colour (0xffb6e2f5), juce::Colour (0xff255877), std::nullopt };
        const juce::Colour valueTextColour (0xff9fe0f5);

        // The needle's scale: level in VU decibels to degrees from straight up.
        struct ScalePoint
        {
            float db, degrees;
        };
        // The levels must rise strictly from entry to entry: the lookup takes the first entry at
        // or above the level and divides by the gap to the one before.
        constexpr ScalePoint needleScale[] = { { -20.0f, -41.4f }, { -10.0f, -28.0f }, { -7.0f, -22.0f }, { -5.0f, -17.0f }, { -3.0f, -11.0f },
                                               { 0.0f, 0.0f },     { 1.0f, 16.0f },    { 2.0f, 30.0f },   { 3.0f, 41.4f } };

        // Meter geometry relative to the panel (x in units, y as shares of the panel's height).
        constexpr float windowLeft = 411.08f, windowRight = 688.0f, windowTopShare = 0.268f, windowBottomShare = 0.492f;
        // On the 422 unit panel the pivot lies at about y 298, below the window's bottom at about
        // 208. A needle pointing straight up reaches y 114, just inside the window's top at 113.
        constexpr float pivotX = 559.0f, pivotYShare = 0.706f, needleLengthShare = 0.435f;

        const juce::Colour needleShadow (0x50000000), needleColour (0xf00e0c0a);
        constexpr float needleShadowWidth = 2.6f, needleWidth = 2.2f;

        // Rising is faster than falling; a step this small does not move the needle at all.
        constexpr float riseEasing = 0.35f, fallEasing = 0.22f, smallestStep = 0.02f;
    } // namespace

    ToneDrawer::ToneDrawer (juce::AudioProcessorValueTreeState& state)
        : DrawerFrame (tonePanel)
    {
        startTimer (timerMs);

        addChoiceBox (modelBox, toneModelItems(), modelColours, knobLaf);

        knobLaf.overlayMode = true;
        knobLaf.pointerLength = 0.58f;
        knobLaf.ringRadius = 0.80f;
        knobLaf.ringWidth = 0.17f;
        addKnob (amountKnob, knobLaf, valueTextColour, true);

        bindings.bind (state, controls());
        addCloseButton (closeButton);
    }

    ToneDrawer::~ToneDrawer()
    {
        // The timer stops before anything is taken apart, so no tick can ask for a repaint of a
        // drawer that is going away.
        stopTimer();
        releaseLooks();
    }

    std::vector<DrawerControl> ToneDrawer::controls()
    {
        return {
            { closeButton, { 714, 36, 107, 38 }, nullptr },
            { modelBox, { 70, 153, 251, 41 }, "toneModel" },
            { amountKnob, { 101, 202, 130, 182 }, "toneAmount" },
        };
    }

    void ToneDrawer::resized()
    {
        placeControls (controls());
    }

    float ToneDrawer::needleAngleDegrees (float levelDb) noexcept
    {
        // A level that is not a number rests the needle on its left stop.
        if (! std::isfinite (levelDb) || levelDb <= needleScale[0].db)
            return needleScale[0].degrees;

        // Straight lines join the scale's points. For 1.5 dB the entries at 1 and 2 apply, giving
        // 16 + 0.5 * (30 - 16) = 23 degrees.
        for (size_t i = 1; i < std::size (needleScale); ++i)
        {
            const auto& below = needleScale[i - 1];
            const auto& above = needleScale[i];
            if (levelDb <= above.db)
                return below.degrees + (levelDb - below.db) / (above.db - below.db) * (above.degrees - below.degrees);
        }
        // Levels above 3 dB hold the needle at the right stop, 41.4 degrees.
        return needleScale[std::size (needleScale) - 1].degrees;
    }

    juce::Rectangle<int> ToneDrawer::meterWindow() const noexcept
    {
        const auto origin = panelOrigin().toFloat();
        const auto height = (float) style.height;
        const auto left = origin.x + windowLeft, top = origin.y + windowTopShare * height;
        // The casts drop fractions: with the panel at the origin the window is 411, 113, 276, 94.
        // Painting clips to this same rectangle, so a repaint of it covers every pixel the needle
        // can touch.
        return { (int) left, (int) top, (int) ((origin.x + windowRight) - left), (int) ((origin.y + windowBottomShare * height) - top) };
    }

    juce::Point<float> ToneDrawer::needlePivot() const noexcept
    {
        const auto origin = panelOrigin().toFloat();
        return { origin.x + pivotX, origin.y + pivotYShare * (float) style.height };
    }

    float ToneDrawer::needleLength() const noexcept
    {
        return needleLengthShare * (float) style.height;
    }

    void ToneDrawer::timerCallback()
    {
        const auto shown = meterDisplayDb, target = meterTargetDb;
        // An infinite or NaN target leaves the needle where it is and never enters meterDisplayDb,
        // where a NaN would spoil every later step.
        if (! std::isfinite (target))
            return;

        // Each tick covers a share of the remaining gap: from -20 towards 0 the first rise is 20 *
        // 0.35 = 7, to -13, while from 0 towards -20 the first fall is 4.4.
        const auto next = shown + (target - shown) * (target > shown ? riseEasing : fallEasing);
        if (std::abs (next - shown) <= smallestStep)
            return;

        // The level moves on even while the drawer is hidden; only the repaint depends on
        // visibility.
        meterDisplayDb = next;

        // Only the meter window changes: the rest of the drawer is not painted again.
        if (isVisible())
            repaint (meterWindow());
    }

    void ToneDrawer::paintOverPanel (juce::Graphics& g)
    {
        juce::Graphics::ScopedSaveState saved (g);
        // The clip hides the needle's lower part, which runs from the pivot up to the window's
        // bottom edge. The saved state lifts the clip again on return.
        g.reduceClipRegion (meterWindow());

        const auto pivot = needlePivot();
        const auto angle = juce::degreesToRadians (needleAngleDegrees (meterDisplayDb));
        const auto tip = pointOnCircle (pivot.x, pivot.y, needleLength(), angle);

        const auto stroke = [&] (juce::Point<float> offset, juce::Colour colour, float width)
        {
            juce::Path needle;
            needle.startNewSubPath (pivot + offset);
            needle.lineTo (tip + offset);
            g.setColour (colour);
            g.strokePath (needle, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        };
        // The shadow goes first, one unit right and down, so that the needle covers it where they
        // overlap.
        stroke ({ 1.0f, 1.0f }, needleShadow, needleShadowWidth);
        stroke ({}, needleColour, needleWidth);
    }
} // namespace tharnly
