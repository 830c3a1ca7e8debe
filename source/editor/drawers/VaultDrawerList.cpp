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

        const auto font = monoFont (9.0f);
        const auto nameWidth = juce::jmax (0, width - durationRoom);
        g.setFont (font);
        g.setColour (rowIsSelected ? Palette::gold : Palette::amber);
        g.drawText (shortenedName (entry.name, font, (float) nameWidth), juce::Rectangle<int> (nameLeft, 0, nameWidth, height),
                    juce::Justification::centredLeft, false);

        g.setColour (Palette::textDim);
        g.drawText (juce::String (entry.durationSeconds, 1) + "s", juce::Rectangle<int> (width - durationRight, 0, durationWidth, height),
                    juce::Justification::centredRight, false);
    }

    juce::String VaultDrawer::shortenedName (const juce::String& name, const juce::Font& font, float width)
    {
        if (font.getStringWidthFloat (name) <= width)
            return name;

        // Names differ at their ends (a "(2)", the instance tag, the seconds of the time), so the start gives way:
        // the fewest characters dropped from the front that let the rest fit after an ellipsis.
        const auto ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);
        const auto fits = [&] (int dropped) { return font.getStringWidthFloat (ellipsis + name.substring (dropped)) <= width; };
        auto tooFew = 0, enough = name.length();
        while (enough - tooFew > 1)
        {
            const auto middle = (tooFew + enough) / 2;
            (fits (middle) ? enough : tooFew) = middle;
        }
        return fits (enough) ? ellipsis + name.substring (enough) : juce::String();
    }

    juce::String VaultDrawer::getTooltipForRow (int row)
    {
        // The whole name, however the row had to cut it.
        return juce::isPositiveAndBelow (row, processor.getNumCaptures()) ? processor.getCapture (row).name : juce::String();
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
        // Not the user's choice (a capture written, an export made): a name being typed stays with its capture.
        const juce::ScopedValueSetter<bool> keep (keepTypedName, true);
        loadSelectedCapture();
    }

    //==============================================================================
    void VaultDrawer::showNameOf (const CaptureEntry& entry)
    {
        nameFile = entry.file;
        nameShown = nameForField (entry.name);
        nameEditor.setText (nameShown, juce::dontSendNotification);
        nameEditor.setCaretPosition (0); // the start of a long name shows
    }

    bool VaultDrawer::isNamingAnotherCapture() const
    {
        return nameEditor.getText() != nameShown && nameFile != selectedFile && rowOf (nameFile) >= 0;
    }

    void VaultDrawer::nameReturned()
    {
        // The capture the field named when the typing began, wherever the selection went meanwhile.
        renameCapture (rowOf (nameFile != juce::File() ? nameFile : selectedFile), nameEditor.getText());

        // Then the field names the selected capture again.
        const auto row = rowOf (selectedFile);
        if (row >= 0)
            showNameOf (processor.getCapture (row));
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
            selectedFile = after.file;
        if (before.file == nameFile)
        {
            if (nameEditor.getText() == nameShown)
                showNameOf (after);
            else
                nameFile = after.file; // a name being typed stays with its capture under its new name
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

        // The trash goes through the platform layer, which writes the desktop's restore information. A file
        // no trash could take keeps its row (and stays loaded), and the user is told.
        const auto entry = processor.getCapture (row);
        if (! processor.removeCapture (row, moveFileToTrash))
        {
            showTrashRefused (entry.name);
            return;
        }

        showTrashRefused ({});
        if (entry.file == selectedFile)
            forgetLoadedCapture();
        refreshList();
    }

    void VaultDrawer::showTrashRefused (const juce::String& name)
    {
        if (name == trashRefusedName)
            return;
        trashRefusedName = name;
        repaint (noticeArea);
    }
} // namespace tharnly
