// The gate drawer's painting: a layer that only changes with the echo layout and SYNC (the panel, the knob
// seats, the echo captions), kept at the screen's scale, and over it the faces of the invisible
// controls, the lamps, the detector meter with its readout, and the value boxes. Everything is drawn in
// panel units, the graphics origin at the panel's corner; the painted panel is in GateFallbackPanel.cpp.

#include "editor/drawers/GateDrawer.h"

#include "editor/drawers/GateLayout.h"
#include "editor/drawers/GatePainters.h"
#include "editor/look/MonoFont.h"

#include <functional>

namespace tharnly
{
    namespace
    {
        namespace Layout = GateLayout;

        constexpr float dimmedFace = 0.35f;
        constexpr float heldReductionShown = 0.2f; // dB: below this the readout counts as no reduction
        constexpr float redReductionDb = 30.0f;    // above this the reduction bar turns red

        /** Where a knob's look turns its face, in the knob's slider. */
        juce::Rectangle<float> faceSquare (VellKnob& knob)
        {
            return knob.slider.getLookAndFeel().getSliderLayout (knob.slider).sliderBounds.toFloat();
        }

        /** The centre of a knob's face in panel units. */
        juce::Point<float> faceCentre (VellKnob& knob, juce::Point<int> origin)
        {
            return (knob.getBounds() - origin).toFloat().getPosition() + knob.slider.getPosition().toFloat() + faceSquare (knob).getCentre();
        }

        float faceRadius (VellKnob& knob)
        {
            const auto square = faceSquare (knob);
            return GateKnobLAF::faceShare * juce::jmin (square.getWidth(), square.getHeight()) / 2.0f;
        }

