#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace tharnly
{
    /** The point at an angle (radians, clockwise from twelve o'clock, as JUCE's rotary sliders count) and
        a radius about a centre. */
    inline juce::Point<float> pointOnCircle (float cx, float cy, float radius, float angle) noexcept
    {
        return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
    }

    /** An arc about a centre between two such angles, for stroking. */
    inline juce::Path centredArc (float cx, float cy, float radius, float fromAngle, float toAngle)
    {
        juce::Path arc;
        arc.addCentredArc (cx, cy, radius, radius, 0.0f, fromAngle, toAngle, true);
        return arc;
    }
} // namespace tharnly
