// The six section drawers on their shared frame: each panel where it belongs on the canvas, every control
// where its panel puts it and bound to its parameter, the knob looks each drawer chooses, the stacking of
// the controls, closing by CLOSE or a click outside the panel (and not when another tab hides it), the tone
// drawer's needle and the stutter drawer's synced rate knob.

#include "EditorTestSupport.h"
#include "RepaintRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tharnly;
using namespace tharnly::testing;

namespace
{
    // A row's place in its layout matters as well as its contents: DrawerLayout::front refers to
    // rows by index, and the closing test takes row 0 as the CLOSE button. Rows inserted in the
    // middle of a table shift those indices.
    struct Row
    {
        juce::Rectangle<int> bounds; // relative to the panel
        const char* text;            // a knob's caption or a button's text; empty for a combo box
        const char* parameterId;     // null: not bound by an attachment
        juce::StringArray items;     // a combo box's items, IDs from 1
    };

    // The knob settings are compared field by field with the FolderKnobLAF that a drawer's sliders
    // draw with, except glowRing, which is read from a property on the slider itself.
    struct KnobLook
    {
        bool overlay;
        float pointerLength, ringRadius, ringWidth;
        juce::Point<float> centreOffset;
        bool glowRing;
    };

    // One expected drawer. The panel is centred on the canvas with halves cut off: 860 x 422 gives
    // (900 - 860) / 2 = 20 and (652 - 422) / 2 = 115, while the 607 high stutter panel gives 22.5
    // and so 22. Control bounds are kept relative to the panel, so a change of panel size moves
    // only this one origin.
    struct DrawerLayout
    {
        const char* tab;
        juce::Rectangle<int> panel; // on the 900 x 652 canvas
        // JITTER has no combo box, so its comboBackground of 0 is never compared with anything.
        juce::uint32 accent, valueText, comboBackground;
        KnobLook look;
        std::vector<Row> rows;
        // Indices into rows. The last one named is the front-most child of the drawer.
        std::vector<int> front; // rows brought to the front by the layout, back to front
    };

    const KnobLook fullKnobs { false, 0.55f, 0.72f, 0.22f, {}, false };

