#include "editor/drawers/DrawerFrame.h"

namespace tharnly
{
    DrawerFrame::DrawerFrame (const DrawerPanelStyle& panelStyle)
        : style (panelStyle)
    {
        // The drawer takes the clicks that land on it outside its controls: nothing beneath it can be reached.
        setInterceptsMouseClicks (true, true);

        if (style.imageData != nullptr && style.imageSize > 0)
            panelImage = juce::ImageCache::getFromMemory (style.imageData, style.imageSize);
    }

    juce::Point<int> DrawerFrame::panelOrigin() const noexcept
    {
        return { (getWidth() - style.width) / 2, (getHeight() - style.height) / 2 };
    }

    void DrawerFrame::paint (juce::Graphics& g)
    {
        // The fill and the picture never change: they are kept at the screen's pixel scale.
        backdrop.paint (g, getWidth(), getHeight(), [this] (juce::Graphics& drawn) { paintBackdrop (drawn); });
        paintOverPanel (g);
    }

    void DrawerFrame::paintBackdrop (juce::Graphics& g) const
    {
        g.fillAll (style.fill);

        if (panelImage.isValid())
        {
            const auto panel = panelBounds().toFloat();
            juce::Graphics::ScopedSaveState saved (g);
            juce::Path clip;
            clip.addRoundedRectangle (panel, style.cornerRadius);
            g.reduceClipRegion (clip);
            g.drawImage (panelImage, panel, juce::RectanglePlacement::stretchToFit);
        }
    }

    void DrawerFrame::mouseDown (const juce::MouseEvent& event)
    {
        if (! panelBounds().contains (event.getPosition()))
            hideAndNotifyClose();
    }

    void DrawerFrame::hideAndNotifyClose()
    {
        setVisible (false);
        if (onClose != nullptr)
            onClose();
    }

    void DrawerFrame::styleCloseButton (juce::TextButton& button)
    {
        button.setButtonText ("CLOSE");
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xc81a1510));
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff3a2e17));
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffe7c07a));
        button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    }
} // namespace tharnly
