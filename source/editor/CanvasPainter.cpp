// Everything of the main window that is not a widget: background, header, SAFETY lamp, tab strip, the
// recessed panels with their captions, lamps and screws, the evidence strip and the recording glow.

#include "editor/OrvexEditor.h"

#include "editor/look/MonoFont.h"
#include "editor/look/Palette.h"

namespace tharnly
{
    namespace
    {
        // The panel painter draws in base coordinates, this far above where the widgets sit.
        constexpr int panelShift = 40;
        // The window's own corner screws are centred this far in from the canvas edges. It is
        // apart from panelScrewInset, so the two sets can be moved independently.
        constexpr float screwInset = 10.0f;
        constexpr float screwRadius = 6.5f; // its shadow; the head is a unit smaller
        constexpr float glowRestLevel = 0.001f; // at or below, the glow is not drawn

        // Centre of a corner screw from both panel edges. At 11 with a shadow radius of 6.5 the
        // screw begins 4.5 inside the panel, just clear of the inner border stroke, which ends
        // 3.15 in.
        constexpr float panelScrewInset = 11.0f;

        // Side of the square texture. It is stretched over each panel rather than tiled, so a 190
        // by 316 panel scales it by 0.95 and 1.58.
        constexpr int grainSize = 200;
        constexpr juce::int64 grainSeed = 912559;

        // One recessed panel in base coordinates. The backdrop gets panelShift from a transform
        // while panelScrews adds it by hand, so the shift must not be added to these numbers as
        // well.
        struct PanelRect
        {
            int x, y, w, h;
            bool highlighted;
        };
        // The upper row ends at y 390 (74 + 316) and the lower one starts at 398; the outline
        // drawn at 394 runs in the gap between them, so moving a row means moving that line too.
        constexpr PanelRect upperPanels[] = { { 4, 74, 190, 316, false }, { 198, 74, 300, 316, false }, { 502, 74, 196, 316, false },
                                              { 702, 74, 194, 316, false } };
        constexpr PanelRect lowerPanels[] = { { 4, 398, 344, 144, false }, { 354, 398, 254, 144, true }, { 614, 398, 168, 144, false },
                                              { 786, 398, 110, 144, false } };

        // A caption with its underline. y is the underline, not the text: the letters stand in the
        // 12 units above it.
        struct SectionCaption
        {
            const char* text;
            int x, y, w;
            bool active;
        };
        // The lower captions start, as the upper ones do, right of their panel's corner screw.
        constexpr SectionCaption sectionCaptions[] = {
            { "SAMPLER", 18, 90, 158, false },       { "SAMPLER SPEED", 214, 90, 120, false }, { "PITCH", 360, 90, 100, false },
            { "GLIDE", 520, 90, 168, false },        { "VELL", 716, 90, 164, false },          { "SHAPE / GATE", 18, 411, 316, false },
            { "MACHINE DRIFT", 368, 411, 226, true }, { "LEVEL", 628, 411, 140, false },        { "METERS", 800, 411, 82, false },
        };

        // For SAMPLER (18, 90, width 158) the text box runs from x 22 and y 78 to y 89, and the
        // rule from x 20 to 174 at y 90. The text starts at 22 because the shadow of the panel's
        // left screw ends at 21.5 (4 + 11 + 6.5).
        void drawSectionLabel (juce::Graphics& g, const SectionCaption& caption)
        {
            g.setFont (monoFont (9.0f, juce::Font::bold));
            g.setColour (juce::Colour (caption.active ? 0xffe8b777 : 0xffc18c57));
            g.drawText (caption.text, juce::Rectangle<int> (caption.x + 4, caption.y - 12, caption.w - 4, 11), juce::Justification::centredLeft, false);
            g.setColour (juce::Colour (0xff765033));
            g.fillRect (caption.x + 2, caption.y, caption.w - 4, 1);
        }