    // The drawers as designed.
    const std::vector<DrawerLayout>& drawerLayouts()
    {
        // Built on the first call and shared from then on, so the tests can hold references to its
        // entries while they loop.
        static const std::vector<DrawerLayout> layouts {
            { "NOISE", { 20, 81, 860, 490 }, 0xffe87bb6, 0xfff29ac6, 0xff1a1219, { true, 0.40f, 0.68f, 0.20f, { -0.09f, -0.24f }, true },
              { { { 740, 24, 77, 45 }, "CLOSE", nullptr, {} },
                { { 49, 139, 254, 40 }, "", "noiseType", { "White", "Pink", "Ladder", "Vintage", "Vinyl" } },
                { { 80, 194, 133, 164 }, "AMOUNT", "noise", {} },
                { { 281, 194, 133, 164 }, "HIGH PASS", "noiseHP", {} },
                { { 479, 194, 133, 164 }, "LOW PASS", "noiseLP", {} } },
              { 1 } },
            { "JITTER", { 20, 115, 860, 422 }, 0xffb27ce6, 0xffdac6f2, 0, fullKnobs,
              { { { 748, 42, 86, 36 }, "CLOSE", nullptr, {} },
                { { 86, 134, 116, 223 }, "DEPTH", "jitter", {} },
                { { 271, 134, 116, 223 }, "RATE", "jitterRate", {} },
                { { 459, 134, 116, 223 }, "TRANSIENT", "jitterTrans", {} },
                { { 649, 134, 116, 223 }, "BLEND", "jitterBlend", {} } },
              { 0 } },
            { "FILTER", { 20, 115, 860, 422 }, 0xff8ad457, 0xffb6ed8c, 0xff13210f, fullKnobs,
              { { { 759, 48, 77, 28 }, "CLOSE", nullptr, {} },
                { { 52, 143, 264, 34 }, "", "filterModel", { "Ladder", "Vintage", "Sampler" } },
                { { 349, 143, 268, 34 }, "", "filterPosition", { "Before Vell", "After Vell", "Before Tone", "After Tone", "Parallel Blend" } },
                { { 709, 133, 127, 31 }, "ENABLE", "filterEnabled", {} },
                { { 48, 162, 116, 200 }, "CUTOFF", "filterCutoff", {} },
                { { 214, 164, 116, 197 }, "RES", "filterRes", {} },
                { { 371, 161, 116, 200 }, "DRIVE", "filterDrive", {} },
                { { 533, 161, 116, 201 }, "MOVEMENT", "filterMovement", {} },
                { { 703, 159, 116, 203 }, "MIX", "filterMix", {} } },
              { 1, 2, 3, 0 } },
            { "TONE", { 20, 115, 860, 422 }, 0xff6fc4ec, 0xff9fe0f5, 0xff0c1826, { true, 0.58f, 0.80f, 0.17f, {}, true },
              { { { 714, 36, 107, 38 }, "CLOSE", nullptr, {} },
                { { 70, 153, 251, 41 }, "", "toneModel", { "Punch", "British", "Console", "Ladder", "Vell" } },
                { { 101, 202, 130, 182 }, "AMOUNT", "toneAmount", {} } },
              { 0 } }, // nothing is brought forward: CLOSE, added last, stays in front
            { "QUALITY", { 20, 115, 860, 422 }, 0xffefc170, 0xfff3ce86, 0xff241708, { true, 0.48f, 0.70f, 0.18f, {}, true },
              { { { 753, 46, 83, 28 }, "CLOSE", nullptr, {} },
                { { 48, 157, 281, 34 }, "", "sliderQualityMode", { "Vintage", "Smooth", "High" } },
                { { 43, 191, 116, 177 }, "BODY", "pitchBody", {} },
                { { 210, 191, 116, 177 }, "ANTI-THIN", "antiThin", {} },
                { { 378, 191, 116, 177 }, "SMOOTH", "pitchSmooth", {} },
                { { 545, 191, 116, 177 }, "RECOVER", "analogRecover", {} },
                { { 717, 191, 116, 177 }, "TRANSIENT", "transientHold", {} } },
              { 1, 0 } },
            { "STUTTER", { 150, 22, 600, 607 }, 0xff5fb4e8, 0xff9ad4f2, 0xff0b1622, { true, 0.46f, 0.66f, 0.18f, {}, true },
              { { { 480, 20, 103, 40 }, "CLOSE", nullptr, {} },
                { { 35, 112, 113, 40 }, "STUTTER", "stutterEnable", {} },
                { { 168, 112, 100, 40 }, "SYNC", "stutterSync", {} },
                { { 35, 288, 230, 43 }, "", "recycleMode", { "Depth", "Mix" } },
                { { 298, 125, 123, 174 }, "RATE (ms)", nullptr, {} }, // through the sync-division binding
                { { 444, 125, 123, 174 }, "BLEND", "recycleBlend", {} } },
              { 0 } },
        };
        return layouts;
    }

    // Finds a control by its exact integer bounds in the parent's coordinates, which makes the
    // lookup itself the position check: a control one pixel off is not found and the result is
    // null. It returns the first match, so no two rows of a drawer may have the same bounds.
    juce::Component* childWithBounds (juce::Component& parent, juce::Rectangle<int> bounds)
    {
        for (auto* child : parent.getChildren())
            if (child->getBounds() == bounds)
                return child;
        return nullptr;
    }

    // A combo box falls through to the empty string, which is what its row holds as text.
    juce::String textOf (juce::Component& widget)
    {
        if (auto* knob = dynamic_cast<VellKnob*> (&widget))
            return knob->captionLabel.getText();
        if (auto* button = dynamic_cast<juce::Button*> (&widget))
            return button->getButtonText();
        return {};
    }

    // getValue() is normalised to 0..1, so it is mapped back to the parameter's own range and
    // rounded to a whole choice. With five choices, 0.25 becomes index 1 and 1.0 becomes index 4.
    int choiceIndex (juce::RangedAudioParameter& parameter)
    {
        return juce::roundToInt (parameter.convertFrom0to1 (parameter.getValue()));
    }

