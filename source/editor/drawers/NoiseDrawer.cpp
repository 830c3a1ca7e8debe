/*
 * Builds a drawer of one choice box and three overlay knobs, whose shared look is tuned to the
 * artwork before the knobs are added, and uses the table from controls() both to bind parameters
 * and to place everything.
 */
#include "editor/drawers/NoiseDrawer.h"

#include "processor/Parameters.h"

#include <BinaryData.h>

namespace tharnly
{
    namespace
    {
        const DrawerPanelStyle noisePanel { 860, 490, 10.0f, juce::Colour (0xff0a0509), BinaryData::drawer_noise_png, BinaryData::drawer_noise_pngSize };

        const ChoiceColours noiseTypeColours { juce::Colour (0xff1a1219), juce::Colour (0xffdcb2cc), juce::Colour (0xff5a3a4c), juce::Colour (0xffc494b0),
                                               juce::Colour (0xff160f14), juce::Colour (0xffd8b6cc), juce::Colour (0xff5a2e48), juce::Colours::white };
        const juce::Colour valueTextColour (0xfff29ac6);
    } // namespace

    NoiseDrawer::NoiseDrawer (juce::AudioProcessorValueTreeState& state)
        : DrawerFrame (noisePanel)
    {
        addChoiceBox (noiseTypeBox, noiseTypeItems(), noiseTypeColours, knobLaf);

        // The printed knobs' centres sit left of and above the middle of the knobs' areas.
        knobLaf.overlayMode = true;
        knobLaf.pointerLength = 0.40f;
        knobLaf.ringRadius = 0.68f;
        knobLaf.ringWidth = 0.20f;
        knobLaf.centreOffset = { -0.09f, -0.24f };

        // One look serves all three knobs, so the pointer, ring and offset set above cannot differ
        // between them.
        for (auto* knob : { &amountKnob, &highPassKnob, &lowPassKnob })
            addKnob (*knob, knobLaf, valueTextColour, true);

        bindings.bind (state, controls());
        addCloseButton (closeButton);
    }

    NoiseDrawer::~NoiseDrawer()
    {
        releaseLooks();
    }

    std::vector<DrawerControl> NoiseDrawer::controls()
    {
        // The type box ends at 139 + 40 = 179, which leaves 15 units above the knob row at 194.
        // The close button has a null id because it stands for no parameter.
        return {
            { closeButton, { 740, 24, 77, 45 }, nullptr },
            { noiseTypeBox, { 49, 139, 254, 40 }, "noiseType" },
            { amountKnob, { 80, 194, 133, 164 }, "noise" },
            { highPassKnob, { 281, 194, 133, 164 }, "noiseHP" },
            { lowPassKnob, { 479, 194, 133, 164 }, "noiseLP" },
        };
    }

    void NoiseDrawer::resized()
    {
        placeControls (controls());
        // False raises the box without giving it the keyboard focus.
        noiseTypeBox.toFront (false);
    }
} // namespace tharnly
