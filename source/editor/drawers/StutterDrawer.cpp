/*
 * Runs a drawer whose RATE knob can count in milliseconds or in tempo divisions, beside controls
 * that are bound in the usual way. RATE has a binding of its own, which needs refreshing; the
 * timer does this while the drawer is visible, and so does the moment it is shown. A refresh also
 * compares the binding's mode with the one the caption was last painted for, and repaints just the
 * caption when they differ. Painting only reads that stored mode. On the way out the timer stops
 * first, then RATE's binding goes, then the looks.
 */
#include "editor/drawers/StutterDrawer.h"

#include "editor/look/MonoFont.h"
#include "processor/OrvexProcessor.h"
#include "processor/Parameters.h"

#include <BinaryData.h>

namespace tharnly
{
    namespace
    {
        const DrawerPanelStyle stutterPanel { 600, 607, 10.0f, juce::Colour (0xff04070b), BinaryData::drawer_stutter_png, BinaryData::drawer_stutter_pngSize };

        // 140 of 255 is about 55 percent opaque, so the accent outline lets the field behind it
        // show through.
        constexpr juce::uint8 outlineAlpha = 140;
        const ChoiceColours modeColours { juce::Colour (0xff0b1622), juce::Colour (0xff9ad4f2), juce::Colour (StutterDrawer::accentColour).withAlpha (outlineAlpha),
                                          juce::Colour (0xff9ad4f2), juce::Colour (0xff0a131e), juce::Colour (0xffcde8f7), juce::Colour (0xff255877), std::nullopt };
        const juce::Colour valueTextColour (0xff9ad4f2);
    } // namespace

    StutterDrawer::StutterDrawer (OrvexProcessor& owner)
        : DrawerFrame (stutterPanel)
        , processor (owner)
        , apvts (owner.apvts)
    {
        for (auto* led : { &stutterLed, &syncLed })
        {
            led->ledColour = accent;
            led->useCustomColour = true;
            addAndMakeVisible (*led);
        }

        addChoiceBox (modeBox, recycleModeItems(), modeColours, knobLaf);

        knobLaf.overlayMode = true;
        knobLaf.pointerLength = 0.46f;
        knobLaf.ringRadius = 0.66f;
        knobLaf.ringWidth = 0.18f;
        addKnob (rateKnob, knobLaf, valueTextColour, true);
        addKnob (blendKnob, knobLaf, valueTextColour, true);

        // RATE is bound through the binding (milliseconds or division); the rest by plain attachments.
        rateBinding = std::make_unique<SyncDivisionKnobBinding> (apvts, rateKnob.slider, "stutterRateMs", "stutterDivision", "stutterSync",
                                                                 &processor.hostTempo, true);
        // The table carries a null id for RATE, so this pass does not bind the knob a second time
        // beside rateBinding.
        bindings.bind (apvts, controls());
        addCloseButton (closeButton);

        startTimer (timerMs);
    }

    StutterDrawer::~StutterDrawer()
    {
        // No tick may reach refreshRate() once teardown begins. The binding refers to RATE's
        // slider, so it is dropped while the knob is still whole.
        stopTimer();
        rateBinding.reset();
        releaseLooks();
    }

    std::vector<DrawerControl> StutterDrawer::controls()
    {
        return {
            { closeButton, { 480, 20, 103, 40 }, nullptr },
            { stutterLed, { 35, 112, 113, 40 }, "stutterEnable" },
            { syncLed, { 168, 112, 100, 40 }, "stutterSync" },
            { modeBox, { 35, 288, 230, 43 }, "recycleMode" },
            { rateKnob, { 298, 125, 123, 174 }, nullptr },
            { blendKnob, { 444, 125, 123, 174 }, "recycleBlend" },
        };
    }

    void StutterDrawer::resized()
    {
        placeControls (controls());
        closeButton.toFront (false);
    }

    // The binding is refreshed from here and from the timer only, never from paint: a refresh may repaint
    // the knob, and a repaint requested while painting would paint the drawer again, endlessly.
    void StutterDrawer::visibilityChanged()
    {
        // The base class handles the change first; the refresh then brings RATE up to date at once
        // instead of up to 33 ms later at the next tick.
        DrawerFrame::visibilityChanged();
        if (isVisible())
            refreshRate();
    }

    void StutterDrawer::timerCallback()
    {
        if (isVisible())
            refreshRate();
    }

    void StutterDrawer::refreshRate()
    {
        // The binding is null until the constructor has made it and again after the destructor
        // resets it, and a visibility change could arrive in either span.
        if (rateBinding == nullptr)
            return;

        rateBinding->refresh();
        if (rateBinding->isTempoMode() != rateCaptionInTempo)
        {
            // The mode is stored before the repaint is requested, because rateCaption() picks its
            // text from this flag. With the mode unchanged, a tick asks for no caption repaint.
            rateCaptionInTempo = rateBinding->isTempoMode();
            repaint (rateCaptionArea());
        }
    }

    juce::String StutterDrawer::rateCaption() const
    {
        return rateCaptionInTempo ? "RATE (note)" : rateKnob.captionLabel.getText();
    }

    juce::Rectangle<int> StutterDrawer::rateCaptionArea() const
    {
        // The label's bounds count from the knob's corner, so adding the knob's position turns
        // them into drawer coordinates.
        return rateKnob.captionLabel.getBounds() + rateKnob.getPosition();
    }

    void StutterDrawer::paintOverPanel (juce::Graphics& g)
    {
        // The panel prints every caption but RATE's, whose unit SYNC changes: it is engraved here as the
        // panel engraves the others, in the accent mixed halfway to paper, a light lip under a dark one.
        constexpr float tracking = 0.14f, lipDepth = 0.5f;
        // The same text is drawn three times: light half a unit lower, dark half a unit higher,
        // then the face in place. The face must come last to cover the middle of both lips.
        const auto area = rateCaptionArea().toFloat();
        g.setFont (monoFont (10.5f, juce::Font::bold).withExtraKerningFactor (tracking));
        g.setColour (juce::Colours::white.withAlpha (0.13f));
        g.drawText (rateCaption(), area.translated (0.0f, lipDepth), juce::Justification::centred, false);
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.drawText (rateCaption(), area.translated (0.0f, -lipDepth), juce::Justification::centred, false);
        g.setColour (accent.interpolatedWith (juce::Colour (0xfff6ecd8), 0.5f));
        g.drawText (rateCaption(), area, juce::Justification::centred, false);
    }
} // namespace tharnly
