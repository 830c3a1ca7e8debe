// The tone drawer's panel: the section's title; a deck with the tone model selector's seat and caption and
// the printed AMOUNT knob, whose pointer and value rings the drawer's look draws; and the meter housing,
// whose window carries the face of the output needle meter: its scale in VU decibels with the red zone above
// 0 VU. The drawer paints the needle over the face, clipped to the window, turning about a pivot below it.

#include "ArtworkRegistry.h"
#include "DrawerArtKit.h"

#include "editor/drawers/ToneDrawer.h"

#include <cmath>

namespace tharnly::artwork
{
    namespace
    {
        // 1.05 pixels a unit.
        constexpr int pixelWidth = 900, pixelHeight = 442;

        // Decks are laid out by hand in panel units. controlDeck runs from y 98 to 396;
        // meterHousing (98 to 260) and vent (272 to 396) share that height with a gap of 12, so
        // the bottoms line up. Changing one height means changing its neighbours too.
        const juce::Rectangle<float> controlDeck (34.0f, 98.0f, 332.0f, 298.0f);
        const juce::Rectangle<float> meterHousing (382.0f, 98.0f, 444.0f, 162.0f);
        // Lies inside meterHousing, 14 units in from its top and right edges. It is fixed, whereas
        // the meter window's place comes from the drawer, so a window moved or widened there can
        // run into this column.
        const juce::Rectangle<float> legendColumn (700.0f, 112.0f, 112.0f, 96.0f);
        const juce::Rectangle<float> vent (382.0f, 272.0f, 444.0f, 124.0f);

        // The scale round the needle's pivot: ticks, their labels and the red zone, as radii in units.
        constexpr float tickInner = 150.0f, tickOuter = 158.0f, majorExtra = 4.0f, labelRadius = 170.0f;
        // The zone starts one unit beyond the short ticks, which end at 158, while labelled ticks
        // reach 162 and cross it.
        constexpr float zoneInner = 159.0f, zoneOuter = 163.0f;
        struct Mark
        {
            // Sets only the angle, through the drawer's needle mapping, so marks need not be
            // evenly spaced.
            float db;
            const char* label; // empty: an unlabelled tick
        };
        // Labels carry no sign; drawMeterFace prints one minus and one plus at the ends. It also
        // takes the ends of the arc as -20 and 3 directly, so a change to the first or last mark
        // must be made there too.
        constexpr Mark marks[] = { { -20.0f, "20" }, { -15.0f, "" }, { -10.0f, "10" }, { -7.0f, "7" }, { -6.0f, "" }, { -5.0f, "5" }, { -4.0f, "" }, { -3.0f, "3" },
                                   { -2.0f, "" },    { -1.0f, "" },  { 0.0f, "0" },    { 0.5f, "" },  { 1.0f, "1" },  { 1.5f, "" },  { 2.0f, "2" },  { 3.0f, "3" } };

        const juce::Colour faceLight (0xfff3ead2), faceShade (0xffd9ceb2), scaleInk (0xff1a1612), zoneRed (0xffc8321e);

        // Turns a level into a point on a circle round the pivot. Angle 0 points straight up and
        // grows clockwise, hence plus sine for x and minus cosine for y, which runs downwards: at
        // angle 0 and radius 150 the point is 150 units above the pivot. The angle comes from the
        // drawer's own function, so a change to that moves the printed scale as well.
        juce::Point<float> aroundPivot (juce::Point<float> pivot, float radius, float db)
        {
            const auto angle = juce::degreesToRadians (ToneDrawer::needleAngleDegrees (db));
            return { pivot.x + radius * std::sin (angle), pivot.y - radius * std::cos (angle) };
        }

