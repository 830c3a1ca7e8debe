#pragma once

#include "editor/look/DeviceImageCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tharnly
{
    /** What sets one drawer's frame apart: its panel's size and corners, the fill around it, its picture. */
    struct DrawerPanelStyle
    {
        int width, height;       // the panel, in design units
        float cornerRadius;
        juce::Colour fill;       // opaque, over everything beneath the drawer
        const void* imageData;   // the embedded panel picture and its size in bytes
        int imageSize;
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

        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;

        /** The CLOSE button's text and colours; its face comes from the editor's look. */
        static void styleCloseButton (juce::TextButton&);

        const DrawerPanelStyle style;

    protected:
        /** Whatever a drawer paints over its panel (a tint, a needle); runs whether the picture exists or not. */
        virtual void paintOverPanel (juce::Graphics&) {}

        void hideAndNotifyClose();

        /** A rectangle given relative to the panel, in the drawer's coordinates. */
        juce::Rectangle<int> onPanel (juce::Rectangle<int> relative) const noexcept { return relative + panelOrigin(); }

        /** The decoded panel picture, shared by every instance through the image cache; null when it does not decode. */
        juce::Image panelImage;

    private:
        void paintBackdrop (juce::Graphics&) const;

        DeviceImageCache backdrop;

        JUCE_DECLARE_NON_COPYABLE (DrawerFrame)
    };
} // namespace tharnly
