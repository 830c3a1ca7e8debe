#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tharnly
{
    /** The editor's font: the platform's default monospaced face at a height in design units, measured
        with the legacy typeface metrics. styleFlags is juce::Font::plain or juce::Font::bold. */
    inline juce::Font monoFont (float height, int styleFlags = juce::Font::plain)
    {
        return juce::Font (juce::Font::getDefaultMonospacedFontName(), height, styleFlags);
    }

    /** The default sans-serif face, built the same way (the section drawers' combo boxes use it). */
    inline juce::Font sansFont (float height, int styleFlags = juce::Font::plain)
    {
        return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, styleFlags);
    }
} // namespace tharnly
