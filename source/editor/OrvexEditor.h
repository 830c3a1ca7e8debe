#pragma once

#include "editor/CaseFileOverlay.h"
#include "editor/HeaderAnimation.h"
#include "editor/drawers/DrawerFrame.h"
#include "editor/drawers/FilterDrawer.h"
#include "editor/drawers/GateDrawer.h"
#include "editor/drawers/JitterDrawer.h"
#include "editor/drawers/NoiseDrawer.h"
#include "editor/drawers/QualityDrawer.h"
#include "editor/drawers/StutterDrawer.h"
#include "editor/drawers/ToneDrawer.h"
#include "editor/drawers/VaultDrawer.h"
#include "editor/look/DeviceImageCache.h"
#include "editor/look/LEDButton.h"
#include "editor/look/OutputMeter.h"
#include "editor/look/PitchDisplay.h"
#include "editor/look/PitchSliderLAF.h"
#include "editor/look/SnapSlider.h"
#include "editor/look/SquareKnobLAF.h"
#include "editor/look/VellKnob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tharnly
{
    class OrvexProcessor;

    /**
        The plug-in window. Everything is laid out once in design units on one canvas of 900 x 652 units
        (904 with the vault open), which the editor scales as a whole to the window's width.
    */
    class OrvexEditor : public juce::AudioProcessorEditor,
                        private juce::Timer
    {
    public:
        explicit OrvexEditor (OrvexProcessor&);
        ~OrvexEditor() override;

        void paint (juce::Graphics&) override;
        void paintOverChildren (juce::Graphics&) override;
        void resized() override;

        /** Opens or closes the vault drawer under the panel and grows or shrinks the window. */
        void setVaultOpen (bool open);
        bool isVaultOpen() const noexcept { return vaultOpen; }
        float getUiScale() const noexcept { return uiScale; }
        /** Where the build stamp is painted, in design units (it scales with the window): it ends left of the
            host's resize corner, which would cover its last characters. The version label sits to its left. */
        juce::Rectangle<float> buildStampBounds() const noexcept;

        /** The design-unit canvas every child lives on; the editor paints it and handles its mouse. */
        class ScaleCanvas : public juce::Component
        {
        public:
            std::function<void (juce::Graphics&)> onPaint;
            std::function<void (const juce::MouseEvent&)> onMouseDown, onMouseMove, onMouseExit;

            void mouseMove (const juce::MouseEvent& e) override { if (onMouseMove != nullptr) onMouseMove (e); }
            void mouseExit (const juce::MouseEvent& e) override { if (onMouseExit != nullptr) onMouseExit (e); }
            void mouseDown (const juce::MouseEvent& e) override { if (onMouseDown != nullptr) onMouseDown (e); }
            void paint (juce::Graphics& g) override { if (onPaint != nullptr) onPaint (g); }
        };

        /** One tab of the strip under the header: it is painted by the canvas, not a component. */
        struct DrawerTab
        {
            juce::String name;
            int width = 0;
            juce::Rectangle<int> bounds;
        };

        // Design constants shared by the editor's files.
        static constexpr int designWidth = 900;
        static constexpr int designHeight = 652;     // vault closed
        static constexpr int vaultHeight = 252;      // the vault drawer's band under the panel
        static constexpr int designHeightWithVault = designHeight + vaultHeight;

        /** The scale a new editor opens at: a stored "guiScaleUI" from 0.4 to 2.5, else the largest scale up to
            1 that fits the display's user area (1 without a display), clamped to 0.5..2. */
        static float initialScale (const juce::var& storedScale, std::optional<juce::Rectangle<int>> userArea);

        /** A section drawer with the tab that opens it. */
        struct SectionDrawer
        {
            const char* tabName;
            DrawerFrame* drawer;
        };

        /** A main-panel widget with its place on the canvas and the parameter it is bound to (or null). */
        struct MainPanelWidget
        {
            juce::Component& component;
            juce::Rectangle<int> bounds;
            const char* parameterId;
        };

        /** Decodes one embedded picture; an empty image when it does not decode. */
        static juce::Image decodeArtwork (const void* data, int size);
        /** The tone needle's target for an output peak: dB + 20, limited to -20..3. */
        static float toneTargetFor (float outputPeak) noexcept;

        /** The header's context menu and its handler (separate so both can be checked without a display). */
        juce::PopupMenu makeHeaderMenu() const;
        void headerMenuChosen (int result);
        static constexpr int headerMenuAnimationItem = 1;

    private:
        friend class EditorTestAccess;

        void timerCallback() override;

        // Construction steps that the later parts of the window fill in.
        void loadArtwork();
        void setUpMainPanel();
        void createDrawers();
        void setUpControls();
        void createBriefing();
        void buildTabCursor();
        void buildGrainTexture();
        void setUpHeaderAnimation();

        void sanitiseUiState();
        void layoutChildren();
        void layoutDrawers();
        void layoutMainPanel();
        void layoutTabs();
        void openOrCloseVaultDrawer();
        void applyWindowSize();
        int canvasHeight() const noexcept { return vaultOpen ? designHeightWithVault : designHeight; }

        std::vector<MainPanelWidget> mainPanelWidgets();
        std::vector<SectionDrawer> sectionDrawers() const;
        bool hasVaultDrawer() const noexcept;
        static std::vector<DrawerTab> makeTabs();

        void choosePreset (int index);
        void stepPreset (int delta);
        void showProgramInPresetBox (int program);
        void restoreClassicConverter();
        void gridClicked();
        void musClicked();
        void sidechainSwitchedOn();

        int tabAt (juce::Point<int> position) const;
        juce::Rectangle<int> tabStripArea() const;
        bool isTabActive (const DrawerTab&) const;
        void selectDrawer (const juce::String& tabName);
        void showHeaderMenu();
        bool isHeaderAnimationEnabled() const;
        void setHeaderAnimationEnabled (bool enabled);
        void followRecordingState (bool recording);
        void feedToneNeedle (float targetDb);
        void repaintSafetyLamp();

        void paintCanvas (juce::Graphics&);
        void paintCanvasBackdrop (juce::Graphics&) const;
        void paintRuleUnderHeader (juce::Graphics&) const;
        void paintTabStrip (juce::Graphics&) const;
        void paintSafetyLamp (juce::Graphics&) const;
        void paintRecordingGlow (juce::Graphics&) const;
        void drawGrainPanel (juce::Graphics&, juce::Rectangle<int> area, bool highlighted) const;
        /** The panels' corner screws on the canvas, where the widgets sit, each as its circle's bounds. */
        static std::vector<juce::Rectangle<float>> panelScrews();

        // Where the SAFETY lamp, its glow and its caption sit, and the recording glow's circle (canvas units).
        static inline const juce::Rectangle<int> safetyLamp { 880, 99, 8, 8 };
        static inline const juce::Rectangle<int> safetyLampGlow { 876, 95, 16, 16 };
        static inline const juce::Rectangle<int> safetyCaption { 864, 86, 40, 9 };
        static inline const juce::Rectangle<int> recordingGlowArea { 782, 556, 138, 138 };
        void canvasMouseDown (const juce::MouseEvent&);
        void updateTabHover (const juce::MouseEvent&);
        void clearTabHover (const juce::MouseEvent&);

        OrvexProcessor& orvexProcessor;
        SquareKnobLAF squareKnobLaf;
        PitchSliderLAF pitchSliderLaf;

        bool safetyLampOn = false;
        int safetyHoldTicks = 0;
        float recordingGlow = 0.0f;
        float glowPhase = 0.0f;
        int hoveredTab = -1;
        juce::MouseCursor tabCursor;
        bool vaultOpen = false;
        // The preset box's item the editor itself last selected: any other item showing is a user's pick whose
        // notice is still on its way.
        int presetBoxShownId = 0;

        ScaleCanvas canvas;
        float uiScale = 1.0f;
        bool layoutReady = false;
        std::vector<DrawerTab> tabs { makeTabs() };
        juce::String selectedTab { "SAMPLER" };
        std::unique_ptr<NoiseDrawer> noiseDrawer;
        std::unique_ptr<JitterDrawer> jitterDrawer;
        std::unique_ptr<FilterDrawer> filterDrawer;
        std::unique_ptr<ToneDrawer> toneDrawer;
        std::unique_ptr<QualityDrawer> qualityDrawer;
        std::unique_ptr<StutterDrawer> stutterDrawer;
        std::unique_ptr<VaultDrawer> vaultDrawer;
        std::unique_ptr<GateDrawer> gateDrawer;

        juce::Image headerArt, evidenceStrip, grainTexture;
        DeviceImageCache canvasBackdrop;
        HeaderAnimation headerAnimation;

        // The main panel, in the order it is built and stacked.
        VellKnob bitDepthKnob { "BIT DEPTH", "12-bit" };
        VellKnob sampleRateKnob { "SAMPLE RATE", "26.04k" };
        juce::TextButton classicButton { "12 / 26k" };
        LEDButton hardBitsButton { "HARD BITS" };
        SnapSlider speedFader;
        SnapSlider pitchFader;
        PitchDisplay speedDisplay;
        PitchDisplay pitchDisplay;
        VellKnob speedGlideKnob { "SPD GLIDE" };
        VellKnob pitchGlideKnob { "PCH GLIDE" };
        LEDButton snapButton { "SNAP" };
        LEDButton musicalButton { "MUSICAL" };
        LEDButton gridButton { "GRID" };
        LEDButton musButton { "MUS" };
        juce::TextButton speedResetButton { "0" };
        juce::TextButton pitchResetButton { "0" };
        juce::Slider speedBlendKnob;
        juce::Slider pitchBlendKnob;
        juce::TextButton manualButton;
        LEDButton samplerLinkButton { "S.LINK" };
        LEDButton speedPitchLinkButton { "S+P LINK" };
        juce::TextButton openVaultButton;
        VellKnob driveKnob { "DRIVE" };
        VellKnob crunchKnob { "CRUNCH" };
        VellKnob jitterKnob { "JITTER" };
        VellKnob noiseKnob { "NOISE" };
        VellKnob highPassKnob { "HIGH PASS" };
        VellKnob lowPassKnob { "LOW PASS" };
        VellKnob toneKnob { "TONE" };
        VellKnob thresholdKnob { "THRESHOLD" };
        VellKnob releaseKnob { "RELEASE" };
        LEDButton noiseScButton { "NOISE SC" };
        LEDButton jitterScButton { "JITTER SC" };
        VellKnob driftKnob { "DRIFT" };
        VellKnob motionKnob { "MOTION" };
        VellKnob stereoKnob { "STEREO" };
        VellKnob mixKnob { "MIX" };
        VellKnob outputKnob { "OUTPUT" };
        juce::ComboBox presetBox;
        juce::TextButton prevPresetButton;
        juce::TextButton nextPresetButton;
        OutputMeter outputMeter;
        LEDButton deltaButton { "DELTA" };
        LEDButton gainMatchButton { "GAIN MATCH" };

        // Bindings, made after the widgets and destroyed before them.
        std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
        std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;

        // The briefing, made only while the user has not yet seen it; kept, hidden, once closed.
        std::unique_ptr<CaseFileOverlay> briefingOverlay;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvexEditor)
    };
} // namespace tharnly
