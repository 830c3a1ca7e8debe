/*
 * Walks the chunks of a RIFF WAV until it has both the format and the position of the audio, then
 * offers that audio again behind a freshly written header. readWavLayout has to succeed first,
 * because the stream from createPlainWavStream takes its header, its length and its source offset
 * from the filled layout without checking them again. That stream keeps the header in memory and
 * fetches frames from the source on demand, so one read position runs across both parts.
 */
#include "vault/WavLayout.h"

#include <cstring>

namespace tharnly::vault
{
    namespace
    {
        /** Bytes of the RIFF header ("RIFF", size, "WAVE") and of a chunk header (ID, size). */
        constexpr juce::int64 riffHeaderBytes = 12;
        constexpr juce::int64 chunkHeaderBytes = 8;

        /** The plain format takes 16 bytes, the extensible one 40; anything beyond this is not a format. */
        constexpr juce::uint32 smallestFormatBytes = 16;
        constexpr juce::uint32 extensibleFormatBytes = 40;
        constexpr juce::uint32 largestFormatBytes = 1024;

        /** Far more chunks than any recorder writes before its audio. */
        constexpr int mostChunksBeforeAudio = 1024;

        /** Format tags: integer PCM, IEEE float, and the extensible form that names one of them by a GUID. */
        constexpr int pcmTag = 1;
        constexpr int floatTag = 3;
        constexpr int extensibleTag = 0xfffe;