        // Paints from back to front: bezel, paper, scale, then shadow and sheen over the ink. The
        // window and pivot must be in the same panel coordinates, since the clip follows one and
        // the scale the other.
        void drawMeterFace (DesignCanvas& canvas, const DrawerTheme& theme, juce::Rectangle<float> window, juce::Point<float> pivot)
        {
            auto& g = canvas.graphics();

            // Bezel and glass opening.
            const auto bezel = window.expanded (5.0f);
            juce::Path bezelShape;
            bezelShape.addRoundedRectangle (bezel, 6.0f);
            drawSoftShadow (canvas, bezelShape, juce::Colours::black.withAlpha (0.8f), 2.0f, { 0.0f, 1.0f });
            g.setGradientFill (juce::ColourGradient (mix (juce::Colour (0xff3a332c), theme.accent, 0.1f), 0.0f, bezel.getY(), juce::Colour (0xff0e0c0a), 0.0f, bezel.getBottom(), false));
            g.fillPath (bezelShape);
            drawBevel (canvas, bezelShape, 1.0f, juce::Colours::white.withAlpha (0.22f), juce::Colours::black.withAlpha (0.6f), true);

            // The face: warm paper lit from behind, a little of the accent's light at its foot.
            juce::Path face;
            face.addRoundedRectangle (window, 2.0f);
            // Radial: brightest at 30 percent of the height, reaching the full shade at the
            // distance of the lower corners, so the upper corners stay lighter.
            g.setGradientFill (juce::ColourGradient (faceLight, window.getCentreX(), window.getY() + 0.3f * window.getHeight(), faceShade, window.getX(), window.getBottom(), true));
            g.fillPath (face);
            // This clip holds until after the VU lettering, so a tick or label that crosses the
            // window's edge is cut there and does not spill onto the bezel.
            g.saveState();
            g.reduceClipRegion (face);
            g.setGradientFill (juce::ColourGradient (theme.accent.withAlpha (0.0f), 0.0f, window.getY() + 0.5f * window.getHeight(), theme.accent.withAlpha (0.22f), 0.0f, window.getBottom(), false));
            g.fillRect (window);

            // The red zone above 0 VU, then the arc the ticks stand on.
            juce::Path zone;
            const auto from = juce::degreesToRadians (ToneDrawer::needleAngleDegrees (0.0f)), to = juce::degreesToRadians (ToneDrawer::needleAngleDegrees (3.0f));
            // A stroke spreads evenly to both sides of its path, so the arc runs at the middle
            // radius, 161, and a width of 4 fills 159 to 163.
            zone.addCentredArc (pivot.x, pivot.y, 0.5f * (zoneInner + zoneOuter), 0.5f * (zoneInner + zoneOuter), 0.0f, from, to, true);
            g.setColour (zoneRed);
            g.strokePath (zone, juce::PathStrokeType (zoneOuter - zoneInner));
            juce::Path arc;
            const auto lowest = juce::degreesToRadians (ToneDrawer::needleAngleDegrees (-20.0f));
            arc.addCentredArc (pivot.x, pivot.y, tickInner, tickInner, 0.0f, lowest, to, true);
            g.setColour (scaleInk);
            g.strokePath (arc, juce::PathStrokeType (0.9f));

            const auto labelFont = captionFont (8.5f, true, 0.0f);
            for (const auto& mark : marks)
            {
                const auto labelled = *mark.label != 0;
                const auto outer = tickOuter + (labelled ? majorExtra : 0.0f);
                // Strictly above zero: the 0 mark keeps the dark ink although the red zone begins
                // at its angle.
                g.setColour (mark.db > 0.0f ? zoneRed : scaleInk);
                g.drawLine ({ aroundPivot (pivot, tickInner, mark.db), aroundPivot (pivot, outer, mark.db) }, labelled ? 1.4f : 0.9f);
                if (labelled)
                {
                    // Only the centre of the label follows the arc; the text itself stays upright.
                    const auto at = aroundPivot (pivot, labelRadius, mark.db);
                    g.setFont (labelFont);
                    g.drawText (mark.label, juce::Rectangle<float> (20.0f, 10.0f).withCentre (at), juce::Justification::centred, false);
                }
            }
            g.setColour (scaleInk);
            g.setFont (labelFont);
            // Shifted sideways, not along the arc, to stand left of the upright 20.
            g.drawText ("-", juce::Rectangle<float> (12.0f, 10.0f).withCentre (aroundPivot (pivot, labelRadius, -20.0f).translated (-7.5f, 0.0f)), juce::Justification::centred, false);
            g.setColour (zoneRed);
            g.drawText ("+", juce::Rectangle<float> (12.0f, 10.0f).withCentre (aroundPivot (pivot, labelRadius, 3.0f).translated (7.5f, 0.0f)), juce::Justification::centred, false);

            // The meter's name low on its face; the needle crosses it.
            g.setColour (scaleInk.withAlpha (0.85f));
            g.setFont (captionFont (15.0f, true, 0.1f));
            // Centred on the pivot, not on the window, so it stays in line with the needle's axis
            // if the two differ.
            g.drawText ("VU", juce::Rectangle<float> (60.0f, 16.0f).withCentre ({ pivot.x, window.getBottom() - 18.0f }), juce::Justification::centred, false);

            // Depth: the glass's shadow along the top, a faint reflection.
            g.restoreState();
            drawInnerShadow (canvas, face, juce::Colours::black.withAlpha (0.55f), 6.0f, { 0.0f, 3.0f });
            g.saveState();
            g.reduceClipRegion (face);
            juce::Path sheen;
            // A slanted band 120 units wide whose foot is 50 units further left than its top. It
            // starts 20 units outside the window at the bottom, which is why the clip is set
            // again.
            sheen.addQuadrilateral (window.getX() + 30.0f, window.getY(), window.getX() + 150.0f, window.getY(), window.getX() + 100.0f, window.getBottom(), window.getX() - 20.0f, window.getBottom());
            g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.16f), 0.0f, window.getY(), juce::Colours::white.withAlpha (0.0f), 0.0f, window.getBottom(), false));
            g.fillPath (sheen);
            g.restoreState();
        }

        /** The vent over the tone stage: rows of slots cut through the plate. */
        void drawVent (DesignCanvas& canvas, const DrawerTheme& theme)
        {
            constexpr int columns = 5, rows = 8;
            constexpr float margin = 18.0f, slotHeight = 5.0f, gap = 12.0f;
            drawDeck (canvas, theme, vent);
            auto& g = canvas.graphics();
            const auto field = vent.reduced (margin);
            const auto slotWidth = (field.getWidth() - gap * (columns - 1)) / (float) columns;
            // Puts the first row flush with the field's top and the last with its bottom: (88 - 5)
            // / 7 is about 11.86. It needs at least two rows, or the divisor is zero.
            const auto rowPitch = (field.getHeight() - slotHeight) / (float) (rows - 1);
            for (int row = 0; row < rows; ++row)
            {
                for (int column = 0; column < columns; ++column)
                {
                    const juce::Rectangle<float> slot (field.getX() + (slotWidth + gap) * (float) column, field.getY() + rowPitch * (float) row, slotWidth, slotHeight);
                    // The pale copy goes first and 0.7 lower, so the dark slot covers all but a
                    // thin lit lip.
                    g.setColour (juce::Colours::white.withAlpha (0.09f));
                    g.fillRoundedRectangle (slot.translated (0.0f, 0.7f), slotHeight / 2.0f);
                    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff000000), 0.0f, slot.getY(), theme.accent.withAlpha (0.3f).overlaidWith (juce::Colour (0xd0040506)), 0.0f, slot.getBottom(), false));
                    g.fillRoundedRectangle (slot, slotHeight / 2.0f);
                }
            }
        }

        /** What the needle shows, beside the window. */
        void drawMeterLegend (DesignCanvas& canvas, const DrawerTheme& theme)
        {
            const auto lineFont = captionFont (10.5f, true, 0.3f), noteFont = captionFont (8.0f, true, 0.2f);
            const auto ink = theme.ink(), noteInk = theme.dimInk().brighter (0.45f);
            // A working copy that each removeFromTop shortens from above, so the order of calls is
            // the order of lines. They use 68 of the 96 units.
            auto row = legendColumn;
            engraveCaption (canvas, "OUTPUT", lineFont, row.removeFromTop (14.0f), juce::Justification::centred, ink, 0.5f);
            engraveCaption (canvas, "LEVEL", lineFont, row.removeFromTop (14.0f), juce::Justification::centred, ink, 0.5f);
            auto& g = canvas.graphics();
            const auto ruleY = row.removeFromTop (16.0f).getCentreY();
            g.setColour (theme.accent.withAlpha (0.5f));
            g.fillRect (row.getX() + 30.0f, ruleY, row.getWidth() - 60.0f, 0.8f);
            engraveCaption (canvas, "0 VU", noteFont, row.removeFromTop (12.0f), juce::Justification::centred, noteInk, 0.4f);
            // Plain lettering, not read from the drawer: if the meter's reference level changes,
            // this text must be changed by hand.
            engraveCaption (canvas, "= -20 DBFS", noteFont, row.removeFromTop (12.0f), juce::Justification::centred, noteInk, 0.4f);
        }

        juce::Image drawTonePanel()
        {
            DrawerPicture<ToneDrawer> picture (pixelWidth, pixelHeight, 5401, { "TONE", "TONE MODELS" + dot() + "AMOUNT" + dot() + "OUTPUT VU", { 30.0f, 22.0f }, 84.0f });
            auto& drawer = *picture.drawer;
            auto& canvas = picture.canvas;
            drawDeck (canvas, picture.theme, controlDeck);
            drawChoiceSeat (canvas, picture.theme, picture.at (drawer.modelBox), "TONE MODEL");
            drawKnobs (canvas, picture.theme, drawer, drawer.knobLaf, { { drawer.amountKnob, "0", "100" } });

            // The drawer gives the window and pivot in its own coordinates; subtracting the
            // panel's origin from both brings them into the picture's.
            const auto origin = drawer.panelOrigin().toFloat();
            drawDeck (canvas, picture.theme, meterHousing);
            drawMeterFace (canvas, picture.theme, drawer.meterWindow().toFloat() - origin, drawer.needlePivot() - origin);
            drawMeterLegend (canvas, picture.theme);
            drawVent (canvas, picture.theme);
            return canvas.finish();
        }
    } // namespace

    THARNLY_ARTWORK ("drawer_tone.png", drawTonePanel);
} // namespace tharnly::artwork
