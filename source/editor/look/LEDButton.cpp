/*
 * A toggle button that paints itself and reports clicks which turn it on. Its look follows from
 * the toggle state and the custom colour settings, read at each paint, while mouseUp compares the
 * state before and after the base class handles the click.
 */
#include "editor/look/LEDButton.h"

#include "editor/look/MonoFont.h"
#include "editor/look/Palette.h"

namespace tharnly
{
    LEDButton::LEDButton (const juce::String& caption)
    {
        setButtonText (caption);
    }

    LEDButton::~LEDButton()
    {
        // Releases the callback, and whatever it captured, while the button is still whole.
        onSwitchedOn = nullptr;
    }

    void LEDButton::mouseUp (const juce::MouseEvent& event)
    {
        // Must be read before the base class runs, since that call is what flips the state. A
        // release outside the button, or a click that turns it off, calls nothing.
        const auto wasOn = getToggleState();
        juce::ToggleButton::mouseUp (event);

        if (! wasOn && getToggleState() && onSwitchedOn != nullptr)
            onSwitchedOn();
    }

    void LEDButton::paintButton (juce::Graphics& g, bool, bool)
    {
        // Leaves a unit on each side for the rim and the shadow; the floor keeps sizes below 2
        // from going negative.
        const auto w = (float) juce::jmax (getWidth() - 2, 0);
        const auto h = (float) juce::jmax (getHeight() - 2, 0);
        const auto on = getToggleState();
        constexpr float corner = 4.0f;

        const auto lamp = useCustomColour ? ledColour : Palette::led;
        const auto rim = useCustomColour ? ledColour.withAlpha ((juce::uint8) 204) : Palette::ledRim;
        const auto textOn = useCustomColour ? ledColour.brighter (0.4f) : Palette::gold;
        const auto textOff = useCustomColour ? ledColour.withAlpha ((juce::uint8) 178) : Palette::goldDim;

        g.setColour (juce::Colour (0x4c000000));
        g.fillRoundedRectangle (1.0f, 2.0f, w, h, corner);

        g.setGradientFill (juce::ColourGradient (on ? Palette::highlight : Palette::buttonFace, 1.0f, 1.0f, Palette::panel, 1.0f, h + 1.0f, false));
        g.fillRoundedRectangle (1.0f, 1.0f, w, h, corner);

        g.setColour (on ? rim : Palette::outline);
        g.drawRoundedRectangle (1.0f, 1.0f, w, h, corner, 1.5f);

        // The lamp, its halo and its glint, left of the caption.
        constexpr float lampSize = 7.6f, lampX = 9.0f, haloSize = 12.6f, glintSize = 4.56f;
        // Centres the lamp on the button: at a height of 24, h is 22 and the lamp spans 8.2 to
        // 15.8, around 12.
        const auto lampY = h / 2.0f + 1.0f - lampSize / 2.0f;
        if (on)
        {
            g.setColour (lamp.withAlpha ((juce::uint8) 76));
            // The offset is half the difference in size, (12.6 - 7.6) / 2, so the halo surrounds
            // the lamp evenly.
            g.fillEllipse (lampX - 2.5f, lampY - 2.5f, haloSize, haloSize);
        }

        g.setColour (on ? lamp : Palette::textDim);
        g.fillEllipse (lampX, lampY, lampSize, lampSize);

        if (on)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 102));
            g.fillEllipse (lampX + 1.52f, lampY + 1.52f, glintSize, glintSize);
        }

        // The halo ends at 19.1, so the caption starts just clear of it.
        constexpr int textLeft = 20, textRightMargin = 6;
        g.setColour (on ? textOn : textOff);
        g.setFont (monoFont (10.0f, juce::Font::bold));
        g.drawText (getButtonText(), juce::Rectangle<int> (textLeft, 0, getWidth() - textLeft - textRightMargin, getHeight()),
                    juce::Justification::centredLeft, false);
    }
} // namespace tharnly
