#pragma once

// The shared drawing kit of the artwork tool: a canvas that is drawn in design units whatever its pixel size,
// seeded metal and grain surfaces, soft shadows, captions in the editor's font, and the panel furniture the
// pictures are made of (plates, recesses, screws, knob wells with scales, lamps, windows, buttons).
//
// Conventions shared by every function here:
// - Coordinates, sizes and line widths are design units: the units the editor places the picture in.
// - Light falls from the upper left: raised things are light on their upper edges and dark on their lower
//   ones, recessed things the other way round.
// - Angles are radians, clockwise from twelve o'clock (JUCE's rotary convention): the point at angle a and
//   radius r about a centre c is (c.x + r sin a, c.y - r cos a).
// - Every random choice comes from a juce::Random with the seed passed in, so a rerun draws the same pixels.

#include <juce_graphics/juce_graphics.h>

namespace tharnly::artwork
{
    //==================================================================================================
    // Canvas

    /** A picture drawn in design units: the image has its own pixel size and the Graphics is scaled so that
        the design rectangle (0, 0, designWidth, designHeight) fills it. An RGB canvas starts filled with its
        ground colour; an ARGB canvas starts transparent. */
    class DesignCanvas
    {
    public:
        DesignCanvas (int pixelWidth, int pixelHeight, float designWidth, float designHeight, bool withAlpha, juce::Colour ground = juce::Colours::black);

        juce::Graphics& graphics() { return *context; }
        juce::Rectangle<float> area() const { return { designWidth, designHeight }; }
        int pixelWidth() const { return image.getWidth(); }
        int pixelHeight() const { return image.getHeight(); }
        float pixelsPerUnitX() const { return scaleX; }
        float pixelsPerUnitY() const { return scaleY; }

        /** One pixel in design units (the finer of the two axes): the width of a line that is just sharp. */
        float hairline() const { return 1.0f / juce::jmax (scaleX, scaleY); }

        /** Maps design units to the image's pixels. */
        juce::AffineTransform toPixels() const { return juce::AffineTransform::scale (scaleX, scaleY); }

        /** Draws an image of the canvas's own pixel size (a texture, a mask) pixel for pixel, with the current
            clip, opacity and, when fillAlphaWithBrush is set, the current colour as the ink of its alpha. */
        void drawPixelImage (const juce::Image& pixels, bool fillAlphaWithBrush = false);

        /** Ends drawing and hands the picture over; the canvas must not be drawn on afterwards. */
        juce::Image finish();

    private:
        float designWidth, designHeight, scaleX, scaleY;
        juce::Image image;
        std::unique_ptr<juce::Graphics> context;
    };

    //==================================================================================================
    // Surfaces: images of the canvas's pixel size, for fillWithSurface

    /** A metal finish: the base colour and how strongly the brushing modulates its brightness. */
    struct MetalFinish
    {
        juce::Colour base;
        float streaks = 0.10f;      // brightness swing of the brushing lines, 0..1
        float streakLength = 30.0f; // typical length of one brushing streak, design units
        float speckle = 0.025f;     // per-pixel noise, 0..1
    };

    /** Straight brushing along x: fine lines that vary slowly along their length. */
    juce::Image brushedMetal (const DesignCanvas&, const MetalFinish&, juce::int64 seed);

    /** Circular (spun) brushing about a centre, with the bow-tie sheen such a finish shows under a light from
        the upper left; sheen is the brightness added at the sheen's brightest. */
    juce::Image spunMetal (const DesignCanvas&, juce::Point<float> centre, const MetalFinish&, float sheen, juce::int64 seed);

    /** A transparent overlay of light and dark specks (amount 0..1 is their largest opacity). */
    juce::Image grain (const DesignCanvas&, float amount, juce::int64 seed);

    /** Fills a shape with a surface made by the functions above, mapped pixel for pixel. */
    void fillWithSurface (DesignCanvas&, const juce::Path& shape, const juce::Image& surface, float opacity = 1.0f);

    //==================================================================================================
    // Light and shade

    /** A blurred shadow of a shape (blur radius and offset in design units), drawn under what follows. */
    void drawSoftShadow (DesignCanvas&, const juce::Path& shape, juce::Colour, float blurRadius, juce::Point<float> offset = {});

    /** The shadow an edge casts into a hole: a blurred darkening inside the shape along its edge, thrown
        towards the offset (downwards for a light from above). */
    void drawInnerShadow (DesignCanvas&, const juce::Path& hole, juce::Colour, float blurRadius, juce::Point<float> offset);

    /** Strokes an edge with a gradient from its upper left to its lower right: light to dark when raised, dark
        to light when recessed. */
    void drawBevel (DesignCanvas&, const juce::Path& edge, float width, juce::Colour light, juce::Colour dark, bool raised);

    /** Darkens the corners and ends of an area (strength 0..1 is the darkening at the far corners). */
    void drawVignette (DesignCanvas&, juce::Rectangle<float> area, float strength);

    //==================================================================================================
    // Captions, all in the editor's monospaced font

