#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tharnly::vault
{
    /**
        What the vault needs of a WAV file, read from its RIFF header and its "fmt " and "data" chunks
        with every size checked against the stream's real length. Other chunks are skipped unread: JUCE's
        reader trusts the sizes and counts inside metadata chunks, so it is only ever shown the plain
        stream of createPlainWavStream.
    */
    struct WavLayout
    {
        juce::MemoryBlock format; // the "fmt " chunk's content as stored
        int numChannels = 0;
        int bitsPerSample = 0;
        double sampleRate = 0.0;
        juce::int64 dataStart = 0; // stream position of the first frame
        juce::int64 numFrames = 0;

        int bytesPerFrame() const noexcept { return numChannels * bitsPerSample / 8; }
    };

    /** Most channels a file may have; JUCE's reader never finishes a frame wider than its 5760-byte buffer. */
    inline constexpr int mostWavChannels = 64;

    /**
        Reads the layout of a RIFF WAV stream: integer PCM of 8, 16, 24 or 32 bits or 32-bit float, in
        the plain or the extensible format. False for anything else, for a chunk that claims more than
        the stream holds, and for a header that never reaches its audio.
    */
    bool readWavLayout (juce::InputStream& stream, WavLayout& layout);

    /**
        A minimal WAV holding only the layout's format and its whole frames: the header is made in memory,
        the frames are read from the source when asked for.
    */
    std::unique_ptr<juce::InputStream> createPlainWavStream (std::unique_ptr<juce::InputStream> source, const WavLayout& layout);
} // namespace tharnly::vault
