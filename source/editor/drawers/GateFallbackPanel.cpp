// The gate drawer's own panel for when its rendering is missing: a generated grain with the material strip
// over it, two framed sections with screws, printed captions and units for every control, the GATE and
// DELAY lamps, and a detector meter with its scale, readout and OPEN / SHUT rows. It is plainer than the
// rendering but complete: the knobs draw themselves plain, and the drawer paints the faces of the
// invisible controls and the value boxes over it as it does over the rendering.

#include "editor/drawers/GateDrawer.h"

#include "editor/drawers/GateLayout.h"
#include "editor/drawers/GatePainters.h"
#include "editor/look/MonoFont.h"

#include <cmath>

namespace tharnly
{
    namespace
    {
        namespace Layout = GateLayout;

        // Fixed seeds make juce::Random repeat the same sequence, so the panel comes out the same
        // each time it is built. Changing a seed, or the order or number of draws, gives a
        // different picture.
        constexpr juce::int64 grainSeed = 18389, marksSeed = 856647;
        constexpr int marks = 170;
        // Decibels. They match the limits used for the meter over the rendering, so both panels
        // fade and redden their reduction bars at the same points.
        constexpr float heldReductionShown = 0.2f, redReductionDb = 30.0f, largestReductionDb = 60.0f;

        // Takes whole-number areas. The last argument of drawText turns ellipses off, so a text
        // too wide for its area gets no dots.
        void drawText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour, juce::Rectangle<int> area, juce::Justification justification)
        {
            g.setColour (colour);
            g.setFont (font);
            g.drawText (text, area, justification, false);
        }

