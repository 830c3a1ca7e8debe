// Every picture compiled into the plug-in decodes from its bytes with the format and pixel size its users
// are laid out for; the knob cap and the fader thumb are transparent outside their outlines.

#include "BinaryData.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cstring>
#include <map>

namespace tharnly::testing
{
    namespace
    {
        enum class Encoding
        {
            pngRgba,
            pngRgb,
            jpeg
        };

        struct PictureFormat
        {
            Encoding encoding;
            int width, height;
        };

        // Every picture the editor and its drawers draw. A resource missing from this table was embedded by
        // mistake. The gate drawer's two JPEGs go by their roles: the panel rendering and the material strip
        // (the drawer reads the strip by source coordinates, so its size is fixed).
        const std::map<juce::String, PictureFormat>& editorPictures()
        {
            static const std::map<juce::String, PictureFormat> pictures {
                { "header_art_png", { Encoding::pngRgba, 1600, 171 } },
                { "main_evidence_strip_png", { Encoding::pngRgb, 1508, 98 } },
                { "knob_cap_png", { Encoding::pngRgba, 360, 360 } },
                { "fader_thumb_png", { Encoding::pngRgba, 302, 368 } },
                { "drawer_noise_png", { Encoding::pngRgb, 1330, 757 } },
                { "drawer_jitter_png", { Encoding::pngRgb, 900, 442 } },
                { "drawer_filter_png", { Encoding::pngRgb, 900, 442 } },
                { "drawer_tone_png", { Encoding::pngRgb, 900, 442 } },
                { "drawer_quality_png", { Encoding::pngRgb, 900, 442 } },
                { "drawer_stutter_png", { Encoding::pngRgb, 599, 606 } },
                { "gate_delay_nano_backdrop_jpg", { Encoding::jpeg, 860, 544 } },
                { "gate_delay_nano_material_jpg", { Encoding::jpeg, 900, 190 } },
            };
            return pictures;
        }

        // Drawn by the editor itself, so they must be embedded whatever the drawers bring.
        const char* const mainWindowPictures[] = { "header_art_png", "main_evidence_strip_png", "knob_cap_png", "fader_thumb_png" };

        /** The encoding written in the file's own header: PNG signature and IHDR bit depth and colour type, or
            the JPEG start-of-image marker. */
        ::testing::AssertionResult hasEncoding (const juce::uint8* bytes, int size, Encoding expected)
        {
            if (expected == Encoding::jpeg)
            {
                if (size > 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff)
                    return ::testing::AssertionSuccess();
                return ::testing::AssertionFailure() << "no JPEG start-of-image marker";
            }

            constexpr juce::uint8 pngSignature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
            constexpr int ihdrBitDepth = 24, ihdrColourType = 25; // byte offsets from the file's start
            constexpr juce::uint8 colourTypeRgb = 2, colourTypeRgba = 6;
            if (size <= ihdrColourType || std::memcmp (bytes, pngSignature, sizeof (pngSignature)) != 0 || std::memcmp (bytes + 12, "IHDR", 4) != 0)
                return ::testing::AssertionFailure() << "not a PNG with an IHDR chunk first";

            const auto wantedColourType = expected == Encoding::pngRgba ? colourTypeRgba : colourTypeRgb;
            if (bytes[ihdrBitDepth] != 8 || bytes[ihdrColourType] != wantedColourType)
                return ::testing::AssertionFailure() << "bit depth " << (int) bytes[ihdrBitDepth] << ", colour type " << (int) bytes[ihdrColourType] << " (wanted 8 and " << (int) wantedColourType << ")";
            return ::testing::AssertionSuccess();
        }

        juce::Image decode (const char* resource)
        {
            int size = 0;
            const auto* data = BinaryData::getNamedResource (resource, size);
            return data == nullptr ? juce::Image() : juce::ImageFileFormat::loadFrom (data, (size_t) size);
        }
    } // namespace

    TEST (EmbeddedArtwork, EveryPictureDecodesInItsFormatAndSize)
    {
        for (const auto* resource : mainWindowPictures)
        {
            int size = 0;
            EXPECT_NE (BinaryData::getNamedResource (resource, size), nullptr) << resource << " is not embedded";
        }

        for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        {
            const juce::String resource (BinaryData::namedResourceList[i]);
            SCOPED_TRACE (resource);
            const auto expected = editorPictures().find (resource);
            ASSERT_NE (expected, editorPictures().end()) << "embedded, but nothing draws it";

            // The file it was made from is the resource name with its last underscore turned into a dot.
            const auto fileName = resource.upToLastOccurrenceOf ("_", false, false) + "." + resource.fromLastOccurrenceOf ("_", false, false);
            EXPECT_EQ (juce::String (BinaryData::getNamedResourceOriginalFilename (resource.toRawUTF8())), fileName);

            int size = 0;
            const auto* bytes = reinterpret_cast<const juce::uint8*> (BinaryData::getNamedResource (resource.toRawUTF8(), size));
            ASSERT_NE (bytes, nullptr);
            EXPECT_TRUE (hasEncoding (bytes, size, expected->second.encoding));

            const auto image = decode (resource.toRawUTF8());
            ASSERT_TRUE (image.isValid());
            EXPECT_EQ (image.getWidth(), expected->second.width);
            EXPECT_EQ (image.getHeight(), expected->second.height);
            EXPECT_EQ (image.hasAlphaChannel(), expected->second.encoding == Encoding::pngRgba);
        }
    }

    TEST (EmbeddedArtwork, CapAndThumbAreTransparentOutsideTheirOutlines)
    {
        // The knob cap is a disc: its corners lie outside it. The fader thumb is a rounded rectangle: its
        // very corner pixels lie outside the rounding. Both are opaque in the middle.
        for (const auto* resource : { "knob_cap_png", "fader_thumb_png" })
        {
            SCOPED_TRACE (resource);
            const auto image = decode (resource);
            ASSERT_TRUE (image.hasAlphaChannel());
            const auto right = image.getWidth() - 1, bottom = image.getHeight() - 1;
            for (const auto& corner : { juce::Point<int> (0, 0), { right, 0 }, { 0, bottom }, { right, bottom } })
                EXPECT_EQ (image.getPixelAt (corner.x, corner.y).getAlpha(), 0) << corner.toString();
            EXPECT_EQ (image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2).getAlpha(), 255);
        }
    }
} // namespace tharnly::testing
