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
        // The section drawers, created hidden in tab order; the tab strip shows one at a time.
        gateDrawer = std::make_unique<GateDrawer> (processor);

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
        if (gateDrawer != nullptr)
            drawers.push_back ({ "GATE/DELAY", gateDrawer.get() });
        return drawers;
    }

    bool OrvexEditor::hasVaultDrawer() const noexcept
    {
        return false;
    }

    void OrvexEditor::layoutDrawers()
    {
        for (const auto& section : sectionDrawers())
            section.drawer->setBounds (0, 0, designWidth, designHeight);
    }

    void OrvexEditor::openOrCloseVaultDrawer()
    {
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
