// The gate and echo drawer: its controls, their bindings and places, and the 33 ms timer that follows the
// parameters and the gate meter. Painting: GateDrawerPainting.cpp (over the rendering) and
// GateFallbackPanel.cpp (the painted panel without it).

#include "editor/drawers/GateDrawer.h"

#include "editor/drawers/GateLayout.h"
#include "processor/OrvexProcessor.h"
#include "processor/ParameterGestures.h"

#include <BinaryData.h>

#include <cmath>

namespace tharnly
{
    namespace
    {
        namespace Layout = GateLayout;

        constexpr int timerMs = 33;
        constexpr float dimmedAlpha = 0.35f;
        constexpr int sidechainSource = 4;  // the detector's last choice: the noise bed, where AUTO does nothing
        constexpr int dualMonoRouting = 2;
        constexpr float grFallPerTick = 1.5f; // dB the held gain reduction falls per timer tick
        constexpr float inactiveThreshold = -79.5f;
        constexpr float largestReductionDb = 60.0f, smallestGain = 0.001f;
        // The readings the meter and readout show; a published level beyond them (a fault's, or a host's
        // absurd signal) is shown at the edge, so the readout stays a short number and the meter a fill.
        constexpr float lowestReadingDb = -120.0f, highestReadingDb = 120.0f;

        const juce::Colour drawerFill (0xff050503);

        using ComboAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
        using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
        using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

        DrawerPanelStyle panelStyle (const GateArtwork& artwork)
        {
            return { Layout::panelWidth, Layout::panelHeight, Layout::panelCorner, drawerFill, artwork.backdropData, artwork.backdropSize };
        }

        /** A dimmed knob is see-through and ignores the mouse. */
        void setDimmed (VellKnob& knob, bool dimmed)
        {
            knob.setAlpha (dimmed ? dimmedAlpha : 1.0f);
            knob.slider.setEnabled (! dimmed);
        }

        /** The GATE and DELAY lamps are clicked through transparent toggle buttons over the painted lamp. */
        void styleLampButton (juce::TextButton& button)
        {
            button.setButtonText ({});
            button.setClickingTogglesState (true);
            button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
            button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
            button.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack); // the button's border
        }

        void styleLed (LEDButton& led, juce::Colour colour)
        {
            led.ledColour = colour;
            led.useCustomColour = true;
        }