    /** Host to widget and widget to host, for whichever kind of control it is. */
    void expectBound (juce::Component& widget, juce::RangedAudioParameter& parameter, const juce::StringArray& items)
    {
        if (auto* box = dynamic_cast<juce::ComboBox*> (&widget))
        {
            // A failed ASSERT in a void helper leaves only the helper, so the calling test goes on
            // to its next row. Stopping here keeps the loop below from comparing items that do not
            // exist.
            ASSERT_EQ (box->getNumItems(), items.size());
            for (int i = 0; i < items.size(); ++i)
            {
                EXPECT_EQ (box->getItemId (i), i + 1);
                EXPECT_EQ (box->getItemText (i), items[i]);
            }
            // Read before anything is changed, so it shows that the binding set the selection when
            // it was made. IDs are one above the choice index because a ComboBox uses ID 0 for no
            // selection.
            EXPECT_EQ (box->getSelectedId(), choiceIndex (parameter) + 1); // from the start
            parameter.setValueNotifyingHost (1.0f);
            EXPECT_EQ (box->getSelectedId(), items.size());
            // The host has just chosen the last item, so picking the first is a real change and
            // must reach the parameter. The synchronous notification makes the binding run before
            // the next line reads it.
            box->setSelectedId (1, juce::sendNotificationSync);
            EXPECT_EQ (choiceIndex (parameter), 0);
        }
        else if (auto* knob = dynamic_cast<VellKnob*> (&widget))
        {
            parameter.setValueNotifyingHost (0.25f);
            // The slider may snap to a step, so it is allowed 1 % of the parameter's plain range:
            // 1.0 for a range 100 long. The way back uses a different position, 0.75, so a knob
            // that ignores the change cannot pass with the old value.
            EXPECT_NEAR (knob->slider.getValue(), parameter.convertFrom0to1 (0.25f), 0.01 * parameter.getNormalisableRange().getRange().getLength());
            knob->slider.setValue (parameter.convertFrom0to1 (0.75f), juce::sendNotificationSync);
            EXPECT_NEAR (parameter.getValue(), 0.75f, 0.01f);
        }
        else if (auto* button = dynamic_cast<juce::Button*> (&widget))
        {
            parameter.setValueNotifyingHost (1.0f);
            EXPECT_TRUE (button->getToggleState());
            // The parameter was switched on just above, so a value below one half can only come
            // from this change of the button. Each bound button is therefore left off, and knobs
            // and boxes are left moved too: later checks cannot count on default values.
            button->setToggleState (false, juce::sendNotificationSync);
            EXPECT_LT (parameter.getValue(), 0.5f);
        }
        else
        {
            // Makes a row with a parameter fail when its control is none of the three kinds,
            // instead of passing with nothing checked.
            ADD_FAILURE() << "a bound control of an unknown kind";
        }
    }
} // namespace

class SectionDrawers : public PreparedEditorFixture
{
protected:
    // Looks a drawer up by its tab's name and returns it as the common frame type. An ASSERT
    // cannot be used in a function that returns a value, so an unknown tab throws, and the test
    // framework reports the exception as a failure of that test.
    DrawerFrame& drawer (const juce::String& tab)
    {
        for (const auto& section : access().sectionDrawers())
            if (tab == section.tabName)
                return *section.drawer;
        throw std::runtime_error ("no drawer for that tab");
    }

    // For tests that need members of a concrete drawer, such as its LEDs or its look. It takes the
    // first drawer that casts to the type, so asking for the shared base class would give
    // whichever comes first.
    template <typename Drawer>
    Drawer& drawerOfType()
    {
        for (const auto& section : access().sectionDrawers())
            if (auto* found = dynamic_cast<Drawer*> (section.drawer))
                return *found;
        throw std::runtime_error ("no drawer of that type");
    }
};

TEST_F (SectionDrawers, OneDrawerPerSectionTabInTabOrderHiddenOnTheCanvas)
{
    // The six section drawers, then the gate drawer (its own tests cover it).
    const auto sections = access().sectionDrawers();
    // Has to stop the test on a mismatch, since the loop gives every index past the layouts the
    // gate drawer's name. With six layouts that is index 6 alone.
    ASSERT_EQ (sections.size(), drawerLayouts().size() + 1);
    for (size_t i = 0; i < sections.size(); ++i)
    {
        EXPECT_STREQ (sections[i].tabName, i < drawerLayouts().size() ? drawerLayouts()[i].tab : "GATE/DELAY");
        EXPECT_EQ (sections[i].drawer->getParentComponent(), &access().canvas());
        // The drawer fills the whole canvas, not just its panel. That is how it can receive the
        // clicks beside the panel that close it.
        EXPECT_EQ (sections[i].drawer->getBounds(), juce::Rectangle<int> (0, 0, 900, 652));
        EXPECT_FALSE (sections[i].drawer->isVisible());
    }
}

