// The gate and echo drawer's panel rendering: two brushed plates, the gate's (detector, envelope knobs,
// detector meter) above the echo's (character, sync, routing, link and the row of echo knobs). The drawer
// paints every face that changes over it (combo and LED faces, lamps, meter, readout, value boxes) and the
// knobs themselves: so the picture holds only their seats and wells, under the rectangles the drawer's
// layout table gives, plus the one knob face its knob look cuts out and turns for every knob.
//
// The captions under the echo knobs change with the routing and their times' unit with SYNC, so the
// picture leaves their band of the material strip plain and the drawer prints them. The echo knobs move
// with the routing, so the echo row has no wells of its own: the drawer seats each knob where the routing
// puts it.

#include "ArtworkKit.h"
#include "ArtworkRegistry.h"
#include "GateMaterial.h"

#include "editor/drawers/GateLayout.h"
#include "editor/look/GateKnobLAF.h"
#include "editor/look/Palette.h"

namespace tharnly::artwork
{
    namespace
    {
        namespace Layout = GateLayout;

        // One pixel a unit: the drawer draws the rendering onto its 860 x 544 panel.
        constexpr int pixelWidth = Layout::panelWidth, pixelHeight = Layout::panelHeight;
        const juce::Colour outside (0xff050503);  // the drawer's fill round the panel's corners
        const juce::Colour plateBase (0xff1d1812);
        const juce::Colour seatFloor (0xff0a0705);
        const juce::Colour captionInk (0xffe0b976), unitInk (0xffb38b50), subCaptionInk (0xffc6a76d);

        constexpr float faceRadius = 28.0f; // half the knob face square

        juce::Rectangle<float> seatFor (juce::Rectangle<float> face) { return face.expanded (2.0f); }

        void drawGround (DesignCanvas& canvas)
        {
            juce::Path panel;
            panel.addRoundedRectangle (canvas.area(), Layout::panelCorner);
            fillWithSurface (canvas, panel, brushedMetal (canvas, { juce::Colour (0xff120e0a), 0.3f, 70.0f, 0.04f }, 5101));
        }

        void drawSection (DesignCanvas& canvas, juce::Rectangle<float> area, const juce::Image& surface)
        {
            constexpr float corner = 6.0f;
            drawPlate (canvas, area, corner, surface);

            auto& g = canvas.graphics();
            juce::Path outline;
            outline.addRoundedRectangle (area, corner);
            g.saveState();
            g.reduceClipRegion (outline);
            juce::ColourGradient shade (juce::Colours::white.withAlpha (0.045f), 0.0f, area.getY(), juce::Colours::black.withAlpha (0.28f), 0.0f, area.getBottom(), false);
            shade.addColour (0.3, juce::Colours::transparentWhite);
            g.setGradientFill (shade);
            g.fillRect (area);
            drawVignette (canvas, area, 0.3f);
            g.restoreState();

            // A fine brass inlay line inside the edge, as on the main window's panels.
            g.setColour (Palette::brass.withAlpha (0.35f));
            g.drawRoundedRectangle (area.reduced (3.0f), corner - 2.0f, 0.7f);
        }

        void drawScrews (DesignCanvas& canvas, juce::Rectangle<float> area, bool skipTopRight, juce::int64 seed)
        {
            constexpr float inset = 14.0f, radius = 4.6f;
            juce::Random random (seed);
            const juce::Point<float> corners[] = { { area.getX() + inset, area.getY() + inset },
                                                   { area.getRight() - inset, area.getY() + inset },
                                                   { area.getX() + inset, area.getBottom() - inset },
                                                   { area.getRight() - inset, area.getBottom() - inset } };
            for (int i = 0; i < 4; ++i)
            {
                const auto angle = screwAngle (random);
                if (! (skipTopRight && i == 1))
                    drawScrew (canvas, corners[i], radius, angle);
            }
        }

        void print (DesignCanvas& canvas, const juce::String& text, float height, bool bold, juce::Rectangle<float> area, juce::Justification justification, juce::Colour ink)
        {
            auto& g = canvas.graphics();
            g.setColour (ink);
            g.setFont (captionFont (height, bold));
            g.drawText (text, area, justification, false);
        }

        /** The seat of a face the drawer paints: a shallow recess a little larger than the face. */
        void drawFaceSeat (DesignCanvas& canvas, juce::Rectangle<float> face)
        {
            drawRecess (canvas, seatFor (face), 4.0f, seatFloor);
        }

