// The vault drawer's capture list: rows, selection, the row menu, renaming and removing. Every action that
// may run after the list changed (a menu result, a rename committed later) finds its capture by file.

#include "editor/drawers/VaultDrawer.h"

#include "editor/look/MonoFont.h"
#include "editor/look/Palette.h"
#include "platform/PlatformServices.h"
#include "processor/OrvexProcessor.h"

namespace tharnly
{
    namespace
    {
        constexpr int nameLeft = 8, durationRoom = 70;       // the name's inset and what it leaves on the right
        constexpr int durationRight = 60, durationWidth = 52; // the duration's box, from the right edge
    } // namespace

    int VaultDrawer::getNumRows()
    {
        return processor.getNumCaptures();
    }

    void VaultDrawer::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
    {
        if (! juce::isPositiveAndBelow (row, processor.getNumCaptures()))
            return;

        const auto entry = processor.getCapture (row);
        if (rowIsSelected)
        {
            g.setColour (Palette::highlight);
            g.fillRect (0, 0, width, height);
        }

        g.setFont (monoFont (9.0f));
        g.setColour (rowIsSelected ? Palette::gold : Palette::amber);
        g.drawText (entry.name, juce::Rectangle<int> (nameLeft, 0, juce::jmax (0, width - durationRoom), height),
                    juce::Justification::centredLeft, true);

        g.setColour (Palette::textDim);
        g.drawText (juce::String (entry.durationSeconds, 1) + "s", juce::Rectangle<int> (width - durationRight, 0, durationWidth, height),
                    juce::Justification::centredRight, false);
    }

    void VaultDrawer::selectedRowsChanged (int)
    {
        if (! selectingQuietly)
            loadSelectedCapture();
    }

    void VaultDrawer::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
    {
        beginRename (row);
    }

    void VaultDrawer::listBoxItemClicked (int row, const juce::MouseEvent& event)
    {
        if (! event.mods.isPopupMenu() || ! juce::isPositiveAndBelow (row, processor.getNumCaptures()))
            return;

        // The menu stays open while captures may be written above this row: it remembers the file.
        const auto file = processor.getCapture (row).file;
        juce::Component::SafePointer<VaultDrawer> safeThis (this);
        makeRowMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), [safeThis, file] (int result)
        {
            if (safeThis != nullptr)
                safeThis->rowMenuChosen (file, result);
        });
    }

    juce::PopupMenu VaultDrawer::makeRowMenu()
    {
        juce::PopupMenu menu;
        menu.addItem (renameItem, "Rename");
        menu.addItem (revealItem, "Reveal in Finder");
        menu.addSeparator();
        menu.addItem (removeItem, "Remove from Tray (keep file)");
        menu.addItem (deleteItem, "Delete File (Move to Trash)");
        return menu;
    }

    void VaultDrawer::rowMenuChosen (const juce::File& file, int result)
    {
        const auto row = rowOf (file);
        if (row < 0)
            return;

        switch (result)
        {
            case renameItem: beginRename (row); break;
            case revealItem: platform::revealFile (file); break;
            case removeItem: removeCapture (row, false); break;
            case deleteItem: removeCapture (row, true); break;
            default: break;
        }
    }

    //==============================================================================
    juce::String VaultDrawer::nameForField (const juce::String& name)
    {
        juce::String shown;
        for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;
            shown += (c < 0x20 || c == 0x7f) ? (juce::juce_wchar) ' ' : c;
        }
        return shown;
    }

    int VaultDrawer::rowOf (const juce::File& file) const
    {
        return processor.indexOfCapture (file);
    }

    int VaultDrawer::selectedRow() const
    {
        const auto row = captureList.getSelectedRow();
        return juce::isPositiveAndBelow (row, processor.getNumCaptures()) ? row : -1;
    }

    void VaultDrawer::refreshList()
    {
        {
            const juce::ScopedValueSetter<bool> quietly (selectingQuietly, true);
            captureList.updateContent();
        }

        const auto row = rowOf (selectedFile);
        if (row >= 0)
        {
            selectQuietly (row);
        }
        else
        {
            selectQuietly (-1);
            if (selectedFile != juce::File())
                forgetLoadedCapture(); // the capture the view shows is no longer listed
        }
        captureList.repaint();
    }

    void VaultDrawer::selectQuietly (int row)
    {
        const juce::ScopedValueSetter<bool> quietly (selectingQuietly, true);
        if (row >= 0)
            captureList.selectRow (row, true, true);
        else
            captureList.deselectAllRows();
    }

    void VaultDrawer::selectAndLoad (int row)
    {
        {
            const juce::ScopedValueSetter<bool> quietly (selectingQuietly, true);
            captureList.selectRow (row);
        }
        loadSelectedCapture();
    }

    void VaultDrawer::vaultOpened()
    {
        if (! processor.isCapturing())
        {
            // A scan replaces every entry: edits not saved yet would be lost.
            if (editsDirty)
                saveEditsNow();
            processor.scanVault();
            refreshList(); // the same capture stays selected wherever the scan put it
            processor.retryPendingCapture();
        }
        repaint();
    }

    //==============================================================================
    void VaultDrawer::renameCapture (int row, const juce::String& text)
    {
        if (! juce::isPositiveAndBelow (row, processor.getNumCaptures()))
            return;

        const auto before = processor.getCapture (row);
        if (! processor.renameCapture (row, text))
            return;

        const auto after = processor.getCapture (row);
        if (before.file == selectedFile)
        {
            selectedFile = after.file;
            nameEditor.setText (nameForField (after.name), juce::dontSendNotification);
        }
        refreshList();

        // The edits move with the capture to its new name, and are saved under it now.
        if (after.hasEdits)
            saveEditsNow();
    }

    void VaultDrawer::beginRename (int row)
    {
        if (! juce::isPositiveAndBelow (row, processor.getNumCaptures()))
            return;

        captureList.selectRow (row);
        const auto entry = processor.getCapture (row);
        renameRow = row;
        renameFile = entry.file;

        const auto area = captureList.getRowPosition (row, true) + captureList.getPosition();
        renameEditor.setBounds (area.getX() + 1, area.getY() + 1, juce::jmax (0, area.getWidth() - 2), juce::jmax (0, area.getHeight() - 2));
        renameEditor.setText (nameForField (entry.name), juce::dontSendNotification);
        renameEditor.setVisible (true);
        renameEditor.toFront (false);
        renameEditor.selectAll();
        if (renameEditor.isShowing()) // only a field on the screen can take the keyboard
            renameEditor.grabKeyboardFocus();
    }

    void VaultDrawer::commitRename()
    {
        if (renameRow < 0)
        {
            renameEditor.setVisible (false);
            return;
        }

        const auto file = renameFile;
        renameRow = -1;
        renameFile = juce::File();
        renameEditor.setVisible (false);
        renameCapture (rowOf (file), renameEditor.getText());
    }

    void VaultDrawer::removeCapture (int row, bool moveFileToTrash)
    {
        if (! juce::isPositiveAndBelow (row, processor.getNumCaptures()))
            return;

        if (processor.getCapture (row).file == selectedFile)
            forgetLoadedCapture();

        // The trash goes through the platform layer, which writes the desktop's restore information.
        processor.removeCapture (row, moveFileToTrash);
        refreshList();
    }
} // namespace tharnly