TEST_F (SectionDrawers, EveryControlSitsOnItsPanelBoundToItsParameter)
{
    for (const auto& layout : drawerLayouts())
    {
        SCOPED_TRACE (layout.tab);
        auto& frame = drawer (layout.tab);
        EXPECT_EQ (frame.panelBounds(), layout.panel);
        // The count catches a control that has no row in the table; the loop below catches a row
        // that has no control.
        EXPECT_EQ ((int) frame.controls().size(), (int) layout.rows.size());

        for (const auto& row : layout.rows)
        {
            // Moves the row from panel to canvas coordinates: the NOISE drawer's CLOSE at (740,
            // 24) on a panel at (20, 81) is looked for at (760, 105).
            auto* widget = childWithBounds (frame, row.bounds + layout.panel.getPosition());
            ASSERT_NE (widget, nullptr) << row.bounds.toString();
            EXPECT_TRUE (widget->isVisible());
            EXPECT_EQ (textOf (*widget), row.text);
            // Rows without a parameter are the CLOSE buttons and the stutter's rate knob, whose
            // meaning changes with SYNC and which has tests of its own further down.
            if (row.parameterId != nullptr)
                expectBound (*widget, *processor.apvts.getParameter (row.parameterId), row.items);
        }
    }
}

TEST_F (SectionDrawers, KnobsAndBoxesWearTheDrawersLook)
{
    for (const auto& layout : drawerLayouts())
    {
        SCOPED_TRACE (layout.tab);
        auto& frame = drawer (layout.tab);
        for (const auto& row : layout.rows)
        {
            auto* widget = childWithBounds (frame, row.bounds + layout.panel.getPosition());
            ASSERT_NE (widget, nullptr);
            if (auto* knob = dynamic_cast<VellKnob*> (widget))
            {
                // The panel prints the caption; the value box has no face of its own.
                EXPECT_FALSE (knob->captionLabel.isVisible());
                EXPECT_EQ (knob->slider.findColour (juce::Slider::textBoxTextColourId), juce::Colour (layout.valueText));
                EXPECT_TRUE (knob->slider.findColour (juce::Slider::textBoxBackgroundColourId).isTransparent());
                EXPECT_TRUE (knob->slider.findColour (juce::Slider::textBoxOutlineColourId).isTransparent());
                // The property is absent on sliders that never asked for the ring, so a missing
                // one counts as false, which is what JITTER and FILTER expect.
                EXPECT_EQ ((bool) knob->slider.getProperties().getWithDefault (FolderKnobLAF::glowRingProperty, false), layout.look.glowRing);

                // A component without a look of its own uses its parent's, and in the end the
                // default one. The cast therefore fails when no FolderKnobLAF reaches the slider,
                // and the ASSERT keeps the null pointer from being read below.
                auto* look = dynamic_cast<FolderKnobLAF*> (&knob->slider.getLookAndFeel());
                ASSERT_NE (look, nullptr);
                EXPECT_EQ (look->accent, juce::Colour (layout.accent));
                EXPECT_EQ (look->overlayMode, layout.look.overlay);
                EXPECT_FLOAT_EQ (look->pointerLength, layout.look.pointerLength);
                EXPECT_FLOAT_EQ (look->ringRadius, layout.look.ringRadius);
                EXPECT_FLOAT_EQ (look->ringWidth, layout.look.ringWidth);
                EXPECT_EQ (look->centreOffset, layout.look.centreOffset);
            }
            else if (auto* box = dynamic_cast<juce::ComboBox*> (widget))
            {
                EXPECT_NE (dynamic_cast<FolderKnobLAF*> (&box->getLookAndFeel()), nullptr);
                EXPECT_EQ (box->findColour (juce::ComboBox::backgroundColourId), juce::Colour (layout.comboBackground));
            }
        }
    }

    // The stutter switches light in the drawer's accent; the filter's keeps the editor's lamp.
    auto& stutter = drawerOfType<StutterDrawer>();
    for (auto* led : { &stutter.stutterLed, &stutter.syncLed })
    {
        EXPECT_TRUE (led->useCustomColour);
        EXPECT_EQ (led->ledColour, juce::Colour (0xff5fb4e8));
    }
    EXPECT_FALSE (drawerOfType<FilterDrawer>().enableLed.useCustomColour);
}

TEST_F (SectionDrawers, PopUpListsShowTheDrawersColours)
{
    // The list a combo box pops up draws with its look's colours, so the drawer's look carries them.
    auto& noise = drawerOfType<NoiseDrawer>();
    EXPECT_EQ (noise.knobLaf.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff160f14));
    EXPECT_EQ (noise.knobLaf.findColour (juce::PopupMenu::highlightedTextColourId), juce::Colours::white);
    auto& filter = drawerOfType<FilterDrawer>();
    EXPECT_EQ (filter.knobLaf.findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0xff3a5a22));
    // Asked through the box rather than the look: with no colour of its own for this ID, the box
    // answers with its look's colour, so this also shows that the box is wearing the drawer's
    // look.
    EXPECT_EQ (filter.modelBox.findColour (juce::PopupMenu::textColourId), juce::Colour (0xffcff0b4));
}

