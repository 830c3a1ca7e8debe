// The cap of every main knob. The knob look draws it unrotated over a dark well with a brass scale and then
// draws its own lit pointer from the centre over it, so the cap carries no pointer or index mark: a knurled
// skirt, a brass chamfer and a dark spun top that read the same at every pointer angle. The light is fixed
// (upper left), as it is on the panel, so the sheen does not turn with the knob. Outside its circle the
// picture is transparent.

#include "ArtworkKit.h"
#include "ArtworkRegistry.h"

#include "editor/look/Palette.h"

namespace tharnly::artwork
{
    namespace
    {
        // Drawn in units of about one screen pixel of the largest cap at editor scale 1 (the level knobs' caps
        // are 63 units wide), on 360 pixels, so a cap stays sharp at editor scale 2 and beyond.
        constexpr int pixelSize = 360;
        constexpr float designSize = 64.0f;
        const juce::Point<float> centre (32.0f, 32.0f);

        // Radii, from the outside in.
        constexpr float outerRadius = 32.0f;   // the picture's circle
        constexpr float skirtRadius = 30.6f;   // the knurled skirt; a soft contact shadow fills the rest
        constexpr float chamferRadius = 24.4f; // the brass chamfer between skirt and top
        constexpr float topRadius = 21.8f;     // the spun top face
        constexpr float ringRadius = 15.0f;    // a fine turned ring on the top face
        constexpr float dimpleRadius = 2.2f;   // the centre dimple
        constexpr int flutes = 72;             // knurling flutes round the skirt

        constexpr float lightAngle = -juce::MathConstants<float>::pi / 4.0f; // upper left

        juce::Path disc (float radius)
        {
            juce::Path path;
            path.addEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre));
            return path;
        }

        juce::Path ring (float outer, float inner)
        {
            auto path = disc (outer);
            path.addPath (disc (inner));
            path.setUsingNonZeroWinding (false);
            return path;
        }

        void drawSkirt (DesignCanvas& canvas)
        {
            auto& g = canvas.graphics();
            drawSoftShadow (canvas, disc (skirtRadius), juce::Colours::black.withAlpha (0.85f), 1.4f, { 0.0f, 0.7f });

            const auto skirt = disc (skirtRadius);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3a3127), centre.x - 20.0f, centre.y - 24.0f, juce::Colour (0xff0b0907), centre.x + 18.0f, centre.y + 26.0f, false));
            g.fillPath (skirt);

            // Flutes: a lit ridge and a dark groove each; ridges facing the light shine brighter.
            g.saveState();
            g.reduceClipRegion (ring (skirtRadius - 0.4f, chamferRadius));
            const auto pitch = juce::MathConstants<float>::twoPi / (float) flutes;
            for (int k = 0; k < flutes; ++k)
            {
                const auto angle = (float) k * pitch;
                const auto facing = juce::jmax (0.0f, std::cos (angle - lightAngle));
                const auto ridge = angle + 0.25f * pitch;
                const auto groove = angle + 0.75f * pitch;
                const auto spoke = [&] (float a)
                { return juce::Line<float> (centre.x + chamferRadius * std::sin (a), centre.y - chamferRadius * std::cos (a), centre.x + skirtRadius * std::sin (a), centre.y - skirtRadius * std::cos (a)); };
                g.setColour (juce::Colour (0xffe0c8a0).withAlpha (0.05f + 0.3f * facing));
                g.drawLine (spoke (ridge), 0.5f);
                g.setColour (juce::Colours::black.withAlpha (0.55f));
                g.drawLine (spoke (groove), 0.7f);
            }
            g.restoreState();

            drawBevel (canvas, skirt, 0.8f, juce::Colours::white.withAlpha (0.2f), juce::Colours::black.withAlpha (0.7f), true);
        }

        void drawChamfer (DesignCanvas& canvas)
        {
            auto& g = canvas.graphics();
            const auto chamfer = disc (chamferRadius);
            drawSoftShadow (canvas, chamfer, juce::Colours::black.withAlpha (0.7f), 0.8f, { 0.0f, 0.4f });
            juce::ColourGradient brass (juce::Colour (0xfff0cf86), centre.x - 15.0f, centre.y - 17.0f, juce::Colour (0xff3a2610), centre.x + 15.0f, centre.y + 17.0f, false);
            brass.addColour (0.45, Palette::brass);
            g.setGradientFill (brass);
            g.fillPath (chamfer);
            drawBevel (canvas, chamfer, 0.5f, juce::Colours::white.withAlpha (0.35f), juce::Colours::black.withAlpha (0.45f), true);
        }

        void drawTop (DesignCanvas& canvas)
        {
            auto& g = canvas.graphics();
            const auto top = disc (topRadius);
            fillWithSurface (canvas, top, spunMetal (canvas, centre, { juce::Colour (0xff1e1913), 0.32f, 4.0f, 0.03f }, 0.16f, 3607));
            // The chamfer stands a hair proud of the top: its shadow falls inwards along the upper edge.
            drawInnerShadow (canvas, top, juce::Colours::black.withAlpha (0.75f), 1.6f, { 0.3f, 0.9f });
            drawBevel (canvas, top, 0.45f, juce::Colours::white.withAlpha (0.18f), juce::Colours::black.withAlpha (0.6f), false);

            // A fine turned ring: a dark cut with a lit lower lip.
            g.setColour (juce::Colours::black.withAlpha (0.45f));
            g.strokePath (disc (ringRadius), juce::PathStrokeType (0.45f));
            g.setColour (juce::Colours::white.withAlpha (0.07f));
            g.strokePath (disc (ringRadius), juce::PathStrokeType (0.35f), juce::AffineTransform::translation (0.0f, 0.4f));

            const auto dimple = disc (dimpleRadius);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff060504), centre.x, centre.y - dimpleRadius, juce::Colour (0xff2a241c), centre.x, centre.y + dimpleRadius, false));
            g.fillPath (dimple);
            drawBevel (canvas, dimple, 0.4f, juce::Colours::white.withAlpha (0.2f), juce::Colours::black.withAlpha (0.7f), false);
        }

        juce::Image drawKnobCap()
        {
            DesignCanvas canvas (pixelSize, pixelSize, designSize, designSize, true);
            // Nothing may fall outside the cap's circle, the contact shadow included.
            canvas.graphics().reduceClipRegion (disc (outerRadius));
            drawSkirt (canvas);
            drawChamfer (canvas);
            drawTop (canvas);
            return canvas.finish();
        }
    } // namespace

    THARNLY_ARTWORK ("knob_cap.png", drawKnobCap);
} // namespace tharnly::artwork
