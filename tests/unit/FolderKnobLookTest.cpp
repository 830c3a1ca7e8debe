// The section drawers' knob look: its colours from the accent, its fonts (combo box text keeps the face its
// box gives it), and what it draws in overlay mode (pointer, and value rings only where asked) and as a
// whole knob, at every editor scale.

#include "editor/look/FolderKnobLAF.h"
#include "editor/look/MonoFont.h"
#include "editor/look/VellKnob.h"

#include <gtest/gtest.h>

using namespace tharnly;

namespace
{
    const juce::Colour stutterAccent (0xff5fb4e8);
    constexpr float startAngle = -2.35f, endAngle = 2.35f; // radians, as a knob's rotary range

    /** The look's drawing of one 64 x 64 knob at a position, into a transparent image. */
    juce::Image drawKnob (FolderKnobLAF& look, float position, bool glowRing)
    {
        juce::Slider slider;
        if (glowRing)
            slider.getProperties().set (FolderKnobLAF::glowRingProperty, true);
        juce::Image image (juce::Image::ARGB, 64, 64, true);
        juce::Graphics g (image);
        look.drawRotarySlider (g, 0, 0, 64, 64, position, startAngle, endAngle, slider);
        return image;
    }

    /** A pixel on a circle about the knob's centre (32, 32), at an angle clockwise from twelve o'clock. */
    juce::Colour pixelAt (const juce::Image& image, float radius, float angle)
    {
        return image.getPixelAt (juce::roundToInt (32.0f + radius * std::sin (angle)), juce::roundToInt (32.0f - radius * std::cos (angle)));
    }