        /** Sub-format GUIDs of the extensible form, as stored (little-endian fields): PCM, float and the
            ambisonic form of PCM, the three JUCE reads. */
        constexpr unsigned char pcmGuid[16] = { 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
        constexpr unsigned char floatGuid[16] = { 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
        constexpr unsigned char ambisonicGuid[16] = { 0x01, 0x00, 0x00, 0x00, 0x21, 0x07, 0xd3, 0x11, 0x86, 0x44, 0xc8, 0xc1, 0xca, 0x00, 0x00, 0x00 };
        // The GUID takes bytes 24 to 39 of the format, which is why the extensible form needs all
        // 40 bytes.
        constexpr int guidOffset = 24;

        // A short read counts as failure, so callers never interpret a partly filled buffer.
        bool readBytes (juce::InputStream& stream, juce::int64 position, void* dest, int bytes)
        {
            return stream.setPosition (position) && stream.read (dest, bytes) == bytes;
        }

        // Compares exactly four bytes, since stored IDs have no terminator; shorter names need
        // their padding space, as in "fmt ".
        bool isChunk (const char* id, const char* name) noexcept
        {
            return std::memcmp (id, name, 4) == 0;
        }

        /** Checks the format chunk and fills in the layout's channels, rate and sample size. */
        bool readFormat (WavLayout& layout)
        {
            // The caller has already made sure of at least 16 bytes, so the fixed fields, which
            // end at byte 15, can be read before the size is looked at.
            const auto* bytes = static_cast<const char*> (layout.format.getData());
            const auto size = layout.format.getSize();
            const auto tag = (int) juce::ByteOrder::littleEndianShort (bytes);
            layout.numChannels = (int) juce::ByteOrder::littleEndianShort (bytes + 2);
            // Going through a signed integer turns a rate with its top bit set into a negative
            // number, which the last check here rejects along with zero.
            layout.sampleRate = (double) (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);
            layout.bitsPerSample = (int) juce::ByteOrder::littleEndianShort (bytes + 14);

            auto isFloat = tag == floatTag;
            if (tag == extensibleTag)
            {
                // Must come before the GUID comparison, which would otherwise read past the end of
                // a shorter block.
                if (size < extensibleFormatBytes)
                    return false;
                const auto* guid = bytes + guidOffset;
                isFloat = std::memcmp (guid, floatGuid, sizeof (floatGuid)) == 0;
                if (! isFloat && std::memcmp (guid, pcmGuid, sizeof (pcmGuid)) != 0 && std::memcmp (guid, ambisonicGuid, sizeof (ambisonicGuid)) != 0)
                    return false;
            }
            else if (tag != pcmTag && tag != floatTag)
            {
                return false;
            }

            const auto bits = layout.bitsPerSample;
            // Only whole-byte sample sizes pass, and at least one channel is required below, so
            // bytesPerFrame() is at least 1 (mono, 8 bits) and readWavLayout can divide by it.
            const auto bitsOk = isFloat ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            return bitsOk && layout.numChannels >= 1 && layout.numChannels <= mostWavChannels && layout.sampleRate > 0.0;
        }

        /** A WAV header in memory followed by frames of a source stream, as one stream. */
        class PlainWavStream : public juce::InputStream
        {
        public:
            PlainWavStream (std::unique_ptr<juce::InputStream> sourceToUse, const WavLayout& layout)
                : source (std::move (sourceToUse)), dataStart (layout.dataStart)
            {
                const auto formatBytes = (juce::uint32) layout.format.getSize();
                const auto formatPad = formatBytes & 1u;
                const auto dataBytes = layout.numFrames * layout.bytesPerFrame();
                // The data size came from a 32-bit field, but adding the headers can exceed 32
                // bits, hence the cap. With a 16-byte format and 1000 data bytes this gives 4 + 8
                // + 16 + 0 + 8 + 1000 = 1036, which is 8 less than the whole stream of 44 + 1000
                // bytes.
                const auto riffBytes = juce::jmin ((juce::int64) 0xffffffff, 4 + chunkHeaderBytes + formatBytes + formatPad + chunkHeaderBytes + dataBytes);

                juce::MemoryOutputStream out (header, false);
                out.write ("RIFF", 4);
                out.writeInt ((int) (juce::uint32) riffBytes);
                out.write ("WAVEfmt ", 8);
                out.writeInt ((int) formatBytes);
                out << layout.format;
                // The pad byte counts towards the RIFF size but not towards the format chunk's own
                // size.
                if (formatPad != 0)
                    out.writeByte (0);
                out.write ("data", 4);
                out.writeInt ((int) (juce::uint32) dataBytes);
                // Flushing trims the block to the bytes written; header.getSize() is relied on
                // from here on as the exact header length.
                out.flush();
                total = (juce::int64) header.getSize() + dataBytes;
            }

            juce::int64 getTotalLength() override { return total; }
            bool isExhausted() override { return position >= total; }
            juce::int64 getPosition() override { return position; }

            // Clamps to the stream and returns false when it had to. Moving exactly to the end
            // succeeds.
            bool setPosition (juce::int64 newPosition) override
            {
                position = juce::jlimit ((juce::int64) 0, total, newPosition);
                return position == newPosition;
            }

            // One call can deliver the rest of the header and the first frames together. The
            // result may be less than was asked for, and is 0 at the end or for a count of zero or
            // below.
            int read (void* destBuffer, int maxBytesToRead) override
            {
                auto* dest = static_cast<char*> (destBuffer);
                auto remaining = (juce::int64) juce::jmax (0, maxBytesToRead);
                const auto headerBytes = (juce::int64) header.getSize();
                int done = 0;

                if (position < headerBytes && remaining > 0)
                {
                    const auto count = (int) juce::jmin (remaining, headerBytes - position);
                    std::memcpy (dest, static_cast<const char*> (header.getData()) + position, (size_t) count);
                    position += count;
                    done += count;
                    remaining -= count;
                }

                // Keeps the read inside the whole frames, so chunks that follow the audio in the
                // source are never delivered. If the header part used up the request, nothing
                // remains and the source is not touched.
                remaining = juce::jmin (remaining, total - position);
                if (remaining > 0)
                {
                    // The source is positioned before every read, so its own position need not be
                    // kept between calls. With a 44-byte header and audio at 100, position 144
                    // here is position 200 in the source.
                    const auto got = source->setPosition (dataStart + position - headerBytes) ? source->read (dest + done, (int) remaining) : 0;
                    if (got <= 0)
                        total = position; // the file ended early: so does this stream
                    else
                    {
                        position += got;
                        done += got;
                    }
                }
                return done;
            }

        private:
            std::unique_ptr<juce::InputStream> source;
            juce::MemoryBlock header;
            // Both total and position count from the start of the new header, while dataStart is a
            // position in the source.
            juce::int64 dataStart = 0, total = 0, position = 0;
        };
    } // namespace

    bool readWavLayout (juce::InputStream& stream, WavLayout& layout)
    {
        // Clears results of an earlier call. After a false return the layout may be partly filled
        // and is not to be used.
        layout = {};
        const auto length = stream.getTotalLength();
        char riff[riffHeaderBytes] = {};
        if (length < riffHeaderBytes || ! readBytes (stream, 0, riff, (int) riffHeaderBytes)
            || ! isChunk (riff, "RIFF") || ! isChunk (riff + 8, "WAVE"))
            return false;

        auto haveFormat = false, haveData = false;
        juce::int64 dataBytes = 0;
        auto position = riffHeaderBytes;
        // Accepts the two chunks in either order and stops once both are found. Reaching the chunk
        // limit just ends the loop; the check after it then fails.
        for (int chunk = 0; chunk < mostChunksBeforeAudio && ! (haveFormat && haveData); ++chunk)
        {
            char header[chunkHeaderBytes] = {};
            // The difference is negative when a pad byte would lie beyond the end of the stream,
            // and this comparison catches that too.
            if (length - position < chunkHeaderBytes || ! readBytes (stream, position, header, (int) chunkHeaderBytes))
                return false;

            const auto size = juce::ByteOrder::littleEndianInt (header + 4);
            const auto contentStart = position + chunkHeaderBytes;
            if ((juce::int64) size > length - contentStart)
                return false; // it claims more than the file holds

            // The first chunk of each kind counts; a repeated one is skipped like any unknown
            // chunk.
            if (isChunk (header, "fmt ") && ! haveFormat)
            {
                // Checked before allocating, so the size field cannot ask for a large block.
                if (size < smallestFormatBytes || size > largestFormatBytes)
                    return false;
                layout.format.setSize (size);
                if (! readBytes (stream, contentStart, layout.format.getData(), (int) size))
                    return false;
                haveFormat = true;
            }
            else if (isChunk (header, "data") && ! haveData)
            {
                layout.dataStart = contentStart;
                dataBytes = (juce::int64) size;
                haveData = true;
            }

            // For example, a chunk at 12 with 5 bytes of content puts the next one at 12 + 8 + 5 +
            // 1 = 26.
            position = contentStart + (juce::int64) size + (juce::int64) (size & 1u); // odd chunks carry a pad byte
        }

        // readFormat runs last because it needs the stored format, and it sets the fields that
        // bytesPerFrame() uses below.
        if (! haveFormat || ! haveData || ! readFormat (layout))
            return false;
        // Rounds down, dropping an incomplete last frame: 1000 bytes at 6 per frame give 166
        // frames. An empty data chunk gives 0 frames and still succeeds.
        layout.numFrames = dataBytes / layout.bytesPerFrame();
        return true;
    }

    std::unique_ptr<juce::InputStream> createPlainWavStream (std::unique_ptr<juce::InputStream> source, const WavLayout& layout)
    {
        // The new stream owns the source. The layout is only used during construction and need not
        // outlive this call.
        return std::make_unique<PlainWavStream> (std::move (source), layout);
    }
} // namespace tharnly::vault
