#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tharnly::artwork
{
    /** The gate drawer's material strip (900 x 190): the panel rendering prints its echo captions on a band of it. */
    juce::Image drawGateMaterial();
} // namespace tharnly::artwork
