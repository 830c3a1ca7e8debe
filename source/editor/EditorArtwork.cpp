// The main window's pictures, decoded once per editor from the data compiled into the module.

#include "editor/OrvexEditor.h"

#include <BinaryData.h>

namespace tharnly
{
    juce::Image OrvexEditor::decodeArtwork (const void* data, int size)
    {
        // A picture that does not decode stays empty: the painters and looks then draw without it.
        return data != nullptr && size > 0 ? juce::ImageFileFormat::loadFrom (data, (size_t) size) : juce::Image();
    }

    void OrvexEditor::loadArtwork()
    {
        constexpr float knobCapScale = 0.8f;

        headerArt = decodeArtwork (BinaryData::header_art_png, BinaryData::header_art_pngSize);
        evidenceStrip = decodeArtwork (BinaryData::main_evidence_strip_png, BinaryData::main_evidence_strip_pngSize);

        if (auto cap = decodeArtwork (BinaryData::knob_cap_png, BinaryData::knob_cap_pngSize); cap.isValid())
        {
            squareKnobLaf.knobCap = cap;
            squareKnobLaf.capScale = knobCapScale;
        }

        if (auto thumb = decodeArtwork (BinaryData::fader_thumb_png, BinaryData::fader_thumb_pngSize); thumb.isValid())
            pitchSliderLaf.faderThumb = thumb;
    }
} // namespace tharnly
