// The tab strip under the header: painted by the canvas and hit-tested by its mouse hooks, it shows one
// section drawer at a time and toggles the vault. Also the header's context menu.

#include "editor/OrvexEditor.h"

#include "editor/UiSettings.h"
#include "editor/look/MonoFont.h"
#include "editor/look/Palette.h"
#include "processor/OrvexProcessor.h"

namespace tharnly
{
    namespace
    {
        // Plain pointers and ints keep the table constexpr, which DrawerTab with its juce::String
        // could not be; makeTabs copies the rows over.
        struct TabLayout
        {
            const char* name;
            int width;
        };
        // The tabs in strip order with their widths in design units.
        constexpr TabLayout tabLayouts[] = { { "SAMPLER", 94 }, { "NOISE", 64 },   { "JITTER", 68 },     { "FILTER", 64 }, { "TONE", 54 },
                                         { "QUALITY", 82 }, { "STUTTER", 82 }, { "GATE/DELAY", 92 }, { "VAULT", 62 } };
        constexpr int stripLeft = 18, stripTop = 96, tabHeight = 18, tabGap = 3;

        // A right click above this height (design units) opens the header menu.
        constexpr int headerMenuBottom = 56;
    } // namespace

    // Bounds start empty, and an empty rectangle contains no point, so tabAt finds nothing until
    // layoutTabs has run. The names double as keys: selectDrawer matches them against each section
    // drawer's tabName, and "VAULT" is compared literally, so renaming a tab means changing both
    // sides.
    std::vector<OrvexEditor::DrawerTab> OrvexEditor::makeTabs()
    {
        std::vector<DrawerTab> made;
        for (const auto& tab : tabLayouts)
            made.push_back ({ tab.name, tab.width, {} });
        return made;
    }

    // Walks from the left edge, adding width and gap: SAMPLER covers 18 to 112, NOISE starts at 18
    // + 94 + 3 = 115, and VAULT ends at 704, inside the 900 unit canvas.
    void OrvexEditor::layoutTabs()
    {
        auto x = stripLeft;
        for (auto& tab : tabs)
        {
            tab.bounds = { x, stripTop, tab.width, tabHeight };
            x += tab.width + tabGap;
        }
    }

    int OrvexEditor::tabAt (juce::Point<int> position) const
    {
        // The right edge is exclusive and the gaps belong to no tab, so x = 111 hits SAMPLER while
        // 112 to 114 give -1, the same value hoveredTab holds at rest.
        for (size_t i = 0; i < tabs.size(); ++i)
            if (tabs[i].bounds.contains (position))
                return (int) i;
        return -1;
    }

    juce::Rectangle<int> OrvexEditor::tabStripArea() const
    {
        return { 0, stripTop, designWidth, tabHeight };
    }

    bool OrvexEditor::isTabActive (const DrawerTab& tab) const
    {
        // The vault is lit by its own open state and not by selectedTab, so VAULT and one other
        // tab can be lit together.
        return tab.name == "VAULT" ? vaultOpen : tab.name == selectedTab;
    }

    void OrvexEditor::updateTabHover (const juce::MouseEvent& event)
    {
        // Converting to the canvas's own coordinates undoes its scale transform, so the hit test
        // compares design units at every window size.
        const auto hit = tabAt (event.getEventRelativeTo (&canvas).getPosition());
        if (hit != hoveredTab)
        {
            hoveredTab = hit;
            canvas.repaint (tabStripArea());
        }

        canvas.setMouseCursor (hit >= 0 ? tabCursor : juce::MouseCursor());
    }

    void OrvexEditor::clearTabHover (const juce::MouseEvent&)
    {
        if (hoveredTab != -1)
        {
            hoveredTab = -1;
            canvas.repaint (tabStripArea());
        }

        canvas.setMouseCursor (juce::MouseCursor());
    }

    void OrvexEditor::canvasMouseDown (const juce::MouseEvent& event)
    {
        const auto position = event.getEventRelativeTo (&canvas).getPosition();
        // Only a right click in the header band is taken for the menu; lower down it falls through
        // and selects a tab like a left click. The band ends at 56 and the tabs start at 96, so
        // the two cannot collide.
        if (event.mods.isRightButtonDown() && position.y < headerMenuBottom)
        {
            showHeaderMenu();
            return;
        }

        const auto hit = tabAt (position);
        if (hit < 0)
            return;

        selectDrawer (tabs[(size_t) hit].name);
        canvas.repaint();
    }

    void OrvexEditor::selectDrawer (const juce::String& name)
    {
        // Hiding every section first means at most one is visible afterwards, and clicking the
        // active tab simply shows its drawer again.
        for (const auto& section : sectionDrawers())
            section.drawer->setVisible (false);

        for (const auto& section : sectionDrawers())
        {
            if (name == section.tabName)
            {
                selectedTab = name;
                section.drawer->setVisible (true);
                section.drawer->toFront (true);
                return;
            }
        }

        // Reached when no section drawer has this name, with all of them already hidden. With
        // NOISE showing, a click on VAULT therefore closes NOISE, makes SAMPLER the selected tab
        // and toggles the vault.
        selectedTab = "SAMPLER";
        if (name == "VAULT" && hasVaultDrawer())
            setVaultOpen (! vaultOpen);
    }