        /** A push button with its caption and the window of the lamp the drawer lights. */
        void drawLampButton (DesignCanvas& canvas, juce::Rectangle<float> cap, juce::Rectangle<float> lampFace, const juce::String& caption)
        {
            drawBevelButton (canvas, cap, 5.0f, {});
            engraveCaption (canvas, caption, captionFont (11.0f, true, 0.18f), cap.withRight (lampFace.getX() - 6.0f), juce::Justification::centred, goldLeaf (cap.getCentreY() - 6.0f, cap.getCentreY() + 6.0f), 0.5f);
            drawRecess (canvas, lampFace.expanded (3.0f), 4.0f, juce::Colour (0xff060403));
        }

        void drawTitles (DesignCanvas& canvas)
        {
            const juce::Rectangle<float> title (42.0f, 10.0f, 320.0f, 24.0f);
            raiseCaption (canvas, "GATE AND DELAY", captionFont (19.0f, true, 0.1f), title, juce::Justification::centredLeft, goldLeaf (title.getY() + 5.0f, title.getBottom() - 5.0f), 0.7f);
            engraveCaption (canvas, "DETECTOR & ENVELOPE", captionFont (8.0f, true, 0.32f), { 44.0f, 34.0f, 220.0f, 12.0f }, juce::Justification::centredLeft, Palette::amber, 0.4f);

            ButtonFace close;
            close.caption = "CLOSE";
            close.font = captionFont (10.0f, true, 0.16f);
            drawBevelButton (canvas, Layout::closeFace, 4.0f, close);
        }

        /** The face every knob shows: rotationally even light (the face turns with the value), a knurled
            skirt, a brass chamfer, a spun top and a gold pointer at the knob's start angle. */
        void drawKnobFace (DesignCanvas& canvas, juce::Point<float> centre)
        {
            constexpr float chamferOuter = 21.5f, chamferInner = 19.0f, dimple = 2.0f;
            constexpr int flutes = 44;
            auto& g = canvas.graphics();
            const auto disc = [&] (float radius)
            {
                juce::Path path;
                path.addEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre));
                return path;
            };

            juce::ColourGradient skirt (juce::Colour (0xff2e261d), centre.x, centre.y, juce::Colour (0xff0c0a07), centre.x + faceRadius, centre.y, true);
            skirt.addColour (0.7, juce::Colour (0xff231d16));
            g.setGradientFill (skirt);
            g.fillPath (disc (faceRadius));

            g.saveState();
            auto ring = disc (faceRadius - 1.2f);
            ring.addPath (disc (chamferOuter));
            ring.setUsingNonZeroWinding (false);
            g.reduceClipRegion (ring);
            for (int k = 0; k < flutes; ++k)
            {
                const auto angle = juce::MathConstants<float>::twoPi * (float) k / (float) flutes;
                const auto spoke = [&] (float a, float width, juce::Colour colour)
                {
                    g.setColour (colour);
                    g.drawLine ({ centre.getPointOnCircumference (chamferOuter, a), centre.getPointOnCircumference (faceRadius, a) }, width);
                };
                spoke (angle, 0.9f, juce::Colours::black.withAlpha (0.4f));
                spoke (angle + 0.5f * juce::MathConstants<float>::twoPi / (float) flutes, 0.6f, juce::Colour (0xffe0c8a0).withAlpha (0.09f));
            }
            g.restoreState();

            // The rim: dark at the very edge, so the seat round the knob reads as its shadow.
            g.setColour (juce::Colours::black.withAlpha (0.7f));
            g.strokePath (disc (faceRadius - 0.6f), juce::PathStrokeType (1.2f));

            juce::ColourGradient brass (juce::Colour (0xff3a2610), centre.x, centre.y, juce::Colour (0xff4a3216), centre.x + chamferOuter, centre.y, true);
            brass.addColour (chamferInner / chamferOuter, juce::Colour (0xffd9b46a));
            brass.addColour ((chamferInner + 1.2f) / chamferOuter, juce::Colour (0xffb08648));
            g.setGradientFill (brass);
            g.fillPath (disc (chamferOuter));