        // Built from the bottom up: a shadow 1.2 units lower, the shaded head, its rim, the slot
        // and a highlight towards the upper left. The slot angle is in radians.
        void drawScrew (juce::Graphics& g, float x, float y, float r, float slotAngle)
        {
            g.setColour (juce::Colour (0xb2000000));
            g.fillEllipse (x - r, y - r + 1.2f, 2.0f * r, 2.0f * r);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff8a6b3a), x - 0.5f * r, y - 0.6f * r, juce::Colour (0xff1d150a), x + 0.5f * r, y + 0.6f * r, false));
            g.fillEllipse (x - r, y - r, 2.0f * r, 2.0f * r);
            g.setColour (juce::Colour (0xff0b0c0d));
            g.drawEllipse (x - r, y - r, 2.0f * r, 2.0f * r, 0.9f);

            // The slot is measured from the centre each way. With a radius of 5 it reaches 3.6
            // units, so its ends stay inside the rim.
            constexpr float slotReach = 0.72f;
            const auto dx = slotReach * r * std::cos (slotAngle), dy = slotReach * r * std::sin (slotAngle);
            g.setColour (juce::Colour (0xe0101214));
            g.drawLine (x - dx, y - dy, x + dx, y + dy, 1.6f);
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 71));
            g.fillEllipse (x - 0.42f * r, y - 0.52f * r, 0.55f * r, 0.4f * r);
        }

        // The sides are fixed at x 6 and 854, and only top and height vary between sections. Dark
        // lines go under light ones to give the edge its depth, and the screws come last so that
        // they lie over the lines.
        void drawSectionFrame (juce::Graphics& g, float top, float height)
        {
            const juce::Rectangle<float> frame (6.0f, top, 848.0f, height);
            g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 153));
            g.drawRoundedRectangle (frame.reduced (0.4f), 6.0f, 2.6f);
            g.setColour (juce::Colour (0x8a9f7640));
            g.drawRoundedRectangle (frame.reduced (1.7f), 5.0f, 0.95f);

            g.setColour (juce::Colour (0x3ee7c47b));
            g.drawLine (frame.getX() + 9.0f, frame.getY() + 1.2f, frame.getRight() - 9.0f, frame.getY() + 1.2f, 1.0f);
            g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 173));
            g.drawLine (frame.getX() + 7.0f, frame.getBottom() - 1.0f, frame.getRight() - 7.0f, frame.getBottom() - 1.0f, 1.55f);
            g.setColour (juce::Colour (0x2fbe8b42));
            // The side lines stop 19 units short of the top and bottom, level with the inner edge
            // of the screws: 14 units of inset plus a radius of 5.
            g.drawLine (frame.getX() + 2.0f, frame.getY() + 19.0f, frame.getX() + 2.0f, frame.getBottom() - 19.0f, 1.0f);
            g.drawLine (frame.getRight() - 2.0f, frame.getY() + 19.0f, frame.getRight() - 2.0f, frame.getBottom() - 19.0f, 1.0f);

            constexpr float inset = 14.0f, radius = 5.0f;
            // Each screw gets its own slot angle so that the four do not look stamped from one
            // picture.
            drawScrew (g, frame.getX() + inset, frame.getY() + inset, radius, 0.6f);
            drawScrew (g, frame.getRight() - inset, frame.getY() + inset, radius, 2.2f);
            drawScrew (g, frame.getX() + inset, frame.getBottom() - inset, radius, 1.4f);
            drawScrew (g, frame.getRight() - inset, frame.getBottom() - inset, radius, 0.2f);
        }

        // Caption and unit are centred on the same x, in boxes 104 and 80 units wide. Both tops
        // are passed in because the gate rows and the echo row space them differently.
        void drawKnobCaption (juce::Graphics& g, int centreX, int captionTop, int unitTop, const char* caption, const char* unit)
        {
            drawText (g, caption, monoFont (9.0f, juce::Font::bold), juce::Colour (0xffd8ba7b), { centreX - 52, captionTop, 104, 11 }, juce::Justification::centred);
            // A control without a unit passes an empty text and gets the caption alone.
            if (juce::String (unit).isNotEmpty())
                drawText (g, unit, monoFont (8.0f), juce::Colour (0xff9e8056), { centreX - 40, unitTop, 80, 10 }, juce::Justification::centred);
        }

        // The rectangle is the lamp itself; the bezel is added outside it and the caption to its
        // left. The caption box starts 74 units left of the lamp and is 64 wide, so the
        // right-aligned text ends 10 units before the lamp.
        void drawLampButton (juce::Graphics& g, juce::Rectangle<float> lamp, const juce::String& caption, bool on)
        {
            drawText (g, caption, monoFont (10.5f, juce::Font::bold), juce::Colour (0xffd9ba7a),
                      { (int) (lamp.getX() - 74.0f), (int) (lamp.getCentreY() - 7.0f), 64, 14 }, juce::Justification::centredRight);

            const auto bezel = lamp.expanded (Layout::fallbackLampBezel);
            // Both gradient points share x 0, so the shading runs straight down whatever the
            // lamp's position.
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff9d7941), 0.0f, bezel.getY(), juce::Colour (0xff2a1c0c), 0.0f, bezel.getBottom(), false));
            g.fillRoundedRectangle (bezel, 5.0f);
            g.setColour (juce::Colour (0xff0e0905));
            g.fillRoundedRectangle (lamp, 3.5f);

            if (on)
            {
                // Lit, the lamp is four layers from the outside in, and the order matters because
                // each smaller one covers the last. The glow reaches 6 units past the lamp, over
                // the bezel. The insets count on both sides, so 0.32 leaves a core 36 percent of
                // the lamp's width and 0.42 leaves 16 percent.
                g.setColour (juce::Colour (0x3ae67b27));
                g.fillRoundedRectangle (lamp.expanded (6.0f), 7.0f);
                g.setColour (juce::Colour (0xcae4772a));
                g.fillRoundedRectangle (lamp.reduced (3.0f), 3.0f);
                g.setColour (juce::Colour (0xffffc668));
                g.fillRoundedRectangle (lamp.reduced (0.32f * lamp.getWidth(), 0.32f * lamp.getHeight()), 2.5f);
                g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 191));
                g.fillRoundedRectangle (lamp.reduced (0.42f * lamp.getWidth(), 0.42f * lamp.getHeight()), 2.0f);
            }
            else
            {
                g.setColour (juce::Colour (0xff3a210d));
                g.fillRoundedRectangle (lamp.reduced (3.0f), 3.0f);
            }
        }

        // The row hangs from the meter's right edge: a dot 10 units wide starting 96 in, then the
        // word 80 in, which leaves a gap of 6. Only the dot shows the state; the word keeps its
        // colour.
        void drawStatusRow (juce::Graphics& g, juce::Rectangle<int> meter, int top, const juce::String& word, bool on, juce::Colour colour)
        {
            constexpr int dotFromRight = 96, wordFromRight = 80, dotSize = 10;
            const juce::Rectangle<float> dot ((float) (meter.getRight() - dotFromRight), (float) top, (float) dotSize, (float) dotSize);
            g.setColour (on ? colour : juce::Colour (0xff1e1e1a));
            g.fillEllipse (dot);
            g.setColour (juce::Colour (0xff594526));
            g.drawEllipse (dot, 1.0f);
            drawText (g, word, monoFont (9.0f), juce::Colour (0xffd8ba7a), { meter.getRight() - wordFromRight, top - 1, 50, 12 }, juce::Justification::centredLeft);
        }
    } // namespace

    // Fills fallbackImage from the bottom up: grain, then material if there is any, then wear
    // marks. paintStaticFallback calls it when the image is not valid yet. The picture has one
    // pixel per panel unit and is stretched when the layer is drawn at a larger scale.
    void GateDrawer::buildFallbackBackdrop()
    {
        fallbackImage = juce::Image (juce::Image::ARGB, Layout::panelWidth, Layout::panelHeight, true);

        {
            // A dark brown-olive grain: each row a little lighter or darker, a few bright and dark specks.
            juce::Random random (grainSeed);
            // One offset from -4 to 4 per row, taken from the generator before any pixel is, so
            // the panel height also shifts the sequence the pixels get.
            std::vector<int> rowOffsets ((size_t) Layout::panelHeight);
            for (auto& offset : rowOffsets)
                offset = random.nextInt (9) - 4;

            // One pixel in 92 on average is bright and one in 128 loses its usual lift.
            constexpr int brightSpeckOdds = 92, darkSpeckOdds = 128;
            // The pixel access lives only in this inner block. It has to end before a Graphics is
            // opened on the same image below.
            juce::Image::BitmapData pixels (fallbackImage, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < Layout::panelHeight; ++y)
            {
                for (int x = 0; x < Layout::panelWidth; ++x)
                {
                    // The base runs from -4 to 15. An ordinary pixel then gains 2 and 9 and lands
                    // between 7 and 26. A bright speck gains 14 to 33 in place of the 2 and can
                    // reach 57, which the limit cuts to 54. A dark speck misses the 9 and can fall
                    // to -2, which is raised to 7.
                    auto level = random.nextInt (12) + rowOffsets[(size_t) y];
                    level += random.nextInt (brightSpeckOdds) == 0 ? 14 + random.nextInt (20) : 2;
                    level += random.nextInt (darkSpeckOdds) == 0 ? 0 : 9;
                    const auto f = juce::jlimit (7, 54, level);
                    // Red is lifted and blue lowered to give the grain its warm tint: a level of
                    // 20 becomes 27, 22, 16. At the top level of 54 the caps hold green at 54 and
                    // blue at 42, while red reaches 61.
                    pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) juce::jmin (f + 7, 70), (juce::uint8) juce::jmin (f + 2, 54), (juce::uint8) juce::jlimit (4, 42, f - 4)));
                }
            }
        }

        juce::Graphics g (fallbackImage);
        // Without a decoded strip the grain stays bare, and the marks below are still drawn.
        if (textureImage.isValid())
        {
            // The material in three offset layers, then a faint dark veil.
            g.setOpacity (0.94f);
            // The three bands run from 0 to 190, 178 to 368 and 355 to 544, so they overlap by 12
            // and 13 units and leave no gap between them. The sideways shifts of -82 and 38 keep
            // the same picture from lining up with itself.
            g.drawImage (textureImage, { 0.0f, 0.0f, 860.0f, 190.0f }, juce::RectanglePlacement::stretchToFit);
            g.setOpacity (0.67f);
            g.drawImage (textureImage, { -82.0f, 178.0f, 860.0f, 190.0f }, juce::RectanglePlacement::stretchToFit);
            g.setOpacity (0.55f);
            g.drawImage (textureImage, { 38.0f, 355.0f, 860.0f, 189.0f }, juce::RectanglePlacement::stretchToFit);
            g.setOpacity (1.0f);
            g.fillAll (juce::Colour (0x2a090603));
        }

        // Light scratches (every fifth mark) and dark specks.
        juce::Random random (marksSeed);
        // Keeps every draw below 1. Each use below sits in a declaration or call of its own: two
        // draws among the arguments of one call could be taken in either order, and the picture
        // would then depend on the compiler.
        const auto unit = [&random] { return juce::jmin (random.nextFloat(), 0.9999f); };
        // Of the 170 marks, 34 are scratches and 136 are specks.
        for (int i = 0; i < marks; ++i)
        {
            const auto x = unit() * (float) Layout::panelWidth, y = unit() * (float) Layout::panelHeight;
            if (i % 5 == 0)
            {
                g.setColour (juce::Colour (0xffd8c28e).withAlpha (0.1f + 0.16f * unit()));
                // Lengths run from 6 to 44 units and the rise from -3 to 5, so most scratches
                // slope gently downwards to the right.
                const auto length = 6.0f + 38.0f * unit(), rise = 8.0f * unit() - 3.0f;
                g.drawLine (x, y, x + length, y + rise, 0.45f + 0.45f * unit());
            }
            else
            {
                g.setColour (juce::Colour (0xff8b6c3d).withAlpha (0.05f + 0.12f * unit()));
                // Half the speck's width: specks are 0.9 to 4.5 units wide and a little over half
                // as high.
                const auto v = 0.45f + 1.8f * unit();
                g.fillEllipse (juce::Rectangle<float> (2.0f * v, 1.1f * v).withCentre ({ x, y }));
            }
        }
    }

    // Runs inside the static layer, not on every paint, so only things that change with the layout
    // or SYNC belong here. Lamps and meter values drawn here would freeze until the layer is next
    // redrawn.
    void GateDrawer::paintStaticFallback (juce::Graphics& g)
    {
        // The image is a member, so later redraws of the layer reuse it and skip the slow pixel
        // work.
        if (! fallbackImage.isValid())
            buildFallbackBackdrop();

        const juce::Rectangle<float> panel (0.0f, 0.0f, (float) Layout::panelWidth, (float) Layout::panelHeight);
        {
            // The clip rounds the corners of the backdrop, the light and the frames. It ends with
            // this block, so the texts below are drawn without it.
            juce::Graphics::ScopedSaveState saved (g);
            juce::Path clip;
            clip.addRoundedRectangle (panel, Layout::panelCorner);
            g.reduceClipRegion (clip);
            g.drawImage (fallbackImage, panel, juce::RectanglePlacement::stretchToFit);

            // Light falling from above: a warm tint at the top edge, almost nothing at 14 percent
            // of the height, a faint shade at 58 percent and 42 percent black at the bottom.
            juce::ColourGradient light (juce::Colour (0x34e4bb73), 0.0f, 0.0f, juce::Colours::black.withAlpha (0.42f), 0.0f, panel.getBottom(), false);
            light.addColour (0.14, juce::Colours::white.withAlpha (0.025f));
            light.addColour (0.58, juce::Colour (0x12000000));
            g.setGradientFill (light);
            g.fillRect (panel);

            drawSectionFrame (g, Layout::gateSection.getY(), Layout::gateSection.getHeight());
            drawSectionFrame (g, Layout::echoSection.getY(), Layout::echoSection.getHeight());

            g.setColour (juce::Colour (0xff4c3820));
            g.drawRoundedRectangle (panel.reduced (0.6f), Layout::panelCorner, 1.5f);
            g.setColour (juce::Colour (0x5fe6c27b));
            g.drawRoundedRectangle (panel.reduced (2.0f), 6.5f, 0.8f);
        }

        struct Heading
        {
            const char* text;
            float height;
            bool bold;
            juce::uint32 colour;
            juce::Rectangle<int> area;
        };
        // Painted in this order, so the title's shadow, 2 units lower, has to stand before the
        // title it lies under.
        const Heading headings[] = {
            { "GATE AND DELAY", 19.0f, true, 0xbf000000, { 42, 12, 320, 24 } }, // the title's shadow
            { "GATE AND DELAY", 19.0f, true, 0xffe5c27c, { 42, 10, 320, 24 } },
            { "DETECTOR & ENVELOPE", 9.0f, false, 0xffaa895b, { 44, 34, 220, 12 } },
            { "DETECTOR SOURCE", 9.0f, true, 0xffc6a76d, { 44, 50, 160, 11 } }, // over the detector's face
            { "MODE", 9.0f, true, 0xffc6a76d, { 485, 336, 60, 11 } },
            { "DELAY", 14.0f, true, 0xffe0bc72, { 42, 336, 70, 16 } },
            { "TIME BASED EFFECT", 8.5f, false, 0xffa78658, { 116, 340, 140, 11 } },
        };
        for (const auto& heading : headings)
            drawText (g, heading.text, monoFont (heading.height, heading.bold ? juce::Font::bold : juce::Font::plain), juce::Colour (heading.colour), heading.area, juce::Justification::centredLeft);

        // A dark outline and a light one shifted by one unit right and down make the frame look
        // engraved.
        g.setColour (juce::Colour (0xb8000000));
        g.drawRoundedRectangle (16.0f, 96.0f, 442.0f, 228.0f, 6.0f, 1.4f);
        g.setColour (juce::Colour (0x489d7540));
        g.drawRoundedRectangle (17.0f, 97.0f, 442.0f, 228.0f, 6.0f, 1.0f);
        drawText (g, "GATE ENVELOPE", monoFont (9.5f, juce::Font::bold), juce::Colour (0xd1e0b66c), { 30, 102, 140, 12 }, juce::Justification::centredLeft);

        // One top per row of gate knobs. With only two rows here, gateCaptions may hold at most
        // twice as many entries as gateColumns.
        constexpr std::array<int, 2> captionTops { 118, 224 }, unitTops { 212, 313 };
        for (size_t i = 0; i < Layout::gateCaptions.size(); ++i)
        {
            // The index splits into row and column just as it does for the value boxes in
            // paintOverChildren, so the captions must stay in the order of gateKnobs().
            const auto row = i / Layout::gateColumns.size();
            drawKnobCaption (g, Layout::gateColumns[i % Layout::gateColumns.size()], captionTops[row], unitTops[row], Layout::gateCaptions[i].caption, Layout::gateCaptions[i].unit);
        }

        constexpr int echoCaptionTop = 463, echoUnitTop = 477;
        // Before the timer's first pass lastDualMono and lastSync are -1, which counts as the
        // stereo row and as SYNC off. Centres and captions have to be chosen together, since one
        // index runs through both.
        const auto dual = lastDualMono == 1;
        const auto& centres = dual ? Layout::dualMonoRowCentres : Layout::stereoRowCentres;
        const auto& captions = dual ? Layout::dualMonoRowCaptions : Layout::stereoRowCaptions;
        for (size_t i = 0; i < captions.size(); ++i)
            drawKnobCaption (g, centres[i], echoCaptionTop, echoUnitTop, captions[i].caption, captions[i].unitFor (lastSync == 1));
        if (dual)
            for (const auto& group : Layout::dualMonoGroups)
                GatePainters::drawGroupBracket (g, group);

        // The seats take their centres from the knobs' current bounds, so the knobs must be laid
        // out before this layer is drawn.
        paintKnobSeats (g);
    }

    // Runs on every paint and reads the parameters directly. paintFaces leaves its own lamps out
    // on this panel, so they are not painted twice.
    void GateDrawer::paintFallbackLamps (juce::Graphics& g)
    {
        drawLampButton (g, Layout::fallbackGateLamp, "GATE", isOn ("gateEnable"));
        drawLampButton (g, Layout::fallbackDelayLamp, "DELAY", isOn ("gateDelayEnable"));
    }

    // Runs on every paint and only reads what the timer stored: meter, grHoldDb and
    // lastAutoThresh. Positions are in panel units and mostly fixed, so moving meterArea alone
    // would shift the background and the status rows but leave the segments and texts behind.
    void GateDrawer::paintFallbackMeter (juce::Graphics& g)
    {
        const auto area = Layout::meterArea;
        g.setColour (juce::Colour (0xff0b0805));
        g.fillRoundedRectangle (area.toFloat(), 6.0f);
        g.setColour (juce::Colour (0xff594426));
        g.drawRoundedRectangle (area.toFloat().reduced (0.6f), 6.0f, 1.2f);
        drawText (g, "DETECTOR", monoFont (10.0f, juce::Font::bold), juce::Colour (0xe0e0b66c), { 485, 116, 100, 12 }, juce::Justification::centredLeft);

        // 28 segments over 333 units from -65 dB; each lights when the level reaches the dB of its centre.
        constexpr float left = 485.0f, span = 333.0f, top = 138.0f, height = 42.0f, gap = 3.0f, amberFromDb = -44.0f;
        // 333 / 28 gives a pitch of about 11.9 units, of which 3 are gap.
        const auto pitch = span / (float) Layout::meterSegments;
        for (int i = 0; i < Layout::meterSegments; ++i)
        {
            const juce::Rectangle<float> segment (left + (float) i * pitch, top, pitch - gap, height);
            if (meter.isSegmentLit (i))
            {
                // Each segment covers about 1.79 dB. Segment 11 is centred near -44.5 dB and stays
                // green, while segment 12, near -42.7 dB, is the first amber one.
                const auto centreDb = Layout::meterFloorDb + ((float) i + 0.5f) * Layout::meterSpanDb / (float) Layout::meterSegments;
                const auto colour = juce::Colour (centreDb < amberFromDb ? 0xff9cd84e : 0xffe8a030);
                g.setColour (colour);
                g.fillRoundedRectangle (segment, 2.0f);
                g.setColour (colour.withAlpha (0.3f));
                // The halo reaches 1.5 units out, half the gap, so the halos of two lit neighbours
                // meet without overlapping.
                g.fillRoundedRectangle (segment.expanded (1.5f), 3.0f);
            }
            else
            {
                g.setColour (juce::Colour (0xff161008));
                g.fillRoundedRectangle (segment, 2.0f);
                g.setColour (juce::Colour (0xff332613));
                g.drawRoundedRectangle (segment, 2.0f, 1.0f);
            }
        }

        // Maps dB to x without any limit: -40 gives 25 / 50 * 333 + 485 = 651.5. A value outside
        // the window has to be clamped by the caller.
        const auto xOf = [&] (float db) { return (db - Layout::meterFloorDb) / Layout::meterSpanDb * span + left; };
        for (const auto db : { -60, -40, -20 })
            drawText (g, juce::String (db), monoFont (8.5f), juce::Colour (0xffa98b5e), { (int) xOf ((float) db) - 14, 184, 28, 10 }, juce::Justification::centred);

        // Without a threshold the line is left out, the readout says OFF and both status dots stay
        // dark.
        const auto active = meter.hasThreshold();
        if (active)
        {
            constexpr float lineWidth = 2.4f, lineTop = 134.0f, lineHeight = 50.0f;
            g.setColour (juce::Colour (0xffd84030));
            // The clamp matters because a threshold can be active below the window: -70 dB is
            // drawn at the left end, x 485, instead of outside the segments.
            g.fillRect (xOf (juce::jlimit (Layout::meterFloorDb, Layout::meterFloorDb + Layout::meterSpanDb, meter.thresholdDb)) - lineWidth / 2.0f, lineTop, lineWidth, lineHeight);
        }

        const auto small = monoFont (8.5f);
        const auto trackColour = juce::Colour (0xff161008);
        drawText (g, "GR", small, juce::Colour (0xffa98b5e), { 485, 197, 18, 10 }, juce::Justification::centredLeft);
        g.setColour (trackColour);
        g.fillRoundedRectangle (507.0f, 198.0f, 257.0f, 8.0f, 2.0f);
        g.setColour (juce::Colour (0xff332613));
        g.drawRoundedRectangle (507.0f, 198.0f, 257.0f, 8.0f, 2.0f, 1.0f);
        const auto showing = grHoldDb > heldReductionShown;
        if (showing)
        {
            constexpr float barWidth = 255.0f;
            g.setColour (juce::Colour (grHoldDb > redReductionDb ? 0xffd84030 : 0xffe8a030));
            // 60 dB fills the 255 units, so 12 dB gives 51. There is no upper limit here: the bar
            // stays in its track because the reduction does not exceed 60 dB.
            g.fillRoundedRectangle (508.0f, 199.0f, juce::jmax (0.0f, grHoldDb / largestReductionDb * barWidth), 6.0f, 1.5f);
        }
        // The reduction is stored as a positive number, so the minus sign is added here. With no
        // reduction it reads -0.0, faded to 45 percent.
        drawText (g, "-" + juce::String (grHoldDb, 1), small, juce::Colour (0xffdab46b).withAlpha (showing ? 1.0f : 0.45f), { 768, 197, 48, 10 }, juce::Justification::centredLeft);

        const auto readout = "IN " + juce::String (meter.levelDb, 1) + " dB    THRESH " + (active ? juce::String (meter.thresholdDb, 1) + " dB" : juce::String ("OFF"));
        drawText (g, readout, monoFont (9.5f), juce::Colour (0xffdab46b), { 485, 212, 245, 13 }, juce::Justification::centredLeft);
        // Follows the effective AUTO state rather than the button: with the sidechain as detector
        // the manual hint shows even while AUTO is on.
        drawText (g, lastAutoThresh ? "AUTO: THRESHOLD RIDES THE VOCAL" : "PARK THE LINE JUST UNDER THE VOCAL", small, juce::Colour (0xffb88a4b), { 485, 234, 245, 12 }, juce::Justification::centredLeft);

        // At most one dot is lit. A gain above 0.5 counts as open, and exactly 0.5 as shut.
        drawStatusRow (g, area, 212, "OPEN", active && meter.isOpen(), juce::Colour (0xff9cd84e));
        drawStatusRow (g, area, 232, "SHUT", active && ! meter.isOpen(), juce::Colour (0xffe8a030));
    }
} // namespace tharnly
