/*
 * Keeps a label showing the current value of one parameter. The constructor looks the value up by
 * its id and starts a timer; each tick and each resize then runs refresh, which loads the number,
 * has textFor word it and sets the label. In musical mode textFor rounds the value, takes the name
 * from intervalName and adds the direction itself.
 */
#include "editor/look/PitchDisplay.h"

#include "editor/look/MonoFont.h"
#include "editor/look/Palette.h"

#include <cmath>

namespace tharnly
{
    juce::String intervalName (int semitones)
    {
        static const char* const names[] = { "UNISON",    "MINOR 2ND", "MAJOR 2ND", "MINOR 3RD", "MAJOR 3RD",
                                             "PERF 4TH",  "TRITONE",   "PERF 5TH",  "MINOR 6TH", "MAJOR 6TH",
                                             "MINOR 7TH", "MAJOR 7TH", "OCTAVE" };
        constexpr int octave = 12;
        const auto size = std::abs (semitones);

        if (size <= octave)
            return names[size];
        if (size == 2 * octave)
            return "2 OCTAVE";
        // Other sizes read as whole octaves and the semitones left over: 19 gives 1OCT 7 and 36
        // gives 3OCT 0.
        return juce::String (size / octave) + "OCT " + juce::String (size % octave);
    }

    PitchDisplay::PitchDisplay (juce::AudioProcessorValueTreeState& treeState, const juce::String& parameterId, const juce::String& captionText)
        : paramId (parameterId)
        , caption (captionText)
        , value (treeState.getRawParameterValue (parameterId))
    {
        setJustificationType (juce::Justification::centred);
        setFont (monoFont (11.0f));
        setColour (juce::Label::backgroundColourId, Palette::inset);
        setColour (juce::Label::textColourId, Palette::displayText);
        setColour (juce::Label::outlineColourId, Palette::insetEdge);

        // The label has no size yet and isMusicalMode is still unset, so this first text is the
        // semitone value without its caption.
        refresh();
        constexpr int refreshMs = 41;
        startTimer (refreshMs);
    }

    PitchDisplay::~PitchDisplay()
    {
        stopTimer();
    }

    juce::String PitchDisplay::textFor (float semitones, bool musical) const
    {
        if (! std::isfinite (semitones))
            semitones = 0.0f;

        if (musical)
        {
            // Rounding comes before the direction, so 0.4 reads UNISON without UP, and -6.6 reads
            // PERF 5TH DN.
            const auto rounded = (int) std::lround (semitones);
            const auto* direction = rounded > 0 ? " UP" : rounded < 0 ? " DN" : "";
            return intervalName (rounded) + direction;
        }

        return caption + ":  " + (semitones >= 0.0f ? "+" : "") + juce::String (semitones, 2) + " st";
    }

    void PitchDisplay::refresh()
    {
        // getRawParameterValue gives null for an id the state does not hold.
        if (value == nullptr)
            return;

        const auto musical = isMusicalMode != nullptr && isMusicalMode();
        auto text = textFor (value->load(), musical);

        // The caption goes where the whole text does not fit the box: the value is what must be read.
        const auto room = (float) getBorderSize().subtractedFrom (getLocalBounds()).getWidth();
        if (! musical && getFont().getStringWidthFloat (text) > room)
            text = text.fromFirstOccurrenceOf (":", false, false).trimStart();

        setText (text, juce::dontSendNotification);
    }
} // namespace tharnly
