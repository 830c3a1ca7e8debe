/*
 * Keeps a slider on a list of marked values and supplies two such lists. A proposed value goes to
 * the nearest tick, while a wheel notch looks up the next tick in its direction and sets it inside
 * a short drag gesture. Both paths read the same tick list and switch; with the switch off or the
 * list empty the slider behaves as a plain one.
 */
#include "editor/look/SnapSlider.h"

#include <cmath>

namespace tharnly
{
    double SnapSlider::snapValue (double attemptedValue, DragMode)
    {
        // The early return also protects front() below, which needs at least one tick.
        if (! snapEnabled || ticks.empty())
            return attemptedValue;

        // The nearest tick; on a tie the earlier one.
        const auto* nearest = &ticks.front();
        for (const auto& tick : ticks)
            if (std::abs (attemptedValue - tick.value) < std::abs (attemptedValue - nearest->value))
                nearest = &tick;

        return nearest->value;
    }

    double SnapSlider::nextTick (double value, int direction) const
    {
        // Ticks within this of the value count as the value itself.
        constexpr double sameTick = 1.0e-6;
        auto next = value;
        for (const auto& tick : ticks)
        {
            const auto beyond = direction > 0 ? tick.value > value + sameTick : tick.value < value - sameTick;
            // next still equal to value means nothing has been found yet, so the first tick beyond
            // it is taken whatever its distance; later ones must lie closer. The ticks therefore
            // need no sorting: going up from 3.4 among 7, 4 and 5, next becomes 7, then 4, and
            // stays there.
            const auto nearer = next == value || (direction > 0 ? tick.value < next : tick.value > next);
            if (beyond && nearer)
                next = tick.value;
        }
        return next;
    }

    void SnapSlider::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
    {
        if (! snapEnabled || ticks.empty() || ! isEnabled() || ! isScrollWheelEnabled())
        {
            juce::Slider::mouseWheelMove (event, wheel);
            return;
        }

        // The window system may deliver one notch twice; a held button means a drag, not a scroll.
        if (event.eventTime == lastWheelTime || event.mods.isAnyMouseButtonDown())
            return;
        lastWheelTime = event.eventTime;

        const auto amount = (std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY) * (wheel.isReversed ? -1.0f : 1.0f);
        if (amount == 0.0f)
            return;

        const auto target = juce::jlimit (getMinimum(), getMaximum(), nextTick (getValue(), amount > 0.0f ? 1 : -1));
        // Past the last tick nextTick hands back the value itself, so no empty gesture is sent.
        if (target != getValue())
        {
            const ScopedDragNotification gesture (*this);
            setValue (target, juce::sendNotificationSync);
        }
    }

    std::vector<SnapSlider::Tick> makeSemitoneTicks()
    {
        return { { -24.0, "2OCT", true }, { -12.0, "OCT", true }, { -10.0, "m7", false }, { -7.0, "P5", true },
                 { -5.0, "P4", true },    { -4.0, "M3", false },  { -3.0, "m3", false },   { -2.0, "M2", false },
                 { -1.0, "m2", false },   { 0.0, "ROOT", true },  { 1.0, "m2", false },    { 2.0, "M2", false },
                 { 3.0, "m3", false },    { 4.0, "M3", false },   { 5.0, "P4", true },     { 7.0, "P5", true },
                 { 10.0, "m7", false },   { 12.0, "OCT", true },  { 24.0, "2OCT", true } };
    }

    std::vector<SnapSlider::Tick> makeSpeedRatioTicks()
    {
        return { { -24.0, " 1/4", true }, { -12.0, " 1/2", true }, { -7.0, " 2/3", true }, { 0.0, "  1x", true },
                 { 7.0, " 3/2", true },   { 12.0, "  2x", true },  { 24.0, "  4x", true } };
    }
} // namespace tharnly
