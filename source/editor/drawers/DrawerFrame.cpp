/*
 * Carries what the slide-over drawers have in common: drawing the backdrop, closing, and setting
 * up and placing the controls. A derived drawer's constructor adds its widgets through the add
 * methods, and its destructor hands their looks back with releaseLooks. Painting, the
 * outside-click test and the layout all take the panel's position from panelOrigin, so they agree
 * at any drawer size. Both ways of closing meet in hideAndNotifyClose.
 */
#include "editor/drawers/DrawerFrame.h"

#include "editor/look/FolderKnobLAF.h"
#include "editor/look/VellKnob.h"

namespace tharnly
{
    // The widget's type picks the attachment. Nothing is cleared first, so a second call adds
    // attachments beside the existing ones.
    void DrawerBindings::bind (juce::AudioProcessorValueTreeState& state, const std::vector<DrawerControl>& controls)
    {
        for (const auto& control : controls)
        {
            // FilterDrawer lists its CLOSE button with a null id; without this skip it would reach
            // the button branch and be attached to no parameter.
            if (control.parameterId == nullptr)
                continue;

            if (auto* box = dynamic_cast<juce::ComboBox*> (&control.component))
                choices.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, control.parameterId, *box));
            else if (auto* knob = dynamic_cast<VellKnob*> (&control.component))
                sliders.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, control.parameterId, knob->slider));
            else if (auto* button = dynamic_cast<juce::Button*> (&control.component))
                buttons.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, control.parameterId, *button));
            else
                jassertfalse; // a control of a kind nothing binds
        }
    }

    DrawerFrame::DrawerFrame (const DrawerPanelStyle& panelStyle)
        : style (panelStyle)
    {
        // The drawer takes the clicks that land on it outside its controls: nothing beneath it can be reached.
        setInterceptsMouseClicks (true, true);

        // Loaded during base construction, so a derived initialiser list can already pass
        // panelImage on, as GateDrawer does to its look.
        panelImage = pictures->get (style.imageData, style.imageSize);
    }

    juce::Point<int> DrawerFrame::panelOrigin() const noexcept
    {
        // A 1200 x 700 drawer with an 860 x 422 panel gives (170, 139). A drawer smaller than the
        // panel gives a negative origin: 801 wide gives -59 / 2 = -29.
        return { (getWidth() - style.width) / 2, (getHeight() - style.height) / 2 };
    }

    void DrawerFrame::paint (juce::Graphics& g)
    {
        // The fill and the picture never change: they are kept at the screen's pixel scale.
        backdrop.paint (g, getWidth(), getHeight(), [this] (juce::Graphics& drawn) { paintBackdrop (drawn); });
        // Drawn outside the cached layer on each paint, so a changing overlay needs a repaint but
        // no invalidated backdrop.
        paintOverPanel (g);
    }

    void DrawerFrame::paintBackdrop (juce::Graphics& g) const
    {
        g.fillAll (style.fill);

        if (panelImage.isValid())
        {
            const auto panel = panelBounds().toFloat();
            // Restores the clip on leaving the block, so the rounded corners limit the picture
            // alone.
            juce::Graphics::ScopedSaveState saved (g);
            juce::Path clip;
            clip.addRoundedRectangle (panel, style.cornerRadius);
            g.reduceClipRegion (clip);
            g.drawImage (panelImage, panel, juce::RectanglePlacement::stretchToFit);
        }
    }

    void DrawerFrame::visibilityChanged()
    {
        // An override has to call this version too, as GateDrawer's does, or a hidden drawer keeps
        // its cached layer.
        if (! isVisible())
            backdrop.invalidate();
    }

    void DrawerFrame::mouseDown (const juce::MouseEvent& event)
    {
        if (! panelBounds().contains (event.getPosition()))
            hideAndNotifyClose();
    }

    void DrawerFrame::hideAndNotifyClose()
    {
        // Hidden first, so the owner's callback already finds the drawer invisible.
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

    void DrawerFrame::addChoiceBox (juce::ComboBox& box, const juce::StringArray& items, const ChoiceColours& colours, juce::LookAndFeel& look)
    {
        // ID 0 means no selection in a ComboBox, hence the start at 1: the third item, index 2,
        // gets ID 3.
        box.addItemList (items, 1);

        box.setColour (juce::ComboBox::backgroundColourId, colours.background);
        box.setColour (juce::ComboBox::textColourId, colours.text);
        box.setColour (juce::ComboBox::outlineColourId, colours.outline);
        box.setColour (juce::ComboBox::arrowColourId, colours.arrow);
        // The pop-up list draws with the look's colours, not the box's: both get them.
        const auto setMenuColours = [&colours] (auto& target)
        {
            target.setColour (juce::PopupMenu::backgroundColourId, colours.menuBackground);
            target.setColour (juce::PopupMenu::textColourId, colours.menuText);
            target.setColour (juce::PopupMenu::highlightedBackgroundColourId, colours.menuHighlight);
            if (colours.menuHighlightedText.has_value())
                target.setColour (juce::PopupMenu::highlightedTextColourId, *colours.menuHighlightedText);
        };
        setMenuColours (box);
        // Boxes sharing one look also share these list colours, and the last box added decides
        // them.
        setMenuColours (look);

        box.setLookAndFeel (&look);
        lookUsers.emplace_back (&box);
        addAndMakeVisible (box);
    }

    void DrawerFrame::addKnob (VellKnob& knob, juce::LookAndFeel& look, juce::Colour valueText, bool glowRing)
    {
        addAndMakeVisible (knob);
        knob.captionLabel.setVisible (false);
        knob.slider.setLookAndFeel (&look);
        // The slider is recorded, not the knob, because the slider is what holds the look.
        lookUsers.emplace_back (&knob.slider);
        knob.slider.setColour (juce::Slider::textBoxTextColourId, valueText);
        knob.slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
        knob.slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        if (glowRing)
            knob.slider.getProperties().set (FolderKnobLAF::glowRingProperty, true);
    }

    void DrawerFrame::addCloseButton (juce::TextButton& button)
    {
        styleCloseButton (button);
        button.onClick = [this] { hideAndNotifyClose(); };
        addAndMakeVisible (button);
    }

    void DrawerFrame::releaseLooks()
    {
        // The pointers turn null when a widget is deleted, so widgets already gone are skipped.
        for (auto& user : lookUsers)
            if (user != nullptr)
                user->setLookAndFeel (nullptr);
        lookUsers.clear();
    }

    void DrawerFrame::placeControls (const std::vector<DrawerControl>& placed)
    {
        // The origin moves with the drawer's size, so placement has to be repeated from resized().
        for (const auto& control : placed)
            control.component.setBounds (onPanel (control.bounds));
    }
} // namespace tharnly