TEST_F (SectionDrawers, LayoutBringsTheNamedControlsToTheFront)
{
    for (const auto& layout : drawerLayouts())
    {
        SCOPED_TRACE (layout.tab);
        auto& frame = drawer (layout.tab);
        // Children are stored back to front, so the named rows must be the last ones, in the same
        // order. For FILTER the last four are the model box, the position box, ENABLE and CLOSE.
        // The order matters there because the CUTOFF knob starts at y 162 while the model box
        // above it reaches down to 177: with the knob in front, the box would lose its lower strip
        // to it.
        const auto count = frame.getNumChildComponents();
        const auto frontCount = (int) layout.front.size();
        ASSERT_GE (count, frontCount);
        for (int i = 0; i < frontCount; ++i)
            EXPECT_EQ (frame.getChildComponent (count - frontCount + i)->getBounds(), layout.rows[(size_t) layout.front[(size_t) i]].bounds + layout.panel.getPosition()) << i;
    }
}

TEST_F (SectionDrawers, CloseOrAClickOutsideThePanelClosesOnce)
{
    RepaintRecorder window (*editor);
    for (const auto& layout : drawerLayouts())
    {
        SCOPED_TRACE (layout.tab);
        auto& frame = drawer (layout.tab);
        // Kept so that the counting callback can still run the editor's own one, which is what
        // returns the selection to SAMPLER, and so that it can be put back afterwards.
        const auto editorClose = frame.onClose;
        int calls = 0;
        bool hiddenBeforeCall = false;
        frame.onClose = [&]
        {
            ++calls;
            // Records the order of events: the frame has to hide itself first and tell its owner
            // second.
            hiddenBeforeCall = ! frame.isVisible();
            editorClose();
        };

        const auto p = layout.panel;
        struct Click
        {
            juce::Point<int> at;
            bool closes;
        };
        // One past the right or bottom edge is outside; the top-left corner and the bare panel are inside.
        const auto closeButton = layout.rows[0].bounds.getCentre() + p.getPosition();
        for (const auto& click : { Click { p.getTopLeft(), false }, Click { { p.getRight(), p.getY() }, true },
                                   Click { { p.getX(), p.getBottom() }, true }, Click { { p.getRight() - 1, p.getBottom() - 1 }, false },
                                   Click { { p.getX() - 1, p.getCentreY() }, true }, Click { closeButton, true } })
        {
            // The click before may have closed the drawer, so each one starts by selecting the tab
            // again and setting the count back to zero. That way a double call shows up against
            // the click that caused it.
            access().selectDrawer (layout.tab);
            ASSERT_TRUE (frame.isVisible());
            calls = 0;
            window.click (click.at.toFloat());
            EXPECT_EQ (frame.isVisible(), ! click.closes) << click.at.toString();
            EXPECT_EQ (calls, click.closes ? 1 : 0) << click.at.toString();
            if (click.closes)
            {
                EXPECT_TRUE (hiddenBeforeCall);
                EXPECT_EQ (access().selectedTab(), "SAMPLER");
            }
        }
        // The counting callback refers to locals of this loop pass, so it must not stay on the
        // drawer once they are gone.
        frame.onClose = editorClose;
        access().selectDrawer ("SAMPLER");
    }
}

TEST_F (SectionDrawers, AnotherTabHidesADrawerWithoutClosingIt)
{
    int calls = 0;
    // Replaces the editor's callback on every drawer, the gate's included, so one count covers
    // them all.
    for (const auto& section : access().sectionDrawers())
        section.drawer->onClose = [&calls] { ++calls; };

    // NOISE comes twice, the second time straight after another drawer, to show that a drawer
    // hidden by a tab can be shown again. SAMPLER has no drawer, so at the end all of them must be
    // hidden.
    for (const auto* tab : { "NOISE", "JITTER", "FILTER", "TONE", "QUALITY", "STUTTER", "NOISE", "SAMPLER" })
    {
        access().selectDrawer (tab);
        for (const auto& section : access().sectionDrawers())
            EXPECT_EQ (section.drawer->isVisible(), juce::String (tab) == section.tabName) << tab << " " << section.tabName;
    }
    EXPECT_EQ (calls, 0);
}

