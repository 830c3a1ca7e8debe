/*
 * Lets one knob edit either a milliseconds parameter or a tempo division, and moves it between the
 * two as the sync switch changes. refresh reads the switch and changes the mode: in milliseconds
 * mode a slider attachment links knob and parameter, in tempo mode the attachment is gone and the
 * listener callbacks here write the division parameter. Changes to that parameter come back
 * through an asynchronous update, which moves the knob without writing again. The knob speaks in
 * positions and the parameter in division indexes, so values are translated through the knobOrder
 * table. Two drag flags keep mode changes and host gestures from overlapping.
 */
#include "editor/look/SyncDivisionKnobBinding.h"

#include "processor/Parameters.h"

#include <cmath>

namespace tharnly
{
    namespace
    {
        // Knob position to division index, shortest note first.
        constexpr int knobOrder[numTempoDivisions] = { 12, 0, 3, 1, 6, 2, 4, 9, 5, 7, 8, 10, 11 };
        constexpr int lastPosition = numTempoDivisions - 1;

        constexpr int msBoxWidth = 58, tempoBoxWidth = 96, boxHeight = 14;
        // Value boxes wider than this have room for the long form of the tempo text.
        constexpr int wideSliderWidth = 130;
        // No host runs outside these tempos: a published tempo beyond them shows as not available rather than
        // as a huge number or a length that does not fit an int.
        constexpr float lowestShownTempo = 1.0f, highestShownTempo = 9999.0f;
    } // namespace

    // Positions outside the table are clamped: 4 gives division 6, and 20 is taken as 12 and gives
    // division 11.
    int SyncDivisionKnobBinding::divisionAtPosition (int position) noexcept
    {
        return knobOrder[juce::jlimit (0, lastPosition, position)];
    }

    // The inverse lookup: division 6 is found at position 4. An index not in the table gives
    // position 0.
    int SyncDivisionKnobBinding::positionOfDivision (int divisionIndex) noexcept
    {
        for (int position = 0; position < numTempoDivisions; ++position)
            if (knobOrder[position] == divisionIndex)
                return position;
        return 0;
    }