    juce::Label* textOf (juce::ComboBox& box)
    {
        for (auto* child : box.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label;
        return nullptr;
    }
} // namespace

TEST (FolderKnobLAF, ColoursComeFromTheAccent)
{
    FolderKnobLAF look (stutterAccent);
    EXPECT_EQ (look.findColour (juce::Slider::textBoxTextColourId), juce::Colour (0xff88c7ed)); // brighter by 0.35, truncated
    EXPECT_EQ (look.findColour (juce::Slider::textBoxBackgroundColourId), juce::Colour (0xff0d0a0f));
    EXPECT_EQ (look.findColour (juce::Slider::textBoxOutlineColourId), stutterAccent.withAlpha ((juce::uint8) 115));
    EXPECT_EQ (look.findColour (juce::Label::textColourId), stutterAccent.brighter (0.4f));
    EXPECT_FALSE (look.overlayMode);
    EXPECT_FLOAT_EQ (look.pointerLength, 0.55f);
    EXPECT_FLOAT_EQ (look.ringRadius, 0.72f);
    EXPECT_FLOAT_EQ (look.ringWidth, 0.22f);
}

TEST (FolderKnobLAF, LabelsInTheMonospacedFaceButComboTextKeepsItsOwn)
{
    FolderKnobLAF look (stutterAccent);
    juce::Label label;
    label.setFont (monoFont (9.0f));
    const auto labelFont = look.getLabelFont (label);
    EXPECT_EQ (labelFont.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    EXPECT_FLOAT_EQ (labelFont.getHeight(), 13.5f);
    EXPECT_TRUE (labelFont.isBold());

    // A combo box's text is set in the sans-serif face, up to 16 high; the label inside the box keeps that
    // face instead of the labels' monospaced one.
    juce::ComboBox box;
    box.setLookAndFeel (&look);
    box.addItem ("Pink", 1);
    box.setSelectedId (1);
    for (const auto& [height, fontHeight] : { std::pair { 30, 16.0f }, std::pair { 14, 11.9f } })
    {
        box.setBounds (0, 0, 200, height);
        const auto comboFont = look.getComboBoxFont (box);
        EXPECT_EQ (comboFont.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
        EXPECT_NEAR (comboFont.getHeight(), fontHeight, 1.0e-4f);
        EXPECT_FALSE (comboFont.isBold());

        auto* text = textOf (box);
        ASSERT_NE (text, nullptr);
        const auto shown = look.getLabelFont (*text);
        EXPECT_EQ (shown.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
        EXPECT_NEAR (shown.getHeight(), fontHeight, 1.0e-4f);
    }
    box.setLookAndFeel (nullptr);
}

TEST (FolderKnobLAF, OverlayCentreFollowsTheOffset)
{
    // The noise drawer's settings on a 64 x 64 knob: R 32, the centre 2.88 left of and 7.68 above the middle.
    FolderKnobLAF look (juce::Colour (0xffe87bb6));
    look.overlayMode = true;
    look.centreOffset = { -0.09f, -0.24f };
    const auto centre = look.overlayCentre ({ 10.0f, 20.0f, 64.0f, 64.0f });
    EXPECT_NEAR (centre.x, 42.0f - 2.88f, 1.0e-4f);
    EXPECT_NEAR (centre.y, 52.0f - 7.68f, 1.0e-4f);
}

TEST (FolderKnobLAF, OverlayDrawsValueRingsOnlyWhereAsked)
{
    FolderKnobLAF look (stutterAccent);
    look.overlayMode = true;
    const auto ring = look.ringRadius * 32.0f;

    // Without "glowRing" only the pointer: nothing on the ring, the pointer at its angle.
    const auto bare = drawKnob (look, 1.0f, false);
    EXPECT_EQ (pixelAt (bare, ring, 0.0f).getAlpha(), 0);
    EXPECT_EQ (pixelAt (bare, ring, -1.2f).getAlpha(), 0);
    EXPECT_GT (pixelAt (bare, 0.5f * look.pointerLength * 32.0f, endAngle).getAlpha(), 200);

    // With it: the value arc lit up to the value, the dim track beyond it.
    const auto full = drawKnob (look, 1.0f, true);
    const auto lit = pixelAt (full, ring, 0.0f);
    EXPECT_EQ (lit.getAlpha(), 255);
    EXPECT_GT (lit.getBrightness(), 0.7f);

    // At the lowest value the value arcs have no length: only the dark track shows, no dot at the start.
    const auto lowest = drawKnob (look, 0.0f, true);
    EXPECT_GT (pixelAt (lowest, ring, 0.0f).getAlpha(), 200);
    EXPECT_LT (pixelAt (lowest, ring, 0.0f).getBrightness(), 0.25f);
    EXPECT_LT (pixelAt (lowest, ring, startAngle).getBrightness(), 0.25f);
}

TEST (FolderKnobLAF, WholeKnobHasItsBodyCapAndScale)
{
    FolderKnobLAF look (stutterAccent);
    const auto image = drawKnob (look, 0.5f, false);
    // Full knob on 64 x 64: body radius 23.36, cap 17.6, ticks from 25.6 to 28.8, the pointer up the middle.
    EXPECT_EQ (pixelAt (image, 20.5f, 3.0f).getAlpha(), 255); // body, outside the cap
    EXPECT_GT (pixelAt (image, 27.2f, startAngle).getAlpha(), 0); // the first tick
    EXPECT_EQ (pixelAt (image, 27.2f, startAngle + 0.235f).getAlpha(), 0); // between the first two ticks
    const auto pointer = pixelAt (image, 8.0f, 0.0f);
    EXPECT_GT (pointer.getBrightness(), 0.6f);
    EXPECT_EQ (pixelAt (image, 31.0f, 0.0f).getAlpha(), 0); // nothing beyond the scale
}

TEST (FolderKnobLAF, PaintsAtEveryScaleInBothModes)
{
    for (const auto overlay : { false, true })
    {
        FolderKnobLAF look (stutterAccent);
        look.overlayMode = overlay;
        look.centreOffset = { -0.09f, -0.24f };
        VellKnob knob ("AMOUNT");
        knob.slider.setLookAndFeel (&look);
        knob.slider.getProperties().set (FolderKnobLAF::glowRingProperty, true);
        knob.slider.setRange (0.0, 100.0);
        knob.slider.setValue (35.0);
        knob.setBounds (0, 0, 133, 164);

        for (const auto scale : { 0.5f, 1.0f, 2.0f })
        {
            juce::Image image (juce::Image::ARGB, juce::roundToInt (133.0f * scale), juce::roundToInt (164.0f * scale), true);
            {
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                knob.paintEntireComponent (g, true);
            }
            // The look's centre, in the image: something is drawn there (the pointer starts at it).
            const auto rotary = juce::Rectangle<float> (0.0f, 0.0f, 133.0f, 164.0f - 15.0f - 14.0f);
            const auto centre = (overlay ? look.overlayCentre (rotary) : rotary.getCentre()) * scale;
            EXPECT_GT (image.getPixelAt ((int) centre.x, (int) centre.y).getAlpha(), 0) << overlay << " " << scale;
        }
        knob.slider.setLookAndFeel (nullptr);
    }
}