TEST_F (SectionDrawers, EveryDrawerPaintsAtEveryScale)
{
    for (const auto& layout : drawerLayouts())
    {
        access().selectDrawer (layout.tab);
        for (const auto scale : { 0.5f, 1.0f, 2.0f })
        {
            editor->setSize (juce::roundToInt (900.0f * scale), juce::roundToInt (652.0f * scale));
            const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
            // The drawer's opaque fill covers the canvas round its panel.
            const auto corner = image.getPixelAt (juce::roundToInt (4.0f * scale), juce::roundToInt (4.0f * scale));
            EXPECT_EQ (corner.getAlpha(), 255) << layout.tab << " " << scale;
            EXPECT_LT (corner.getBrightness(), 0.1f) << layout.tab << " " << scale;
        }
    }
}

//==============================================================================
TEST (DrawerFrame, PanelCentresRoundingTowardZeroAndPaintsWithoutItsPicture)
{
    const DrawerPanelStyle style { 860, 422, 10.0f, juce::Colour (0xff060a05), nullptr, 0 };

    // A frame that paints a mark over its panel: the overpaint runs with or without a picture.
    struct MarkedFrame : DrawerFrame
    {
        using DrawerFrame::DrawerFrame;
        void paintOverPanel (juce::Graphics& g) override
        {
            g.setColour (juce::Colours::red);
            // The mark is given in panel coordinates and lands at (20, 115) on the frame, so the
            // pixel read at (25, 120) is 5 in from the panel's corner.
            g.fillRect (onPanel ({ 0, 0, 10, 10 }));
        }
    } frame (style);

    // The odd size leaves 41 and 231 pixels to share out, so the exact origin would be (20.5,
    // 115.5). Both halves are dropped, which gives the same origin as the even size below.
    frame.setBounds (0, 0, 901, 653);
    EXPECT_EQ (frame.panelOrigin(), juce::Point<int> (20, 115));
    frame.setBounds (0, 0, 900, 652);
    EXPECT_EQ (frame.panelOrigin(), juce::Point<int> (20, 115));

    const auto image = frame.createComponentSnapshot (frame.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (25, 120), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (400, 300), juce::Colour (0xff060a05)); // no picture: only the fill
    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour (0xff060a05));

    // Without onClose an outside click only hides it.
    RepaintRecorder window (frame);
    window.click ({ 5.0f, 5.0f });
    EXPECT_FALSE (frame.isVisible());
}

TEST (DrawerFrame, CloseButtonStyle)
{
    juce::TextButton button;
    DrawerFrame::styleCloseButton (button);
    EXPECT_EQ (button.getButtonText(), "CLOSE");
    // The first byte is the alpha: 0xc8 out of 0xff, so the button's normal face is about 78 %
    // opaque and lets some of the panel through.
    EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId), juce::Colour (0xc81a1510));
    EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xff3a2e17));
    EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId), juce::Colour (0xffe7c07a));
    EXPECT_EQ (button.findColour (juce::TextButton::textColourOnId), juce::Colours::white);
}

//==============================================================================
TEST (ToneDrawer, NeedleAngleFollowsTheScale)
{
    // The scale is not even: the 20 dB below zero and the 3 dB above it each take 41.4 degrees.
    // Values past either end stop at the end, and one that is not a number rests at the left stop,
    // so no bad angle reaches the painting.
    struct Case
    {
        float db, degrees;
    };
    for (const auto& c : { Case { -30.0f, -41.4f }, Case { -20.0f, -41.4f }, Case { -8.5f, -25.0f }, Case { -4.0f, -14.0f }, Case { 0.0f, 0.0f },
                           Case { 0.5f, 8.0f }, Case { 3.0f, 41.4f }, Case { 3.5f, 41.4f }, Case { std::numeric_limits<float>::quiet_NaN(), -41.4f } })
        EXPECT_NEAR (ToneDrawer::needleAngleDegrees (c.db), c.degrees, 1.0e-4f) << c.db;
}

