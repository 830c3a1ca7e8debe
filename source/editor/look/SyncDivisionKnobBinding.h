#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>

namespace tharnly
{
    /**
        Ties one knob to a time in milliseconds or, while a sync switch is on, to a tempo division. In
        milliseconds mode the knob is an ordinary attached slider. In tempo mode it has 13 positions ordered
        by note length, writes the division parameter itself, shows the division with its length at the
        host's tempo, and offers a list of divisions when its value box is clicked. A knob without a text
        box of its own (its owner paints the value under the face) offers the list for a click under its
        face.

        The owner calls refresh from its timer and when it becomes visible (never from paint).
    */
    class SyncDivisionKnobBinding : private juce::Slider::Listener,
                                    private juce::AudioProcessorValueTreeState::Listener,
                                    private juce::MouseListener,
                                    private juce::AsyncUpdater
    {
    public:
        SyncDivisionKnobBinding (juce::AudioProcessorValueTreeState& state, juce::Slider& slider, const juce::String& msParamId,
                                 const juce::String& divisionParamId, const juce::String& syncParamId,
                                 const std::atomic<float>* hostTempo, bool resizeValueBox);
        ~SyncDivisionKnobBinding() override;

        /** Follows the sync switch and refreshes the tempo text; repaints only what changed. */
        void refresh();

        bool isTempoMode() const noexcept { return syncActive; }

        /** The knob's 13 positions, shortest note first, as division indexes. */
        static int divisionAtPosition (int position) noexcept;
        static int positionOfDivision (int divisionIndex) noexcept;

        /** The division the parameter holds, 0..12. */
        int getDivisionIndex() const;
        /** The value box text in tempo mode, for the tempo the host reports (0 or less: none). */
        juce::String tempoText (float beatsPerMinute) const;

        /** The list of divisions the value box offers, the current one ticked, and what choosing does. */
        juce::PopupMenu makeDivisionMenu() const;
        void divisionMenuChosen (int result);

        /** Puts the division list on screen for a click on the value box and hands what is chosen to
            divisionMenuChosen. Empty: the list pops up at the mouse. A test sets it to follow a click
            without a display. */
        std::function<void (const juce::PopupMenu&)> presentMenu;

    private:
        void sliderValueChanged (juce::Slider*) override;
        void sliderDragStarted (juce::Slider*) override;
        void sliderDragEnded (juce::Slider*) override;
        void parameterChanged (const juce::String&, float) override;
        void mouseUp (const juce::MouseEvent&) override;
        void handleAsyncUpdate() override;

        void enterTempoMode();
        void enterMillisecondsMode();
        void setDivisionIndex (int index, bool insideGesture);
        void syncKnobFromParameter();
        bool isInValueBox (const juce::MouseEvent&) const;

        juce::AudioProcessorValueTreeState& state;
        juce::Slider& slider;
        const bool resizeValueBox;
        const juce::String msParamId, divisionParamId, syncParamId;
        const std::atomic<float>* hostTempo;
        juce::RangedAudioParameter* divisionParam = nullptr;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

        bool syncActive = false;
        bool dragging = false;        // a tempo-mode drag holds the division's gesture open
        bool dragInProgress = false;  // any drag of the knob, in either mode
        bool updating = false;

        // The milliseconds slider's own double-click setting, given back when tempo mode ends.
        bool msDoubleClickEnabled = false;
        double msDoubleClickValue = 0.0;

        JUCE_DECLARE_WEAK_REFERENCEABLE (SyncDivisionKnobBinding)
        JUCE_DECLARE_NON_COPYABLE (SyncDivisionKnobBinding)
    };
} // namespace tharnly
