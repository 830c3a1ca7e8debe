#include "editor/OrvexEditor.h"

#include "editor/UiSettings.h"
#include "editor/look/OpenDrags.h"
#include "processor/OrvexProcessor.h"

#include <cmath>

namespace tharnly
{
    namespace
    {
        constexpr int editorTimerMs = 66;

        // The scale rule: stored scales outside 0.4..2.5 are ignored, the result is clamped to 0.5..2.
        constexpr float lowestStoredScale = 0.4f, highestStoredScale = 2.5f;
        constexpr float lowestScale = 0.5f, highestScale = 2.0f;
        // Room a first window leaves on the display, in design units.
        constexpr int screenMarginWidth = 40, screenMarginHeight = 80;
        // A stored scale this close to the current one is not written again.
        constexpr double storedScaleTolerance = 0.0005;

        struct WindowLimits
        {
            int minWidth, minHeight, maxWidth, maxHeight;
        };
        constexpr WindowLimits windowLimits { 450, 326, 1800, 1808 };
    } // namespace

    float OrvexEditor::initialScale (const juce::var& storedScale, std::optional<juce::Rectangle<int>> userArea)
    {
        auto scale = storedScale.isVoid() ? 0.0f : (float) (double) storedScale;
        if (scale < lowestStoredScale || scale > highestStoredScale)
            scale = 0.0f;

        auto fit = 1.0f;
        if (userArea.has_value())
            fit = juce::jmin (1.0f,
                              (float) (userArea->getWidth() - screenMarginWidth) / (float) designWidth,
                              (float) (userArea->getHeight() - screenMarginHeight) / (float) designHeightWithVault);

        // A stored value that is not a number fails every comparison and lands here too.
        if (! (scale > 0.0f))
            scale = fit;

        return juce::jlimit (lowestScale, highestScale, std::isfinite (scale) ? scale : 1.0f);
    }

    OrvexEditor::OrvexEditor (OrvexProcessor& owner)
        : juce::AudioProcessorEditor (owner)
        , orvexProcessor (owner)
        , speedDisplay (owner.apvts, "samplerSpeed", "SPEED")
        , pitchDisplay (owner.apvts, "modernPitch", "PITCH")
    {
        setLookAndFeel (&squareKnobLaf);
        orvexProcessor.setEditorOpen (true);

        sanitiseUiState();
        vaultOpen = uiSettings::readSwitch (orvexProcessor.getUiSetting (uiSettings::vaultOpen)).value_or (false);
        setSize (designWidth, canvasHeight());

        loadArtwork();
        setUpMainPanel();
        createDrawers();
        setUpControls();
        createBriefing();
        buildTabCursor();
        buildGrainTexture();
        setUpHeaderAnimation();

        // Every child moves onto the canvas, keeping its own visibility, so hidden drawers stay hidden.
        const auto children = getChildren();
        addAndMakeVisible (canvas);
        canvas.setInterceptsMouseClicks (true, true);
        for (auto* child : children)
            canvas.addChildComponent (child);

        canvas.onPaint = [this] (juce::Graphics& g) { paintCanvas (g); };
        canvas.onMouseDown = [this] (const juce::MouseEvent& e) { canvasMouseDown (e); };
        canvas.onMouseMove = [this] (const juce::MouseEvent& e) { updateTabHover (e); };
        canvas.onMouseExit = [this] (const juce::MouseEvent& e) { clearTabHover (e); };

        layoutChildren();

        std::optional<juce::Rectangle<int>> userArea;
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            userArea = display->userArea;
        uiScale = initialScale (orvexProcessor.getUiSetting (uiSettings::guiScale), userArea);

        setResizable (true, true);
        setResizeLimits (windowLimits.minWidth, windowLimits.minHeight, windowLimits.maxWidth, windowLimits.maxHeight);

        layoutReady = true;
        applyWindowSize();
        startTimer (editorTimerMs);
    }

    void OrvexEditor::sanitiseUiState()
    {
        // Whatever a loaded state held under these keys, it is saved back as what this editor makes of it:
        // a switch that is no switch takes its default, a scale outside the accepted range is dropped.
        struct Switch
        {
            const juce::Identifier& key;
            bool fallback;
        };
        for (const auto& setting : { Switch { uiSettings::vaultOpen, false }, Switch { uiSettings::headerAnimation, true }, Switch { uiSettings::processLoop, false } })
        {
            const auto stored = orvexProcessor.getUiSetting (setting.key);
            if (! stored.isVoid())
                orvexProcessor.setUiSetting (setting.key, uiSettings::readSwitch (stored).value_or (setting.fallback));
        }

        const auto storedScale = orvexProcessor.getUiSetting (uiSettings::guiScale);
        const auto scale = (double) storedScale;
        if (! storedScale.isVoid() && ! (scale >= lowestStoredScale && scale <= highestStoredScale))
            orvexProcessor.removeUiSetting (uiSettings::guiScale);
    }

    OrvexEditor::~OrvexEditor()
    {
        // The host hears the end of every gesture a drag opened, in the window and in the drawers alike.
        endOpenDrags (*this);
        stopTimer();
        orvexProcessor.setEditorOpen (false);
        speedFader.setLookAndFeel (nullptr);
        pitchFader.setLookAndFeel (nullptr);
        setLookAndFeel (nullptr);
    }

    void OrvexEditor::resized()
    {
        if (! layoutReady || getWidth() <= 0)
            return;

        uiScale = (float) getWidth() / (float) designWidth;
        canvas.setBounds (0, 0, designWidth, canvasHeight());
        canvas.setTransform (juce::AffineTransform::scale (uiScale));

        // A stored scale that is not a number is never close, so it is replaced by a sane one.
        const auto stored = (double) orvexProcessor.getUiSetting (uiSettings::guiScale);
        if (! (std::abs (stored - (double) uiScale) <= storedScaleTolerance))
            orvexProcessor.setUiSetting (uiSettings::guiScale, (double) uiScale);
    }

    void OrvexEditor::applyWindowSize()
    {
        const auto height = canvasHeight();
        if (auto* aspect = getConstrainer())
            aspect->setFixedAspectRatio ((double) designWidth / (double) height);

        setSize (juce::roundToInt ((float) designWidth * uiScale), juce::roundToInt ((float) height * uiScale));
    }

    void OrvexEditor::setVaultOpen (bool open)
    {
        if (open == vaultOpen)
            return;

        vaultOpen = open;
        openOrCloseVaultDrawer();
        layoutChildren();
        applyWindowSize();
        orvexProcessor.setUiSetting (uiSettings::vaultOpen, vaultOpen);
        canvas.repaint();
    }

    void OrvexEditor::layoutChildren()
    {
        canvas.setBounds (0, 0, designWidth, canvasHeight());
        layoutDrawers();
        layoutMainPanel();
        layoutTabs();
    }

    void OrvexEditor::paint (juce::Graphics& g)
    {
        g.fillAll (juce::Colours::black);
    }
} // namespace tharnly