TEST (ToneDrawer, NeedleEasesAndRepaintsOnlyItsWindow)
{
    // Declared before the drawer, which is given the processor's parameter state and so must be
    // destroyed first.
    OrvexProcessor processor;
    ToneDrawer tone (processor.apvts);
    tone.setBounds (0, 0, 900, 652);
    EXPECT_EQ (tone.meterWindow(), juce::Rectangle<int> (431, 228, 276, 94));
    EXPECT_FLOAT_EQ (tone.meterDisplayDb, -20.0f);

    // Steps too small to see do not move the needle: 0.05 x 0.35 is below 0.02, 0.06 x 0.35 is not.
    tone.meterTargetDb = -19.95f;
    tone.timerCallback();
    EXPECT_FLOAT_EQ (tone.meterDisplayDb, -20.0f);
    // The refused step must have left the display at exactly -20, so the distance is now the full
    // 0.06 and the step 0.021.
    tone.meterTargetDb = -19.94f;
    tone.timerCallback();
    EXPECT_NEAR (tone.meterDisplayDb, -20.0f + 0.06f * 0.35f, 1.0e-5f);

    RepaintRecorder window (tone);
    window.paintPending();
    // Clears what the first showing marked, so that the dirty area checked below comes from the
    // needle alone.
    window.forgetRepaints();

    // Rising eases by 0.35 a tick, falling by 0.22; only the meter window is repainted.
    tone.meterDisplayDb = -20.0f;
    tone.meterTargetDb = 0.0f;
    tone.timerCallback();
    // The distance is 20, so one tick covers 20 x 0.35 = 7 and ends at -13.
    EXPECT_NEAR (tone.meterDisplayDb, -13.0f, 1.0e-4f);
    EXPECT_EQ (window.dirty.getBounds(), tone.meterWindow());
    window.paintPending();
    for (int i = 0; i < 40; ++i)
        tone.timerCallback();
    // The needle does not quite arrive. It stops once its next step would be below 0.02, which is
    // at a distance of 0.02 / 0.35, about 0.057, hence the tolerance of 0.06.
    EXPECT_NEAR (tone.meterDisplayDb, 0.0f, 0.06f);
    EXPECT_EQ (window.dirty.getBounds(), tone.meterWindow());

    tone.meterTargetDb = -10.0f;
    const auto before = tone.meterDisplayDb;
    tone.timerCallback();
    EXPECT_NEAR (tone.meterDisplayDb, before + (-10.0f - before) * 0.22f, 1.0e-4f);

    // Hidden, the needle still settles but nothing is repainted; a target that is not a number is ignored.
    tone.setVisible (false);
    // Comes after the hiding, so that a repaint caused by the hiding itself is not counted against
    // the timer.
    window.forgetRepaints();
    for (int i = 0; i < 60; ++i)
        tone.timerCallback();
    // Falling, the last steps are given up at a distance of 0.02 / 0.22, about 0.091, so the
    // tolerance is wider than it was for the rise.
    EXPECT_NEAR (tone.meterDisplayDb, -10.0f, 0.1f);
    EXPECT_EQ (window.repaintRequests, 0);
    tone.meterTargetDb = std::numeric_limits<float>::quiet_NaN();
    tone.timerCallback();
    EXPECT_TRUE (std::isfinite (tone.meterDisplayDb));
}

TEST (ToneDrawer, NeedleIsPaintedAtItsAngleInsideTheWindow)
{
    OrvexProcessor processor;
    ToneDrawer tone (processor.apvts);
    tone.setBounds (0, 0, 900, 652);

    // A point on the needle at 0 VU (straight up from the pivot), inside the window.
    const auto pivot = tone.needlePivot();
    // Ten pixels above the window's bottom edge, at y 312, in the pivot's column. Only an upright
    // needle, at 0 VU, covers this point; at -20 it leans 41.4 degrees to the left.
    const juce::Point<int> onNeedle (juce::roundToInt (pivot.x), tone.meterWindow().getBottom() - 10);
    const auto brightnessAt = [&] (float db)
    {
        tone.meterDisplayDb = db;
        return tone.createComponentSnapshot (tone.getLocalBounds()).getPixelAt (onNeedle.x, onNeedle.y).getBrightness();
    };
    // The needle is darker than the face behind it, so brightness must drop when it moves onto the
    // point. The lambda sets the displayed value directly, which leaves the easing out of this
    // test.
    EXPECT_GT (brightnessAt (-20.0f) - brightnessAt (0.0f), 0.3f);

    // Nothing of the needle shows outside the window, however long it is.
    tone.meterDisplayDb = 0.0f;
    const auto image = tone.createComponentSnapshot (tone.getLocalBounds());
    const auto belowWindow = image.getPixelAt (onNeedle.x, tone.meterWindow().getBottom() + 6);
    tone.meterDisplayDb = -20.0f;
    // Compares two needle positions instead of a fixed colour, so whatever else is painted at that
    // spot cancels out and only a needle reaching past the window could make a difference.
    EXPECT_EQ (tone.createComponentSnapshot (tone.getLocalBounds()).getPixelAt (onNeedle.x, tone.meterWindow().getBottom() + 6), belowWindow);
}

