/*
 * Lays out a captioned rotary knob with an optional fixed text plate between knob and caption.
 * resized and paint compute the same vertical split separately, from the caption height and the
 * room for the plate, so a change to one has to be matched in the other. With an empty plate text
 * the slider takes the whole height above the caption and paint draws nothing.
 */
#include "editor/look/VellKnob.h"

#include "editor/look/MonoFont.h"
#include "editor/look/Palette.h"

namespace tharnly
{
    namespace
    {
        constexpr int captionHeight = 15;
        constexpr int plateBand = 15; // the band above the caption that holds the plate
    } // namespace

    VellKnob::VellKnob (const juce::String& caption, const juce::String& plateText)
        : valueText (plateText)
    {
        addAndMakeVisible (slider);
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, plateWidth, plateHeight);
        slider.setColour (juce::Slider::textBoxTextColourId, Palette::gold);
        slider.setColour (juce::Slider::textBoxBackgroundColourId, Palette::inset);

        addAndMakeVisible (captionLabel);
        captionLabel.setText (caption, juce::dontSendNotification);
        captionLabel.setJustificationType (juce::Justification::centred);
        captionLabel.setFont (monoFont (10.0f, juce::Font::bold));
        captionLabel.setColour (juce::Label::textColourId, Palette::gold);
    }

    void VellKnob::resized()
    {
        const auto w = getWidth(), h = getHeight();
        const auto caption = juce::jmin (h, captionHeight);
        captionLabel.setBounds (0, h - caption, w, caption);

        const auto above = h - caption;
        constexpr int plateRoom = 16;
        // Keeps the slider clear of the plate, which the parent paints and a child would cover: at
        // a height of 80 the slider ends at 49 and the plate's band starts at 50. The inner limit
        // stops the height from going negative in a very small component.
        slider.setBounds (0, 0, w, valueText.isEmpty() ? above : above - juce::jmin (above, plateRoom));
    }

    void VellKnob::paint (juce::Graphics& g)
    {
        if (valueText.isEmpty())
            return;

        const auto w = getWidth(), h = getHeight();
        const auto above = h - juce::jmin (h, captionHeight);
        const auto band = juce::jmin (above, plateBand);
        const juce::Rectangle<int> plate ((w - plateWidth) / 2, (above - band) + (band - plateHeight) / 2, plateWidth, plateHeight);

        constexpr float corner = 3.0f;
        g.setColour (Palette::inset);
        g.fillRoundedRectangle (plate.toFloat(), corner);
        g.setColour (Palette::insetEdge);
        g.drawRoundedRectangle (plate.toFloat(), corner, 1.0f);

        g.setColour (Palette::amber);
        g.setFont (monoFont (9.0f));
        g.drawText (valueText, plate, juce::Justification::centred, false);
    }
} // namespace tharnly
