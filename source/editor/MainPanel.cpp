// The main panel: every always-visible control, where it sits on the canvas and what it is bound to.

#include "editor/OrvexEditor.h"

#include "editor/ManualPage.h"
#include "editor/look/Palette.h"
#include "processor/OrvexProcessor.h"
#include "processor/ParameterGestures.h"

// A web address for MANUAL is a setting of the build; without one MANUAL opens the manual in the bundle.
#ifndef THARNLY_MANUAL_URL
 #define THARNLY_MANUAL_URL ""
#endif

namespace tharnly
{
    namespace
    {
        // The classic converter setting the "12 / 26k" button restores.
        constexpr float classicBitDepth = 12.0f;
        constexpr float classicSampleRate = 26040.0f; // Hz

        // Sizes of the knob caps, as fractions of each knob's smaller side.
        constexpr double largeKnobCap = 0.88, smallKnobCap = 0.8, blendKnobCap = 0.75, levelKnobCap = 0.98;

        // Thresholds at or below this count as the bottom of the range (the gate's "off" position).
        constexpr float thresholdBottom = -79.5f; // dB

        // Switches a parameter on if it is off and leaves one that is already on unwritten, so
        // repeated calls cause no further writes. An id the state does not know gives a null
        // parameter and nothing happens.
        void arm (juce::AudioProcessorValueTreeState& state, const char* switchId)
        {
            auto* parameter = state.getParameter (switchId);
            // getValue is normalised to 0..1 whatever the parameter's own range, so 0.5 divides
            // off from on.
            if (parameter != nullptr && parameter->getValue() < 0.5f)
                writeSwitch (state, switchId, true);
        }
    } // namespace

    // The one table behind both wiring and layout: setUpControls adds and binds each row,
    // layoutMainPanel places it. A null id means no parameter is attached, and whatever the widget
    // does has to be wired by hand. The rows refer to the editor's own members, so building the
    // table again on each call creates no new widgets.
    std::vector<OrvexEditor::MainPanelWidget> OrvexEditor::mainPanelWidgets()
    {
        // Final bounds on the canvas in design units. Widgets below the header sit 40 units lower than the
        // panel painter's base coordinates, which it undoes with a translation.
        return {
            { bitDepthKnob, { 10, 130, 82, 98 }, "bitDepth" },
            { sampleRateKnob, { 102, 130, 82, 98 }, "sampleRate" },
            { classicButton, { 16, 262, 162, 22 }, nullptr },
            { hardBitsButton, { 16, 308, 162, 20 }, "bitMode" },
            { speedFader, { 210, 148, 128, 262 }, "samplerSpeed" },
            { pitchFader, { 358, 148, 128, 262 }, "modernPitch" },
            { speedDisplay, { 238, 416, 62, 16 }, nullptr },
            { pitchDisplay, { 386, 416, 62, 16 }, nullptr },
            { speedGlideKnob, { 508, 140, 80, 92 }, "speedGlide" },
            { pitchGlideKnob, { 508, 242, 80, 92 }, "pitchGlide" },
            { snapButton, { 598, 148, 92, 20 }, "snap" },
            { musicalButton, { 360, 130, 100, 16 }, nullptr },
            { gridButton, { 214, 130, 48, 16 }, nullptr },
            { musButton, { 266, 130, 48, 16 }, nullptr },
            { speedResetButton, { 304, 416, 18, 16 }, nullptr },
            { pitchResetButton, { 452, 416, 18, 16 }, nullptr },
            { speedBlendKnob, { 212, 411, 22, 22 }, "speedBlend" },
            { pitchBlendKnob, { 360, 411, 22, 22 }, "pitchBlend" },
            { manualButton, { 582, 30, 88, 36 }, nullptr },
            { samplerLinkButton, { 598, 174, 92, 20 }, "samplerLink" },
            { speedPitchLinkButton, { 598, 200, 92, 20 }, "speedPitchLink" },
            { openVaultButton, { 526, 600, 168, 34 }, nullptr },
            { driveKnob, { 706, 130, 82, 98 }, "drive" },
            { crunchKnob, { 800, 130, 82, 98 }, "crunch" },
            { jitterKnob, { 710, 252, 74, 88 }, "jitter" },
            { noiseKnob, { 806, 252, 74, 88 }, "noise" },
            { highPassKnob, { 8, 454, 56, 92 }, "hpf" },
            { lowPassKnob, { 72, 454, 56, 92 }, "lpf" },
            { toneKnob, { 136, 454, 56, 92 }, "tone" },
            { thresholdKnob, { 200, 454, 62, 92 }, "gateThreshold" },
            { releaseKnob, { 270, 454, 62, 92 }, "gateRelease" },
            { noiseScButton, { 200, 548, 132, 14 }, "gateNoiseSC" },
            { jitterScButton, { 200, 564, 128, 14 }, "gateJitterSC" },
            { driftKnob, { 360, 454, 64, 92 }, "machineDrift" },
            { motionKnob, { 436, 454, 64, 92 }, "driftMotion" },
            { stereoKnob, { 512, 454, 64, 92 }, "driftStereo" },
            { mixKnob, { 618, 450, 80, 104 }, "mix" },
            { outputKnob, { 700, 450, 80, 104 }, "output" },
            { presetBox, { 680, 33, 128, 30 }, nullptr },
            { prevPresetButton, { 816, 34, 28, 28 }, nullptr },
            { nextPresetButton, { 848, 34, 28, 28 }, nullptr },
            { outputMeter, { 798, 468, 86, 96 }, nullptr },
            { deltaButton, { 812, 96, 56, 16 }, "deltaMode" },
            { gainMatchButton, { 634, 558, 128, 18 }, "autoGain" },
        };
    }