        float loadFinite (const std::atomic<float>& published, float fallback)
        {
            const auto value = published.load (std::memory_order_relaxed);
            return std::isfinite (value) ? value : fallback;
        }
    } // namespace

    GateArtwork GateArtwork::embedded()
    {
        return { BinaryData::gate_delay_nano_backdrop_jpg, BinaryData::gate_delay_nano_backdrop_jpgSize,
                 BinaryData::gate_delay_nano_material_jpg, BinaryData::gate_delay_nano_material_jpgSize };
    }

    //==================================================================================================
    bool GateMeterReading::hasThreshold() const noexcept
    {
        return thresholdDb > inactiveThreshold;
    }

    float GateMeterReading::gainReductionDb() const noexcept
    {
        // jmax, not jlimit: a gain of exactly 1 gives -0 dB, which would print as "--0.0".
        return juce::jmax (0.0f, juce::jmin (largestReductionDb, -20.0f * std::log10 (juce::jmax (smallestGain, gain))));
    }

    int GateMeterReading::litSegments() const noexcept
    {
        // Limited before rounding: a share far out of range would not round to a meaningful count.
        const auto share = (levelDb - Layout::meterFloorDb) / Layout::meterSpanDb;
        if (! (share > 0.0f))
            return 0;
        return juce::roundToInt (juce::jmin (share, 1.0f) * (float) Layout::meterSegments);
    }

    bool GateMeterReading::isSegmentLit (int segment) const noexcept
    {
        return levelDb >= Layout::meterFloorDb + ((float) segment + 0.5f) * Layout::meterSpanDb / (float) Layout::meterSegments;
    }

    //==================================================================================================
    GateDrawer::GateDrawer (OrvexProcessor& owner, const GateArtwork& artwork)
        : DrawerFrame (panelStyle (artwork))
        , processor (owner)
        , apvts (owner.apvts)
        , knobLaf (panelImage)
    {
        textureImage = pictures->get (artwork.materialData, artwork.materialSize);

        setUpGate();
        startTimer (timerMs);
        updateGateSectionState();
        setUpEcho();

        addCloseButton (closeButton);

        // Their faces are painted by the drawer; the controls stay clickable.
        for (auto* control : std::initializer_list<juce::Component*> { &detectorBox, &listenLed, &autoLed, &delayModeBox, &syncLed, &delayRoutingBox, &linkLed, &closeButton })
            control->setAlpha (0.0f);

        // TIME and R TIME start in the mode the sync switch asks for.
        delayTimeBinding->refresh();
        delayTimeRBinding->refresh();
    }

    GateDrawer::~GateDrawer()
    {
        stopTimer();
        releaseLooks();
    }

    void GateDrawer::addGateKnob (VellKnob& knob)
    {
        // The value shows in the box the drawer paints under the knob, not in the slider's own.
        constexpr bool glowRing = false;
        addKnob (knob, knobLaf, juce::Colour (0xffffd37b), glowRing);
        knob.slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.slider.setRotaryParameters (GateKnobLAF::startAngle, GateKnobLAF::endAngle, true);
    }

    void GateDrawer::addLamp (juce::TextButton& lamp, const char* parameterId)
    {
        styleLampButton (lamp);
        addAndMakeVisible (lamp);
        buttonAttachments.push_back (std::make_unique<ButtonAttachment> (apvts, parameterId, lamp));
    }

    void GateDrawer::addLed (LEDButton& led, const char* parameterId, bool visible)
    {
        styleLed (led, accent);
        if (visible)
            addAndMakeVisible (led);
        else
            addChildComponent (led);
        buttonAttachments.push_back (std::make_unique<ButtonAttachment> (apvts, parameterId, led));
    }

    void GateDrawer::addCombo (juce::ComboBox& box, const juce::StringArray& items, const char* parameterId)
    {
        // The box itself is never drawn; its list pops up in these colours.
        constexpr juce::uint8 outlineAlpha = 140;
        const ChoiceColours colours { juce::Colour (0xff171009), juce::Colour (0xfff0c879), accent.withAlpha (outlineAlpha), juce::Colour (0xffe6bd68),
                                      juce::Colour (0xff100b06), juce::Colour (0xfff1cf8e), juce::Colour (0xff543a19), std::nullopt };
        addChoiceBox (box, items, colours, knobLaf);
        comboAttachments.push_back (std::make_unique<ComboAttachment> (apvts, parameterId, box));
    }

    void GateDrawer::setUpGate()
    {
        addLamp (gateLampButton, "gateEnable");
        // The detector's last choice is the noise bed; the drawer calls it what it does here.
        addCombo (detectorBox, { "Input", "Post Vell", "Post Tone", "Post Filter", "Sidechain" }, "gateDetectorSource");
        addLed (listenLed, "gateDetectorListen");

        const std::pair<VellKnob*, const char*> gateBindings[] = {
            { &thresholdKnob, "gateThreshold" }, { &rangeKnob, "gateRange" },           { &attackKnob, "gateAttack" }, { &holdKnob, "gateHold" },
            { &releaseKnob, "gateRelease" },     { &hysteresisKnob, "gateHysteresis" }, { &curveKnob, "gateCurve" },   { &blendKnob, "gateBlend" },
        };
        for (const auto& [knob, parameterId] : gateBindings)
        {
            addGateKnob (*knob);
            sliderAttachments.push_back (std::make_unique<SliderAttachment> (apvts, parameterId, knob->slider));
        }

        // Dragging THRESHOLD or RELEASE switches the gate on.
        thresholdKnob.slider.onDragStart = [this] { armGate(); };
        releaseKnob.slider.onDragStart = [this] { armGate(); };

        addLed (autoLed, "gateAutoThresh");
    }

    void GateDrawer::setUpEcho()
    {
        addLamp (delayLampButton, "gateDelayEnable");
        addLed (syncLed, "gateDelaySync");
        addLed (linkLed, "gateDelayLink", false); // shown in Dual Mono only, by layoutDelayKnobs
        addCombo (delayModeBox, { "Drum", "Tape", "Rack", "Modern" }, "gateDelayMode");
        addCombo (delayRoutingBox, { "Stereo", "Ping Pong", "Dual Mono", "Motion" }, "gateDelayRouting");

        for (auto* knob : echoRow (false))
            addGateKnob (*knob);
        // The right channel's knobs show in Dual Mono only, by layoutDelayKnobs.
        for (auto* knob : { &delayTimeRKnob, &delayFeedbackRKnob })
        {
            addGateKnob (*knob);
            knob->setVisible (false);
        }

        // TIME and R TIME set milliseconds or, with SYNC on, a tempo division; the binding attaches them.
        delayTimeBinding = std::make_unique<SyncDivisionKnobBinding> (apvts, delayTimeKnob.slider, "gateDelayTime", "gateDelayDivision", "gateDelaySync", &processor.hostTempo, false);
        delayTimeRBinding = std::make_unique<SyncDivisionKnobBinding> (apvts, delayTimeRKnob.slider, "gateDelayTimeR", "gateDelayDivisionR", "gateDelaySync", &processor.hostTempo, false);

        const std::pair<VellKnob*, const char*> echoBindings[] = {
            { &delayFeedbackRKnob, "gateDelayFeedbackR" }, { &delayFeedbackKnob, "gateDelayFeedback" }, { &delayMixKnob, "gateDelayMix" },
            { &delayHpfKnob, "gateDelayHPF" },             { &delayLpfKnob, "gateDelayLPF" },           { &delayToneKnob, "gateDelayTone" },
            { &delayModKnob, "gateDelayMod" },             { &delayWidthKnob, "gateDelayWidth" },       { &delayDuckKnob, "gateDelayDucking" },
        };
        for (const auto& [knob, parameterId] : echoBindings)
            sliderAttachments.push_back (std::make_unique<SliderAttachment> (apvts, parameterId, knob->slider));
    }

    //==================================================================================================
    std::array<VellKnob*, 8> GateDrawer::gateKnobs()
    {
        // Row by row, as the grid shows them.
        return { &thresholdKnob, &rangeKnob, &attackKnob, &holdKnob, &releaseKnob, &hysteresisKnob, &curveKnob, &blendKnob };
    }

    std::array<VellKnob*, 9> GateDrawer::echoRow (bool dualMono)
    {
        if (dualMono)
            return { &delayTimeKnob, &delayFeedbackKnob, &delayTimeRKnob, &delayFeedbackRKnob, &delayMixKnob, &delayHpfKnob, &delayLpfKnob, &delayToneKnob, &delayModKnob };
        return { &delayTimeKnob, &delayFeedbackKnob, &delayMixKnob, &delayHpfKnob, &delayLpfKnob, &delayToneKnob, &delayModKnob, &delayWidthKnob, &delayDuckKnob };
    }

    std::array<VellKnob*, 19> GateDrawer::allKnobs()
    {
        return { &thresholdKnob, &rangeKnob, &attackKnob, &holdKnob, &releaseKnob, &hysteresisKnob, &curveKnob,
                 &blendKnob, &delayTimeKnob, &delayFeedbackKnob, &delayTimeRKnob, &delayFeedbackRKnob, &delayMixKnob,
                 &delayHpfKnob, &delayLpfKnob, &delayToneKnob, &delayModKnob, &delayWidthKnob, &delayDuckKnob };
    }

    std::vector<VellKnob*> GateDrawer::visibleKnobs()
    {
        std::vector<VellKnob*> knobs;
        for (auto* knob : gateKnobs())
            knobs.push_back (knob);
        for (auto* knob : echoRow (lastDualMono == 1))
            knobs.push_back (knob);
        return knobs;
    }

    //==================================================================================================
    void GateDrawer::resized()
    {
        const auto place = [this] (juce::Component& control, juce::Rectangle<int> onThePanel)
        { control.setBounds (onPanel (onThePanel)); };

        place (closeButton, Layout::closeButton);
        place (detectorBox, Layout::detectorBox);
        place (listenLed, Layout::listenLed);
        place (gateLampButton, Layout::gateLamp);
        place (autoLed, Layout::autoLed);

        const auto knobs = gateKnobs();
        for (size_t i = 0; i < knobs.size(); ++i)
        {
            const auto row = i / Layout::gateColumns.size();
            placeKnob (*knobs[i], Layout::knobBounds (Layout::gateColumns[i % Layout::gateColumns.size()], Layout::gateRowTops[row], Layout::gateValueTops[row]));
        }

        place (delayModeBox, Layout::delayModeBox);
        place (syncLed, Layout::syncLed);
        place (delayRoutingBox, Layout::delayRoutingBox);
        place (linkLed, Layout::linkLed);
        place (delayLampButton, Layout::delayLamp);
        layoutDelayKnobs();
    }

    void GateDrawer::placeKnob (VellKnob& knob, juce::Rectangle<int> onThePanel)
    {
        knob.setBounds (onPanel (onThePanel));
        // The caption strip stays hidden: the slider takes the whole knob, the value box under the face too.
        knob.slider.setBounds (knob.getLocalBounds());
    }

    void GateDrawer::layoutDelayKnobs()
    {
        const auto dual = isDualMono();
        lastDualMono = dual ? 1 : 0;
        staticLayer.invalidate(); // the seats and the echo captions follow the layout

        const auto& centres = dual ? Layout::dualMonoRowCentres : Layout::stereoRowCentres;
        const auto row = echoRow (dual);
        for (size_t i = 0; i < row.size(); ++i)
        {
            placeKnob (*row[i], Layout::knobBounds (centres[i], Layout::echoRowTop, Layout::echoValueTop));
            row[i]->setVisible (true);
        }

        delayTimeRKnob.setVisible (dual);
        delayFeedbackRKnob.setVisible (dual);
        linkLed.setVisible (dual);
        delayWidthKnob.setVisible (! dual);
        delayDuckKnob.setVisible (! dual);

        // The echo header's hit areas stay above the knobs.
        for (auto* control : std::initializer_list<juce::Component*> { &delayModeBox, &delayLampButton, &syncLed, &delayRoutingBox, &linkLed })
            control->toFront (false);
    }

    void GateDrawer::updateGateSectionState()
    {
        const auto gate = isOn ("gateEnable");
        const auto autoAllowed = gate && ! detectsSidechain();
        const auto state = (gate ? 1 : 0) + (autoAllowed ? 2 : 0);
        if (state == lastSectionState)
            return;
        lastSectionState = state;

        // THRESHOLD and RELEASE stay live with the gate off: dragging them switches it on.
        for (auto* knob : { &rangeKnob, &attackKnob, &holdKnob, &hysteresisKnob, &curveKnob, &blendKnob })
            setDimmed (*knob, ! gate);
        detectorBox.setEnabled (gate);
        autoLed.setEnabled (autoAllowed);
        repaint();
    }

    void GateDrawer::armGate()
    {
        auto* gateEnable = apvts.getParameter ("gateEnable");
        if (gateEnable != nullptr && gateEnable->getValue() < 0.5f)
            writeSwitch (apvts, "gateEnable", true);
    }

    //==================================================================================================
    float GateDrawer::rawValue (const char* parameterId) const
    {
        const auto* value = apvts.getRawParameterValue (parameterId);
        return value != nullptr ? value->load() : 0.0f;
    }

    bool GateDrawer::detectsSidechain() const
    {
        return (int) rawValue ("gateDetectorSource") == sidechainSource;
    }

    bool GateDrawer::isDualMono() const
    {
        return (int) rawValue ("gateDelayRouting") == dualMonoRouting;
    }

    bool GateDrawer::autoThresholdRides() const
    {
        return isOn ("gateAutoThresh") && ! detectsSidechain();
    }

    void GateDrawer::visibilityChanged()
    {
        DrawerFrame::visibilityChanged();

        // Shown: bring everything up to date before the first paint. Hidden: give back the layer's memory.
        if (isVisible())
            timerCallback();
        else
            staticLayer.invalidate();
    }

    void GateDrawer::timerCallback()
    {
        if (! isVisible())
            return;

        const auto rides = autoThresholdRides();
        if (rides != lastAutoThresh)
        {
            lastAutoThresh = rides;
            setDimmed (thresholdKnob, rides);
        }

        const auto sync = isOn ("gateDelaySync") ? 1 : 0;
        const auto link = isOn ("gateDelayLink") ? 1 : 0;
        delayTimeBinding->refresh();
        delayTimeRBinding->refresh();
        if (sync != lastSync)
        {
            // The echo times' unit is painted in the layer with the captions.
            staticLayer.invalidate();
            repaint (onPanel (Layout::echoCaptionBand.getSmallestIntegerContainer()));
        }
        if (sync != lastSync || link != lastLink)
        {
            lastSync = sync;
            lastLink = link;
            setDimmed (delayTimeKnob, false);
            setDimmed (delayTimeRKnob, link == 1);
        }

        if ((isDualMono() ? 1 : 0) != lastDualMono)
        {
            layoutDelayKnobs();
            repaint();
        }

        if (const auto gate = isOn ("gateEnable") ? 1 : 0; gate != lastGateEnable)
        {
            lastGateEnable = gate;
            repaint (onPanel (Layout::gateLampArea));
        }

        updateGateSectionState();

        if (const auto echo = isOn ("gateDelayEnable") ? 1 : 0; echo != lastDelayEnable)
        {
            lastDelayEnable = echo;
            repaint (onPanel (Layout::delayLampArea));
        }

        if (auto key = valueKey(); key != lastValueKey)
        {
            lastValueKey = std::move (key);
            for (const auto& row : Layout::valueRows)
                repaint (onPanel (row));
        }

        readMeter();
        repaintChangedFaces();
    }

    juce::String GateDrawer::valueKey()
    {
        juce::String key;
        for (auto* knob : allKnobs())
            key << knob->slider.getTextFromValue (knob->slider.getValue()) << (knob->slider.isEnabled() ? "1" : "0") << "|";
        return key;
    }

    void GateDrawer::readMeter()
    {
        meter.levelDb = juce::jlimit (lowestReadingDb, highestReadingDb, loadFinite (processor.gateMeterLevel, -120.0f));
        meter.thresholdDb = juce::jlimit (lowestReadingDb, highestReadingDb, loadFinite (processor.gateMeterThreshold, -80.0f));
        meter.gain = juce::jlimit (0.0f, 1.0f, loadFinite (processor.gateMeterGain, 1.0f));

        // The readout jumps up to a new reduction and falls back by a fixed step per tick, however often
        // the drawer happens to be painted.
        grHoldDb = meter.hasThreshold() ? juce::jmax (grHoldDb - grFallPerTick, meter.gainReductionDb()) : 0.0f;

        int fallbackLit = 0;
        while (fallbackLit < Layout::meterSegments && meter.isSegmentLit (fallbackLit))
            ++fallbackLit;

        juce::String key;
        key << juce::String (meter.levelDb, 2) << "|" << meter.litSegments() << "|" << fallbackLit << "|"
            << juce::String (meter.thresholdDb, 2) << "|" << (meter.isOpen() ? 1 : 0) << "|" << juce::String (grHoldDb, 1) << "|"
            << (lastAutoThresh ? 1 : 0);
        if (key != lastMeterKey)
        {
            lastMeterKey = key;
            repaint (onPanel (Layout::meterArea));
        }
    }

    void GateDrawer::repaintChangedFaces()
    {
        // Each face lies partly outside its control, so the control repainting itself is not enough.
        const auto area = [this] (juce::Rectangle<float> face, juce::Rectangle<int> hitArea)
        { return onPanel (face.getSmallestIntegerContainer().getUnion (hitArea)); };

        const std::pair<int, juce::Rectangle<int>> faces[] = {
            { listenLed.getToggleState() ? 1 : 0, area (Layout::listenFace, Layout::listenLed) },
            { autoLed.getToggleState() ? 1 : 0, area (Layout::autoFace, Layout::autoLed) },
            { syncLed.getToggleState() ? 1 : 0, area (Layout::syncFace, Layout::syncLed) },
            { linkLed.getToggleState() ? 1 : 0, area (Layout::linkFace, Layout::linkLed) },
            { detectorBox.getSelectedId(), area (Layout::detectorFace, Layout::detectorBox) },
            { delayModeBox.getSelectedId(), area (Layout::delayModeFace, Layout::delayModeBox) },
            { delayRoutingBox.getSelectedId(), area (Layout::delayRoutingFace, Layout::delayRoutingBox) },
        };
        static_assert (std::size (faces) == std::tuple_size_v<decltype (lastFaceStates)>);

        for (size_t i = 0; i < lastFaceStates.size(); ++i)
        {
            if (faces[i].first != lastFaceStates[i])
            {
                lastFaceStates[i] = faces[i].first;
                repaint (faces[i].second);
            }
        }
    }
} // namespace tharnly
