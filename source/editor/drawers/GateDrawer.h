#pragma once

#include "editor/drawers/DrawerFrame.h"
#include "editor/look/DeviceImageCache.h"
#include "editor/look/GateKnobLAF.h"
#include "editor/look/LEDButton.h"
#include "editor/look/SyncDivisionKnobBinding.h"
#include "editor/look/VellKnob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

namespace tharnly
{
    class OrvexProcessor;

    /** Where a gate drawer takes its two pictures from: the panel rendering and the material strip.
        Missing data gives the painted panel (and a plain band under the echo captions). */
    struct GateArtwork
    {
        const void* backdropData = nullptr;
        int backdropSize = 0;
        const void* materialData = nullptr;
        int materialSize = 0;

        /** The two pictures compiled into the plug-in. */
        static GateArtwork embedded();
    };

    /** What the drawer's meter shows, as the processor last published it. */
    struct GateMeterReading
    {
        float levelDb = -120.0f;
        float thresholdDb = -80.0f; // at or below -79.5: no threshold, the gate is inactive
        float gain = 1.0f;

        bool hasThreshold() const noexcept;
        bool isOpen() const noexcept { return gain > 0.5f; }
        /** The gain reduction in dB, 0..60. */
        float gainReductionDb() const noexcept;
        /** Segments lit on the rendering's meter (its window spans -65 to -15 dB over 28 segments). */
        int litSegments() const noexcept;
        /** Whether segment i of the painted panel's meter is lit: the level reaches the dB of its centre. */
        bool isSegmentLit (int segment) const noexcept;
    };

    /**
        The GATE/DELAY drawer: the gate (detector source, listen, threshold with its automatic mode, the
        envelope knobs) and the echo (character, routing, time with tempo sync, feedback, mix, tone,
        modulation, width, ducking, band limits, and the right channel's time and feedback in Dual Mono).

        Its panel is a rendering of the whole control surface; the combo boxes, LEDs and CLOSE are invisible
        hit areas over it whose faces the drawer paints, together with the lamps, the detector meter with
        its gain-reduction readout, and a value box under every knob. The echo row is laid out anew when the
        routing switches into or out of Dual Mono. Without the rendering it paints a panel of its own.
    */
    class GateDrawer : public DrawerFrame,
                       private juce::Timer
    {
    public:
        explicit GateDrawer (OrvexProcessor&, const GateArtwork& artwork = GateArtwork::embedded());
        ~GateDrawer() override;

        void paint (juce::Graphics&) override;
        void resized() override;
        void paintOverChildren (juce::Graphics&) override;
        void visibilityChanged() override;

        /** What AUTO really does: the threshold rides only while AUTO is on and the detector is not the
            sidechain (the gate ignores AUTO with that source). */
        bool autoThresholdRides() const;

        /** The 33 ms poll: follows the parameters and the meter, repainting only what changed. Does
            nothing while the drawer is hidden. */
        void timerCallback() override;

    private:
        friend class GateDrawerTestAccess;


        // Construction and layout.
        void setUpGate();
        void setUpEcho();
        void addGateKnob (VellKnob&);
        void addLamp (juce::TextButton&, const char* parameterId);
        void addLed (LEDButton&, const char* parameterId, bool visible = true);
        void addCombo (juce::ComboBox&, const juce::StringArray& items, const char* parameterId);
        void placeKnob (VellKnob&, juce::Rectangle<int> onThePanel);
        void layoutDelayKnobs();
        void updateGateSectionState();
        void armGate();

        // What the timer reads.
        float rawValue (const char* parameterId) const;
        bool isOn (const char* parameterId) const { return rawValue (parameterId) > 0.5f; }
        bool detectsSidechain() const; // the detector's last choice, the noise bed
        bool isDualMono() const;
        juce::String valueKey();
        void readMeter();
        void repaintChangedFaces();

        std::array<VellKnob*, 8> gateKnobs();
        std::array<VellKnob*, 9> echoRow (bool dualMono);
        std::array<VellKnob*, 19> allKnobs();
        std::vector<VellKnob*> visibleKnobs();

        // Painting (GateDrawerPainting.cpp). What changes only with the layout or SYNC (the panel, the echo
        // captions, the knob seats) is drawn once into a layer at the screen's own
        // scale; every paint copies that layer and draws the faces, lamps and meter over it.
        void paintStaticLayer (juce::Graphics&);
        void paintStaticOverlay (juce::Graphics&);
        void paintEchoCaptions (juce::Graphics&);
        void paintFaces (juce::Graphics&, bool withRendering);
        void paintMeter (juce::Graphics&);
        void paintKnobSeats (juce::Graphics&);

        // The painted panel used when the rendering is missing (GateFallbackPanel.cpp).
        void buildFallbackBackdrop();
        void paintStaticFallback (juce::Graphics&);
        void paintFallbackLamps (juce::Graphics&);
        void paintFallbackMeter (juce::Graphics&);

        OrvexProcessor& processor;
        juce::AudioProcessorValueTreeState& apvts;
        const juce::Colour accent { 0xffc99b52 }; // the LEDs; base of the combo outline

        juce::Image textureImage;  // the material strip of the painted panel; null when it does not decode
        juce::Image fallbackImage; // the painted panel, made on the first paint that needs it
        DeviceImageCache staticLayer { true }; // opaque; drawn again for a new layout or SYNC; dropped when hidden
        GateKnobLAF knobLaf;       // declared before the knobs: it outlives them

        // State last applied by the timer (-1: not yet).
        bool lastAutoThresh = false; // the effective AUTO state (autoThresholdRides)
        int lastSync = -1, lastLink = -1, lastDualMono = -1;
        int lastGateEnable = -1, lastDelayEnable = -1, lastSectionState = -1;
        juce::String lastValueKey;
        std::array<int, 7> lastFaceStates { -1, -1, -1, -1, -1, -1, -1 }; // the LEDs and combo boxes

        GateMeterReading meter;
        float grHoldDb = 0.0f; // the displayed gain reduction: jumps up, falls 1.5 dB per timer tick
        juce::String lastMeterKey;

        // Widgets, in the order they are stacked.
        juce::ComboBox detectorBox;
        LEDButton listenLed { "LISTEN" };
        VellKnob thresholdKnob { "THRESHOLD" }, rangeKnob { "RANGE" }, attackKnob { "ATTACK" }, holdKnob { "HOLD" },
            releaseKnob { "RELEASE" }, hysteresisKnob { "HYSTERESIS" }, curveKnob { "CURVE" }, blendKnob { "BLEND" };
        juce::TextButton gateLampButton;
        LEDButton autoLed { "AUTO" };
        juce::TextButton delayLampButton;
        LEDButton syncLed { "SYNC" }, linkLed { "LINK" };
        juce::ComboBox delayModeBox, delayRoutingBox;
        VellKnob delayTimeKnob { "TIME" }, delayFeedbackKnob { "FEEDBACK" }, delayMixKnob { "MIX" }, delayToneKnob { "TONE" },
            delayModKnob { "MOD" }, delayWidthKnob { "WIDTH" }, delayDuckKnob { "DUCK" }, delayHpfKnob { "HPF" },
            delayLpfKnob { "LPF" }, delayTimeRKnob { "R TIME" }, delayFeedbackRKnob { "R FEEDBACK" };
        juce::TextButton closeButton;

        // Bindings, made after the widgets and destroyed before them.
        std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> comboAttachments;
        std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
        std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
        std::unique_ptr<SyncDivisionKnobBinding> delayTimeBinding, delayTimeRBinding;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GateDrawer)
    };
} // namespace tharnly
