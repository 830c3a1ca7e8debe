// The editor's palette, font, looks and small widgets: what they compute and that they paint cleanly.

#include "editor/look/LEDButton.h"
#include "editor/look/MonoFont.h"
#include "editor/look/OutputMeter.h"
#include "editor/look/Palette.h"
#include "editor/look/PitchDisplay.h"
#include "editor/look/PitchSliderLAF.h"
#include "editor/look/SnapSlider.h"
#include "editor/look/SquareKnobLAF.h"
#include "editor/look/VellKnob.h"
#include "processor/OrvexProcessor.h"
#include "RepaintRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tharnly;
using tharnly::testing::RepaintRecorder;

namespace
{
    /** Paints a component at an editor scale into an image; true when any pixel was drawn. */
    bool paintsSomething (juce::Component& component, float scale)
    {
        // Rounds to whole pixels, so an 82 x 98 component at scale 0.5 gets a 41 x 49 image. The
        // lower limit of 1 keeps the image valid for a component with no width or height, and the
        // last argument starts it fully transparent, which the scan below relies on.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) component.getWidth() * scale)),
                           juce::jmax (1, juce::roundToInt ((float) component.getHeight() * scale)), true);
        {
            // The inner scope ends the graphics context before the pixels are read, so that all
            // drawing has reached the image by then.
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            // Paints the children too, which a widget made of a label and a slider needs. The true
            // makes JUCE ignore the component's own alpha level.
            component.paintEntireComponent (g, true);
        }

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return true;
        return false;
    }

    /** A fader as the main panel has it: vertical, no text box, two octaves either way, semitone ticks. */
    void setUpAsMainFader (SnapSlider& fader, PitchSliderLAF& look)
    {
        // The slider only refers to the look and does not own it, so the look has to outlive the
        // fader or be detached with setLookAndFeel (nullptr), as the callers do.
        fader.setLookAndFeel (&look);
        fader.setSliderStyle (juce::Slider::LinearVertical);
        fader.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        // No interval is given, so the range itself is continuous; any stepping comes from the
        // ticks. Whether they are used is left to the caller through snapEnabled.
        fader.setRange (-24.0, 24.0);
        fader.setBounds (0, 0, 128, 262);
        fader.ticks = makeSemitoneTicks();
    }

    // Opaque in every pixel, so wherever a look draws the picture, its full extent leaves a trace
    // that a pixel scan can find.
    juce::Image solidImage (int width, int height)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        image.clear (image.getBounds(), juce::Colours::orange);
        return image;
    }
} // namespace

TEST (Palette, FractionsBecomeAlphaBytesWithHalvesToEven)
{
    struct Case
    {
        float fraction;
        int alpha;
    };
    // Three of these are ties: 0.9 x 255 = 229.5 goes up to 230, while 0.3 x 255 = 76.5 and 0.7 x
    // 255 = 178.5 go down to 76 and 178. Rounding halves up would give 77 and 179. The other two,
    // 114.75 and 216.75, check ordinary rounding.
    for (const auto& c : { Case { 0.9f, 230 }, Case { 0.45f, 115 }, Case { 0.3f, 76 }, Case { 0.7f, 178 }, Case { 0.85f, 217 } })
        EXPECT_EQ (Palette::gold.withAlpha (c.fraction).getAlpha(), c.alpha) << c.fraction;
}

