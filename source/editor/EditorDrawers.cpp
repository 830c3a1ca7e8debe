// The editor's drawers, briefing and header animation: created with the editor, laid out on the canvas
// and shown or hidden by the tab strip. A part of the window that is not built yet is simply absent.

#include "editor/OrvexEditor.h"

#include "editor/BriefingPages.h"
#include "editor/BriefingSettings.h"
#include "editor/UiSettings.h"
#include "processor/OrvexProcessor.h"

namespace tharnly
{
    namespace
    {
        // The header band the animation covers (design units), and where its glow sits in it.
        constexpr int headerBandHeight = 96;
        constexpr float headerGlowX = 0.56f, headerGlowY = 0.5f;
    } // namespace

    void OrvexEditor::createDrawers()
    {
        // The vault drawer lives as long as the editor, open or closed: its timer writes finished captures.
        vaultDrawer = std::make_unique<VaultDrawer> (orvexProcessor);
        vaultDrawer->onClose = [this] { setVaultOpen (false); };
        addChildComponent (*vaultDrawer);
        vaultDrawer->setBounds (0, designHeight, designWidth, vaultHeight);
        vaultDrawer->setVisible (vaultOpen);

        // The section drawers, created hidden in tab order; the tab strip shows one at a time.
        noiseDrawer = std::make_unique<NoiseDrawer> (orvexProcessor.apvts);
        jitterDrawer = std::make_unique<JitterDrawer> (orvexProcessor.apvts);
        filterDrawer = std::make_unique<FilterDrawer> (orvexProcessor.apvts);
        toneDrawer = std::make_unique<ToneDrawer> (orvexProcessor.apvts);
        qualityDrawer = std::make_unique<QualityDrawer> (orvexProcessor.apvts);
        stutterDrawer = std::make_unique<StutterDrawer> (orvexProcessor);
        gateDrawer = std::make_unique<GateDrawer> (orvexProcessor);

        for (const auto& section : sectionDrawers())
        {
            section.drawer->onClose = [this]
            {
                selectedTab = "SAMPLER";
                repaint();
            };
            addChildComponent (*section.drawer);
            section.drawer->setBounds (0, 0, designWidth, designHeight);
            // Its opaque fill hides the header band: the animation pauses while it is open.
            headerAnimation.addCover (*section.drawer);
        }
    }

    std::vector<OrvexEditor::SectionDrawer> OrvexEditor::sectionDrawers() const
    {
        // Each drawer with the tab that opens it, in tab order; a drawer not built yet is left out.
        std::vector<SectionDrawer> drawers;
        const auto add = [&drawers] (const char* tabName, DrawerFrame* drawer)
        {
            if (drawer != nullptr)
                drawers.push_back ({ tabName, drawer });
        };
        add ("NOISE", noiseDrawer.get());
        add ("JITTER", jitterDrawer.get());
        add ("FILTER", filterDrawer.get());
        add ("TONE", toneDrawer.get());
        add ("QUALITY", qualityDrawer.get());
        add ("STUTTER", stutterDrawer.get());
        add ("GATE/DELAY", gateDrawer.get());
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

        if (briefingOverlay != nullptr)
            briefingOverlay->setBounds (0, 0, designWidth, designHeight);
        headerAnimation.setBounds (0, 0, designWidth, headerBandHeight);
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
            orvexProcessor.stopPreview();
            vaultDrawer->setVisible (false);
        }
    }

    void OrvexEditor::createBriefing()
    {
        // Shown every time the editor opens until the user has paged through it or skipped it once.
        if (! isBriefingUnseen (briefing::caseId))
            return;

        briefingOverlay = std::make_unique<CaseFileOverlay> (briefing::caseId, briefing::title, briefing::makePages());
        addAndMakeVisible (*briefingOverlay);
        briefingOverlay->setBounds (getLocalBounds());
    }

    void OrvexEditor::setUpHeaderAnimation()
    {
        // Behind every other child: it lights the header band, not the controls on it.
        addAndMakeVisible (headerAnimation);
        headerAnimation.toBack();
        headerAnimation.setGlowCentre (headerGlowX, headerGlowY);
        headerAnimation.setAnimationEnabled (uiSettings::readSwitch (orvexProcessor.getUiSetting (uiSettings::headerAnimation)).value_or (true));
    }

    bool OrvexEditor::isHeaderAnimationEnabled() const
    {
        return headerAnimation.isAnimationEnabled();
    }

    void OrvexEditor::setHeaderAnimationEnabled (bool enabled)
    {
        headerAnimation.setAnimationEnabled (enabled);
    }

    void OrvexEditor::followRecordingState (bool recording)
    {
        if (recording != headerAnimation.recording)
        {
            headerAnimation.recording = recording;
            if (recording)
                headerAnimation.scatterParticles();
            if (headerAnimation.isAnimationEnabled()) // switched off, it draws nothing either way
                headerAnimation.repaint();
        }

        // Asked every tick, not only on a recording edge: a window the host shows or hides later starts or
        // stops the animation too.
        headerAnimation.updateTimer();
    }

    void OrvexEditor::feedToneNeedle (float targetDb)
    {
        // A hidden meter keeps its last target.
        if (toneDrawer != nullptr && toneDrawer->isVisible())
            toneDrawer->meterTargetDb = targetDb;
    }
} // namespace tharnly
