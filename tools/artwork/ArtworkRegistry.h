#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tharnly::artwork
{
    /** One picture the tool draws: the file it is written to under resources/ and the function that draws it.
        A ".png" is written as PNG (RGBA when the image has alpha, else RGB), a ".jpg" as JPEG. */
    struct Artwork
    {
        const char* fileName;
        juce::Image (*draw)();
    };

    /** Every picture registered by the files of this tool, in registration order. */
    std::vector<Artwork>& registeredArtwork();

    struct ArtworkRegistration
    {
        ArtworkRegistration (const char* fileName, juce::Image (*draw)()) { registeredArtwork().push_back ({ fileName, draw }); }
    };
} // namespace tharnly::artwork

/** Registers a picture from its own source file: THARNLY_ARTWORK ("header_art.png", drawHeaderArt). */
#define THARNLY_ARTWORK(fileName, drawFunction) \
    static const ::tharnly::artwork::ArtworkRegistration JUCE_JOIN_MACRO (artworkRegistration, __LINE__) (fileName, drawFunction)
