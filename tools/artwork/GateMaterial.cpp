// The gate drawer's material strip: dark, warm brushed steel with a fine grain and a few faint scratches.
// The drawer squeezes its middle band into the caption band under the echo knobs, and the painted
// fallback panel lays it over its own grain, so it carries no shading of its own: the brushing runs along
// x and survives being squeezed in height.

#include "GateMaterial.h"

#include "ArtworkKit.h"
#include "ArtworkRegistry.h"

namespace tharnly::artwork
{
    namespace
    {
        // One pixel a unit; the drawer reads the strip by source coordinates, so its size is fixed.
        constexpr int pixelWidth = 900, pixelHeight = 190;
        constexpr int scratches = 26;
    } // namespace

    juce::Image drawGateMaterial()
    {
        DesignCanvas canvas (pixelWidth, pixelHeight, (float) pixelWidth, (float) pixelHeight, false);
        juce::Path whole;
        whole.addRectangle (canvas.area());
        fillWithSurface (canvas, whole, brushedMetal (canvas, { juce::Colour (0xff1a150f), 0.34f, 90.0f, 0.05f }, 4409));
        canvas.drawPixelImage (grain (canvas, 0.07f, 4410));

        // Scratches along the brushing, a little off it, light and thin.
        auto& g = canvas.graphics();
        juce::Random random (4411);
        for (int i = 0; i < scratches; ++i)
        {
            const auto x = random.nextFloat() * (float) pixelWidth, y = random.nextFloat() * (float) pixelHeight;
            const auto length = 20.0f + 70.0f * random.nextFloat();
            const auto slant = (random.nextFloat() - 0.5f) * 0.12f;
            g.setColour (juce::Colour (0xffd8c28e).withAlpha (0.04f + 0.07f * random.nextFloat()));
            g.drawLine (x, y, x + length, y + slant * length, 0.5f);
        }
        return canvas.finish();
    }

    THARNLY_ARTWORK ("gate_delay_nano_material.jpg", drawGateMaterial);
} // namespace tharnly::artwork
