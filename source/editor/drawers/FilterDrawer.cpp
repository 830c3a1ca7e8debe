#include "editor/drawers/FilterDrawer.h"

#include "processor/Parameters.h"

#include <BinaryData.h>

namespace tharnly
{
    namespace
    {
        const DrawerPanelStyle filterPanel { 860, 422, 10.0f, juce::Colour (0xff060a05), BinaryData::drawer_filter_png, BinaryData::drawer_filter_pngSize };

        // Both boxes share these; the pop-up's highlighted text stays the look's own.
        const ChoiceColours filterChoiceColours { juce::Colour (0xff13210f), juce::Colour (0xff9fe87b), juce::Colour (0xff4e7a2e), juce::Colour (0xff9fe87b),
                                                  juce::Colour (0xff10190c), juce::Colour (0xffcff0b4), juce::Colour (0xff3a5a22), std::nullopt };
        const juce::Colour valueTextColour (0xffb6ed8c);

        constexpr float tintCorner = 9.0f;
        constexpr int tintInset = 1; // the tint leaves the panel's outermost unit alone
    } // namespace

    FilterDrawer::FilterDrawer (juce::AudioProcessorValueTreeState& state)
        : DrawerFrame (filterPanel)
    {
        addChoiceBox (modelBox, filterModelItems(), filterChoiceColours, knobLaf);
        addChoiceBox (positionBox, filterPositionItems(), filterChoiceColours, knobLaf);

        for (auto* knob : { &cutoffKnob, &resKnob, &driveKnob, &movementKnob, &mixKnob })
            addKnob (*knob, knobLaf, valueTextColour, false);

        // The switch keeps the editor's own lamp colours.
        addAndMakeVisible (enableLed);

        bindings.bind (state, controls());
        addCloseButton (closeButton);
    }

    FilterDrawer::~FilterDrawer()
    {
        releaseLooks();
    }

    std::vector<DrawerControl> FilterDrawer::controls()
    {
        // The knobs are placed one by one, each on its own centre and height, reaching up under the combo boxes.
        return {
            { closeButton, { 759, 48, 77, 28 }, nullptr },
            { modelBox, { 52, 143, 264, 34 }, "filterModel" },
            { positionBox, { 349, 143, 268, 34 }, "filterPosition" },
            { enableLed, { 709, 133, 127, 31 }, "filterEnabled" },
            { cutoffKnob, { 48, 162, 116, 200 }, "filterCutoff" },
            { resKnob, { 214, 164, 116, 197 }, "filterRes" },
            { driveKnob, { 371, 161, 116, 200 }, "filterDrive" },
            { movementKnob, { 533, 161, 116, 201 }, "filterMovement" },
            { mixKnob, { 703, 159, 116, 203 }, "filterMix" },
        };
    }

    void FilterDrawer::resized()
    {
        placeControls (controls());
        for (auto* front : std::initializer_list<juce::Component*> { &modelBox, &positionBox, &enableLed, &closeButton })
            front->toFront (false);
    }

    void FilterDrawer::paintOverPanel (juce::Graphics& g)
    {
        g.setColour (juce::Colour (tintColour));
        g.fillRoundedRectangle (panelBounds().reduced (tintInset).toFloat(), tintCorner);
    }
} // namespace tharnly