        void drawText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour, juce::Rectangle<float> area, juce::Justification justification)
        {
            g.setColour (colour);
            g.setFont (font);
            g.drawText (text, area, justification, false);
        }
    } // namespace

    void GateDrawer::paint (juce::Graphics& g)
    {
        staticLayer.paint (g, getWidth(), getHeight(), [this] (juce::Graphics& drawn) { paintStaticLayer (drawn); });

        juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (panelOrigin());
        if (panelImage.isValid())
        {
            paintFaces (g, true);
            paintMeter (g);
        }
        else
        {
            paintFallbackLamps (g);
            paintFallbackMeter (g);
            paintFaces (g, false);
        }
    }

    void GateDrawer::paintStaticLayer (juce::Graphics& g)
    {
        // Opaque all over, so nothing of the main window shows through round the panel.
        g.fillAll (style.fill);
        g.setOrigin (panelOrigin());
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        if (! panelImage.isValid())
        {
            paintStaticFallback (g);
            return;
        }

        const juce::Rectangle<float> panel (0.0f, 0.0f, (float) Layout::panelWidth, (float) Layout::panelHeight);
        {
            juce::Graphics::ScopedSaveState saved (g);
            juce::Path clip;
            clip.addRoundedRectangle (panel, style.cornerRadius);
            g.reduceClipRegion (clip);
            g.drawImage (panelImage, panel, juce::RectanglePlacement::stretchToFit);
        }
        paintStaticOverlay (g);
    }

    void GateDrawer::paintKnobSeats (juce::Graphics& g)
    {
        // The rendering's own knob faces stay hidden under the seats: a knob dimmed by the drawer shows the
        // dark seat through it, never a face turned elsewhere.
        for (auto* knob : visibleKnobs())
            GatePainters::drawKnobSeat (g, faceCentre (*knob, panelOrigin()), faceRadius (*knob));
    }

    void GateDrawer::paintStaticOverlay (juce::Graphics& g)
    {
        paintKnobSeats (g);

        if (lastDualMono == 1)
            for (const auto& group : Layout::dualMonoGroups)
                GatePainters::drawGroupBracket (g, group);

        paintEchoCaptions (g);
    }

    void GateDrawer::paintEchoCaptions (juce::Graphics& g)
    {
        // The rendering leaves the caption band plain: the captions follow the routing, and the times' unit
        // follows SYNC.
        const auto dual = lastDualMono == 1;
        const auto& centres = dual ? Layout::dualMonoRowCentres : Layout::stereoRowCentres;
        const auto& captions = dual ? Layout::dualMonoRowCaptions : Layout::stereoRowCaptions;
        const auto captionFont = monoFont (8.5f, juce::Font::bold), unitFont = monoFont (7.5f);
        for (size_t i = 0; i < captions.size(); ++i)
        {
            const auto x = (float) centres[i];
            drawText (g, captions[i].caption, captionFont, juce::Colour (0xffe0b976), { x - 43.0f, (float) Layout::echoCaptionTop, 86.0f, 10.0f }, juce::Justification::centred);
            drawText (g, captions[i].unitFor (lastSync == 1), unitFont, juce::Colour (0xffb38b50), { x - 34.0f, (float) Layout::echoUnitTop, 68.0f, 8.0f }, juce::Justification::centred);
        }
    }

    void GateDrawer::paintFaces (juce::Graphics& g, bool withRendering)
    {
        // The faces sit where the rendering's seats are, on the painted panel too; every control reaches a
        // little past its face.
        const auto gateOn = (lastSectionState & 1) != 0;
        const auto autoAllowed = (lastSectionState & 2) != 0;

        // A face that does nothing at the moment is drawn see-through, in a layer no larger than itself.
        const auto drawFace = [&g] (juce::Rectangle<float> face, bool dimmed, const std::function<void()>& draw)
        {
            if (! dimmed)
            {
                draw();
                return;
            }
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (face.getSmallestIntegerContainer().expanded (1));
            g.beginTransparencyLayer (dimmedFace);
            draw();
            g.endTransparencyLayer();
        };

        const auto detectorFace = Layout::detectorFace;
        drawFace (detectorFace, ! gateOn, [&] { GatePainters::drawComboFace (g, detectorFace, detectorBox.getText()); });

        GatePainters::drawComboFace (g, Layout::delayModeFace, delayModeBox.getText());
        GatePainters::drawComboFace (g, Layout::delayRoutingFace, delayRoutingBox.getText());

        GatePainters::drawLedLabel (g, Layout::listenFace, "LISTEN", listenLed.getToggleState());

        // AUTO lights only while the threshold really rides (not with the sidechain as the detector).
        const auto autoFace = Layout::autoFace;
        drawFace (autoFace, ! autoAllowed, [&] { GatePainters::drawLedLabel (g, autoFace, "AUTO", autoLed.getToggleState() && ! detectsSidechain()); });

        GatePainters::drawLedLabel (g, Layout::syncFace, "SYNC", syncLed.getToggleState());
        // LINK only acts in Dual Mono: elsewhere the rendering's face shows dimmed and unlit, and the painted
        // panel shows none.
        const auto dualMono = lastDualMono == 1;
        const auto linkFace = Layout::linkFace;
        if (withRendering || dualMono)
            drawFace (linkFace, ! dualMono, [&] { GatePainters::drawLedLabel (g, linkFace, "LINK", dualMono && linkLed.getToggleState()); });

        if (withRendering)
        {
            GatePainters::drawLamp (g, Layout::gateLampFace, isOn ("gateEnable"));
            GatePainters::drawLamp (g, Layout::delayLampFace, isOn ("gateDelayEnable"));
        }
        else
        {
            GatePainters::drawCloseFace (g, Layout::closeFace);
        }
    }

    void GateDrawer::paintMeter (juce::Graphics& g)
    {
        const auto window = Layout::meterWindow;
        g.setColour (juce::Colour (0xed0b0704));
        g.fillRoundedRectangle (window, 2.0f);

        // 28 segments across the window, the last 16 amber.
        constexpr int firstAmber = 12;
        constexpr float segmentInset = 1.1f, segmentGap = 2.4f, segmentTop = 140.5f, segmentHeight = 41.0f;
        const auto pitch = window.getWidth() / (float) Layout::meterSegments;
        const auto lit = meter.litSegments();
        for (int i = 0; i < Layout::meterSegments; ++i)
        {
            g.setColour (juce::Colour (i >= lit ? 0xff2b1e10 : (i < firstAmber ? 0xffeac073 : 0xffe49442)));
            g.fillRoundedRectangle (window.getX() + segmentInset + (float) i * pitch, segmentTop, pitch - segmentGap, segmentHeight, 1.2f);
        }

        const auto active = meter.hasThreshold();
        if (active)
        {
            constexpr float lineWidth = 2.4f, lineTop = 136.0f, lineHeight = 50.0f;
            const auto share = (juce::jlimit (Layout::meterFloorDb, Layout::meterFloorDb + Layout::meterSpanDb, meter.thresholdDb) - Layout::meterFloorDb) / Layout::meterSpanDb;
            g.setColour (juce::Colour (0xffd84030));
            g.fillRect (window.getX() + share * window.getWidth() - lineWidth / 2.0f, lineTop, lineWidth, lineHeight);
        }

        const auto strip = Layout::readoutStrip;
        g.setColour (juce::Colour (0xff0d0906));
        g.fillRoundedRectangle (strip, 3.0f);
        g.setColour (juce::Colour (0xff594426));
        g.drawRoundedRectangle (strip, 3.0f, 1.0f);

        const auto readout = "IN " + juce::String (meter.levelDb, 1) + (active ? "  TH " + juce::String (meter.thresholdDb, 1) : juce::String ("  TH OFF"));
        drawText (g, readout, monoFont (9.0f), juce::Colour (0xffdab46b), { 489.0f, 217.0f, 150.0f, 12.0f }, juce::Justification::centredLeft);

        const auto small = monoFont (8.5f);
        drawText (g, "GR", small, juce::Colour (0xffa98b5e), { 645.0f, 217.0f, 16.0f, 12.0f }, juce::Justification::centredLeft);
        g.setColour (juce::Colour (0xff201409));
        g.fillRoundedRectangle (663.0f, 219.5f, 64.0f, 7.0f, 2.0f);
        const auto showing = grHoldDb > heldReductionShown;
        if (showing)
        {
            constexpr float barWidth = 62.0f, largestReduction = 60.0f;
            g.setColour (juce::Colour (grHoldDb > redReductionDb ? 0xffd84030 : 0xffe8a030));
            g.fillRoundedRectangle (664.0f, 220.5f, juce::jmax (0.0f, grHoldDb / largestReduction * barWidth), 5.0f, 1.5f);
        }
        drawText (g, "-" + juce::String (grHoldDb, 1), small, juce::Colour (0xffdab46b).withAlpha (showing ? 1.0f : 0.45f), { 730.0f, 217.0f, 34.0f, 12.0f }, juce::Justification::centredLeft);

        const auto status = ! active ? juce::Colour (0xff3b2d18) : (meter.isOpen() ? juce::Colour (0xff9cd84e) : juce::Colour (0xffe8a030));
        const juce::Rectangle<float> dot (763.0f, 218.5f, 9.0f, 9.0f);
        g.setColour (status);
        g.fillEllipse (dot);
        g.setColour (juce::Colour (0xff594426));
        g.drawEllipse (dot, 1.0f);
        drawText (g, ! active ? "OFF" : (meter.isOpen() ? "OPEN" : "SHUT"), monoFont (9.0f), juce::Colour (0xffd8ba7a), { 776.0f, 217.0f, 40.0f, 12.0f }, juce::Justification::centredLeft);

        drawText (g, lastAutoThresh ? "AUTO: THRESHOLD RIDES THE PROGRAM" : "PARK THE LINE JUST UNDER THE HITS", small, juce::Colour (0xffb88a4b), { 489.0f, 236.0f, 240.0f, 12.0f }, juce::Justification::centredLeft);
    }

    void GateDrawer::paintOverChildren (juce::Graphics& g)
    {
        // A value box under every knob shown, in either panel.
        juce::Graphics::ScopedSaveState saved (g);
        const auto origin = panelOrigin();
        g.setOrigin (origin);

        const auto gate = gateKnobs();
        for (size_t i = 0; i < gate.size(); ++i)
            GatePainters::drawValueBox (g, gate[i]->slider, (float) Layout::gateColumns[i % Layout::gateColumns.size()], (float) Layout::gateValueTops[i / Layout::gateColumns.size()]);

        for (auto* knob : echoRow (lastDualMono == 1))
            GatePainters::drawValueBox (g, knob->slider, (float) (knob->getBounds().getCentreX() - origin.x), (float) Layout::echoValueTop);
    }
} // namespace tharnly
