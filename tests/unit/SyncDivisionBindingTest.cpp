// The knob that sets milliseconds or, while its sync switch is on, a tempo division.

#include "RepaintRecorder.h"
#include "StateBlockHelpers.h"
#include "editor/look/SyncDivisionKnobBinding.h"
#include "processor/OrvexProcessor.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tharnly;
using namespace tharnly::testing;

namespace
{
    /** The stutter's rate knob: milliseconds, or a division while stutter sync is on (its default). */
    class SyncKnob : public ::testing::Test
    {
    protected:
        // Sync is switched off before the binding is built, so each test starts in milliseconds
        // whatever the parameter's default. The text box width of 58 and the double-click value of
        // 250 are also set first, and the tempo mode test expects both to come back once sync is
        // off again.
        SyncKnob()
        {
            slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
            slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 58, 14);
            slider.setBounds (0, 0, 140, 120);
            slider.setDoubleClickReturnValue (true, 250.0);
            setSync (false);
            binding = std::make_unique<SyncDivisionKnobBinding> (processor.apvts, slider, "stutterRateMs", "stutterDivision", "stutterSync",
                                                                  &processor.hostTempo, true);
        }

        // Takes the normalised value, so on and off are 1 and 0. The tests follow a change with
        // refresh() before they look at the mode.
        void setSync (bool on) { processor.apvts.getParameter ("stutterSync")->setValueNotifyingHost (on ? 1.0f : 0.0f); }

        // The index counts in the parameter's own order, not in knob positions. It has to be
        // normalised first because setValueNotifyingHost expects 0 to 1.
        void setDivision (int index)
        {
            auto* division = processor.apvts.getParameter ("stutterDivision");
            division->setValueNotifyingHost (division->convertTo0to1 ((float) index));
        }

        // Reads the text as drawn rather than asking the binding, by finding the label the slider
        // keeps as a child for its text box. With no label the result is empty, so a comparison
        // fails instead of dereferencing null.
        juce::String valueBoxText()
        {
            for (auto* child : slider.getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child))
                    return label->getText();
            return {};
        }

        // Members are destroyed in reverse order, so the binding goes first, while the slider and
        // processor it was given still exist. Keep it declared last.
        OrvexProcessor processor;
        juce::Slider slider;
        std::unique_ptr<SyncDivisionKnobBinding> binding;
    };
} // namespace

TEST (SyncDivisionKnobOrder, PositionsRunShortestNoteFirst)
{
    // The neighbours at 4 and 5 show the sorting by length: an eighth triplet lasts 1/3 of a beat,
    // a dotted sixteenth 3/8.
    EXPECT_EQ (SyncDivisionKnobBinding::divisionAtPosition (4), 6);  // "1/8T"
    EXPECT_EQ (SyncDivisionKnobBinding::positionOfDivision (2), 5);  // "1/16D"
    EXPECT_EQ (SyncDivisionKnobBinding::divisionAtPosition (0), 12); // "1/64"
    // The round trip fails if two positions share a division, since that division can lead back to
    // only one of them.
    for (int position = 0; position < numTempoDivisions; ++position)
        EXPECT_EQ (SyncDivisionKnobBinding::positionOfDivision (SyncDivisionKnobBinding::divisionAtPosition (position)), position);
}

