#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace tharnly
{
    /**
        A drawing that never changes, kept as an image at the pixel scale it is shown at, so a paint is a
        plain copy. It is drawn again only when the scale or the size changes. Give it the whole of a
        component from its origin, so the copy lands on whole device pixels.
    */
    class DeviceImageCache
    {
    public:
        template <typename Render>
        void paint (juce::Graphics& g, int width, int height, Render&& render)
        {
            if (width <= 0 || height <= 0)
                return;

            const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
            const auto pixelWidth = juce::jmax (1, juce::roundToInt ((float) width * scale));
            const auto pixelHeight = juce::jmax (1, juce::roundToInt ((float) height * scale));

            if (! image.isValid() || image.getWidth() != pixelWidth || image.getHeight() != pixelHeight || drawnWidth != width || drawnHeight != height)
            {
                image = juce::Image (juce::Image::ARGB, pixelWidth, pixelHeight, true, juce::SoftwareImageType());
                drawnWidth = width;
                drawnHeight = height;
                juce::Graphics imageGraphics (image);
                imageGraphics.addTransform (juce::AffineTransform::scale ((float) pixelWidth / (float) width, (float) pixelHeight / (float) height));
                render (imageGraphics);
            }

            g.drawImageTransformed (image, juce::AffineTransform::scale ((float) width / (float) pixelWidth, (float) height / (float) pixelHeight));
        }

        void invalidate() { image = {}; }

    private:
        juce::Image image;
        int drawnWidth = 0, drawnHeight = 0;
    };
} // namespace tharnly