            juce::ColourGradient top (juce::Colour (0xff29231b), centre.x, centre.y, juce::Colour (0xff120f0b), centre.x + chamferInner, centre.y, true);
            g.setGradientFill (top);
            g.fillPath (disc (chamferInner));
            for (auto radius = 3.0f; radius < chamferInner - 0.8f; radius += 1.3f)
            {
                g.setColour (juce::Colours::black.withAlpha (0.22f));
                g.strokePath (disc (radius), juce::PathStrokeType (0.4f));
                g.setColour (juce::Colours::white.withAlpha (0.035f));
                g.strokePath (disc (radius + 0.55f), juce::PathStrokeType (0.35f));
            }
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.strokePath (disc (chamferInner), juce::PathStrokeType (0.7f));

            g.setColour (juce::Colour (0xff070504));
            g.fillPath (disc (dimple));

            // The pointer: a dark groove with a gold line in it, from near the middle over the skirt.
            const auto from = centre.getPointOnCircumference (4.5f, GateKnobLAF::startAngle);
            const auto to = centre.getPointOnCircumference (faceRadius - 1.5f, GateKnobLAF::startAngle);
            g.setColour (juce::Colours::black.withAlpha (0.75f));
            g.drawLine ({ from, to }, 3.8f);
            g.setColour (juce::Colour (0xfff0c684));
            g.drawLine ({ from, to }, 2.2f);
        }

        void drawGateSection (DesignCanvas& canvas)
        {
            engraveCaption (canvas, "DETECTOR SOURCE", captionFont (8.0f, true, 0.2f), { 46.0f, 55.0f, 170.0f, 11.0f }, juce::Justification::centredLeft, subCaptionInk, 0.4f);
            drawFaceSeat (canvas, Layout::detectorFace);
            drawFaceSeat (canvas, Layout::listenFace);
            drawLampButton (canvas, Layout::gateLampCap, Layout::gateLampFace, "GATE");

            // The envelope field: a recess holding the eight envelope knobs in their wells.
            const juce::Rectangle<float> field (34.0f, 96.0f, 424.0f, 226.0f);
            drawRecess (canvas, field, 6.0f, juce::Colour (0xff110d09));
            engraveCaption (canvas, "GATE ENVELOPE", captionFont (8.5f, true, 0.25f), { 46.0f, 101.0f, 160.0f, 12.0f }, juce::Justification::centredLeft, goldLeaf (101.0f, 113.0f), 0.4f);

            for (size_t i = 0; i < Layout::gateCaptions.size(); ++i)
            {
                const auto column = Layout::gateColumns[i % Layout::gateColumns.size()];
                const auto row = i / Layout::gateColumns.size();
                const auto top = (float) Layout::gateRowTops[row];
                const juce::Point<float> centre ((float) column, top + (float) Layout::knobFaceDrop);
                drawWell (canvas, centre, faceRadius + 0.5f);
                drawKnobFace (canvas, centre);

                constexpr float captionDrop = 4.0f; // the caption's top above the knob's top
                print (canvas, Layout::gateCaptions[i].caption, 8.5f, true, { (float) column - 52.0f, top - captionDrop, 104.0f, 10.0f }, juce::Justification::centred, captionInk);
                // The unit sits beside the value box the drawer paints under the knob.
                const auto valueTop = (float) Layout::gateValueTops[row];
                print (canvas, Layout::gateCaptions[i].unit, 7.5f, false, { (float) column + Layout::valueBoxWidth / 2.0f + 3.0f, valueTop, 20.0f, Layout::valueBoxHeight }, juce::Justification::centredLeft, unitInk);
            }
        }

        void drawMeterPanel (DesignCanvas& canvas)
        {
            const auto panel = Layout::meterArea.toFloat();
            drawRecess (canvas, panel, 6.0f, juce::Colour (0xff0c0906));
            engraveCaption (canvas, "DETECTOR", captionFont (9.5f, true, 0.25f), { 485.0f, 114.0f, 120.0f, 12.0f }, juce::Justification::centredLeft, goldLeaf (114.0f, 126.0f), 0.4f);
            engraveCaption (canvas, "LEVEL  dBFS", captionFont (7.5f, true, 0.2f), { 695.0f, 115.0f, 120.0f, 11.0f }, juce::Justification::centredRight, Palette::amber, 0.35f);

            drawWindow (canvas, Layout::meterWindow, 2.0f, 3.0f, Palette::amber);

            // The scale under the window: a tick every 5 dB from -65 to -15, labels every 10 dB.
            auto& g = canvas.graphics();
            const auto window = Layout::meterWindow;
            constexpr float tickTop = 187.0f;
            for (int db = -65; db <= -15; db += 5)
            {
                const auto x = window.getX() + ((float) db - Layout::meterFloorDb) / Layout::meterSpanDb * window.getWidth();
                const auto labelled = db % 10 == 0;
                g.setColour (labelled ? Palette::gold.withAlpha (0.85f) : Palette::amber.withAlpha (0.6f));
                g.fillRect (x - 0.4f, tickTop, 0.8f, labelled ? 4.0f : 2.5f);
                if (labelled)
                    printCaption (canvas, juce::String (db), captionFont (7.0f, true), { x - 14.0f, tickTop + 4.5f, 28.0f, 9.0f }, juce::Justification::centred, Palette::amber);
            }

            drawRecess (canvas, Layout::readoutStrip, 3.0f, juce::Colour (0xff0d0906));

            drawFaceSeat (canvas, Layout::autoFace);
            engraveCaption (canvas, "AUTOMATIC THRESHOLD", captionFont (7.5f, true, 0.28f), { 584.0f, 289.0f, 230.0f, 11.0f }, juce::Justification::centredLeft, Palette::amber, 0.35f);
        }

        void drawEchoSection (DesignCanvas& canvas, const juce::Image& material)
        {
            engraveCaption (canvas, "DELAY", captionFont (14.0f, true, 0.14f), { 44.0f, 336.0f, 70.0f, 16.0f }, juce::Justification::centredLeft, goldLeaf (338.0f, 350.0f), 0.5f);
            engraveCaption (canvas, "TIME BASED EFFECT", captionFont (7.5f, true, 0.28f), { 112.0f, 340.0f, 160.0f, 11.0f }, juce::Justification::centredLeft, Palette::amber, 0.35f);
            engraveCaption (canvas, "MODE", captionFont (8.0f, true, 0.25f), { 487.0f, 340.0f, 60.0f, 11.0f }, juce::Justification::centredLeft, subCaptionInk, 0.4f);

            drawFaceSeat (canvas, Layout::delayModeFace);
            drawFaceSeat (canvas, Layout::syncFace);
            drawFaceSeat (canvas, Layout::delayRoutingFace);
            drawFaceSeat (canvas, Layout::linkFace);
            drawLampButton (canvas, Layout::delayLampCap, Layout::delayLampFace, "DELAY");

            // The caption band: the strip's middle band squeezed in, inside a thin recessed edge. It stays
            // plain: the drawer prints the captions of the routing shown, with the times' unit as SYNC sets it.
            auto& g = canvas.graphics();
            const auto band = Layout::echoCaptionBand;
            constexpr int stripMargin = 36; // rows left off the strip's top and bottom
            juce::Path edge;
            edge.addRoundedRectangle (band.expanded (1.5f), 2.5f);
            g.setColour (juce::Colours::black.withAlpha (0.8f));
            g.fillPath (edge);
            drawBevel (canvas, edge, 0.7f, juce::Colours::white.withAlpha (0.14f), juce::Colours::black.withAlpha (0.7f), false);
            g.drawImage (material, (int) band.getX(), (int) band.getY(), (int) band.getWidth(), (int) band.getHeight(),
                         0, stripMargin, material.getWidth(), material.getHeight() - 2 * stripMargin);

        }

        juce::Image drawGatePanel()
        {
            const auto material = drawGateMaterial();
            DesignCanvas canvas (pixelWidth, pixelHeight, (float) pixelWidth, (float) pixelHeight, false, outside);
            drawGround (canvas);

            const auto plate = brushedMetal (canvas, { plateBase, 0.3f, 60.0f, 0.035f }, 5102);
            drawSection (canvas, Layout::gateSection, plate);
            drawSection (canvas, Layout::echoSection, plate);
            // CLOSE sits in the gate plate's top right corner, where its fourth screw would be.
            drawScrews (canvas, Layout::gateSection, true, 5103);
            drawScrews (canvas, Layout::echoSection, false, 5104);

            drawTitles (canvas);
            drawGateSection (canvas);
            drawMeterPanel (canvas);
            drawEchoSection (canvas, material);
            return canvas.finish();
        }
    } // namespace

    THARNLY_ARTWORK ("gate_delay_nano_backdrop.jpg", drawGatePanel);
} // namespace tharnly::artwork