    // The knob and the state are held by reference and used again in the destructor, so both must
    // outlive the binding. It starts in milliseconds mode; the first refresh enters tempo mode if
    // the switch is on.
    SyncDivisionKnobBinding::SyncDivisionKnobBinding (juce::AudioProcessorValueTreeState& treeState, juce::Slider& knob,
                                                      const juce::String& msId, const juce::String& divisionId, const juce::String& syncId,
                                                      const std::atomic<float>* tempo, bool resizeBox)
        : state (treeState)
        , slider (knob)
        , resizeValueBox (resizeBox)
        , msParamId (msId)
        , divisionParamId (divisionId)
        , syncParamId (syncId)
        , hostTempo (tempo)
        , divisionParam (treeState.getParameter (divisionId))
    {
        slider.addListener (this);
        // The true also delivers events from child components, so a click on the slider's value
        // label reaches mouseUp.
        slider.addMouseListener (this, true);
        if (divisionParam != nullptr)
            state.addParameterListener (divisionParamId, this);

        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, msParamId, slider);
    }

    SyncDivisionKnobBinding::~SyncDivisionKnobBinding()
    {
        cancelPendingUpdate();
        if (divisionParam != nullptr)
            state.removeParameterListener (divisionParamId, this);
        slider.removeMouseListener (this);
        slider.removeListener (this);

        // A tempo drag that is still open when the knob goes away must not leave the host's gesture open.
        if (dragging && divisionParam != nullptr)
            divisionParam->endChangeGesture();
        attachment.reset();
    }

    int SyncDivisionKnobBinding::getDivisionIndex() const
    {
        if (divisionParam == nullptr)
            return 0;

        const auto& range = divisionParam->getNormalisableRange();
        // The normalised value becomes an index by way of the parameter's range: on a linear range
        // of 0 to 12, 0.5 gives 6. The final clamp keeps the result usable as an array index.
        const auto normalised = juce::jlimit (0.0f, 1.0f, divisionParam->getValue());
        const auto value = range.snapToLegalValue (range.convertFrom0to1 (normalised));
        return juce::jlimit (0, lastPosition, (int) std::round (value));
    }

    void SyncDivisionKnobBinding::setDivisionIndex (int index, bool insideGesture)
    {
        if (divisionParam == nullptr)
            return;

        const auto& range = divisionParam->getNormalisableRange();
        const auto normalised = range.convertTo0to1 (range.snapToLegalValue ((float) index));
        // During a tempo drag sliderDragStarted has already opened the gesture; a second begin and
        // end here would break it up.
        if (! insideGesture)
            divisionParam->beginChangeGesture();
        divisionParam->setValueNotifyingHost (normalised);
        if (! insideGesture)
            divisionParam->endChangeGesture();
    }

    void SyncDivisionKnobBinding::syncKnobFromParameter()
    {
        if (divisionParam == nullptr)
            return;

        // While updating is set, sliderValueChanged does nothing, so a value read from the
        // parameter is not written back to it.
        const juce::ScopedValueSetter<bool> guard (updating, true);
        slider.setValue (positionOfDivision (getDivisionIndex()), juce::dontSendNotification);
        // The text comes from the division and the tempo, not from the slider's value, so it is
        // refreshed even if the position has not moved.
        slider.updateText();
    }

    void SyncDivisionKnobBinding::refresh()
    {
        const auto* sync = state.getRawParameterValue (syncParamId);
        const auto wanted = sync != nullptr && sync->load() > 0.5f;

        // A mode change waits for a drag to end, so every gesture the drag opened is closed by it.
        if (wanted != syncActive && ! dragInProgress)
        {
            // Set before the mode is entered: a new attachment moves the slider and notifies its
            // listeners, and sliderValueChanged must not take those milliseconds for a position.
            syncActive = wanted;
            dragging = false;
            if (syncActive)
                enterTempoMode();
            else
                enterMillisecondsMode();
            slider.repaint();
            return;
        }

        // The text follows the host's tempo; the value box repaints only when its text changes.
        if (syncActive)
            slider.updateText();
    }

    void SyncDivisionKnobBinding::enterTempoMode()
    {
        msDoubleClickEnabled = slider.isDoubleClickReturnEnabled();
        msDoubleClickValue = slider.getDoubleClickReturnValue();
        // Released before the knob takes on positions, or the attachment would write them into the
        // milliseconds parameter.
        attachment.reset();

        // Thirteen evenly spaced positions: no skew, whole steps.
        slider.setNormalisableRange ({ 0.0, (double) lastPosition, 1.0 });
        slider.setNumDecimalPlacesToDisplay (0);
        if (resizeValueBox)
            slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, tempoBoxWidth, boxHeight);
        slider.setTextValueSuffix ({});

        // The parameter's default is a division index, so it has to be turned into a position: a
        // default of 6 returns the knob to 4.
        const auto defaultIndex = divisionParam != nullptr
                                      ? juce::roundToInt (divisionParam->convertFrom0to1 (divisionParam->getDefaultValue()))
                                      : 0;
        slider.setDoubleClickReturnValue (true, positionOfDivision (defaultIndex));
        slider.textFromValueFunction = [this] (double) { return tempoText (hostTempo != nullptr ? hostTempo->load (std::memory_order_relaxed) : 0.0f); };

        // Typed text is a division's name; anything else leaves the knob where it is.
        slider.valueFromTextFunction = [this] (const juce::String& text)
        {
            // Only the part before the first space is matched, so text left as the box shows it,
            // with length and tempo after the name, can still find its division.
            const auto index = tempoDivisionItems().indexOf (text.trim().upToFirstOccurrenceOf (" ", false, false));
            return index >= 0 ? (double) positionOfDivision (index) : slider.getValue();
        };

        syncKnobFromParameter();
    }

    void SyncDivisionKnobBinding::enterMillisecondsMode()
    {
        slider.textFromValueFunction = nullptr;
        slider.valueFromTextFunction = nullptr;
        slider.setDoubleClickReturnValue (msDoubleClickEnabled, msDoubleClickValue);
        if (resizeValueBox)
            slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, msBoxWidth, boxHeight);
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, msParamId, slider);
    }

    juce::String SyncDivisionKnobBinding::tempoText (float beatsPerMinute) const
    {
        if (divisionParam == nullptr)
            return {};

        const auto index = getDivisionIndex();
        const auto name = tempoDivisionItems()[index];
        const auto wide = slider.getWidth() > wideSliderWidth;

        // Written as a negated range test so that a NaN tempo also ends up here, since it fails
        // both comparisons.
        if (! (beatsPerMinute >= lowestShownTempo && beatsPerMinute <= highestShownTempo))
            return name + (wide ? " TEMPO N/A" : " T:N/A");

        constexpr float slowTempo = 100.0f; // below this the tempo shows one decimal
        const auto ms = juce::roundToInt (divisionMilliseconds (echoDivisionFactors[(size_t) index], (double) beatsPerMinute));
        const auto tempo = beatsPerMinute < slowTempo ? juce::String (beatsPerMinute, 1) : juce::String ((double) beatsPerMinute);
        return wide ? name + " - " + juce::String (ms) + " ms @ " + tempo : name + " " + juce::String (ms) + "ms@" + tempo;
    }

    void SyncDivisionKnobBinding::sliderValueChanged (juce::Slider* changed)
    {
        if (changed != &slider || ! syncActive || updating || divisionParam == nullptr)
            return;

        setDivisionIndex (divisionAtPosition (juce::roundToInt (slider.getValue())), dragging);
    }

    void SyncDivisionKnobBinding::sliderDragStarted (juce::Slider* changed)
    {
        if (changed != &slider)
            return;

        // Recorded in both modes because refresh holds back a mode change for either. Only tempo
        // mode opens a gesture here, as the attachment handles the milliseconds one.
        dragInProgress = true;
        if (syncActive && divisionParam != nullptr)
        {
            dragging = true;
            divisionParam->beginChangeGesture();
        }
    }

    void SyncDivisionKnobBinding::sliderDragEnded (juce::Slider* changed)
    {
        if (changed != &slider)
            return;

        dragInProgress = false;
        // Checks dragging rather than the mode, so it closes just the gesture that was opened at
        // the start.
        if (dragging && divisionParam != nullptr)
        {
            dragging = false;
            divisionParam->endChangeGesture();
        }
    }

    void SyncDivisionKnobBinding::parameterChanged (const juce::String&, float)
    {
        // Parameter listeners can be called off the message thread, where the slider must not be
        // touched, so the work is only queued here.
        triggerAsyncUpdate();
    }

    void SyncDivisionKnobBinding::handleAsyncUpdate()
    {
        // The mode may have changed since the update was queued; a position must not be set on a
        // milliseconds slider.
        if (syncActive)
            syncKnobFromParameter();
    }

    bool SyncDivisionKnobBinding::isInValueBox (const juce::MouseEvent& event) const
    {
        // The event may come from the label, so its position is first converted to the slider's
        // coordinates.
        const auto position = event.getEventRelativeTo (&slider).getPosition();

        // A knob whose owner paints the value box under the face: everything of the slider below its face.
        if (slider.getTextBoxPosition() == juce::Slider::NoTextBox)
        {
            const auto face = slider.getLookAndFeel().getSliderLayout (slider).sliderBounds;
            return slider.getLocalBounds().withTop (face.getBottom()).contains (position);
        }

        for (auto* child : slider.getChildren())
            if (dynamic_cast<juce::Label*> (child) != nullptr && child->getBounds().contains (position))
                return true;
        return false;
    }

    void SyncDivisionKnobBinding::mouseUp (const juce::MouseEvent& event)
    {
        // Only a plain left click on the value box: never the end of a drag.
        if (! syncActive || divisionParam == nullptr || ! event.mods.isLeftButtonDown() || ! event.mouseWasClicked() || ! isInValueBox (event))
            return;

        if (presentMenu)
        {
            presentMenu (makeDivisionMenu());
            return;
        }

        // The menu can answer after the knob and its binding are gone.
        juce::WeakReference<SyncDivisionKnobBinding> binding (this);
        makeDivisionMenu().showMenuAsync (juce::PopupMenu::Options().withMousePosition().withTargetComponent (&slider),
                                          [binding] (int result)
                                          {
                                              if (binding != nullptr)
                                                  binding->divisionMenuChosen (result);
                                          });
    }

    juce::PopupMenu SyncDivisionKnobBinding::makeDivisionMenu() const
    {
        juce::PopupMenu menu;
        const auto current = getDivisionIndex();
        const auto names = tempoDivisionItems();
        // Item ids are position + 1 because JUCE reports 0 when a menu is dismissed: position 4
        // becomes item 5 and stands for division 6.
        for (int position = 0; position < numTempoDivisions; ++position)
            menu.addItem (position + 1, names[divisionAtPosition (position)], true, divisionAtPosition (position) == current);
        return menu;
    }

    void SyncDivisionKnobBinding::divisionMenuChosen (int result)
    {
        if (result < 1 || divisionParam == nullptr)
            return;

        // A choice is complete in itself, so it opens and closes its own gesture; the knob then
        // follows through parameterChanged.
        setDivisionIndex (divisionAtPosition (juce::jmin (result - 1, lastPosition)), false);
    }
} // namespace tharnly
