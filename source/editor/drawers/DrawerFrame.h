#pragma once

#include "editor/drawers/PanelPictures.h"
#include "editor/look/DeviceImageCache.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tharnly
{
    class VellKnob;

    /** What sets one drawer's frame apart: its panel's size and corners, the fill around it, its picture. */
    struct DrawerPanelStyle
    {
        int width, height;       // the panel, in design units
        float cornerRadius;
        juce::Colour fill;       // opaque, over everything beneath the drawer
        const void* imageData;   // the embedded panel picture and its size in bytes
        int imageSize;
    };

    /** One control on a drawer's panel: its rectangle relative to the panel's top-left corner and the
        parameter it is bound to (null: none, or bound by other means). */
    struct DrawerControl
    {
        juce::Component& component;
        juce::Rectangle<int> bounds;
        const char* parameterId;
    };

    /** The colours of a drawer's combo box and of the list it pops up. */
    struct ChoiceColours
    {
        juce::Colour background, text, outline, arrow;
        juce::Colour menuBackground, menuText, menuHighlight;
        std::optional<juce::Colour> menuHighlightedText; // unset: the look's own
    };

    /** The parameter attachments of a drawer's controls. A drawer declares it after its widgets, so the
        attachments are made after them and go before them. */
    class DrawerBindings
    {
    public:
        /** Binds every control that names a parameter, in the order given: a combo box, a knob's slider or a
            button. A combo box must hold its items first, so the attachment can select the current choice. */
        void bind (juce::AudioProcessorValueTreeState&, const std::vector<DrawerControl>&);

    private:
        std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> choices;
        std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliders;
        std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttons;
    };

    /**
        The frame every slide-over drawer shares: it covers the whole canvas with an opaque fill, shows its
        panel picture centred in a rounded clip, and hides itself (then tells its owner through onClose) on a
        click outside the panel or on its CLOSE button. A drawer derives from it, owns its knob look, widgets,
        CLOSE button and attachments, and places its controls relative to panelOrigin().
    */
    class DrawerFrame : public juce::Component
    {
    public:
        explicit DrawerFrame (const DrawerPanelStyle& style);

        /** Called after the drawer has hidden itself by CLOSE or an outside click; never when the tab strip hides it. */
        std::function<void()> onClose;

        /** The panel's top-left corner in the drawer's coordinates (centred, rounded toward zero). */
        juce::Point<int> panelOrigin() const noexcept;
        juce::Rectangle<int> panelBounds() const noexcept { return { panelOrigin().x, panelOrigin().y, style.width, style.height }; }

        /** The drawer's controls in layout order, with their places on the panel. */
        virtual std::vector<DrawerControl> controls() { return {}; }

        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void visibilityChanged() override;

        /** The CLOSE button's text and colours; its face comes from the editor's look. */
        static void styleCloseButton (juce::TextButton&);

        const DrawerPanelStyle style;

    protected:
        /** Whatever a drawer paints over its panel (a tint, a needle); runs whether the picture exists or not. */
        virtual void paintOverPanel (juce::Graphics&) {}

        void hideAndNotifyClose();

        /** A rectangle given relative to the panel, in the drawer's coordinates. */
        juce::Rectangle<int> onPanel (juce::Rectangle<int> relative) const noexcept { return relative + panelOrigin(); }

        // Construction steps every drawer shares. Each look set here is taken off again by releaseLooks,
        // which a drawer's destructor calls before its widgets and its look go.

        /** Items (IDs from 1, so an ID is the choice index plus 1), colours and look; then shows the box. The
            pop-up list takes its colours from the look, so the look gets the list's colours too. */
        void addChoiceBox (juce::ComboBox&, const juce::StringArray& items, const ChoiceColours&, juce::LookAndFeel& look);
        /** Shows a knob whose caption the panel picture prints: its own caption hidden, the drawer's look and
            value colour on its slider (value box without background or outline), the value rings if asked. */
        void addKnob (VellKnob&, juce::LookAndFeel& look, juce::Colour valueText, bool glowRing);
        void addCloseButton (juce::TextButton&);
        void releaseLooks();

        /** Gives every control its place on the panel. */
        void placeControls (const std::vector<DrawerControl>&);

        /** The drawers' decoded pictures, shared while any drawer lives. */
        juce::SharedResourcePointer<PanelPictures> pictures;
        /** The decoded panel picture, shared by every instance; null when it does not decode. */
        juce::Image panelImage;

    private:
        void paintBackdrop (juce::Graphics&) const;

        std::vector<juce::Component::SafePointer<juce::Component>> lookUsers;

        // The fill and the picture at the screen's pixel scale; dropped while the drawer is hidden, so only the
        // drawer that shows holds one.
        DeviceImageCache backdrop;

        JUCE_DECLARE_NON_COPYABLE (DrawerFrame)
    };
} // namespace tharnly