    void OrvexEditor::setUpMainPanel()
    {
        // Item ids are the program index plus one, because a JUCE combo box keeps id 0 for
        // "nothing selected". Program 0 is id 1, and onChange below subtracts the one again.
        for (int i = 0; i < orvexProcessor.getNumPrograms(); ++i)
            presetBox.addItem (orvexProcessor.getProgramName (i), i + 1);
        showProgramInPresetBox (orvexProcessor.getCurrentProgram());
        presetBox.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xe0140f0a));
        presetBox.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
        presetBox.setColour (juce::ComboBox::textColourId, juce::Colour (0xffe9c46a));
        presetBox.setJustificationType (juce::Justification::centred);
        presetBox.onChange = [this] { choosePreset (presetBox.getSelectedId() - 1); };

        // These four only catch clicks: their faces are drawn in the header art and the evidence strip.
        manualButton.setName ("MANUAL");
        openVaultButton.setName ("OPEN VAULT");
        // The name set above outlives the emptied text, since JUCE stores a button's name and its
        // text separately.
        for (auto* hitArea : { &prevPresetButton, &nextPresetButton, &openVaultButton, &manualButton })
        {
            hitArea->setButtonText ({});
            hitArea->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
            hitArea->setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
        }

        prevPresetButton.onClick = [this] { stepPreset (-1); };
        nextPresetButton.onClick = [this] { stepPreset (1); };
        // The same button opens and closes the vault: each click asks for the opposite of the
        // current state.
        openVaultButton.onClick = [this] { setVaultOpen (! vaultOpen); };
        manualButton.onClick = [] { manual::open (THARNLY_MANUAL_URL); };
    }

    // Styles the controls and sets their callbacks first, then adds and binds them in the loop at
    // the end. Creating an attachment pushes the parameter's current value into its control, so by
    // then the control should be fully set up.
    void OrvexEditor::setUpControls()
    {
        for (auto* resetButton : { &speedResetButton, &pitchResetButton })
        {
            resetButton->setColour (juce::TextButton::buttonColourId, Palette::buttonDark);
            resetButton->setColour (juce::TextButton::textColourOffId, Palette::amber);
        }

        for (auto* fader : { &speedFader, &pitchFader })
        {
            // Both faders share this look. JUCE does not take ownership of it, so it has to
            // outlast its use by either of them.
            fader->setLookAndFeel (&pitchSliderLaf);
            fader->setSliderStyle (juce::Slider::LinearVertical);
            fader->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
            constexpr double velocitySensitivity = 2.8;
            fader->setVelocityBasedMode (true);
            // In velocity mode a drag moves the value by how fast the mouse travels, not by how
            // far. Holding Ctrl, Alt or Command swaps to plain absolute dragging for as long as
            // the key is down.
            fader->setVelocityModeParameters (velocitySensitivity, 1, 0.0, true, juce::ModifierKeys::ctrlAltCommandModifiers);
            fader->setDoubleClickReturnValue (true, 0.0);
        }

        constexpr double fullBlend = 100.0; // percent
        for (auto* blend : { &speedBlendKnob, &pitchBlendKnob })
        {
            blend->setSliderStyle (juce::Slider::RotaryVerticalDrag);
            blend->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
            blend->setDoubleClickReturnValue (true, fullBlend);
            // The cap size travels with the slider as a property. At 0.75, a 22 by 22 blend knob
            // gets a cap of 16.5 units.
            blend->getProperties().set (SquareKnobLAF::diamScaleProperty, blendKnobCap);
        }

        for (auto* knob : { &bitDepthKnob, &sampleRateKnob, &driveKnob, &crunchKnob })
            knob->slider.getProperties().set (SquareKnobLAF::diamScaleProperty, largeKnobCap);
        for (auto* knob : { &speedGlideKnob, &pitchGlideKnob, &jitterKnob, &noiseKnob, &highPassKnob, &lowPassKnob, &toneKnob,
                            &thresholdKnob, &releaseKnob, &driftKnob, &motionKnob, &stereoKnob })
            knob->slider.getProperties().set (SquareKnobLAF::diamScaleProperty, smallKnobCap);
        for (auto* knob : { &mixKnob, &outputKnob })
            knob->slider.getProperties().set (SquareKnobLAF::diamScaleProperty, levelKnobCap);

        speedFader.ticks = makeSpeedRatioTicks();
        pitchFader.ticks = makeSemitoneTicks();
        // Both displays ask for the mode through a callback instead of keeping a copy. The speed
        // side reads the MUS button itself; the pitch side reads the fader's snap flag, which
        // musicalButton sets below.
        speedDisplay.isMusicalMode = [this] { return musButton.getToggleState(); };
        pitchDisplay.isMusicalMode = [this] { return pitchFader.snapEnabled; };

        classicButton.onClick = [this] { restoreClassicConverter(); };
        gridButton.onClick = [this] { gridClicked(); };
        musButton.onClick = [this] { musClicked(); };
        musicalButton.onClick = [this] { pitchFader.snapEnabled = musicalButton.getToggleState(); repaint(); };
        // The notification is what carries the reset to the parameter: the attachment listens to
        // the slider, and a silent change would move the fader but leave the sound as it was.
        speedResetButton.onClick = [this] { speedFader.setValue (0.0, juce::sendNotificationSync); };
        pitchResetButton.onClick = [this] { pitchFader.setValue (0.0, juce::sendNotificationSync); };
        // Taking hold of threshold or release also turns the gate on. This hangs on the drag, not
        // on the value, so a preset or host automation that moves these knobs does not switch the
        // gate.
        thresholdKnob.slider.onDragStart = [this] { arm (orvexProcessor.apvts, "gateEnable"); };
        releaseKnob.slider.onDragStart = [this] { arm (orvexProcessor.apvts, "gateEnable"); };
        noiseScButton.onSwitchedOn = [this] { sidechainSwitchedOn(); };
        jitterScButton.onSwitchedOn = [this] { sidechainSwitchedOn(); };

        for (const auto& widget : mainPanelWidgets())
        {
            // Children are added in table order, so where two overlap the later row lies in front.
            addAndMakeVisible (widget.component);
            if (widget.parameterId == nullptr)
                continue;

            // A VellKnob is bound through the slider inside it, while faders, blend knobs and
            // buttons are bound directly. A widget that has an id but is none of these types gets
            // no attachment. Attachments refer to their controls and must be destroyed before
            // them.
            if (auto* knob = dynamic_cast<VellKnob*> (&widget.component))
                sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (orvexProcessor.apvts, widget.parameterId, knob->slider));
            else if (auto* slider = dynamic_cast<juce::Slider*> (&widget.component))
                sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (orvexProcessor.apvts, widget.parameterId, *slider));
            else if (auto* button = dynamic_cast<juce::Button*> (&widget.component))
                buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (orvexProcessor.apvts, widget.parameterId, *button));
        }
    }

    void OrvexEditor::layoutMainPanel()
    {
        for (const auto& widget : mainPanelWidgets())
            widget.component.setBounds (widget.bounds);

        outputMeter.setVisible (true);
    }

    // Shows a program without choosing it. The silent update keeps onChange from calling
    // choosePreset, and presetBoxShownId must change together with the box: the timer takes a
    // difference between them for a user's pick still on its way and stops following the host.
    void OrvexEditor::showProgramInPresetBox (int program)
    {
        presetBoxShownId = program + 1;
        presetBox.setSelectedId (presetBoxShownId, juce::dontSendNotification);
    }

    // Handles a pick from the box. Recording the id marks the pick as delivered, so the timer
    // follows the processor again; should the processor end up on another program, the next tick
    // shows that one.
    void OrvexEditor::choosePreset (int index)
    {
        presetBoxShownId = index + 1;
        orvexProcessor.chooseProgram (index);
    }

    void OrvexEditor::stepPreset (int delta)
    {
        const auto count = orvexProcessor.getNumPrograms();
        // Guards the remainder below against dividing by zero.
        if (count < 1)
            return;

        // Wraps at both ends. With 8 programs, stepping back from 0 gives 7 and stepping on from 7
        // gives 0. The second addition covers larger negative steps, because % in C++ keeps the
        // sign of its left operand.
        const auto next = ((count + orvexProcessor.getCurrentProgram() + delta) % count + count) % count;
        orvexProcessor.chooseProgram (next);
        // Updates the box at once instead of at the next timer tick.
        showProgramInPresetBox (next);
    }

    // Writes only the two parameters, in their own units; the knobs follow through their
    // attachments.
    void OrvexEditor::restoreClassicConverter()
    {
        writePlainValue (orvexProcessor.apvts, "bitDepth", classicBitDepth);
        writePlainValue (orvexProcessor.apvts, "sampleRate", classicSampleRate);
    }

    // GRID and MUS exclude each other, but both may be off, which leaves the speed fader moving
    // freely.
    void OrvexEditor::gridClicked()
    {
        if (gridButton.getToggleState())
        {
            // Silent, so that musClicked does not run in the middle of this change.
            musButton.setToggleState (false, juce::dontSendNotification);
            speedFader.ticks = makeSpeedRatioTicks();
        }

        // Outside the condition so that switching GRID off also ends the snapping.
        speedFader.snapEnabled = gridButton.getToggleState();
        repaint();
    }

    void OrvexEditor::musClicked()
    {
        if (musButton.getToggleState())
            gridButton.setToggleState (false, juce::dontSendNotification);

        // Covers both directions: MUS on gives semitone ticks with snapping, MUS off goes back to
        // ratio ticks without it. GRID stays off afterwards, even if it was on before MUS was
        // pressed.
        speedFader.ticks = musButton.getToggleState() ? makeSemitoneTicks() : makeSpeedRatioTicks();
        speedFader.snapEnabled = musButton.getToggleState();
        repaint();
    }

    // Runs when either sidechain button is switched on, and makes sure the gate can act on it.
    void OrvexEditor::sidechainSwitchedOn()
    {
        auto& state = orvexProcessor.apvts;
        arm (state, "gateEnable");

        // A sidechain with the threshold at the bottom would never open the gate: let it ride instead.
        const auto* threshold = state.getRawParameterValue ("gateThreshold");
        // Raw values are in the parameter's own units, here dB, unlike the normalised ones arm
        // reads.
        const auto* autoThreshold = state.getRawParameterValue ("gateAutoThresh");
        // With the threshold at -80 dB the automatic threshold is switched on; at -60 dB the
        // user's setting stands. Nothing here switches it off again.
        if (threshold != nullptr && autoThreshold != nullptr && threshold->load() <= thresholdBottom && autoThreshold->load() <= 0.5f)
            writeSwitch (state, "gateAutoThresh", true);
    }
} // namespace tharnly