    juce::PopupMenu OrvexEditor::makeHeaderMenu() const
    {
        juce::PopupMenu menu;
        menu.addItem (headerMenuAnimationItem, "Vault recording animation", true, isHeaderAnimationEnabled());
        return menu;
    }

    void OrvexEditor::showHeaderMenu()
    {
        // The menu returns at once and answers later, when the host may already have deleted the
        // editor; the SafePointer is then null and the answer is dropped.
        juce::Component::SafePointer<OrvexEditor> safeThis (this);
        makeHeaderMenu().showMenuAsync (juce::PopupMenu::Options().withMousePosition(), [safeThis] (int result)
        {
            if (safeThis != nullptr)
                safeThis->headerMenuChosen (result);
        });
    }

    void OrvexEditor::headerMenuChosen (int result)
    {
        if (result != headerMenuAnimationItem)
            return;

        // Flips the state found when the choice arrives, not the one ticked when the menu was
        // built. A dismissed menu reports 0, which the check above has filtered out.
        const auto enabled = ! isHeaderAnimationEnabled();
        setHeaderAnimationEnabled (enabled);
        orvexProcessor.setUiSetting (uiSettings::headerAnimation, enabled);
    }

    void OrvexEditor::buildTabCursor()
    {
        constexpr int cursorSize = 26;
        juce::Image image (juce::Image::ARGB, cursorSize, cursorSize, true);
        {
            // The inner block destroys the Graphics, finishing its drawing, before the image is
            // handed to the cursor.
            juce::Graphics g (image);
            const juce::Rectangle<float> lens (3.0f, 3.0f, 14.0f, 14.0f);
            g.setColour (Palette::blue.withAlpha ((juce::uint8) 64));
            g.fillEllipse (lens);
            g.setColour (Palette::goldLine);
            g.drawEllipse (lens, 2.2f);
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 89));
            g.drawLine (6.5f, 6.15f, 9.65f, 4.4f, 1.4f);
            g.setColour (Palette::brass);
            g.drawLine (15.04f, 15.04f, 24.0f, 24.0f, 3.4f);
        }

        // The lens starts at 3 and is 14 wide, so its centre is 3 + 7 = 10 on both axes; move this
        // with the lens or clicks will land beside it.
        constexpr int hotSpot = 10; // the middle of the lens
        tabCursor = juce::MouseCursor (image, hotSpot, hotSpot, 1.0f);
    }

    void OrvexEditor::paintTabStrip (juce::Graphics& g) const
    {
        // The band under the tabs is part of the canvas backdrop.
        for (size_t i = 0; i < tabs.size(); ++i)
        {
            const auto& tab = tabs[i];
            const auto active = isTabActive (tab);
            const auto hovered = (int) i == hoveredTab;
            const auto b = tab.bounds.toFloat();
            // The face is inset within the clickable bounds, so a 94 by 18 tab shows a 91 by 14
            // face. The jmax keeps the size from going negative while a tab's bounds are still
            // empty.
            const juce::Rectangle<float> face (b.getX() + 1.5f, b.getY() + 2.0f, juce::jmax (0.0f, b.getWidth() - 3.0f), juce::jmax (0.0f, b.getHeight() - 4.0f));

            g.setColour (juce::Colour (0xff070504));
            g.fillRoundedRectangle (face.expanded (1.0f), 5.0f);

            constexpr float corner = 4.0f;
            // Sets only the fill that the next fillRoundedRectangle uses. Active is tested before
            // hovered here and in the text colour, so hovering over the active tab changes
            // nothing.
            if (active)
                g.setGradientFill (juce::ColourGradient (juce::Colour (0xffc79c5c), 0.0f, face.getY(), juce::Colour (0xff8a6838), 0.0f, face.getBottom(), false));
            else
                g.setColour (juce::Colour (hovered ? 0xff2a1e11 : 0xff181109));
            g.fillRoundedRectangle (face, corner);

            g.setColour (juce::Colour (active ? 0xff7a5c34 : 0xff6b5030));
            g.drawRoundedRectangle (face, corner, 1.2f);

            g.setColour (active ? juce::Colours::white.withAlpha (0.35f) : juce::Colour (0xffa37b49).withAlpha (0.3f));
            // Pulled in by the corner radius at both ends, so the highlight stays on the straight
            // part of the top edge.
            g.drawLine (face.getX() + 4.0f, face.getY() + 1.0f, face.getRight() - 4.0f, face.getY() + 1.0f, 1.0f);

            g.setFont (monoFont (9.5f, active || hovered ? juce::Font::bold : juce::Font::plain));
            g.setColour (juce::Colour (active ? 0xff241810 : hovered ? 0xffe9c46a : 0xffc18c57));
            g.drawText (tab.name, tab.bounds, juce::Justification::centred, false);
        }
    }
} // namespace tharnly
