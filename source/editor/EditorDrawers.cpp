// The editor's drawers, briefing and header animation: created with the editor, laid out on the canvas
// and shown or hidden by the tab strip. A part of the window that is not built yet is simply absent.

#include "editor/OrvexEditor.h"

#include "processor/OrvexProcessor.h"

namespace tharnly
{
    namespace
    {
        const juce::Identifier headerAnimKey { "headerAnim" };
    } // namespace

    void OrvexEditor::createDrawers()
    {
        // The vault drawer lives as long as the editor, open or closed: its timer writes finished captures.
        vaultDrawer = std::make_unique<VaultDrawer> (processor);
        vaultDrawer->onClose = [this] { setVaultOpen (false); };
        addChildComponent (*vaultDrawer);
        vaultDrawer->setBounds (0, designHeight, designWidth, vaultHeight);
        vaultDrawer->setVisible (vaultOpen);

        // The section drawers, created hidden in tab order; the tab strip shows one at a time.

        for (const auto& section : sectionDrawers())
        {
            section.drawer->onClose = [this]
            {
                selectedTab = "SAMPLER";
                repaint();
            };
            addChildComponent (*section.drawer);
            section.drawer->setBounds (0, 0, designWidth, designHeight);
        }
    }

    std::vector<OrvexEditor::SectionDrawer> OrvexEditor::sectionDrawers() const
    {
        // Each drawer with the tab that opens it, in tab order; a drawer not built yet is left out.
        std::vector<SectionDrawer> drawers;
        return drawers;
    }

    bool OrvexEditor::hasVaultDrawer() const noexcept
    {
        return vaultDrawer != nullptr;
    }

    void OrvexEditor::layoutDrawers()
    {
        for (const auto& section : sectionDrawers())
            section.drawer->setBounds (0, 0, designWidth, designHeight);
        if (vaultDrawer != nullptr)
            vaultDrawer->setBounds (0, designHeight, designWidth, vaultHeight);
    }

    void OrvexEditor::openOrCloseVaultDrawer()
    {
        if (vaultDrawer == nullptr)
            return;

        if (vaultOpen)
        {
            vaultDrawer->setVisible (true);
            vaultDrawer->vaultOpened();
        }
        else
        {
            processor.stopPreview();
            vaultDrawer->setVisible (false);
        }
    }

    void OrvexEditor::createBriefing()
    {
    }

    void OrvexEditor::setUpHeaderAnimation()
    {
    }

    bool OrvexEditor::isHeaderAnimationEnabled() const
    {
        return (bool) processor.apvts.state.getProperty (headerAnimKey, true);
    }

    void OrvexEditor::setHeaderAnimationEnabled (bool)
    {
    }

    void OrvexEditor::followRecordingState (bool)
    {
    }

    void OrvexEditor::feedToneNeedle (float)
    {
    }
} // namespace tharnly