TEST_F (SyncKnob, MillisecondsModeIsAnOrdinaryAttachment)
{
    binding->refresh();
    EXPECT_FALSE (binding->isTempoMode());
    EXPECT_DOUBLE_EQ (slider.getMaximum(), 2000.0);
    // The synchronous notification makes the parameter change before the next line reads it.
    slider.setValue (500.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (valueOf (processor, "stutterRateMs"), 500.0f);
}

TEST_F (SyncKnob, TempoModeIsThirteenEvenStepsAndBackRestoresMilliseconds)
{
    setSync (true);
    binding->refresh();
    ASSERT_TRUE (binding->isTempoMode());

    // A linear 0..12 range in whole steps, not the milliseconds' skew.
    EXPECT_DOUBLE_EQ (slider.getMinimum(), 0.0);
    EXPECT_DOUBLE_EQ (slider.getMaximum(), 12.0);
    EXPECT_DOUBLE_EQ (slider.getInterval(), 1.0);
    EXPECT_DOUBLE_EQ (slider.getSkewFactor(), 1.0);
    // The double-click value is a knob position here, so the default division 4 has to be
    // converted first.
    EXPECT_DOUBLE_EQ (slider.getDoubleClickReturnValue(), SyncDivisionKnobBinding::positionOfDivision (4)); // "1/8", the default
    EXPECT_EQ (slider.getTextBoxWidth(), 96);

    // The knob writes the division; a typed number is not a time in milliseconds.
    slider.setValue (4.0, juce::sendNotificationSync);
    // Position 4 stands for division 6, which shows that the write goes through the knob order and
    // not straight to the index.
    EXPECT_EQ (binding->getDivisionIndex(), 6);
    // "500" names no division, so the conversion gives back 4, the position the knob already
    // holds. A division name gives its position instead.
    EXPECT_DOUBLE_EQ (slider.getValueFromText ("500"), 4.0);
    EXPECT_DOUBLE_EQ (slider.getValueFromText ("1/4"), SyncDivisionKnobBinding::positionOfDivision (7));

    setSync (false);
    binding->refresh();
    EXPECT_FALSE (binding->isTempoMode());
    EXPECT_DOUBLE_EQ (slider.getMaximum(), 2000.0);
    EXPECT_NEAR (slider.getSkewFactor(), 0.4, 1.0e-6);
    EXPECT_DOUBLE_EQ (slider.getDoubleClickReturnValue(), 250.0);
    EXPECT_EQ (slider.getTextBoxWidth(), 58);
    // The slider must show the milliseconds parameter again, not the position 4 it held in tempo
    // mode.
    EXPECT_NEAR (slider.getValue(), valueOf (processor, "stutterRateMs"), 1.0e-3);
}

TEST_F (SyncKnob, TempoTextAtKnownTempos)
{
    setSync (true);
    binding->refresh();

    // The milliseconds are 60000 / bpm times the note's length in beats: 1/16 at 120 gives 500 x
    // 1/4 = 125, 1/8T at 90 gives 666.7 / 3 = 222, and 1/4 at 128.5 gives 467. Width 140 gets the
    // spaced form and 120 the compact one. A tempo of zero, NaN or infinity gives the unavailable
    // text instead of a time.
    struct Case
    {
        int division;
        float bpm;
        int width;
        const char* text;
    };
    const Case cases[] = {
        { 1, 120.0f, 140, "1/16 - 125 ms @ 120" },
        { 1, 120.0f, 120, "1/16 125ms@120" },
        { 6, 90.0f, 140, "1/8T - 222 ms @ 90.0" },
        { 7, 128.5f, 140, "1/4 - 467 ms @ 128.5" },
        { 4, 0.0f, 140, "1/8 TEMPO N/A" },
        { 4, 0.0f, 120, "1/8 T:N/A" },
        { 4, std::numeric_limits<float>::quiet_NaN(), 120, "1/8 T:N/A" },
        { 4, std::numeric_limits<float>::infinity(), 140, "1/8 TEMPO N/A" },
    };
    for (const auto& c : cases)
    {
        setDivision (c.division);
        // The width has to be set before the text is requested, because it decides which form
        // comes back.
        slider.setSize (c.width, 120);
        EXPECT_EQ (binding->tempoText (c.bpm), c.text);
    }

    // The value box follows the host's tempo at each refresh.
    setDivision (1);
    slider.setSize (140, 120);
    processor.hostTempo = 120.0f;
    binding->refresh();
    EXPECT_EQ (valueBoxText(), "1/16 - 125 ms @ 120");
}

TEST_F (SyncKnob, DivisionMenuListsTheKnobOrderAndWritesInOneGesture)
{
    setSync (true);
    binding->refresh();
    setDivision (2);

    auto menu = binding->makeDivisionMenu();
    juce::PopupMenu::MenuItemIterator items (menu);
    int count = 0;
    while (items.next())
    {
        const auto& item = items.getItem();
        // Item IDs start at 1 because a popup menu reports 0 when it is dismissed.
        EXPECT_EQ (item.itemID, count + 1);
        EXPECT_EQ (item.text, tempoDivisionItems()[SyncDivisionKnobBinding::divisionAtPosition (count)]);
        // Division 2 sits at knob position 5, so the sixth item carries the tick.
        EXPECT_EQ (item.isTicked, count == 5);
        ++count;
    }
    EXPECT_EQ (count, 13);

    HostEventRecorder host (processor);
    binding->divisionMenuChosen (0); // dismissed
    EXPECT_EQ (binding->getDivisionIndex(), 2);
    // ID 1 is position 0, the shortest note, which is division 12.
    binding->divisionMenuChosen (1);
    EXPECT_EQ (binding->getDivisionIndex(), 12); // "1/64"
    // The recorder was already listening during the dismissal, so a count of one also shows that
    // choosing nothing opened no gesture.
    EXPECT_EQ (host.count ("begin stutterDivision"), 1);
    EXPECT_EQ (host.count ("end stutterDivision"), 1);
}

TEST_F (SyncKnob, ADragIsOneGestureAndASyncFlipMidDragLeavesNoneOpen)
{
    setSync (true);
    binding->refresh();
    RepaintRecorder window (slider);
    HostEventRecorder host (processor);

    // However many moves the drag makes, the host must see a single begin and a single end.
    window.drag ({ 70.0f, 50.0f }, { 70.0f, 0.0f });
    EXPECT_EQ (host.count ("begin stutterDivision"), 1);
    EXPECT_EQ (host.count ("end stutterDivision"), 1);

    // The host flips sync while the knob is held: the mode changes once the drag has closed its gesture.
    host.events.clear();
    window.press ({ 70.0f, 50.0f });
    window.dragTo ({ 70.0f, 40.0f });
    setSync (false);
    // This refresh sees sync off while the mouse is still down, yet the mode must hold. Switching
    // now could leave the division's open gesture without its end.
    binding->refresh();
    EXPECT_TRUE (binding->isTempoMode());
    window.release ({ 70.0f, 40.0f });
    // The switch is expected only at a refresh that comes after the release.
    binding->refresh();
    EXPECT_FALSE (binding->isTempoMode());
    EXPECT_EQ (host.count ("begin stutterDivision"), host.count ("end stutterDivision"));

    // And the other way round, from milliseconds.
    host.events.clear();
    window.press ({ 70.0f, 50.0f });
    window.dragTo ({ 70.0f, 30.0f });
    setSync (true);
    binding->refresh();
    window.release ({ 70.0f, 30.0f });
    binding->refresh();
    EXPECT_TRUE (binding->isTempoMode());
    // Both parameters are compared, since a switch at the wrong moment could open a gesture on one
    // and close it on the other.
    EXPECT_EQ (host.count ("begin stutterRateMs"), host.count ("end stutterRateMs"));
    EXPECT_EQ (host.count ("begin stutterDivision"), host.count ("end stutterDivision"));
}

TEST_F (SyncKnob, RefreshRepaintsOnlyWhenTheTextChanges)
{
    setSync (true);
    binding->refresh();
    RepaintRecorder window (slider);
    processor.hostTempo = 120.0f;
    // Brings the text up to date with 120 before the repaints are forgotten, so anything counted
    // afterwards comes from the loop alone.
    binding->refresh();
    window.forgetRepaints();

    for (int i = 0; i < 30; ++i)
        binding->refresh();
    EXPECT_EQ (window.repaintRequests, 0);

    // At 90 the default 1/8 lasts 333 ms instead of 250, so the text differs and a repaint is due.
    processor.hostTempo = 90.0f;
    binding->refresh();
    EXPECT_GT (window.repaintRequests, 0);
}
