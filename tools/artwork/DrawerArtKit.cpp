/*
 * Draws the shared parts of a drawer's panel picture, from the metal plate up to the printed knob
 * legends, straight onto a DesignCanvas. Positions come from the live drawer: it is laid out
 * first, then onPanel and knobFace turn its component bounds into panel units for the drawing
 * functions. The plate covers the whole canvas, so it has to be painted before the header, decks,
 * seats and knobs. DrawerTheme supplies the accent-derived colours and the surface seed that keep
 * these pieces matching. drawKnobs ties the knob steps together: the knob or well it draws returns
 * a radius, and that radius places the end labels.
 */
#include "DrawerArtKit.h"

#include <utility>

namespace tharnly::artwork
{
    namespace
    {
        juce::Path circle (juce::Point<float> centre, float radius)
        {
            juce::Path path;
            path.addEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre));
            return path;
        }

        // Adds both circles to one path and fills it by the even-odd rule, so the inner disc
        // counts as outside. Both circles run in the same direction, so non-zero winding would
        // fill the hole and give a plain disc.
        juce::Path annulus (juce::Point<float> centre, float outer, float inner)
        {
            auto path = circle (centre, outer);
            path.addPath (circle (centre, inner));
            path.setUsingNonZeroWinding (false);
            return path;
        }

        const juce::Colour houseMetal (0xff191512); // the main window's warm dark plate
        const juce::Colour paper (0xfff6ecd8);      // the light that inks are mixed towards
        const juce::Colour seatFloor (0xff060504);
    } // namespace

    // Has to run before onPanel or knobFace is called, since both read bounds that exist only once
    // the drawer has been laid out.
    void layOutAsTheEditorDoes (DrawerFrame& drawer)
    {
        constexpr int canvasWidth = 900, canvasHeight = 652;
        drawer.setBounds (0, 0, canvasWidth, canvasHeight);
    }

    // Adds up the positions of the parents between the control and the drawer, then moves the
    // origin to the panel's corner. A control at (10, 20) in a group at (100, 50), with the panel
    // origin at (40, 30), gives (70, 40). The control must be a descendant of the drawer;
    // otherwise the walk runs on to the top-level component and the sum includes positions
    // unrelated to the panel.
    juce::Rectangle<float> onPanel (DrawerFrame& drawer, juce::Component& control)
    {
        auto bounds = control.getBounds();
        for (auto* parent = control.getParentComponent(); parent != nullptr && parent != &drawer; parent = parent->getParentComponent())
            bounds += parent->getPosition();
        return (bounds - drawer.panelOrigin()).toFloat();
    }

    KnobFace knobFace (DrawerFrame& drawer, VellKnob& knob, FolderKnobLAF& look)
    {
        // The look's layout is relative to the slider, so the slider's panel position is added to
        // both the rotary area and the text box below.
        const auto sliderArea = onPanel (drawer, knob.slider);
        const auto layout = look.getSliderLayout (knob.slider);
        const auto rotary = layout.sliderBounds.toFloat() + sliderArea.getPosition();
        const auto rotaryParameters = knob.slider.getRotaryParameters();

        KnobFace face;
        face.radius = juce::jmin (rotary.getWidth(), rotary.getHeight()) / 2.0f;
        // In overlay mode the look may turn its pointer about a point other than the middle of the
        // rotary area, and the printed cap and groove have to share that point. The radius is
        // still taken from the area: 60 x 72 gives 30.
        face.centre = look.overlayMode ? look.overlayCentre (rotary) : rotary.getCentre();
        face.startAngle = rotaryParameters.startAngleRadians;
        face.endAngle = rotaryParameters.endAngleRadians;
        face.valueBox = layout.textBoxBounds.toFloat() + sliderArea.getPosition();
        face.caption = onPanel (drawer, knob.captionLabel);
        return face;
    }

    juce::Colour DrawerTheme::metal() const { return mix (houseMetal, accent, 0.07f); }
    juce::Colour DrawerTheme::ink() const { return mix (accent, paper, 0.5f); }
    juce::Colour DrawerTheme::dimInk() const { return mix (accent.withMultipliedSaturation (0.6f), metal(), 0.45f); }

    // Runs vertically between two absolute canvas heights, not heights relative to the text, so
    // callers pass the y range the letters cover. From 15 to 30 the middle stop falls at 21.75.
    juce::ColourGradient DrawerTheme::leaf (float top, float bottom) const
    {
        juce::ColourGradient gradient (mix (accent, paper, 0.7f), 0.0f, top, accent.darker (0.7f), 0.0f, bottom, false);
        gradient.addColour (0.45, mix (accent, paper, 0.2f));
        return gradient;
    }

    juce::String dot()
    {
        // The two escaped bytes are UTF-8, so the string has to be built with fromUTF8. The space
        // after them also ends the second hex escape, which would otherwise take in a following
        // hex digit.
        return juce::String::fromUTF8 (" \xc2\xb7 ");
    }

    void drawDrawerPlate (DesignCanvas& canvas, const DrawerTheme& theme, float cornerRadius, float screwInset)
    {
        auto& g = canvas.graphics();
        const auto area = canvas.area();
        juce::Path whole;
        // The fill is a full rectangle with square corners; the rounding comes from the drawer's
        // own clip when the picture is shown.
        whole.addRectangle (area);
        fillWithSurface (canvas, whole, brushedMetal (canvas, { theme.metal(), 0.28f, 60.0f, 0.03f }, theme.seed));

        // Light from above, a wash of the accent from the upper left, darker ends.
        juce::ColourGradient shade (juce::Colours::white.withAlpha (0.05f), 0.0f, 0.0f, juce::Colours::black.withAlpha (0.32f), 0.0f, area.getBottom(), false);
        // The light fades out by 35% of the height and the darkening starts there, so on a panel
        // 400 high the metal is unshaded at y = 140.
        shade.addColour (0.35, juce::Colours::transparentWhite);
        g.setGradientFill (shade);
        g.fillRect (area);
        // A radial gradient: the second point sets only the radius. On a 400 x 300 panel the
        // centre is (48, 0) and the wash reaches nothing about 310 units away.
        g.setGradientFill (juce::ColourGradient (theme.accent.withAlpha (0.07f), 0.12f * area.getWidth(), 0.0f, theme.accent.withAlpha (0.0f),
                                                 0.75f * area.getWidth(), 0.6f * area.getHeight(), true));
        g.fillRect (area);
        drawVignette (canvas, area, 0.3f);

        // The plate's edge as the drawer's rounded clip leaves it, and an engraved pinstripe inside it.
        juce::Path edge;
        edge.addRoundedRectangle (area.reduced (0.75f), cornerRadius);
        drawBevel (canvas, edge, 1.2f, juce::Colours::white.withAlpha (0.16f), juce::Colours::black.withAlpha (0.6f), true);
        g.setColour (juce::Colours::black);
        g.strokePath (edge, juce::PathStrokeType (canvas.hairline()));

        constexpr float stripeInset = 6.0f;
        juce::Path stripe;
        // The stripe's corner is 3 units tighter than the plate's, so 10 becomes 7, with a floor
        // of 2 for plates of small radius.
        stripe.addRoundedRectangle (area.reduced (stripeInset), juce::jmax (2.0f, cornerRadius - stripeInset / 2.0f));
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        // The dark line goes down first and slightly higher, so the accent line painted over it
        // leaves a dark upper lip that reads as a cut.
        g.strokePath (stripe, juce::PathStrokeType (0.9f), juce::AffineTransform::translation (0.0f, -0.4f));
        g.setColour (theme.accent.withAlpha (0.22f));
        g.strokePath (stripe, juce::PathStrokeType (0.6f));

        // Seeding from the theme makes the screw angles repeat on every run. The corners share
        // this generator, so changing their order changes which screw gets which angle.
        juce::Random random (theme.seed);
        constexpr float screwRadius = 4.2f;
        for (const auto& corner : { juce::Point<float> (screwInset, screwInset), { area.getRight() - screwInset, screwInset },
                                    { screwInset, area.getBottom() - screwInset }, { area.getRight() - screwInset, area.getBottom() - screwInset } })
            drawScrew (canvas, corner, screwRadius, screwAngle (random));
    }

    // The title takes 24 units from titleAt.y and the subtitle runs from 27 to 37 below it, so
    // ruleY should lie more than 37 below titleAt.y to clear the text.
    void drawDrawerHeader (DesignCanvas& canvas, const DrawerTheme& theme, juce::Point<float> titleAt, const juce::String& title, const juce::String& subtitle, float ruleY)
    {
        constexpr float titleHeight = 24.0f, subtitleGap = 27.0f, ruleMargin = 22.0f;
        const juce::Rectangle<float> titleArea (titleAt.x, titleAt.y, 420.0f, titleHeight);
        engraveCaption (canvas, title, captionFont (22.0f, true, 0.18f), titleArea, juce::Justification::centredLeft,
                        theme.leaf (titleArea.getY() + 5.0f, titleArea.getBottom() - 4.0f), 0.7f);
        engraveCaption (canvas, subtitle, captionFont (8.0f, true, 0.42f), { titleAt.x + 1.0f, titleAt.y + subtitleGap, 520.0f, 10.0f },
                        juce::Justification::centredLeft, theme.dimInk().brighter (0.3f), 0.4f);

        // The rule: an engraved groove with an accent inlay that fades towards the right.
        auto& g = canvas.graphics();
        // This is an x position, not a width, hence the subtraction in each fill: a panel 400 wide
        // gives 378 and a rule 356 long.
        const auto right = canvas.area().getRight() - ruleMargin;
        // The three strips of the rule meet without overlapping. With ruleY at 60 the dark cut
        // covers 60 to 61, the accent 61 to 61.9 and the lit lower edge 61.9 to 62.5.
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.fillRect (ruleMargin, ruleY, right - ruleMargin, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.fillRect (ruleMargin, ruleY + 1.9f, right - ruleMargin, 0.6f);
        g.setGradientFill (juce::ColourGradient (theme.accent.withAlpha (0.75f), ruleMargin, 0.0f, theme.accent.withAlpha (0.05f), right, 0.0f, false));
        g.fillRect (ruleMargin, ruleY + 1.0f, right - ruleMargin, 0.9f);
    }

    void drawDeck (DesignCanvas& canvas, const DrawerTheme& theme, juce::Rectangle<float> area)
    {
        constexpr float corner = 8.0f;
        drawRecess (canvas, area, corner, mix (theme.metal().darker (0.9f), theme.accent, 0.025f));
        auto& g = canvas.graphics();
        juce::Path floor;
        floor.addRoundedRectangle (area.reduced (1.0f), corner);
        // The tint is filled as a plain rectangle, so the clip keeps it inside the rounded floor.
        // The state is restored afterwards, or everything drawn later would be clipped to this
        // deck.
        g.saveState();
        g.reduceClipRegion (floor);
        g.setGradientFill (juce::ColourGradient (theme.accent.withAlpha (0.035f), area.getX(), area.getY(), theme.accent.withAlpha (0.0f), area.getX(), area.getBottom(), false));
        g.fillRect (area);
        g.restoreState();
    }

    void drawButtonSeat (DesignCanvas& canvas, juce::Rectangle<float> button)
    {
        constexpr float opening = 2.0f, corner = 5.0f;
        drawRecess (canvas, button.expanded (opening), corner, seatFloor);
    }

    void drawChoiceSeat (DesignCanvas& canvas, const DrawerTheme& theme, juce::Rectangle<float> box, const juce::String& caption)
    {
        constexpr float opening = 2.0f, corner = 5.0f, captionHeight = 11.0f, captionGap = 4.0f;
        drawRecess (canvas, box.expanded (opening), corner, seatFloor);
        // For a box whose top is at 100 the caption covers 85 to 96 and the recess starts at 98,
        // which leaves 2 units of plate between them.
        engraveCaption (canvas, caption, captionFont (9.0f, true, 0.3f), { box.getX() + 2.0f, box.getY() - captionGap - captionHeight, box.getWidth(), captionHeight },
                        juce::Justification::centredLeft, mix (theme.ink(), theme.metal(), 0.2f), 0.45f);
    }

    void drawKnobLegend (DesignCanvas& canvas, const DrawerTheme& theme, const KnobFace& face, const juce::String& caption, const juce::String& fromLabel,
                         const juce::String& toLabel, float labelRadius, float minValueWidth)
    {
        engraveCaption (canvas, caption, captionFont (10.5f, true, 0.14f), face.caption, juce::Justification::centred, theme.ink(), 0.5f);

        // The value box is transparent: its text lies in this window.
        auto& g = canvas.graphics();
        // Widening keeps the centre, so the window grows equally to both sides. A box 40 wide with
        // a minimum of 60 becomes 60, and the window round it 66; the default minimum of 0 keeps
        // the box's own width.
        const auto box = face.valueBox.withSizeKeepingCentre (juce::jmax (face.valueBox.getWidth(), minValueWidth), face.valueBox.getHeight());
        const auto window = box.expanded (3.0f, 1.5f);
        drawRecess (canvas, window, 3.5f, juce::Colour (0xff050406));
        g.setColour (theme.accent.withAlpha (0.05f));
        g.fillRoundedRectangle (window.reduced (1.0f), 2.5f);

        const auto labelFont = captionFont (8.0f, true, 0.04f);
        for (const auto& [text, angle] : { std::pair<juce::String, float> { fromLabel, face.startAngle }, { toLabel, face.endAngle } })
        {
            // JUCE measures this angle clockwise from twelve o'clock, as it does the slider's
            // rotary angles, so the start and end angles can be used unchanged.
            const auto at = face.centre.getPointOnCircumference (labelRadius, angle);
            const auto width = labelFont.getStringWidthFloat (text) + 4.0f;
            printCaption (canvas, text, labelFont, juce::Rectangle<float> (width, 10.0f).withCentre (at), juce::Justification::centred, theme.dimInk().brighter (0.5f));
        }
    }

    // Sizes follow from the look's ring, so the print fits the live pointer and value rings. With
    // R = 30, ringRadius 0.8 and ringWidth 0.1, the ring lies at 24, the groove is 3.9 wide and
    // the cap's radius is 20.85, which leaves a gap of 0.04 R inside the groove.
    float drawPrintedKnob (DesignCanvas& canvas, const DrawerTheme& theme, const KnobFace& face, const FolderKnobLAF& look)
    {
        auto& g = canvas.graphics();
        const auto c = face.centre;
        const auto ring = look.ringRadius * face.radius;
        const auto groove = 1.3f * look.ringWidth * face.radius; // a little wider than the value rings
        const auto capRadius = ring - groove / 2.0f - 0.04f * face.radius;

        // The groove the value rings glow in.
        const auto channel = annulus (c, ring + groove / 2.0f, ring - groove / 2.0f);
        g.setColour (juce::Colour (0xff070608));
        g.fillPath (channel);
        drawInnerShadow (canvas, channel, juce::Colours::black.withAlpha (0.85f), 0.25f * groove, { 0.0f, 0.15f * groove });
        drawBevel (canvas, channel, 0.7f, juce::Colours::white.withAlpha (0.12f), juce::Colours::black.withAlpha (0.6f), false);

        TickScale scale;
        // The tick gaps and lengths are fixed panel units, not shares of R, so knobs of different
        // sizes carry ticks of the same length.
        scale.innerRadius = ring + groove / 2.0f + 2.5f;
        scale.outerRadius = scale.innerRadius + 3.5f;
        scale.majorExtra = 2.5f;
        scale.startAngle = face.startAngle;
        scale.endAngle = face.endAngle;
        scale.minorWidth = 0.9f;
        scale.majorWidth = 1.5f;
        scale.minor = theme.dimInk().brighter (0.2f);
        scale.major = theme.ink();
        drawTickScale (canvas, c, scale);

        // The cap: spun dark metal, no index (the look's pointer is the index), a turned ring and an accent edge.
        const auto cap = circle (c, capRadius);
        // Painted after the groove and the ticks so that the shadow falls across them, and before
        // the cap, which covers its middle.
        drawSoftShadow (canvas, cap, juce::Colours::black.withAlpha (0.8f), 0.14f * capRadius, { 0.04f * capRadius, 0.12f * capRadius });
        // Adding the centre's x varies the metal's seed along a row; knobs whose x has the same
        // whole part share one seed.
        fillWithSurface (canvas, cap, spunMetal (canvas, c, { mix (juce::Colour (0xff15120f), theme.accent, 0.05f), 0.3f, 5.0f, 0.03f }, 0.1f, theme.seed + (juce::int64) c.x));
        drawBevel (canvas, cap, 0.9f, juce::Colours::white.withAlpha (0.22f), juce::Colours::black.withAlpha (0.6f), true);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.strokePath (circle (c, 0.7f * capRadius), juce::PathStrokeType (0.6f));
        g.setColour (juce::Colours::white.withAlpha (0.07f));
        g.strokePath (circle (c, 0.7f * capRadius), juce::PathStrokeType (0.4f), juce::AffineTransform::translation (0.0f, 0.5f));
        g.setColour (theme.accent.withAlpha (0.35f));
        g.strokePath (circle (c, capRadius - 1.3f), juce::PathStrokeType (0.8f));

        // The major ticks reach furthest, so their extra length is included and the labels clear
        // them. In the example above this is 28.45 + 3.5 + 2.5 = 34.45.
        return scale.outerRadius + scale.majorExtra;
    }

    float drawKnobWell (DesignCanvas& canvas, const DrawerTheme& theme, const KnobFace& face)
    {
        // The look's body is 0.73 R and its ticks run from 0.8 R to 0.9 R: the well just holds the body and
        // the ticks lie on the plate round it, on a faint accent ring.
        constexpr float wellShare = 0.76f, tickOuterShare = 0.9f;
        drawWell (canvas, face.centre, wellShare * face.radius);
        auto& g = canvas.graphics();
        g.setColour (theme.accent.withAlpha (0.08f));
        // Stroking the thin annulus draws both its edges, which join into one band about a unit
        // wide. For R = 30 it covers 27.75 to 28.75, just outside the ticks that end at 27.
        g.strokePath (annulus (face.centre, tickOuterShare * face.radius + 1.5f, tickOuterShare * face.radius + 1.0f), juce::PathStrokeType (0.5f));
        return tickOuterShare * face.radius;
    }

    void drawKnobs (DesignCanvas& canvas, const DrawerTheme& theme, DrawerFrame& drawer, FolderKnobLAF& look, std::initializer_list<KnobMarking> knobs)
    {
        constexpr float labelGap = 8.0f; // from the scale's outer end to the middle of its end values
        for (const auto& marking : knobs)
        {
            const auto face = knobFace (drawer, marking.knob, look);
            const auto outer = look.overlayMode ? drawPrintedKnob (canvas, theme, face, look) : drawKnobWell (canvas, theme, face);
            // An empty caption leaves the strip blank for the drawer to paint, while the value
            // window and the end values are still drawn.
            const auto caption = marking.captionPrinted ? marking.knob.captionLabel.getText() : juce::String();
            drawKnobLegend (canvas, theme, face, caption, marking.from, marking.to, outer + labelGap, marking.minValueWidth);
        }
    }
} // namespace tharnly::artwork