    /** monoFont with extra letter spacing (tracking, as a fraction of the height). */
    juce::Font captionFont (float height, bool bold = true, float tracking = 0.0f);

    /** Flat silk-screened text: the ink with a faint shadow under it that keeps it readable when small. */
    void printCaption (DesignCanvas&, const juce::String&, const juce::Font&, juce::Rectangle<float> area, juce::Justification, const juce::FillType& ink);

    /** Text cut into the surface and filled: a dark lip above each stroke and a lit one below. */
    void engraveCaption (DesignCanvas&, const juce::String&, const juce::Font&, juce::Rectangle<float> area, juce::Justification, const juce::FillType& ink, float depth = 0.6f);

    /** Any shape (a glyph, an arrow) cut into the surface and filled, as engraveCaption does with text. */
    void engraveShape (DesignCanvas&, const juce::Path&, const juce::FillType& ink, float depth = 0.5f);

    /** The gold of titles and glyphs: pale gold at the top through the palette's gold to brass at the
        bottom, between two heights. */
    juce::ColourGradient goldLeaf (float top, float bottom);

    /** Raised (embossed) text: lit above, a shadow below and to the right. */
    void raiseCaption (DesignCanvas&, const juce::String&, const juce::Font&, juce::Rectangle<float> area, juce::Justification, const juce::FillType& ink, float height = 0.8f);

    //==================================================================================================
    // Panel furniture

    /** A raised plate: its shadow, the surface, a bevelled edge. */
    void drawPlate (DesignCanvas&, juce::Rectangle<float> area, float corner, const juce::Image& surface);

    /** A recessed field: a darker floor, the shadow of its upper edge and a lit lower lip. */
    void drawRecess (DesignCanvas&, juce::Rectangle<float> area, float corner, juce::Colour floor);

    /** A slotted screw head in a countersink; slotAngle turns the slot (screwAngle gives a seeded one). */
    void drawScrew (DesignCanvas&, juce::Point<float> centre, float radius, float slotAngle);
    float screwAngle (juce::Random&);

    /** A round recessed well, as under a knob: a lit lip, the shaded hole and its floor. */
    void drawWell (DesignCanvas&, juce::Point<float> centre, float radius);

    /** A tick scale round a centre: ticks evenly from startAngle to endAngle, every majorEvery-th one (from
        the first) longer by majorExtra, wider and in the major colour. */
    struct TickScale
    {
        float innerRadius = 20.0f, outerRadius = 24.0f;
        float startAngle = -2.35619449f, endAngle = 2.35619449f; // the usual 270 degrees of a knob
        int ticks = 11;
        int majorEvery = 5;
        float majorExtra = 1.5f;
        float minorWidth = 0.8f, majorWidth = 1.3f;
        juce::Colour minor { 0xffa08048 }, major { 0xffe9c46a };
    };
    void drawTickScale (DesignCanvas&, juce::Point<float> centre, const TickScale&);

    /** Labels spread evenly from startAngle to endAngle at a radius, each centred on its point. */
    void drawScaleLabels (DesignCanvas&, juce::Point<float> centre, float radius, float startAngle, float endAngle, const juce::StringArray& labels, const juce::Font&, juce::Colour);

    /** A straight scale along a line from `from` to `to`: ticks on the side of `normal` (a unit vector). */
    void drawLinearScale (DesignCanvas&, juce::Point<float> from, juce::Point<float> to, juce::Point<float> normal, const TickScale&);

    /** A round lamp: bezel, coloured glass and highlight; lit 0 is dark glass, 1 glowing. */
    void drawLamp (DesignCanvas&, juce::Point<float> centre, float radius, juce::Colour colour, float lit);

    /** A lens: a deep glass disc in a bezel, dark unless something lights it (the tint colours the glass). */
    void drawLens (DesignCanvas&, juce::Point<float> centre, float radius, juce::Colour tint);

    /** A display window: a bezel round a recessed, dark glass with a faint reflection. */
    void drawWindow (DesignCanvas&, juce::Rectangle<float> glass, float corner, float bezel, juce::Colour tint);

    /** The face of a bevelled push button; the caption (or, when empty, nothing) is engraved on it. */
    struct ButtonFace
    {
        juce::Colour top { 0xff2c241b }, bottom { 0xff15110c };
        juce::Colour rim { 0xff6a4820 };
        juce::String caption;
        juce::Font font = captionFont (10.0f);
        juce::Colour ink { 0xffe9c46a };
    };
    void drawBevelButton (DesignCanvas&, juce::Rectangle<float> area, float corner, const ButtonFace&);

    /** A filled triangle glyph pointing left, right, up or down, centred in an area. */
    enum class Direction
    {
        left,
        right,
        up,
        down
    };
    juce::Path arrowGlyph (juce::Rectangle<float> area, Direction);

    /** Blends two colours: amount 0 gives a, 1 gives b. */
    inline juce::Colour mix (juce::Colour a, juce::Colour b, float amount) { return a.interpolatedWith (b, amount); }
} // namespace tharnly::artwork