        // Draws a lit green lamp whose glass has radius r. The halo reaches 2r from the centre, so
        // a lamp of radius 4 needs a clear square of 16 units around it. The layers go from back
        // to front: halo, glass, rim, glint.
        void drawIndicatorLamp (juce::Graphics& g, float cx, float cy, float r)
        {
            g.setColour (juce::Colour (0x4040ff80));
            g.fillEllipse (cx - 2.0f * r, cy - 2.0f * r, 4.0f * r, 4.0f * r);

            // A radial gradient with its bright centre up and to the left. The second point only
            // sets the radius, about 1.27r, so the glass is fully dark before its lower right edge
            // and looks lit from above.
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff9cffb0), cx - 0.3f * r, cy - 0.3f * r, juce::Colour (0xff1e6e34),
                                                     cx + 0.6f * r, cy + 0.6f * r, true));
            g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);
            g.setColour (juce::Colour (0xff0c2414));
            g.drawEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r, 0.8f);
            g.setColour (juce::Colour (0x88ffffff));
            g.fillEllipse (cx - 0.55f * r, cy - 0.6f * r, 0.7f * r, 0.6f * r);
        }

        // x and y are the centre of the screw. The shadow goes down first and is one unit larger
        // all round than the head, so a dark ring of it stays visible.
        void drawScrew (juce::Graphics& g, float x, float y)
        {
            g.setColour (juce::Colour (0xb0000000));
            g.fillEllipse (x - screwRadius, y - screwRadius, 2.0f * screwRadius, 2.0f * screwRadius);

            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff7c736a), x - 2.2f, y - 2.2f, juce::Colour (0xff2a2622), x + 3.3f, y + 3.3f, true));
            g.fillEllipse (x - 5.5f, y - 5.5f, 11.0f, 11.0f);
            g.setColour (juce::Colour (0xff15120f));
            g.drawEllipse (x - 5.5f, y - 5.5f, 11.0f, 11.0f, 0.8f);

            // The slot is a diagonal, so its ends lie 3.025 times the square root of two, about
            // 4.3, from the centre and stay inside the head's radius of 5.5.
            constexpr float slotHalf = 3.025f;
            g.drawLine (x - slotHalf, y - slotHalf, x + slotHalf, y + slotHalf, 1.2f);
            g.setColour (juce::Colour (0x66ffffff));
            g.fillEllipse (x - 2.75f, y - 2.75f, 2.2f, 2.2f);
        }
    } // namespace

    // Fills the texture that drawGrainPanel stretches over the panels. Until this has run,
    // grainTexture is not valid and the panels are painted in a flat colour instead.
    void OrvexEditor::buildGrainTexture()
    {
        // The image is created without being cleared; that is enough because the loops below write
        // each pixel once.
        grainTexture = juce::Image (juce::Image::RGB, grainSize, grainSize, false);
        juce::Random random (grainSeed);
        juce::Image::BitmapData pixels (grainTexture, juce::Image::BitmapData::writeOnly);

        // The draws come from one generator in this order, so the texture is the same on every run.
        constexpr int specklePercent = 7, speckleRange = 20, grainRange = 16;
        for (int y = 0; y < grainSize; ++y)
        {
            for (int x = 0; x < grainSize; ++x)
            {
                const auto b = random.nextInt (grainRange);
                // The second draw happens only when the first one hits, about 7 times in 100, so
                // the number of draws per pixel varies. Changing the percentage or the order of
                // the draws therefore alters the pixels that follow as well.
                const auto speck = random.nextInt (100) < specklePercent ? random.nextInt (speckleRange) : 0;
                // Blue takes only three quarters of the speck, which keeps the specks warm. With b
                // 10 and speck 12 the pixel is red 58, green 50, blue 40. The largest values are
                // 70, 62 and 50, so the narrowing casts lose nothing.
                const auto blue = juce::jlimit (0, 255, 21 + b + (3 * speck) / 4);
                pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) (36 + b + speck), (juce::uint8) (28 + b + speck), (juce::uint8) blue));
            }
        }
    }

    // Paints one panel in the coordinates the caller has set up: the grain and its shading clipped
    // to the rounded shape, then the borders and bevel, then the screws on top of all of them.
    void OrvexEditor::drawGrainPanel (juce::Graphics& g, juce::Rectangle<int> area, bool highlighted) const
    {
        const auto x = (float) area.getX(), y = (float) area.getY(), w = (float) area.getWidth(), h = (float) area.getHeight();
        constexpr float corner = 6.0f;
        {
            // The rounded clip must end before the borders are drawn: the outer stroke is 2.6 wide
            // and centred 0.6 inside the edge, so it reaches 0.7 beyond the area and would be
            // trimmed.
            juce::Graphics::ScopedSaveState saved (g);
            juce::Path rounded;
            rounded.addRoundedRectangle (area.toFloat(), corner);
            g.reduceClipRegion (rounded);

            if (! g.isClipEmpty())
            {
                if (grainTexture.isValid())
                    g.drawImageTransformed (grainTexture, juce::AffineTransform::scale (w / (float) grainSize, h / (float) grainSize).translated (x, y));
                else
                {
                    g.setColour (Palette::panel);
                    g.fillRoundedRectangle (area.toFloat(), corner);
                }

                // Shading deepens towards the bottom, and panels lower than this get a stronger
                // end value: the 144 high row ends at alpha 80 of 255, the 316 high row at 66. The
                // cast selects the 0 to 255 overload of withAlpha, not the one taking 0 to 1.
                constexpr int shortPanel = 161;
                g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, 0.0f, y,
                                                         juce::Colours::black.withAlpha ((juce::uint8) (area.getHeight() < shortPanel ? 80 : 66)), 0.0f, y + h, false));
                g.fillRect (area);
            }
        }

        g.setColour (juce::Colour (0xff080604));
        // Each stroke takes twice its inset off the size, and jmax keeps a tiny area from giving a
        // negative width or height.
        g.drawRoundedRectangle (x + 0.6f, y + 0.6f, juce::jmax (0.0f, w - 1.2f), juce::jmax (0.0f, h - 1.2f), corner, 2.6f);
        g.setColour (highlighted ? juce::Colour (0xe66a4820) : juce::Colour (0xff795b37));
        g.drawRoundedRectangle (x + 2.4f, y + 2.4f, juce::jmax (0.0f, w - 4.8f), juce::jmax (0.0f, h - 4.8f), 5.0f, 1.5f);

        // Light along the top and left and dark along the bottom make the bevel. The lines stop 6
        // units short of the ends, the corner radius, so they do not cut across the rounded
        // corners.
        g.setColour (juce::Colour (highlighted ? 0xff8c7253 : 0xffbd8d55).withAlpha ((juce::uint8) 140));
        g.drawLine (x + 6.0f, y + 2.4f, x + w - 6.0f, y + 2.4f, 1.0f);
        g.drawLine (x + 2.4f, y + 6.0f, x + 2.4f, y + h - 6.0f, 1.0f);
        g.setColour (juce::Colour (0xcc231810));
        g.drawLine (x + 6.0f, y + h - 2.4f, x + w - 6.0f, y + h - 2.4f, 1.2f);

        drawScrew (g, x + panelScrewInset, y + panelScrewInset);
        drawScrew (g, x + w - panelScrewInset, y + panelScrewInset);
        drawScrew (g, x + panelScrewInset, y + h - panelScrewInset);
        drawScrew (g, x + w - panelScrewInset, y + h - panelScrewInset);
    }

    // Returns the screw squares in canvas coordinates, shadow included, four per panel. The first
    // panel (4, 74, 190, 316) moves down to y 114, so its top left screw is centred at (15, 125)
    // and its square starts at (8.5, 118.5). The window's own corner screws are not in the list.
    std::vector<juce::Rectangle<float>> OrvexEditor::panelScrews()
    {
        std::vector<juce::Rectangle<float>> screws;
        const auto addScrews = [&screws] (const PanelRect& panel)
        {
            // The inset has to be the one drawGrainPanel uses, or these squares would no longer
            // cover the screws it draws.
            const auto area = juce::Rectangle<float> ((float) panel.x, (float) (panel.y + panelShift), (float) panel.w, (float) panel.h)
                                  .reduced (panelScrewInset);
            for (auto centre : { area.getTopLeft(), area.getTopRight(), area.getBottomLeft(), area.getBottomRight() })
                screws.push_back (juce::Rectangle<float> (2.0f * screwRadius, 2.0f * screwRadius).withCentre (centre));
        };
        for (const auto& panel : upperPanels)
            addScrews (panel);
        for (const auto& panel : lowerPanels)
            addScrews (panel);
        return screws;
    }

    void OrvexEditor::paintCanvas (juce::Graphics& g)
    {
        // What never changes is kept at the screen's pixel scale; tabs, lamp and glow are drawn over it.
        canvasBackdrop.paint (g, designWidth, canvasHeight(), [this] (juce::Graphics& backdrop) { paintCanvasBackdrop (backdrop); });

        // These are painted on each call because they sit above the kept backdrop; drawing them
        // inside it would freeze their state there.
        paintTabStrip (g);
        paintSafetyLamp (g);
        // The rule under the header crosses the tabs.
        paintRuleUnderHeader (g);

        if (recordingGlow > glowRestLevel)
        {
            paintRecordingGlow (g);
            // The glow lies under the corner screw.
            drawScrew (g, (float) designWidth - screwInset, (float) canvasHeight() - screwInset);
        }
    }

    void OrvexEditor::paintRuleUnderHeader (juce::Graphics& g) const
    {
        g.setColour (Palette::rule);
        g.fillRect (0, 72 + panelShift, designWidth, 1);
    }

    // Paints the part that canvasBackdrop keeps, so nothing here may depend on the lamp, the glow
    // or another state that changes from one repaint to the next. The header is in canvas
    // coordinates; the panels and what lies on them are in base coordinates.
    void OrvexEditor::paintCanvasBackdrop (juce::Graphics& g) const
    {
        const auto height = (float) canvasHeight();

        g.setGradientFill (juce::ColourGradient (Palette::background, 0.0f, 0.0f, Palette::black, 0.0f, height, false));
        g.fillAll();

        constexpr float headerHeight = 96.0f;
        g.setGradientFill (juce::ColourGradient (Palette::band, 0.0f, 0.0f, Palette::background, 0.0f, headerHeight, false));
        g.fillRect (0.0f, 0.0f, (float) designWidth, headerHeight);
        // The art is optional: without it the gradient beneath remains as the header.
        if (headerArt.isValid())
            g.drawImage (headerArt, { 0.0f, 0.0f, (float) designWidth, headerHeight }, juce::RectanglePlacement::stretchToFit);

        g.setColour (Palette::band);
        g.fillRect (tabStripArea());

        {
            // Moves base coordinates down by panelShift. The scope ends before the window's corner
            // screws, which are placed in canvas coordinates and would otherwise sit 40 units too
            // low.
            juce::Graphics::ScopedSaveState saved (g);
            g.addTransform (juce::AffineTransform::translation (0.0f, (float) panelShift));

            for (const auto& panel : upperPanels)
                drawGrainPanel (g, { panel.x, panel.y, panel.w, panel.h }, panel.highlighted);

            // Captions follow their panels, whose opaque grain would cover them. The 300 splits
            // the one table by row: upper captions have y 90, lower ones 411.
            for (const auto& caption : sectionCaptions)
                if (caption.y < 300)
                    drawSectionLabel (g, caption);

            g.setFont (monoFont (8.5f));
            g.setColour (Palette::textDim);
            g.drawText ("ACTIVE MEMORY", juce::Rectangle<int> (6, 246, 158, 12), juce::Justification::centred, false);
            drawIndicatorLamp (g, 178.0f, 252.0f, 4.0f);

            g.setColour (Palette::rule.withAlpha ((juce::uint8) 102));
            // Halves the second upper panel: 198 plus half of 300 is 348, which puts SAMPLER SPEED
            // on the left and PITCH on the right.
            g.fillRect (348, 104, 1, 274);

            g.setColour (Palette::outline);
            g.fillRect (0, 394, designWidth, 1);
            for (const auto& panel : lowerPanels)
                drawGrainPanel (g, { panel.x, panel.y, panel.w, panel.h }, panel.highlighted);

            for (const auto& caption : sectionCaptions)
                if (caption.y >= 300)
                    drawSectionLabel (g, caption);
            drawIndicatorLamp (g, 158.0f, 407.0f, 4.0f);

            g.setColour (Palette::rule.withAlpha ((juce::uint8) 153));
            g.fillRect (195, 415, 1, 96);
            g.setFont (monoFont (7.5f));
            g.setColour (Palette::amber);
            g.drawText ("GATE", juce::Rectangle<int> (200, 400, 140, 11), juce::Justification::centred, false);

            g.setFont (monoFont (7.0f));
            g.setColour (Palette::bronze);
            g.drawText ("ANALOG MOVEMENT", juce::Rectangle<int> (292, 503, 292, 9), juce::Justification::centred, false);
            drawIndicatorLamp (g, 590.0f, 507.0f, 3.5f);

            if (evidenceStrip.isValid())
                g.drawImage (evidenceStrip, { 4.0f, 548.0f, 892.0f, 58.0f }, juce::RectanglePlacement::stretchToFit);
        }

        drawScrew (g, screwInset, screwInset);
        drawScrew (g, (float) designWidth - screwInset, screwInset);
        drawScrew (g, screwInset, height - screwInset);
        drawScrew (g, (float) designWidth - screwInset, height - screwInset);
    }

    void OrvexEditor::paintSafetyLamp (juce::Graphics& g) const
    {
        // The halo belongs to the lit state only and goes under the lamp, so the lamp keeps its
        // full colour.
        if (safetyLampOn)
        {
            g.setColour (juce::Colour (0xffff3020).withAlpha (0.28f));
            g.fillEllipse (safetyLampGlow.toFloat());
        }

        g.setColour (juce::Colour (safetyLampOn ? 0xffff3020 : 0xff20402c));
        g.fillEllipse (safetyLamp.toFloat());

        g.setFont (monoFont (7.0f, juce::Font::bold));
        g.setColour (safetyLampOn ? Palette::gold : Palette::textDim);
        g.drawText ("SAFETY", safetyCaption, juce::Justification::centred, false);
    }

    // Draws the glow around the capture lamp. recordingGlow sets the overall strength and
    // glowPhase where in its beat it is; both are only read here.
    void OrvexEditor::paintRecordingGlow (juce::Graphics& g) const
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::translation (0.0f, (float) panelShift));

        // The sine term runs from 0.10 to 1.00, so the glow dims without going out and does not
        // exceed recordingGlow. At a strength of 0.5 and a sine of 0 the pulse is 0.275.
        const auto pulse = (std::sin (glowPhase) * 0.45f + 0.55f) * recordingGlow;
        const auto glow = juce::Colour (0xffe8a040);
        constexpr float cx = 851.0f, cy = 585.0f; // base coordinates: canvas (851, 625)
        // The gradient's radius, 920 - 851 = 69, is also the radius of the ellipse filled next, so
        // the colour has faded to nothing exactly at its edge.
        g.setGradientFill (juce::ColourGradient (glow.withAlpha (0.4f * pulse), cx, cy, glow.withAlpha (0.0f), 920.0f, cy, true));
        g.fillEllipse (782.0f, 516.0f, 138.0f, 138.0f);

        g.setColour (juce::Colour (0xffffc060).withAlpha (0.55f * pulse));
        g.drawEllipse (821.0f, 555.0f, 60.0f, 60.0f, 2.0f);
        g.setColour (juce::Colour (0xffffd890).withAlpha (0.3f * pulse));
        g.drawEllipse (818.0f, 552.0f, 66.0f, 66.0f, 1.0f);

        // The capture lamp drawn dark in the evidence strip lights with the glow: the glass, then its glint.
        constexpr float lampRadius = 6.5f;
        // The lamp swings less than the halo: at full recordingGlow it moves between about 0.6 and
        // 1. pulse already contains recordingGlow, so the lamp still fades to nothing along with
        // it.
        const auto lit = juce::jlimit (0.0f, 1.0f, recordingGlow * (0.55f + 0.45f * pulse));
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffffb070).withAlpha (lit), cx - 1.5f, cy - 1.5f, juce::Colour (0xffd8502a).withAlpha (lit),
                                                 cx + lampRadius, cy + lampRadius, true));
        g.fillEllipse (cx - lampRadius, cy - lampRadius, 2.0f * lampRadius, 2.0f * lampRadius);
        g.setColour (juce::Colours::white.withAlpha (0.45f * lit));
        g.fillEllipse (cx - 0.55f * lampRadius, cy - 0.65f * lampRadius, 0.6f * lampRadius, 0.42f * lampRadius);
    }

    // Place of the build stamp in canvas units. The resize corner keeps its size in pixels, so it
    // takes more units in a small window: 9 at a scale of 2, 36 at 0.5. uiScale must not be zero.
    juce::Rectangle<float> OrvexEditor::buildStampBounds() const noexcept
    {
        constexpr float resizeCornerPixels = 18.0f; // JUCE's resizable corner is this size in editor pixels
        constexpr float gapUnits = 4.0f, stampWidth = 192.0f, stampHeight = 10.0f, fromBottom = 12.0f;
        const auto right = (float) designWidth - gapUnits - resizeCornerPixels / uiScale;
        return { right - stampWidth, (float) canvasHeight() - fromBottom, stampWidth, stampHeight };
    }

    // JUCE calls this after the child components are painted, so the stamp lies over the widgets.
    // The graphics context is in editor pixels here, hence the scaling before canvas units are
    // used.
    void OrvexEditor::paintOverChildren (juce::Graphics& g)
    {
        // The stamp scales with the window, as the canvas does: in unscaled pixels it would cover the controls
        // of a small window.
        const auto stamp = buildStampBounds();
        constexpr float versionWidth = 60.0f, versionGap = 6.0f;
        g.addTransform (juce::AffineTransform::scale (uiScale));
        g.setFont (monoFont (9.0f));
        g.setColour (juce::Colour (0xcce8c878));
        // The version's box is moved left by its own width plus the gap, so it ends 6 units before
        // the stamp begins.
        g.drawText ("V" + juce::String (JucePlugin_VersionString), stamp.withWidth (versionWidth).translated (-versionWidth - versionGap, 0.0f), juce::Justification::centredRight, false);
        g.setColour (juce::Colour (0x55ffffff));
        // The compiler fills in date and time when it compiles this source file, so the stamp
        // tells when that happened, not when the plug-in was linked.
        g.drawText (juce::String ("b ") + __DATE__ + " " + __TIME__, stamp, juce::Justification::centredRight, false);
    }
} // namespace tharnly