TEST (MonoFont, BoldAndPlainDifferOnlyInWeight)
{
    const auto plain = monoFont (10.0f);
    const auto bold = monoFont (10.0f, juce::Font::bold);
    // Compared with JUCE's own name for the default monospaced face, not a particular font, so the
    // test does not depend on what is installed.
    EXPECT_EQ (plain.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    EXPECT_EQ (bold.getTypefaceName(), plain.getTypefaceName());
    EXPECT_FLOAT_EQ (bold.getHeight(), plain.getHeight());
    EXPECT_TRUE (bold.isBold());
    EXPECT_FALSE (plain.isBold());
}

TEST (SnapSlider, SnapsToTheNearestTickTheEarlierOnATie)
{
    SnapSlider slider;
    slider.snapEnabled = true;

    struct Case
    {
        double attempted, expected;
    };
    slider.ticks = makeSemitoneTicks();
    ASSERT_EQ (slider.ticks.size(), 19u);
    // Compared exactly, since the result has to be the tick's own value. There is no tick at 6, so
    // it goes to 5; 30 lies past the last tick and ends at 24; -8.6 moves 1.4 down to -10, so no
    // tick may lie nearer.
    for (const auto& c : { Case { 0.4, 0 }, Case { 6, 5 }, Case { 30, 24 }, Case { -8.6, -10 } })
        EXPECT_EQ (slider.snapValue (c.attempted, juce::Slider::notDragging), c.expected) << c.attempted;

    slider.ticks = makeSpeedRatioTicks();
    ASSERT_EQ (slider.ticks.size(), 7u);
    // -3.5 is equally far from -7 and 0, and the tie goes to -7, the earlier tick.
    for (const auto& c : { Case { -3.5, -7 }, Case { 3.5, 0 }, Case { 18, 12 } })
        EXPECT_EQ (slider.snapValue (c.attempted, juce::Slider::notDragging), c.expected) << c.attempted;

    // Both ways of having nothing to snap to must hand the value back unchanged: snapping switched
    // off with ticks present, then snapping on with an empty tick list.
    slider.snapEnabled = false;
    EXPECT_EQ (slider.snapValue (3.3, juce::Slider::notDragging), 3.3);
    slider.snapEnabled = true;
    slider.ticks.clear();
    EXPECT_EQ (slider.snapValue (3.3, juce::Slider::notDragging), 3.3);
}

TEST (VellKnob, LaysOutCaptionSliderAndPlate)
{
    VellKnob withPlate ("BIT DEPTH", "12-bit");
    withPlate.setBounds (0, 0, 82, 98);
    // The caption takes the bottom 15 units, from 98 - 15 = 83. The plate takes another 16 above
    // it, which leaves the slider 98 - 15 - 16 = 67; without a plate, below, it keeps 83.
    EXPECT_EQ (withPlate.captionLabel.getBounds(), juce::Rectangle<int> (0, 83, 82, 15));
    EXPECT_EQ (withPlate.slider.getBounds(), juce::Rectangle<int> (0, 0, 82, 67));

    VellKnob withoutPlate ("DRIVE");
    withoutPlate.setBounds (0, 0, 82, 98);
    EXPECT_EQ (withoutPlate.slider.getBounds(), juce::Rectangle<int> (0, 0, 82, 83));

    // Lower than the caption's usual 15 units: the caption shrinks to the 10 there are, and the
    // slider's height must stop at 0 rather than go negative.
    VellKnob tiny ("X", "plate");
    tiny.setBounds (0, 0, 50, 10);
    EXPECT_EQ (tiny.captionLabel.getBounds(), juce::Rectangle<int> (0, 0, 50, 10));
    EXPECT_EQ (tiny.slider.getHeight(), 0);
    EXPECT_TRUE (paintsSomething (tiny, 1.0f)); // the plate overflows but still draws
}

TEST (LEDButton, ACallbackOnlyForAClickThatSwitchesItOn)
{
    LEDButton led ("SNAP");
    led.setClickingTogglesState (true);
    led.setBounds (0, 0, 92, 20);
    RepaintRecorder window (led);
    int calls = 0;
    bool stateSeen = false;
    // Records the toggle state during the call, so the test also proves that the button is already
    // on when its callback runs.
    led.onSwitchedOn = [&] { ++calls; stateSeen = led.getToggleState(); };

    window.click ({ 10.0f, 10.0f });
    EXPECT_EQ (calls, 1);
    EXPECT_TRUE (stateSeen);
    window.click ({ 10.0f, 10.0f }); // off: no call
    EXPECT_EQ (calls, 1);
    // The second click left the button off, so this call changes nothing. The next one does switch
    // it on, with notification, and still must not reach the callback, which belongs to clicks
    // alone.
    led.setToggleState (false, juce::sendNotification);
    led.setToggleState (true, juce::sendNotification); // not a click
    EXPECT_EQ (calls, 1);
}

TEST (PitchDisplay, SemitoneAndIntervalTexts)
{
    // Declared before the display because the display works on this processor's parameters and
    // must be destroyed first.
    OrvexProcessor processor;
    PitchDisplay display (processor.apvts, "samplerSpeed", "SPEED");

    struct Case
    {
        float value;
        bool musical;
        const char* text;
    };
    // In plain mode the sign follows the value and not the rounded digits: -0.004 reads -0.00,
    // while zero gets a plus. In musical mode the value is rounded to a whole semitone, halves
    // away from zero, so 0.49 is unison but 0.5 and -0.5 are a minor second. Above an octave the
    // rest is counted in semitones: 19 = 12 + 7 gives "1OCT 7 UP".
    for (const auto& c : { Case { 3.0f, false, "SPEED:  +3.00 st" }, Case { -12.5f, false, "SPEED:  -12.50 st" },
                           Case { 0.0f, false, "SPEED:  +0.00 st" }, Case { -0.004f, false, "SPEED:  -0.00 st" },
                           Case { 0.49f, true, "UNISON" }, Case { 0.5f, true, "MINOR 2ND UP" }, Case { -0.5f, true, "MINOR 2ND DN" },
                           Case { -7.0f, true, "PERF 5TH DN" }, Case { 12.0f, true, "OCTAVE UP" }, Case { 19.0f, true, "1OCT 7 UP" },
                           Case { 24.0f, true, "2 OCTAVE UP" } })
        EXPECT_EQ (display.textFor (c.value, c.musical), c.text) << c.value;

    // The display follows the parameter, and the musical query when it is set. A box too narrow for the
    // whole text shows the value without the caption.
    processor.apvts.getParameter ("samplerSpeed")->setValueNotifyingHost (processor.apvts.getParameter ("samplerSpeed")->convertTo0to1 (7.0f));
    display.setSize (200, 16);
    EXPECT_EQ (display.getText(), "SPEED:  +7.00 st");
    display.setSize (62, 16);
    EXPECT_EQ (display.getText(), "+7.00 st");
    display.isMusicalMode = [] { return true; };
    // Works the text out again now that the query is set. The box is still 62 wide, and the
    // interval name must appear whole in it.
    display.refresh();
    EXPECT_EQ (display.getText(), "PERF 5TH UP");
}

TEST (OutputMeter, SegmentsFollowTheLevelInThreeDecibelSteps)
{
    struct Case
    {
        float level;
        int lit;
    };
    // Sixteen segments of 3 dB span 48 dB. A level of 0.5 is -6.02 dB, and (48 - 6.02) / 3 = 13.99
    // has to light 14, so cutting off the fraction would be wrong. 2.0 is above full scale and
    // stays at 16; 0.001 is -60 dB, below the scale; and zero, which has no finite decibel value,
    // must still give 0.
    for (const auto& c : { Case { 1.0f, 16 }, Case { 2.0f, 16 }, Case { 0.5f, 14 }, Case { 0.0f, 0 }, Case { 0.001f, 0 } })
        EXPECT_EQ (OutputMeter::litSegments (c.level), c.lit) << c.level;
}

TEST (OutputMeter, BarsStandSideBySideEachOverItsCaptionWithEveryMarkWhole)
{
    // The main panel's meter and a few other sizes.
    for (const auto& [width, height] : { std::pair { 86, 96 }, std::pair { 60, 60 }, std::pair { 172, 192 } })
    {
        const auto layout = OutputMeter::layoutFor (width, height);
        const juce::Rectangle<int> meter (0, 0, width, height);
        EXPECT_LT (layout.inBar.getRight(), layout.outBar.getX()) << width;
        EXPECT_GT (layout.inBar.getWidth(), 0.0f);
        EXPECT_EQ (layout.inBar.getWidth(), layout.outBar.getWidth());

        // Each caption under its own bar: centred on it, clear of the other bar.
        EXPECT_NEAR ((float) layout.inCaption.getCentreX(), layout.inBar.getCentreX(), 1.0f);
        // Captions are whole-pixel rectangles and bars are not, hence the tolerance of one pixel
        // here and in the overlap checks.
        EXPECT_NEAR ((float) layout.outCaption.getCentreX(), layout.outBar.getCentreX(), 1.0f);
        EXPECT_LE ((float) layout.inCaption.getRight(), layout.outBar.getX() + 1.0f);
        EXPECT_GE ((float) layout.outCaption.getX(), layout.inBar.getRight() - 1.0f);
        EXPECT_GE ((float) layout.inCaption.getY(), layout.inBar.getBottom());

        // Every mark, the top "0" included, lies whole inside the meter, beside the bars.
        for (const auto db : { 0.0f, -6.0f, -12.0f, -24.0f, -48.0f })
        {
            EXPECT_TRUE (meter.contains (layout.markLeft (db))) << width << " " << db;
            EXPECT_TRUE (meter.contains (layout.markRight (db))) << width << " " << db;
            // The left column of marks ends before the input bar and the right column starts after
            // the output bar, so no number covers a segment.
            EXPECT_LE ((float) layout.markLeft (db).getRight(), layout.inBar.getX());
            EXPECT_GE ((float) layout.markRight (db).getX(), layout.outBar.getRight());
        }
        // The ends of the scale are the ends of the bar: 0 dB at the top, -48 dB at the bottom,
        // the same 48 dB that the sixteen segments share.
        EXPECT_FLOAT_EQ (layout.heightOf (0.0f), layout.inBar.getY());
        EXPECT_FLOAT_EQ (layout.heightOf (-48.0f), layout.inBar.getBottom());
    }
}

TEST (OutputMeter, FallsBackToRestAndRepaintsOnlyWhileMoving)
{
    OutputMeter meter;
    meter.raiseLevels (0.2f, 1.0f);
    EXPECT_FLOAT_EQ (meter.inputLevel, 0.2f);
    EXPECT_FLOAT_EQ (meter.outputLevel, 1.0f);
    meter.raiseLevels (0.1f, -0.5f); // max hold of magnitudes
    EXPECT_FLOAT_EQ (meter.inputLevel, 0.2f);

    int ticks = 0;
    // Multiplying by a factor alone would keep the level above zero far beyond 100 ticks, so the
    // loop ends only if decay() drops small levels to exactly 0. The limit keeps a failure from
    // running on.
    while (meter.outputLevel > 0.0f && ticks < 100)
    {
        meter.decay();
        ++ticks;
    }
    // After 52 ticks the level is still about 1.15e-4, after 53 about 9.7e-5. The count also shows
    // that the -0.5 above did not replace the held 1.0: starting from 0.5 would take 49.
    EXPECT_EQ (ticks, 53); // 0.84^53 is below 1e-4: about 1.75 s
}

TEST (OutputMeter, NonFiniteLevelsNeverStick)
{
    // An infinite peak used to pin the meter: 0.84 x inf stays inf.
    OutputMeter meter;
    meter.raiseLevels (std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (meter.inputLevel, 0.0f);
    EXPECT_FLOAT_EQ (meter.outputLevel, 0.0f);

    // Written straight into the fields, past the check in raiseLevels(), so that decay() has to
    // clear such values by itself.
    meter.inputLevel = std::numeric_limits<float>::infinity();
    meter.outputLevel = std::numeric_limits<float>::quiet_NaN();
    meter.decay();
    EXPECT_FLOAT_EQ (meter.inputLevel, 0.0f);
    EXPECT_FLOAT_EQ (meter.outputLevel, 0.0f);
    // The meter must work normally afterwards; an infinity left behind would win the max hold
    // against 0.5.
    meter.raiseLevels (0.5f, 0.25f);
    EXPECT_FLOAT_EQ (meter.inputLevel, 0.5f);
    EXPECT_FLOAT_EQ (meter.outputLevel, 0.25f);
}

TEST (WidgetLooks, PaintAtEveryScaleWithAndWithoutArtwork)
{
    for (const auto withArtwork : { false, true })
    {
        // Declared before the widgets, and so destroyed after them. Without artwork the images
        // stay empty and the looks have to draw cap and thumb themselves.
        SquareKnobLAF knobLook;
        PitchSliderLAF faderLook;
        if (withArtwork)
        {
            knobLook.knobCap = solidImage (36, 36);
            knobLook.capScale = 0.8f;
            faderLook.faderThumb = solidImage (30, 37);
        }

        VellKnob knob ("DRIVE", "12-bit");
        // Set on the whole knob: the slider inside has no look of its own and takes its parent's,
        // as JUCE components do.
        knob.setLookAndFeel (&knobLook);
        knob.setBounds (0, 0, 82, 98);
        knob.slider.setRange (0.0, 1.0);
        knob.slider.setValue (0.3);

        SnapSlider fader;
        setUpAsMainFader (fader, faderLook);

        LEDButton led ("GRID");
        led.setBounds (0, 0, 48, 16);
        led.ledColour = juce::Colour (0xff5fb4e8);

        OutputMeter meter;
        meter.setBounds (0, 0, 86, 96);
        // Gives the two bars different pictures: the input lights 14 segments, the output all 16.
        meter.raiseLevels (0.5f, 1.0f);

        for (const auto scale : { 0.5f, 1.0f, 2.0f })
        {
            for (const auto snap : { false, true })
            {
                fader.snapEnabled = snap;
                // JUCE calls snapValue() for the user's gestures, not for setValue(), so this does
                // not test the snapping itself, only the painting with it on and off.
                fader.setValue (snap ? 3.05 : -7.0);
                EXPECT_TRUE (paintsSomething (fader, scale));
            }
            for (const auto custom : { false, true })
            {
                led.useCustomColour = custom;
                // Colour and state change together, so two of the four combinations are painted:
                // off in the standard colour and on in the custom one.
                led.setToggleState (custom, juce::dontSendNotification);
                EXPECT_TRUE (paintsSomething (led, scale));
            }
            EXPECT_TRUE (paintsSomething (knob, scale));
            EXPECT_TRUE (paintsSomething (meter, scale));
        }

        // Detached while the looks still exist, because JUCE asserts when a look is destroyed that
        // a component still refers to.
        knob.setLookAndFeel (nullptr);
        fader.setLookAndFeel (nullptr);
    }
}

TEST (PitchSliderLAF, TheWholeThumbStaysInsideTheFaderAtBothEnds)
{
    // The fader is painted without its clip, with room around it: whatever lands outside it would have been
    // cut off. With the thumb picture's real proportions (55 units high on a fader 128 wide) and without it.
    constexpr int margin = 40;
    for (const auto withPicture : { false, true })
    {
        PitchSliderLAF faderLook;
        if (withPicture)
            faderLook.faderThumb = solidImage (302, 368);

        SnapSlider fader;
        setUpAsMainFader (fader, faderLook);

        for (const auto scale : { 0.5f, 1.0f, 2.0f })
            for (const auto end : { -24.0, 24.0 })
                for (const auto snap : { false, true })
                {
                    fader.snapEnabled = snap;
                    fader.setValue (end);
                    // Turns editor units into image pixels. With the margins the image is 208 x
                    // 342 units, so 104 x 171 pixels at scale 0.5.
                    const auto size = [scale] (int units) { return juce::roundToInt ((float) units * scale); };
                    juce::Image image (juce::Image::ARGB, size (128 + 2 * margin), size (262 + 2 * margin), true);
                    {
                        juce::Graphics g (image);
                        // Moves first and scales afterwards, so the margin grows with the scale
                        // and the fader's corner lands on pixel size (margin): 20 at scale 0.5, 80
                        // at scale 2. The other order would leave it at 40 and put the fader
                        // beside the rectangle checked below.
                        g.addTransform (juce::AffineTransform::translation ((float) margin, (float) margin).scaled (scale));
                        fader.paint (g);
                    }

                    // The fader's own pixels, with one pixel for edges that antialiasing softens.
                    const auto inside = juce::Rectangle<int> (size (margin), size (margin), size (128), size (262)).expanded (1);
                    // Counts every stray pixel instead of stopping at the first, so a failure
                    // shows how much sticks out. At scale 2 the allowed area covers pixels 79 to
                    // 336 across and 79 to 604 down.
                    int outside = 0;
                    for (int y = 0; y < image.getHeight(); ++y)
                        for (int x = 0; x < image.getWidth(); ++x)
                            if (! inside.contains (x, y) && image.getPixelAt (x, y).getAlpha() != 0)
                                ++outside;
                    EXPECT_EQ (outside, 0) << (withPicture ? "picture" : "drawn") << " thumb at " << end << ", scale " << scale
                                           << (snap ? ", snapping" : "");
                }

        // The thumb's area lies inside the fader at both ends of the travel.
        for (const auto end : { -24.0, 24.0 })
        {
            // Checks the geometry apart from the pixels, since a thumb need not paint its area up
            // to the edges. The position is the value's y coordinate in the fader, near the bottom
            // for -24 and near the top for 24.
            const auto area = faderLook.thumbArea (128.0f, (float) fader.getPositionOfValue (end));
            EXPECT_TRUE (juce::Rectangle<float> (0.0f, 0.0f, 128.0f, 262.0f).contains (area)) << area.toString();
        }
        fader.setLookAndFeel (nullptr);
    }
}

TEST (SquareKnobLAF, LabelsUseThePlainTenUnitMonospacedFont)
{
    SquareKnobLAF look;
    juce::Label label;
    // Differs from the expected font in both height and weight, so the test passes only if the
    // look ignores the label's own font.
    label.setFont (monoFont (14.0f, juce::Font::bold));
    const auto font = look.getLabelFont (label);
    EXPECT_FLOAT_EQ (font.getHeight(), 10.0f);
    EXPECT_FALSE (font.isBold());
}