TEST_F (SectionDrawers, EditorFeedsTheNeedleOnlyWhileTheToneDrawerShows)
{
    auto& tone = drawerOfType<ToneDrawer>();
    processor.outputPeakLeft = 0.1f; // -20 dBFS: 0 VU
    access().tick();
    // The peak would have given 0 VU, so the unchanged starting value shows that the hidden drawer
    // was not fed.
    EXPECT_FLOAT_EQ (tone.meterTargetDb, -20.0f);

    access().selectDrawer ("TONE");
    processor.outputPeakLeft = 0.1f;
    access().tick();
    EXPECT_NEAR (tone.meterTargetDb, 0.0f, 1.0e-4f);

    access().selectDrawer ("SAMPLER");
    // On the same scale a full-scale peak would be +20 VU, far enough from 0 for a forwarded value
    // to be noticed.
    processor.outputPeakRight = 1.0f;
    access().tick();
    EXPECT_NEAR (tone.meterTargetDb, 0.0f, 1.0e-4f); // hidden: the last target stays
}

//==============================================================================
class StutterDrawerTest : public ::testing::Test
{
protected:
    void SetUp() override { stutter.setBounds (0, 0, 900, 652); }

    // Takes the value in the parameter's own units, since setValueNotifyingHost expects it
    // normalised to 0..1.
    void setPlain (const char* id, float value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // The slider's maximum tells the two forms of the knob apart: 12 while it steps through note
    // divisions, 2000 while it is in milliseconds.
    bool rateShowsDivisions() const { return stutter.rateKnob.slider.getMaximum() == 12.0; }

    OrvexProcessor processor;
    StutterDrawer stutter { processor };
};

TEST_F (StutterDrawerTest, ASyncedRateKnobShowingStillCausesNoRepaintLoop)
{
    ASSERT_GT (processor.apvts.getRawParameterValue ("stutterSync")->load(), 0.5f); // SYNC is on by default
    RepaintRecorder window (stutter);
    EXPECT_TRUE (rateShowsDivisions()); // showing the drawer refreshed the knob
    EXPECT_TRUE (window.paintPending());

    // A second of timer ticks with nothing changing paints nothing more.
    for (int i = 0; i < 30; ++i)
    {
        stutter.timerCallback();
        window.paintPending();
    }
    // Still the one paint from before the loop. If each tick refreshed the knob whether or not
    // anything had changed, every pass would mark it dirty and this count would grow.
    EXPECT_EQ (window.paints, 1);

    // A new host tempo changes the value text: that box alone is repainted, once.
    processor.hostTempo = 90.0f;
    stutter.timerCallback();
    ASSERT_FALSE (window.dirty.isEmpty());
    EXPECT_TRUE (stutter.rateKnob.getBounds().contains (window.dirty.getBounds()));
    EXPECT_TRUE (stutter.rateKnob.slider.getTextFromValue (0.0).contains ("@ 90.0") || stutter.rateKnob.slider.getTextFromValue (0.0).contains ("@90.0"));
    window.paintPending();
    for (int i = 0; i < 30; ++i)
    {
        stutter.timerCallback();
        window.paintPending();
    }
    EXPECT_EQ (window.paints, 2);
}

TEST_F (StutterDrawerTest, RateFollowsSyncWhileShownAndOnShowing)
{
    RepaintRecorder window (stutter);
    ASSERT_TRUE (rateShowsDivisions());

    EXPECT_FALSE (stutter.rateCaption().contains ("ms")); // its caption names no milliseconds under a division

    // Visible: switching SYNC off turns it back into a milliseconds knob within one tick, and its caption
    // says so.
    window.forgetRepaints();
    setPlain ("stutterSync", 0.0f);
    stutter.timerCallback();
    EXPECT_FALSE (rateShowsDivisions());
    EXPECT_EQ (stutter.rateKnob.slider.getMaximum(), 2000.0);
    EXPECT_EQ (stutter.rateCaption(), "RATE (ms)");
    // The caption is printed by the drawer and not by the knob, whose own label is hidden, so its
    // area has to be repainted separately or the old wording would stay on screen.
    EXPECT_TRUE (window.dirty.containsRectangle (stutter.rateCaptionArea()));

    // Hidden, the timer leaves it alone; showing the drawer brings it up to date before its first paint.
    stutter.setVisible (false);
    setPlain ("stutterSync", 1.0f);
    for (int i = 0; i < 5; ++i)
        stutter.timerCallback();
    // SYNC is on again, yet the knob still has its milliseconds range, which shows that the hidden
    // ticks did nothing. The change below can then only come from the showing itself, as no tick
    // runs in between.
    EXPECT_FALSE (rateShowsDivisions());
    stutter.setVisible (true);
    EXPECT_TRUE (rateShowsDivisions());
    EXPECT_FALSE (stutter.rateCaption().contains ("ms"));
}
