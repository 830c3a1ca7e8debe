/*
 * Draws panel artwork such as plates, screws, lenses, buttons and captions in software, onto one
 * image held by a DesignCanvas. Shapes, offsets and line widths are in design units and the
 * canvas's transform turns them into pixels, while textures and masks are worked out pixel by
 * pixel and laid on unscaled through drawPixelImage. Shadows and bevels share one path: renderMask
 * rasterises a shape, blur softens the result and paintMask lays a colour through it. The larger
 * parts stack these from back to front, so the order of calls within them is the order of the
 * layers. Textures take their randomness from a seed, and finish must be the last call on a
 * canvas.
 */
#include "ArtworkKit.h"

#include "editor/look/MonoFont.h"
#include "editor/look/Palette.h"

#include <cmath>

namespace tharnly::artwork
{
    namespace
    {
        // The light comes from the upper left, mostly from above: a bevel is this much wider on the top and
        // bottom edges than on the sides.
        constexpr float lightSlantX = 0.5f;

        constexpr float pi = juce::MathConstants<float>::pi;

        /** A coverage map of the canvas's pixels, 0..1 per pixel. */
        struct Mask
        {
            int width = 0, height = 0;
            // Stored row by row: a pixel's right neighbour is 1 further on, the one below it width
            // further on. blur hands these two distances to boxPass as strides.
            std::vector<float> values;

            // No range check: x must stay below width and y below height. An x equal to width
            // would land on the first pixel of the next row.
            float& at (int x, int y) { return values[(size_t) (y * width + x)]; }
        };

        // Rasterises with the canvas's own transform, so a mask pixel lies exactly on the canvas
        // pixel of the same position. The offset is in design units: at 2 pixels per unit, { 0,
        // 1.5 } moves the shape down 3 pixels.
        Mask renderMask (const DesignCanvas& canvas, const juce::Path& shape, juce::Point<float> offset = {})
        {
            // Created cleared, so pixels the shape does not touch read as 0.
            juce::Image coverage (juce::Image::SingleChannel, canvas.pixelWidth(), canvas.pixelHeight(), true);
            {
                // The inner block ends the Graphics before the pixels are read below, so the
                // drawing has reached the image by then.
                juce::Graphics g (coverage);
                g.addTransform (canvas.toPixels());
                // A single-channel image keeps just the alpha, so the brush has to be opaque for
                // full coverage to read 255.
                g.setColour (juce::Colours::white);
                g.fillPath (shape, juce::AffineTransform::translation (offset));
            }

            Mask mask { coverage.getWidth(), coverage.getHeight(), {} };
            mask.values.resize ((size_t) (mask.width * mask.height));
            const juce::Image::BitmapData data (coverage, juce::Image::BitmapData::readOnly);
            // One byte per pixel becomes a fraction: 255 gives 1, and an edge pixel at 51 gives
            // 0.2.
            for (int y = 0; y < mask.height; ++y)
                for (int x = 0; x < mask.width; ++x)
                    mask.at (x, y) = *data.getPixelPointer (x, y) / 255.0f;
            return mask;
        }

        /** One box pass along a line of n values spaced `stride` apart (values beyond the ends count as the
            end values, so an edge does not fade in from nothing). */
        void boxPass (float* line, int n, int stride, int radius, std::vector<float>& scratch)
        {
            // The result overwrites the line in place, but the window still needs values already
            // passed, so it reads from this copy. The buffer comes from the caller and is reused
            // from line to line.
            scratch.resize ((size_t) n);
            for (int i = 0; i < n; ++i)
                scratch[(size_t) i] = line[i * stride];

            const auto valueAt = [&] (int i)
            { return scratch[(size_t) juce::jlimit (0, n - 1, i)]; };
            // The window is centred on its value: radius 2 averages 5 values, two on each side and
            // the value itself.
            const auto window = (float) (2 * radius + 1);
            float sum = 0.0f;
            // The sum for index 0. With radius 1 it takes indices -1, 0 and 1, where -1 reads the
            // value at 0.
            for (int i = -radius; i <= radius; ++i)
                sum += valueAt (i);

            for (int i = 0; i < n; ++i)
            {
                line[i * stride] = sum / window;
                // Prepares the sum for i + 1: the value entering on the right is added, the one
                // leaving on the left is taken off.
                sum += valueAt (i + radius + 1) - valueAt (i - radius);
            }
        }

        /** Three box passes each way: close to a Gaussian whose spread is about radiusX and radiusY pixels. */
        void blur (Mask& mask, float radiusX, float radiusY)
        {
            constexpr int passes = 3;
            // Each pass takes a third of the radius, rounded. A radius of 6 pixels gives boxes of
            // radius 2, which together carry a value at most 6 pixels away. Below 1.5 pixels the
            // box rounds to 0 and that axis stays sharp.
            const auto boxX = juce::roundToInt (radiusX / passes);
            const auto boxY = juce::roundToInt (radiusY / passes);
            std::vector<float> scratch;

            for (int pass = 0; pass < passes; ++pass)
            {
                // Rows first: neighbours are 1 apart. The axes are handled separately, so a canvas
                // with different scales across and down can blur each by its own number of pixels.
                if (boxX > 0)
                    for (int y = 0; y < mask.height; ++y)
                        boxPass (&mask.at (0, y), mask.width, 1, boxX, scratch);
                // Columns: each starts at its top pixel and steps a whole row, mask.width values,
                // at a time.
                if (boxY > 0)
                    for (int x = 0; x < mask.width; ++x)
                        boxPass (&mask.at (x, 0), mask.height, mask.width, boxY, scratch);
            }
        }

        // The way back from renderMask: fractions become bytes again, clamped first so that a
        // value slightly outside 0..1 after blurring cannot wrap round.
        juce::Image toImage (const Mask& mask)
        {
            // Not cleared, because the loops below write each pixel.
            juce::Image image (juce::Image::SingleChannel, mask.width, mask.height, false);
            juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < mask.height; ++y)
                for (int x = 0; x < mask.width; ++x)
                    *data.getPixelPointer (x, y) = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (mask.values[(size_t) (y * mask.width + x)] * 255.0f));
            return image;
        }

        // The mask supplies the shape and the colour supplies hue and strength, and their alphas
        // multiply: a mask value of 0.5 with a colour of alpha 0.8 paints at 0.4.
        void paintMask (DesignCanvas& canvas, const Mask& mask, juce::Colour colour)
        {
            auto& g = canvas.graphics();
            g.saveState();
            // Set before drawPixelImage, which fills the mask with the brush it finds on the
            // context. The surrounding save and restore give the caller's brush back.
            g.setColour (colour);
            canvas.drawPixelImage (toImage (mask), true);
            g.restoreState();
        }

        /** Smooth noise along one axis: random values at every `spacing` steps, eased in between. */
        class ValueNoise
        {
        public:
            // The spacing is held to at least 1 step, which also rules out a division by zero. The
            // random phase starts the line somewhere between two knots, so separate lines do not
            // have their knots at the same positions.
            ValueNoise (juce::Random& random, int length, float spacingInSteps)
                : spacing (juce::jmax (1.0f, spacingInSteps))
                , phase (random.nextFloat() * spacing)
            {
                // Enough knots for positions 0 to length - 1 plus the phase. With length 100 and
                // spacing 10 there are 13: position 99 with a phase just under 10 gives t just
                // under 10.9, which reads knots 10 and 11.
                knots.resize ((size_t) (length / spacing) + 3);
                // Knots lie between -1 and 1, so the noise averages about zero and lightens as
                // much as it darkens.
                for (auto& knot : knots)
                    knot = random.nextFloat() * 2.0f - 1.0f;
            }

            // Blends the two knots around the position. With spacing 10 and phase 0, position 2.5
            // gives f = 0.25 and an eased weight of 0.156, so the value stays close to the left
            // knot.
            float at (float position) const
            {
                const auto t = (position + phase) / spacing;
                // Stops at the last knot but one because index + 1 is read too. A position past
                // the end then has f limited to 1 and holds the last knot's value.
                const auto index = juce::jlimit (0, (int) knots.size() - 2, (int) t);
                const auto f = juce::jlimit (0.0f, 1.0f, t - (float) index);
                // The curve is flat at 0 and 1, so the slope does not jump at a knot and no crease
                // shows there.
                const auto eased = f * f * (3.0f - 2.0f * f);
                return knots[(size_t) index] + (knots[(size_t) index + 1] - knots[(size_t) index]) * eased;
            }

        private:
            // The order matters: members are initialised in the order they are declared, and phase
            // is computed from spacing.
            float spacing, phase;
            std::vector<float> knots;
        };

        // Multiplies the base by the brightness, then adds a share of a second colour on top. The
        // default added colour has zero channels and changes nothing. The result is opaque.
        juce::Colour scaled (juce::Colour base, float brightness, juce::Colour added = {}, float addAmount = 0.0f)
        {
            // Clamped before the cast to a byte, which would wrap: 200 at brightness 1.5 is 300
            // and becomes 255, not 44.
            const auto channel = [&] (juce::uint8 b, juce::uint8 a)
            { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt ((float) b * brightness + (float) a * addAmount)); };
            return juce::Colour (channel (base.getRed(), added.getRed()), channel (base.getGreen(), added.getGreen()), channel (base.getBlue(), added.getBlue()));
        }

        /** Where the i-th of n evenly spread marks lies, 0 (first) to 1 (last). */
        float evenShare (int i, int n)
        {
            // Five marks lie at 0, 0.25, 0.5, 0.75 and 1. A single mark sits at the start, which
            // also avoids dividing by n - 1 = 0.
            return n > 1 ? (float) i / (float) (n - 1) : 0.0f;
        }

        // Angles are in radians, clockwise from straight up, with y growing downwards: 0 is above
        // the centre and pi / 2 is to its right.
        juce::Point<float> pointAt (juce::Point<float> centre, float radius, float angle)
        {
            return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
        }

        juce::Path circle (juce::Point<float> centre, float radius)
        {
            juce::Path path;
            path.addEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
            return path;
        }

        juce::Path roundedRectangle (juce::Rectangle<float> area, float corner)
        {
            juce::Path path;
            path.addRoundedRectangle (area, corner);
            return path;
        }
    } // namespace

    //==================================================================================================
    DesignCanvas::DesignCanvas (int pixelWidth, int pixelHeight, float width, float height, bool withAlpha, juce::Colour ground)
        : designWidth (width)
        , designHeight (height)
        , scaleX ((float) pixelWidth / width)
        , scaleY ((float) pixelHeight / height)
        , image (withAlpha ? juce::Image::ARGB : juce::Image::RGB, pixelWidth, pixelHeight, true)
        , context (std::make_unique<juce::Graphics> (image))
    {
        // An RGB image cannot be transparent, so it starts from an opaque ground. A canvas with
        // alpha stays as it was cleared, fully transparent.
        if (! withAlpha)
            context->fillAll (ground);
        // From here on drawing is in design units. The two scales are independent: 1200 pixels
        // over 600 units give 2 across, whatever the scale down is.
        context->addTransform (toPixels());
        context->setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    }

    // The image is placed at the canvas's top left pixel, so it should have the canvas's pixel
    // size to cover it. With fillAlphaWithBrush its alpha acts as a stencil for the current brush;
    // without it the image's own colours are drawn. A clip or opacity set by the caller still
    // applies.
    void DesignCanvas::drawPixelImage (const juce::Image& pixels, bool fillAlphaWithBrush)
    {
        // Undo the design scale: the image then lands pixel on pixel, so nearest-neighbour sampling is exact.
        context->saveState();
        // Applied ahead of the transform already in place, so the two cancel: at 2 pixels per
        // unit, image pixel 10 becomes unit 5 and then pixel 10 again.
        context->addTransform (juce::AffineTransform::scale (1.0f / scaleX, 1.0f / scaleY));
        context->setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        context->drawImageAt (pixels, 0, 0, fillAlphaWithBrush);
        // Brings back the design transform and the high resampling quality set in the constructor.
        context->restoreState();
    }

    juce::Image DesignCanvas::finish()
    {
        // Ending the Graphics completes its drawing before the image is handed out. Nothing can be
        // drawn afterwards, since the context is gone.
        context.reset();
        return image;
    }

    //==================================================================================================
    juce::Image brushedMetal (const DesignCanvas& canvas, const MetalFinish& finish, juce::int64 seed)
    {
        // A line is a pixel row: its own shade, varying slowly along it; neighbouring rows blend a little so a
        // streak is about one and a half pixels wide, as fine brushing looks from a hand's length away.
        constexpr float rowShade = 0.45f, alongRow = 0.75f, rowBlend = 0.3f;

        // One generator feeds the row shades, the streaks and the specks in a fixed order, so the
        // same seed, size and finish give the same picture. An extra draw anywhere changes the
        // values that follow it.
        juce::Random random (seed);
        const auto width = canvas.pixelWidth(), height = canvas.pixelHeight();
        juce::Image surface (juce::Image::RGB, width, height, false);
        juce::Image::BitmapData data (surface, juce::Image::BitmapData::writeOnly);
        // The row above the first one counts as neutral, so the first row is simply its own line
        // at 0.7 strength.
        std::vector<float> previous ((size_t) width, 0.0f), current ((size_t) width);
        // The streak length is given in design units: 40 units at 2 pixels per unit put the
        // noise's knots 80 pixels apart.
        const auto streakPixels = finish.streakLength * canvas.pixelsPerUnitX();

        for (int y = 0; y < height; ++y)
        {
            const auto shade = random.nextFloat() * 2.0f - 1.0f;
            // Fresh noise for each row keeps the streaks of neighbouring rows from lining up.
            // Their only link is the blend below.
            const ValueNoise streak (random, width, streakPixels);
            for (int x = 0; x < width; ++x)
            {
                const auto line = rowShade * shade + alongRow * streak.at ((float) x);
                // previous holds the row above after its own blending, so a row's influence fades
                // step by step: 0.3 in the next row, 0.09 in the one after.
                current[(size_t) x] = (1.0f - rowBlend) * line + rowBlend * previous[(size_t) x];
                const auto speck = random.nextFloat() * 2.0f - 1.0f;
                // Brightness varies round 1: with streaks at 0.1, a value of 0.5 gives 1.05 before
                // the speck is added. The speck stays out of current, so it is not carried into
                // the next row.
                data.setPixelColour (x, y, scaled (finish.base, 1.0f + finish.streaks * current[(size_t) x] + finish.speckle * speck));
            }
            // Exchanges the buffers without copying. The old values left in current are
            // overwritten over the full width by the next row.
            std::swap (previous, current);
        }
        return surface;
    }

    juce::Image spunMetal (const DesignCanvas& canvas, juce::Point<float> centre, const MetalFinish& finish, float sheen, juce::int64 seed)
    {
        // Fine rings about every pixel and a half, a slower swell over streakLength, and the anisotropic
        // sheen: circular grooves reflect along the radius that points at the light (the upper left) and
        // the one opposite it, a narrow core in a wider soft band.
        constexpr float ringSpacingPixels = 1.5f, fineRings = 0.7f, swell = 0.5f;
        // Clockwise from straight up, -pi / 4 points to the upper left. The higher the sharpness,
        // the narrower the streak of light.
        constexpr float lightAngle = -pi / 4.0f, coreSharpness = 24.0f, bandSharpness = 4.0f, coreShare = 0.45f;
        const juce::Colour sheenLight (0xffd8c4a4); // warm light

        juce::Random random (seed);
        const auto width = canvas.pixelWidth(), height = canvas.pixelHeight();
        // The canvas's diagonal: no pixel is further from a centre that lies inside the canvas.
        // For a centre outside it, ValueNoise holds its last value beyond the end.
        const auto maxRadius = std::hypot ((float) width, (float) height);
        const ValueNoise rings (random, (int) maxRadius + 2, ringSpacingPixels);
        const ValueNoise swells (random, (int) maxRadius + 2, finish.streakLength * canvas.pixelsPerUnitX());
        // The centre arrives in design units, whereas the loop measures distances in pixels.
        const auto cx = centre.x * canvas.pixelsPerUnitX(), cy = centre.y * canvas.pixelsPerUnitY();

        juce::Image surface (juce::Image::RGB, width, height, false);
        juce::Image::BitmapData data (surface, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                // Measured from the middle of the pixel, hence the half.
                const auto dx = (float) x + 0.5f - cx, dy = (float) y + 0.5f - cy;
                const auto radius = std::hypot (dx, dy);
                // The arguments are swapped and y negated to give the same clockwise-from-up angle
                // that pointAt uses.
                const auto angle = std::atan2 (dx, -dy);
                // The absolute value gives 1 both towards the light and directly opposite, and 0
                // at right angles to it, so the sheen forms two facing wedges.
                const auto alignment = std::abs (std::cos (angle - lightAngle));
                // The shares add up to 1, so the peak is exactly sheen. At an alignment of 0.9 the
                // core has dropped to about 0.08 and the band to about 0.66, together about 0.4 of
                // the peak.
                const auto light = sheen * (coreShare * std::pow (alignment, coreSharpness) + (1.0f - coreShare) * std::pow (alignment, bandSharpness));
                // Read by radius alone, so each value runs right round the centre as a ring.
                const auto texture = fineRings * rings.at (radius) + swell * swells.at (radius);
                const auto speck = random.nextFloat() * 2.0f - 1.0f;
                // The sheen is added rather than multiplied, so it shows on a dark base as well.
                data.setPixelColour (x, y, scaled (finish.base, 1.0f + finish.streaks * texture + finish.speckle * speck, sheenLight, light));
            }
        }
        return surface;
    }

    // A transparent layer to be laid over finished artwork. The amount is the upper bound of a
    // speck's alpha and belongs in 0..1.
    juce::Image grain (const DesignCanvas& canvas, float amount, juce::int64 seed)
    {
        const juce::Colour lightSpeck (0xfff0dcc0), darkSpeck (0xff000000);
        juce::Random random (seed);
        juce::Image overlay (juce::Image::ARGB, canvas.pixelWidth(), canvas.pixelHeight(), true);
        juce::Image::BitmapData data (overlay, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < overlay.getHeight(); ++y)
        {
            for (int x = 0; x < overlay.getWidth(); ++x)
            {
                // Light and dark specks are equally likely, so the grain hardly shifts the overall
                // brightness. Side and strength are drawn in separate statements, which fixes
                // their order and so the picture for a seed.
                const auto light = random.nextBool();
                // With an amount of 0.2, a strength of 0.5 ends as an alpha of 0.05.
                const auto strength = random.nextFloat();
                // Squared: most specks are faint, a few stand out.
                data.setPixelColour (x, y, (light ? lightSpeck : darkSpeck).withAlpha (amount * strength * strength));
            }
        }
        return overlay;
    }

    // The surface is a texture of the canvas's pixel size, and the shape acts as a window onto it.
    // The texture stays fixed to the canvas, so two shapes filled from one surface show different
    // parts of it.
    void fillWithSurface (DesignCanvas& canvas, const juce::Path& shape, const juce::Image& surface, float opacity)
    {
        auto& g = canvas.graphics();
        g.saveState();
        // Clipped while the design transform is still in force, since the shape is in design
        // units; drawPixelImage undoes the scale just for the image.
        g.reduceClipRegion (shape);
        g.setOpacity (opacity);
        canvas.drawPixelImage (surface);
        g.restoreState();
    }

    //==================================================================================================
    void drawSoftShadow (DesignCanvas& canvas, const juce::Path& shape, juce::Colour colour, float blurRadius, juce::Point<float> offset)
    {
        // The shadow also lies under the shape itself, not just round it, so draw it before the
        // shape is filled.
        auto mask = renderMask (canvas, shape, offset);
        // Converted to pixels for each axis, so the softness has the same size in design units
        // across and down.
        blur (mask, blurRadius * canvas.pixelsPerUnitX(), blurRadius * canvas.pixelsPerUnitY());
        paintMask (canvas, mask, colour);
    }

    void drawInnerShadow (DesignCanvas& canvas, const juce::Path& hole, juce::Colour colour, float blurRadius, juce::Point<float> offset)
    {
        // The surface round the hole, moved by the offset and blurred, seen only inside the hole.
        auto shade = renderMask (canvas, hole, offset);
        // Turns the hole's coverage into that of the surface round it. With a downward offset the
        // inverted mask covers a band at the top of the hole, and that is where the shadow falls.
        for (auto& value : shade.values)
            value = 1.0f - value;
        blur (shade, blurRadius * canvas.pixelsPerUnitX(), blurRadius * canvas.pixelsPerUnitY());

        // Rendered without the offset, because the hole itself does not move.
        const auto inside = renderMask (canvas, hole);
        // The product keeps the shadow off the surface and follows the soft edge: a shade of 0.8
        // on a pixel half inside the hole becomes 0.4.
        for (size_t i = 0; i < shade.values.size(); ++i)
            shade.values[i] *= inside.values[i];
        paintMask (canvas, shade, colour);
    }

    void drawBevel (DesignCanvas& canvas, const juce::Path& shape, float width, juce::Colour light, juce::Colour dark, bool raised)
    {
        // The lit rim is what the shape leaves uncovered when moved away from the light; the dark rim what it
        // leaves when moved towards it. Both are softened a little so corners turn smoothly.
        constexpr float softening = 0.35f;
        // A width of 1.1 moves the shape by { 0.55, 1.1 }, so the side rims come out half as wide
        // as the top and bottom ones.
        const juce::Point<float> shift (lightSlantX * width, width);
        const auto whole = renderMask (canvas, shape);
        // The rim masks start as coverage of the moved shapes; the loop below replaces them with
        // the difference.
        auto upperRim = renderMask (canvas, shape, shift);
        auto lowerRim = renderMask (canvas, shape, -shift);
        for (size_t i = 0; i < whole.values.size(); ++i)
        {
            // Covered by the shape but not by its moved copy gives 1, a rim pixel. The reverse
            // gives -1, which lies outside the shape and is cut to 0.
            upperRim.values[i] = juce::jmax (0.0f, whole.values[i] - upperRim.values[i]);
            lowerRim.values[i] = juce::jmax (0.0f, whole.values[i] - lowerRim.values[i]);
        }

        // In design units: a width of 3 softens by 1.05 units, or 2.1 pixels at 2 pixels per unit,
        // and blur turns that into boxes of radius 1. Narrow bevels fall below blur's smallest box
        // and keep crisp rims.
        const auto soft = softening * width;
        blur (upperRim, soft * canvas.pixelsPerUnitX(), soft * canvas.pixelsPerUnitY());
        blur (lowerRim, soft * canvas.pixelsPerUnitX(), soft * canvas.pixelsPerUnitY());
        for (size_t i = 0; i < whole.values.size(); ++i)
        {
            // Blurring spreads the rims beyond the outline; multiplying by the shape's coverage
            // trims them back to it.
            upperRim.values[i] *= whole.values[i];
            lowerRim.values[i] *= whole.values[i];
        }

        // A sunken shape has the same rims with the colours exchanged: dark above, light below.
        paintMask (canvas, upperRim, raised ? light : dark);
        paintMask (canvas, lowerRim, raised ? dark : light);
    }

    void drawVignette (DesignCanvas& canvas, juce::Rectangle<float> area, float strength)
    {
        // The ends darken over a sixth of the width each, the top and bottom half as much over a fifth of the
        // height.
        constexpr float endShare = 1.0f / 6.0f, edgeShare = 0.2f;
        auto& g = canvas.graphics();
        const auto shade = juce::Colours::black.withAlpha (strength);

        // Full shade at both ends and clear between the two inner stops. On an area 600 wide the
        // darkness fades out over the first and the last 100.
        juce::ColourGradient across (shade, area.getX(), 0.0f, shade, area.getRight(), 0.0f, false);
        across.addColour (endShare, juce::Colours::transparentBlack);
        across.addColour (1.0 - endShare, juce::Colours::transparentBlack);
        g.setGradientFill (across);
        g.fillRect (area);

        const auto halfShade = shade.withMultipliedAlpha (0.5f);
        juce::ColourGradient down (halfShade, 0.0f, area.getY(), halfShade, 0.0f, area.getBottom(), false);
        down.addColour (edgeShare, juce::Colours::transparentBlack);
        down.addColour (1.0 - edgeShare, juce::Colours::transparentBlack);
        g.setGradientFill (down);
        // The second fill lies over the first, so the corners darken most: a strength of 0.4
        // leaves 0.6 of the light, times 0.8, which is 0.48.
        g.fillRect (area);
    }

    //==================================================================================================
    juce::Font captionFont (float height, bool bold, float tracking)
    {
        // Tracking is a fraction of the font's height: 0.1 on a height of 10 adds 1 unit between
        // letters.
        return monoFont (height, bold ? juce::Font::bold : juce::Font::plain).withExtraKerningFactor (tracking);
    }

    namespace
    {
        void drawTextWith (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Rectangle<float> area, juce::Justification justification, const juce::FillType& ink, juce::Point<float> offset)
        {
            // Leaves its fill and font set on the context, so the callers wrap it in saveState and
            // restoreState.
            g.setFillType (ink);
            g.setFont (font);
            g.drawText (text, area + offset, justification, false);
        }
    } // namespace

    void printCaption (DesignCanvas& canvas, const juce::String& text, const juce::Font& font, juce::Rectangle<float> area, juce::Justification justification, const juce::FillType& ink)
    {
        constexpr float shadowDrop = 0.06f, shadowAlpha = 0.55f; // drop as a fraction of the text height
        auto& g = canvas.graphics();
        g.saveState();
        // The shadow goes down first so the ink covers it except along the lower edges. A text
        // height of 20 drops it by 1.2; for small text canvas.hairline() is the least drop.
        drawTextWith (g, text, font, area, justification, juce::Colours::black.withAlpha (shadowAlpha), { 0.0f, juce::jmax (canvas.hairline(), shadowDrop * font.getHeight()) });
        drawTextWith (g, text, font, area, justification, ink, {});
        g.restoreState();
    }

    void engraveCaption (DesignCanvas& canvas, const juce::String& text, const juce::Font& font, juce::Rectangle<float> area, juce::Justification justification, const juce::FillType& ink, float depth)
    {
        constexpr float lipLight = 0.13f, lipDark = 0.8f;
        auto& g = canvas.graphics();
        g.saveState();
        // Light from above catches the lower lip of a groove and leaves the upper one dark. The
        // ink goes on last and hides both copies except for slivers up to depth wide.
        drawTextWith (g, text, font, area, justification, juce::Colours::white.withAlpha (lipLight), { 0.0f, depth });
        drawTextWith (g, text, font, area, justification, juce::Colours::black.withAlpha (lipDark), { 0.0f, -depth });
        drawTextWith (g, text, font, area, justification, ink, {});
        g.restoreState();
    }

    void engraveShape (DesignCanvas& canvas, const juce::Path& shape, const juce::FillType& ink, float depth)
    {
        constexpr float lipLight = 0.14f, lipDark = 0.8f;
        auto& g = canvas.graphics();
        g.saveState();
        // The same lips as in engraveCaption, made by filling moved copies of the path. The ink
        // must come last here too, or the copies would cover it.
        g.setColour (juce::Colours::black.withAlpha (lipDark));
        g.fillPath (shape, juce::AffineTransform::translation (0.0f, -depth));
        g.setColour (juce::Colours::white.withAlpha (lipLight));
        g.fillPath (shape, juce::AffineTransform::translation (0.0f, depth));
        g.setFillType (ink);
        g.fillPath (shape);
        g.restoreState();
    }

    // Top and bottom are positions on the canvas, not sizes, so they have to match the place where
    // the lettering is drawn.
    juce::ColourGradient goldLeaf (float top, float bottom)
    {
        const juce::Colour paleGold (0xfff3dc9c);
        juce::ColourGradient leaf (paleGold, 0.0f, top, Palette::brass, 0.0f, bottom, false);
        // From top 0 to bottom 20 this colour sits at y = 9, a little above the middle.
        leaf.addColour (0.45, Palette::gold);
        return leaf;
    }

    void raiseCaption (DesignCanvas& canvas, const juce::String& text, const juce::Font& font, juce::Rectangle<float> area, juce::Justification justification, const juce::FillType& ink, float height)
    {
        auto& g = canvas.graphics();
        g.saveState();
        // The lettering is turned into a path because the shadow and bevel helpers work on shapes,
        // not on text.
        juce::Path outline;
        juce::GlyphArrangement glyphs;
        // The y given here places the text's baseline at the top of the area, so the glyphs start
        // out too high until they are moved below.
        glyphs.addJustifiedText (font, text, area.getX(), area.getY(), area.getWidth(), justification);
        // Centre the line vertically as drawText would.
        const auto bounds = glyphs.getBoundingBox (0, -1, true);
        // Moves the glyphs by the distance between the two centres: text centred on y = 12 in an
        // area centred on y = 30 goes down by 18.
        glyphs.moveRangeOfGlyphs (0, -1, 0.0f, area.getCentreY() - bounds.getCentreY());
        glyphs.createPath (outline);

        // Scales with the height of the relief: a height of 2 blurs by 3.2 and moves the shadow by
        // { 1, 2 }, away from the light.
        drawSoftShadow (canvas, outline, juce::Colours::black.withAlpha (0.85f), 1.6f * height, { 0.5f * height, height });
        g.setColour (juce::Colours::white.withAlpha (0.22f));
        // A pale copy half the height further up. The ink covers it except along the upper edges,
        // where it reads as a highlight.
        g.fillPath (outline, juce::AffineTransform::translation (0.0f, -0.5f * height));
        g.setFillType (ink);
        g.fillPath (outline);
        // Comes after the ink, since it shades the face of the letters, which the ink would
        // otherwise cover.
        drawBevel (canvas, outline, 0.35f * height, juce::Colours::white.withAlpha (0.35f), juce::Colours::black.withAlpha (0.35f), true);
        g.restoreState();
    }

    //==================================================================================================
    void drawPlate (DesignCanvas& canvas, juce::Rectangle<float> area, float corner, const juce::Image& surface)
    {
        const auto shape = roundedRectangle (area, corner);
        // Goes first because it darkens the plate's own area as well; the surface then hides that
        // part.
        drawSoftShadow (canvas, shape, juce::Colours::black.withAlpha (0.75f), 3.0f, { 0.0f, 1.5f });
        fillWithSurface (canvas, shape, surface);
        drawBevel (canvas, shape, 1.1f, juce::Colours::white.withAlpha (0.16f), juce::Colours::black.withAlpha (0.55f), true);
        auto& g = canvas.graphics();
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        // The stroke is centred on the outline, so half of it lies outside the given area.
        g.strokePath (shape, juce::PathStrokeType (canvas.hairline()));
    }

    void drawRecess (DesignCanvas& canvas, juce::Rectangle<float> area, float corner, juce::Colour floor)
    {
        const auto shape = roundedRectangle (area, corner);
        auto& g = canvas.graphics();
        g.setColour (floor);
        g.fillPath (shape);
        // The shorter side sets how deep the recess looks: a strip 20 high gets a shadow blur of
        // 0.12 * 20 + 1.5 = 3.9.
        const auto depth = juce::jmin (area.getWidth(), area.getHeight());
        // Moved right and down, so the upper and left walls cast the deeper shadow, in keeping
        // with the light.
        drawInnerShadow (canvas, shape, juce::Colours::black.withAlpha (0.85f), 0.12f * depth + 1.5f, { 0.4f, 1.2f });
        drawBevel (canvas, shape, 0.8f, juce::Colours::white.withAlpha (0.12f), juce::Colours::black.withAlpha (0.6f), false);
    }

    float screwAngle (juce::Random& random)
    {
        // Half a turn is enough, because a slot looks the same after turning by pi.
        return random.nextFloat() * pi;
    }

    void drawScrew (DesignCanvas& canvas, juce::Point<float> centre, float radius, float slotAngle)
    {
        auto& g = canvas.graphics();
        // Countersink: a shaded ring a quarter wider than the head.
        const auto sink = circle (centre, 1.25f * radius);
        g.setColour (juce::Colour (0xff0a0806));
        g.fillPath (sink);
        // Drawn as sunken, whereas the head below is raised; the contrast makes the head sit in
        // its hole.
        drawBevel (canvas, sink, 0.15f * radius, juce::Colours::white.withAlpha (0.14f), juce::Colours::black.withAlpha (0.7f), false);

        const auto head = circle (centre, radius);
        drawSoftShadow (canvas, head, juce::Colours::black.withAlpha (0.8f), 0.35f * radius, { 0.15f * radius, 0.3f * radius });
        // A radial gradient whose bright centre lies up and to the left of the head's middle, on
        // the side of the light.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff8a8074), centre.x - 0.5f * radius, centre.y - 0.6f * radius, juce::Colour (0xff2a2622), centre.x + 0.6f * radius, centre.y + 0.7f * radius, true));
        g.fillPath (head);
        drawBevel (canvas, head, 0.12f * radius, juce::Colours::white.withAlpha (0.3f), juce::Colours::black.withAlpha (0.5f), true);

        // Half the slot, in pointAt's sense of angle. A head of radius 10 gets a slot 15.6 long
        // and 2.4 wide.
        const auto along = juce::Point<float> (std::sin (slotAngle), -std::cos (slotAngle)) * (0.78f * radius);
        const juce::Line<float> slot (centre - along, centre + along);
        g.setColour (juce::Colours::white.withAlpha (0.2f));
        const juce::Point<float> lip (0.0f, 0.1f * radius);
        // A pale line slightly thicker than the slot and moved straight down. The dark slot then
        // covers most of it, leaving a lit lower edge whatever way the slot points.
        g.drawLine ({ slot.getStart() + lip, slot.getEnd() + lip }, 0.26f * radius);
        g.setColour (juce::Colour (0xff0c0a08));
        g.drawLine (slot, 0.24f * radius);
    }

    void drawWell (DesignCanvas& canvas, juce::Point<float> centre, float radius)
    {
        auto& g = canvas.graphics();
        // The lip: a chamfer ring round the hole, in shade above and catching the light below.
        constexpr float lipWidth = 1.3f;
        auto lip = circle (centre, radius + lipWidth);
        lip.addPath (circle (centre, radius));
        // With the even-odd rule the area inside both circles counts as outside, so the fill below
        // colours just the ring between them.
        lip.setUsingNonZeroWinding (false);
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.75f), centre.x, centre.y - radius, juce::Colours::white.withAlpha (0.28f), centre.x, centre.y + radius, false));
        g.fillPath (lip);
        const auto hole = circle (centre, radius);
        // The gradient reaches 0.85 of the radius from a centre slightly below the middle. The top
        // of the hole is 1.15 away, beyond its end, and so takes the darkest colour.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff17130f), centre.x, centre.y + 0.15f * radius, juce::Colour (0xff060504), centre.x, centre.y + radius, true));
        g.fillPath (hole);
        drawInnerShadow (canvas, hole, juce::Colours::black.withAlpha (0.9f), 0.3f * radius, { 0.0f, 0.15f * radius });
    }

    void drawTickScale (DesignCanvas& canvas, juce::Point<float> centre, const TickScale& scale)
    {
        auto& g = canvas.graphics();
        for (int i = 0; i < scale.ticks; ++i)
        {
            // With 11 ticks from -2.5 to 2.5 radians, tick 5 has a share of 0.5 and stands
            // straight up. A single tick stands at the start angle.
            const auto share = evenShare (i, scale.ticks);
            const auto angle = scale.startAngle + (scale.endAngle - scale.startAngle) * share;
            // Counted from the first tick: with majorEvery 5, ticks 0, 5 and 10 are major. The
            // first test makes 0 mean no major ticks and keeps the remainder from dividing by
            // zero.
            const auto major = scale.majorEvery > 0 && i % scale.majorEvery == 0;
            // A major tick grows outwards; its inner end stays level with the minor ones.
            const auto outer = scale.outerRadius + (major ? scale.majorExtra : 0.0f);
            g.setColour (major ? scale.major : scale.minor);
            g.drawLine ({ pointAt (centre, scale.innerRadius, angle), pointAt (centre, outer, angle) }, major ? scale.majorWidth : scale.minorWidth);
        }
    }

    void drawScaleLabels (DesignCanvas& canvas, juce::Point<float> centre, float radius, float startAngle, float endAngle, const juce::StringArray& labels, const juce::Font& font, juce::Colour colour)
    {
        for (int i = 0; i < labels.size(); ++i)
        {
            // Spread by the same rule as the ticks. Three labels over the same angles stand at
            // ticks 0, 5 and 10 of an 11-tick scale.
            const auto share = evenShare (i, labels.size());
            const auto at = pointAt (centre, radius, startAngle + (endAngle - startAngle) * share);
            // One text height of slack is added to the width, so the centred label has room on
            // both sides.
            const auto width = font.getStringWidthFloat (labels[i]) + font.getHeight();
            printCaption (canvas, labels[i], font, juce::Rectangle<float> (width, font.getHeight()).withCentre (at), juce::Justification::centred, colour);
        }
    }

    // The straight counterpart of drawTickScale. The radii serve as distances from the line along
    // the normal, so the normal should have length 1; the scale's angles are not used.
    void drawLinearScale (DesignCanvas& canvas, juce::Point<float> from, juce::Point<float> to, juce::Point<float> normal, const TickScale& scale)
    {
        auto& g = canvas.graphics();
        for (int i = 0; i < scale.ticks; ++i)
        {
            const auto share = evenShare (i, scale.ticks);
            const auto at = from + (to - from) * share;
            const auto major = scale.majorEvery > 0 && i % scale.majorEvery == 0;
            const auto outer = scale.outerRadius + (major ? scale.majorExtra : 0.0f);
            g.setColour (major ? scale.major : scale.minor);
            // With the normal { 0, -1 }, an inner radius of 2 and an outer one of 6, the tick runs
            // from 2 to 6 units above the line.
            g.drawLine ({ at + normal * scale.innerRadius, at + normal * outer }, major ? scale.majorWidth : scale.minorWidth);
        }
    }

    void drawLamp (DesignCanvas& canvas, juce::Point<float> centre, float radius, juce::Colour colour, float lit)
    {
        auto& g = canvas.graphics();
        const auto bezel = circle (centre, 1.35f * radius);
        drawSoftShadow (canvas, bezel, juce::Colours::black.withAlpha (0.7f), 0.5f * radius, { 0.0f, 0.25f * radius });
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff5a4a36), centre.x, centre.y - 1.35f * radius, juce::Colour (0xff15110c), centre.x, centre.y + 1.35f * radius, false));
        g.fillPath (bezel);
        drawBevel (canvas, bezel, 0.18f * radius, juce::Colours::white.withAlpha (0.25f), juce::Colours::black.withAlpha (0.6f), true);

        // The glow is a soft shadow in the lamp's own colour, without an offset so that it spreads
        // evenly. It falls on the finished bezel and comes before the glass, which covers its
        // middle. At half light its alpha is 0.3.
        if (lit > 0.0f)
            drawSoftShadow (canvas, circle (centre, radius), colour.withAlpha (0.6f * lit), 1.5f * radius);

        const auto glass = circle (centre, radius);
        const auto dark = mix (colour, juce::Colours::black, 0.82f);
        // Core and edge both depend on lit, so the glass changes gradually with it rather than
        // switching.
        const auto core = mix (dark, colour.brighter (0.6f), lit);
        const auto edge = mix (dark.darker (0.5f), colour.darker (0.3f), lit);
        g.setGradientFill (juce::ColourGradient (core, centre.x - 0.2f * radius, centre.y - 0.25f * radius, edge, centre.x + 0.7f * radius, centre.y + 0.8f * radius, true));
        g.fillPath (glass);
        drawInnerShadow (canvas, glass, juce::Colours::black.withAlpha (0.7f), 0.35f * radius, { 0.0f, 0.15f * radius });
        // The reflection belongs to the glass, not to the light, so it is the same at any value of
        // lit. It sits up and to the left of the middle.
        g.setColour (juce::Colours::white.withAlpha (0.45f));
        g.fillEllipse (centre.x - 0.55f * radius, centre.y - 0.65f * radius, 0.6f * radius, 0.42f * radius);
    }

    void drawLens (DesignCanvas& canvas, juce::Point<float> centre, float radius, juce::Colour tint)
    {
        auto& g = canvas.graphics();
        // Bezel: a dark metal ring a quarter wider than the glass, then a black inner ring.
        const auto bezel = circle (centre, 1.25f * radius);
        drawSoftShadow (canvas, bezel, juce::Colours::black.withAlpha (0.85f), 0.25f * radius, { 0.0f, 0.1f * radius });
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a3c2c), centre.x - 0.4f * radius, centre.y - 1.25f * radius, juce::Colour (0xff120e0a), centre.x + 0.4f * radius, centre.y + 1.25f * radius, false));
        g.fillPath (bezel);
        drawBevel (canvas, bezel, 0.07f * radius, juce::Colours::white.withAlpha (0.28f), juce::Colours::black.withAlpha (0.7f), true);

        // Slightly wider than the glass, so a black rim 0.06 of the radius wide remains visible
        // round it.
        const auto ring = circle (centre, 1.06f * radius);
        g.setColour (juce::Colour (0xff050403));
        g.fillPath (ring);
        drawBevel (canvas, ring, 0.05f * radius, juce::Colours::white.withAlpha (0.12f), juce::Colours::black.withAlpha (0.8f), false);

        const auto glass = circle (centre, radius);
        // A radial gradient: its second point lies on the glass's edge, so the stop added below
        // falls at 0.45 of the radius.
        juce::ColourGradient depth (mix (tint, juce::Colours::black, 0.55f), centre.x, centre.y, mix (tint, juce::Colours::black, 0.93f), centre.x + radius, centre.y, true);
        depth.addColour (0.45, mix (tint, juce::Colours::black, 0.8f));
        g.setGradientFill (depth);
        g.fillPath (glass);
        // Drawn before the rings and reflections, which would otherwise be darkened by it.
        drawInnerShadow (canvas, glass, juce::Colours::black.withAlpha (0.8f), 0.3f * radius, { 0.0f, 0.1f * radius });

        // The coated inner elements show as faint rings; a crescent reflection and a small specular spot.
        g.setColour (tint.withAlpha (0.18f));
        // The sizes are diameters, so the two rings lie at 0.6 and 0.35 of the glass's radius.
        g.drawEllipse (juce::Rectangle<float> (1.2f * radius, 1.2f * radius).withCentre (centre), 0.04f * radius);
        g.setColour (juce::Colour (0xff8fb0c0).withAlpha (0.12f));
        g.drawEllipse (juce::Rectangle<float> (0.7f * radius, 0.7f * radius).withCentre (centre), 0.05f * radius);
        juce::Path crescent;
        // Angles run clockwise from the top in radians, so the arc goes from about 109 to about 20
        // degrees left of straight up, the side facing the light.
        crescent.addCentredArc (centre.x, centre.y, 0.8f * radius, 0.8f * radius, 0.0f, -1.9f, -0.35f, true);
        g.setColour (juce::Colours::white.withAlpha (0.16f));
        g.strokePath (crescent, juce::PathStrokeType (0.09f * radius, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (juce::Colours::white.withAlpha (0.55f));
        g.fillEllipse (juce::Rectangle<float> (0.16f * radius, 0.12f * radius).withCentre (centre + juce::Point<float> (-0.38f * radius, -0.42f * radius)));
    }

    void drawWindow (DesignCanvas& canvas, juce::Rectangle<float> glassArea, float corner, float bezelWidth, juce::Colour tint)
    {
        auto& g = canvas.graphics();
        // Adding the bezel's width to the corner keeps the two outlines parallel: a glass corner
        // of 4 in a bezel of 3 gives an outer corner of 7.
        const auto bezel = roundedRectangle (glassArea.expanded (bezelWidth), corner + bezelWidth);
        drawSoftShadow (canvas, bezel, juce::Colours::black.withAlpha (0.7f), 1.5f, { 0.0f, 0.8f });
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3a3024), 0.0f, glassArea.getY() - bezelWidth, juce::Colour (0xff0f0c09), 0.0f, glassArea.getBottom() + bezelWidth, false));
        g.fillPath (bezel);
        drawBevel (canvas, bezel, 0.9f, juce::Colours::white.withAlpha (0.2f), juce::Colours::black.withAlpha (0.6f), true);

        const auto glass = roundedRectangle (glassArea, corner);
        g.setGradientFill (juce::ColourGradient (mix (tint, juce::Colours::black, 0.7f), 0.0f, glassArea.getY(), mix (tint, juce::Colours::black, 0.9f), 0.0f, glassArea.getBottom(), false));
        g.fillPath (glass);
        drawInnerShadow (canvas, glass, juce::Colours::black.withAlpha (0.9f), 0.25f * glassArea.getHeight(), { 0.0f, 0.1f * glassArea.getHeight() });
        // Drawn as sunken, so the glass appears to lie below the raised bezel.
        drawBevel (canvas, glass, 0.7f, juce::Colours::white.withAlpha (0.14f), juce::Colours::black.withAlpha (0.7f), false);

        // A faint diagonal reflection over the upper part of the glass.
        g.saveState();
        // The slanted band can reach beyond the glass, so it is cut to the glass's outline.
        g.reduceClipRegion (glass);
        juce::Path sheen;
        const auto h = glassArea.getHeight();
        // Top and bottom edges are both 1.2 heights long, the bottom one moved left by 0.6
        // heights. For a glass 200 by 50 the band spans 20 to 80 at the top and -10 to 50 at the
        // bottom, measured from the left edge.
        sheen.addQuadrilateral (glassArea.getX() + 0.1f * glassArea.getWidth(), glassArea.getY(), glassArea.getX() + 0.1f * glassArea.getWidth() + 1.2f * h, glassArea.getY(), glassArea.getX() + 0.1f * glassArea.getWidth() + 0.6f * h, glassArea.getBottom(), glassArea.getX() + 0.1f * glassArea.getWidth() - 0.6f * h, glassArea.getBottom());
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.06f), 0.0f, glassArea.getY(), juce::Colours::white.withAlpha (0.0f), 0.0f, glassArea.getBottom(), false));
        g.fillPath (sheen);
        g.restoreState();
    }

    void drawBevelButton (DesignCanvas& canvas, juce::Rectangle<float> area, float corner, const ButtonFace& face)
    {
        auto& g = canvas.graphics();
        // The opening the button sits in, a little larger than the cap.
        constexpr float opening = 1.6f;
        // The area given is the cap's, so the opening reaches 1.6 units beyond it on each side and
        // needs that much room. It is drawn first, as the floor the cap's shadow falls on.
        drawRecess (canvas, area.expanded (opening), corner + opening, juce::Colour (0xff060504));

        const auto cap = roundedRectangle (area, corner);
        drawSoftShadow (canvas, cap, juce::Colours::black.withAlpha (0.9f), 1.6f, { 0.0f, 1.0f });
        g.setGradientFill (juce::ColourGradient (face.top, 0.0f, area.getY(), face.bottom, 0.0f, area.getBottom(), false));
        g.fillPath (cap);

        // A soft convex sheen over the upper half of the face.
        g.saveState();
        g.reduceClipRegion (cap);
        // The gradient ends at the middle of the cap. Below that its last, fully transparent
        // colour carries on, so filling the whole area leaves the lower half unchanged.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.07f), 0.0f, area.getY(), juce::Colours::white.withAlpha (0.0f), 0.0f, area.getCentreY(), false));
        g.fillRect (area);
        g.restoreState();

        drawBevel (canvas, cap, 1.0f, juce::Colours::white.withAlpha (0.2f), juce::Colours::black.withAlpha (0.55f), true);
        g.setColour (face.rim.withAlpha (0.7f));
        g.strokePath (cap, juce::PathStrokeType (0.6f));

        // A button without a caption ends here as a plain cap, for instance to carry a glyph drawn
        // by the caller.
        if (face.caption.isNotEmpty())
            engraveCaption (canvas, face.caption, face.font, area, juce::Justification::centred, face.ink, 0.5f);
    }

    juce::Path arrowGlyph (juce::Rectangle<float> area, Direction direction)
    {
        // An equilateral-looking triangle: its length along the pointing direction is 0.87 of its base.
        constexpr float lengthToBase = 0.87f;
        const auto horizontal = direction == Direction::left || direction == Direction::right;
        // The largest base that fits both ways. Pointing right in an area 30 by 20, the height
        // limits it to 20 and the length is 17.4; in one 10 by 20, the width limits it to about
        // 11.5 and the length is 10.
        const auto base = horizontal ? juce::jmin (area.getHeight(), area.getWidth() / lengthToBase) : juce::jmin (area.getWidth(), area.getHeight() / lengthToBase);
        const auto length = base * lengthToBase;
        // The triangle's bounding box is centred here, not its centre of mass, so the tip and the
        // base lie equally far from the middle.
        const auto c = area.getCentre();
        juce::Path arrow;
        switch (direction)
        {
            case Direction::left:
                arrow.addTriangle (c.x - length / 2, c.y, c.x + length / 2, c.y - base / 2, c.x + length / 2, c.y + base / 2);
                break;
            case Direction::right:
                arrow.addTriangle (c.x + length / 2, c.y, c.x - length / 2, c.y - base / 2, c.x - length / 2, c.y + base / 2);
                break;
            // The y axis grows downwards, so the tip of an upward arrow has the smaller y.
            case Direction::up:
                arrow.addTriangle (c.x, c.y - length / 2, c.x - base / 2, c.y + length / 2, c.x + base / 2, c.y + length / 2);
                break;
            case Direction::down:
                arrow.addTriangle (c.x, c.y + length / 2, c.x - base / 2, c.y - length / 2, c.x + base / 2, c.y - length / 2);
                break;
        }
        return arrow;
    }
} // namespace tharnly::artwork
