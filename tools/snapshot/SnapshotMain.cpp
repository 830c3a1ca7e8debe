// Renders the editor headlessly to PNG pictures, one per scene and scale, so the window can be looked at
// without a host:   tharnly_snapshot <folder> [scene ...]
// HOME and the XDG folders point at a fresh temporary folder first: the program never reads or writes the
// user's own settings or captures.

#include "EditorTestAccess.h"
#include "SampleCaptures.h"
#include "VaultDrawerTestAccess.h"
#include "editor/BriefingPages.h"
#include "editor/BriefingSettings.h"
#include "processor/OrvexProcessor.h"

#include <cstdlib>
#include <functional>
#include <iostream>

namespace
{
    using namespace tharnly;

    // One entry of the table that main works through. The name both selects the scene on the
    // command line and starts the picture's file name. arrange runs on a prepared processor and a
    // freshly made editor, before the editor gets its final size.
    struct Scene
    {
        const char* name;
        std::function<void (OrvexProcessor&, OrvexEditor&)> arrange;
        // Read before the editor is built, so it has to be a field here: by the time arrange runs,
        // the editor has already been made.
        bool showsBriefing = false; // otherwise the sandbox's user has been briefed already
    };

    /** Runs a few seconds of the drum pattern through the processor, as a host playing would. */
    void playPattern (OrvexProcessor& processor, double seconds)
    {
        // The same size main hands to prepareToPlay; change both together, as a processor should
        // not be given blocks larger than it was prepared for.
        constexpr int blockSize = 512;
        const auto pattern = testing::drumPattern (processor.getSampleRate(), seconds, 7);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        // Only whole blocks are played and a shorter rest is dropped: of 240000 samples (5 s at
        // 48000) 468 blocks cover 239616, and the last 384 are left out.
        for (int start = 0; start + blockSize <= pattern.getNumSamples(); start += blockSize)
        {
            // The block is refilled each time because processBlock works in place and leaves its
            // output there. The pattern needs at least two channels.
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, pattern, c, start, blockSize);
            processor.processBlock (block, midi);
        }
    }

    // The captures must be in the folder before the vault opens, since opening is what lists them.
    // The returned access refers to a drawer of this editor, so use it only while the editor
    // lives.
    VaultDrawerTestAccess openVaultWithCaptures (OrvexEditor& editor)
    {
        testing::writeSampleCaptures();
        editor.setVaultOpen (true); // lists what is in the folder
        return VaultDrawerTestAccess (*EditorTestAccess (editor).vaultDrawer());
    }

    // Takes the value in the parameter's own units and maps it to the 0 to 1 range that
    // setValueNotifyingHost expects. The id must exist in apvts, as the pointer is used straight
    // away.
    void setPlain (OrvexProcessor& processor, const char* id, float value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** The gate drawer in one echo routing, with the gate and the echo at work and the meter fed. */
    void showGateDrawer (OrvexProcessor& processor, OrvexEditor& editor, int routing, float levelDb, float gain)
    {
        setPlain (processor, "gateThreshold", -42.0f);
        setPlain (processor, "gateHold", 60.0f);
        setPlain (processor, "gateDetectorSource", 2.0f);
        setPlain (processor, "gateDelayEnable", 1.0f);
        setPlain (processor, "gateDelayMix", 28.0f);
        setPlain (processor, "gateDelayFeedback", 46.0f);
        setPlain (processor, "gateDelayRouting", (float) routing);
        // The gate scenes play no audio, so the meter readings are put in by hand. The threshold
        // repeats the -42 set above, which makes -27.4 a level over it and -53 one under it.
        processor.gateMeterLevel = levelDb;
        processor.gateMeterThreshold = -42.0f;
        processor.gateMeterGain = gain;
        EditorTestAccess (editor).selectDrawer ("GATE/DELAY");
    }

    /** Opens a section drawer with some of its knobs away from their rests, so the value rings show. */
    Scene drawerScene (const char* name, const char* tab, std::vector<std::pair<const char*, float>> values)
    {
        // The lambda keeps its own copy of the values, because it runs long after this call has
        // returned. The tab is kept as a bare pointer, so pass a string literal. With no values,
        // as for drawer-quality, the drawer is simply opened.
        return { name, [tab, values] (OrvexProcessor& processor, OrvexEditor& editor)
                 {
                     for (const auto& [id, value] : values)
                         setPlain (processor, id, value);
                     EditorTestAccess (editor).selectDrawer (tab);
                 } };
    }

    /** The briefing, turned to a page counted from 1. */
    Scene briefingPage (const char* name, int page)
    {
        return { name, [page] (OrvexProcessor&, OrvexEditor& editor)
                 {
                     auto* overlay = EditorTestAccess (editor).briefing();
                     // Page 1 needs no turn and page 3 needs two, as i counts from 1 up to the
                     // page. Without an overlay the loop ends at once.
                     for (int i = 1; overlay != nullptr && i < page; ++i)
                         overlay->onNext();
                 },
                 true };
    }

    /** A capture recording, the header animation some way into it (fixed seed: the same picture each run). */
    void arrangeHeaderRecording (OrvexProcessor& processor, OrvexEditor& editor)
    {
        constexpr juce::int64 seed = 1803;
        constexpr int editorTicks = 12, animationFrames = 40;

        EditorTestAccess access (editor);
        // Reseeding comes before any tick or frame; anything drawn from the random sequence
        // earlier would make the picture differ between runs.
        access.headerAnimation().reseed (seed);
        processor.startCapture();
        // No message loop runs in this program, so time passes only through these explicit calls,
        // made after the capture has started.
        for (int i = 0; i < editorTicks; ++i)
            access.tick();
        for (int i = 0; i < animationFrames; ++i)
            access.headerAnimation().advance();
    }

    // Built on the first call and shared by the usage text and the render loop. Pictures come out
    // in table order, whatever order the names had on the command line, and all scenes of a run
    // share one sandbox folder.
    const std::vector<Scene>& scenes()
    {
        // The empty vault comes before the scenes that put captures into the sandbox's folder.
        static const std::vector<Scene> all {
            { "main", [] (OrvexProcessor&, OrvexEditor&) {} },
            { "faders-at-ends", [] (OrvexProcessor& processor, OrvexEditor& editor)
              {
                  // Both thumbs at an end of their travel beside the end labels, and the meter with a full input
                  // over a silent output.
                  setPlain (processor, "samplerSpeed", 24.0f);
                  setPlain (processor, "modernPitch", -24.0f);
                  EditorTestAccess access (editor);
                  // The displays are refreshed by hand, as no timer will do it before the picture
                  // is taken.
                  access.speedDisplay().refresh();
                  access.pitchDisplay().refresh();
                  access.outputMeter().raiseLevels (1.0f, 0.0f);
              } },
            { "vault-empty", [] (OrvexProcessor&, OrvexEditor& editor) { editor.setVaultOpen (true); } },
            { "vault-captures", [] (OrvexProcessor&, OrvexEditor& editor)
              {
                  auto drawer = openVaultWithCaptures (editor);
                  drawer.selectRow (0);
              } },
            { "vault-recording", [] (OrvexProcessor& processor, OrvexEditor& editor)
              {
                  auto drawer = openVaultWithCaptures (editor);
                  drawer.selectRow (1);
                  // Order matters: the click starts the capture, the pattern then gives it
                  // something to record, and the drawer's tick afterwards lets it catch up with
                  // the result.
                  VaultDrawerTestAccess::click (drawer.captureButton());
                  playPattern (processor, 6.5);
                  drawer.tick();
                  for (int i = 0; i < 8; ++i) // the capture lens glows while recording
                      EditorTestAccess (editor).tick();
              } },
            { "vault-preview", [] (OrvexProcessor& processor, OrvexEditor& editor)
              {
                  auto drawer = openVaultWithCaptures (editor);
                  drawer.selectRow (0);
                  auto& view = drawer.waveform();
                  view.trimStart = 0.08f;
                  view.trimEnd = 0.86f;
                  view.fadeIn = 0.12f;
                  view.fadeOut = 0.2f;
                  // The synchronous notification runs the box's change handler within this call;
                  // an asynchronous one would wait for a message loop that never runs here.
                  drawer.fadeInShapeBox().setSelectedId (4, juce::sendNotificationSync); // S-Curve
                  drawer.fadeOutShapeBox().setSelectedId (3, juce::sendNotificationSync); // Log
                  VaultDrawerTestAccess::click (drawer.loopButton());
                  VaultDrawerTestAccess::click (drawer.playButton());
                  playPattern (processor, 5.0);
                  drawer.tick();
              } },
            briefingPage ("briefing-1", 1),
            briefingPage ("briefing-2", 2),
            briefingPage ("briefing-3", 3),
            briefingPage ("briefing-4", 4),
            briefingPage ("briefing-5", 5),
            { "header-recording", arrangeHeaderRecording },
            drawerScene ("drawer-noise", "NOISE", { { "noise", 35.0f }, { "noiseHP", 120.0f }, { "noiseLP", 9000.0f } }),
            drawerScene ("drawer-jitter", "JITTER", { { "jitter", 30.0f }, { "jitterTrans", 20.0f } }),
            drawerScene ("drawer-filter", "FILTER", { { "filterEnabled", 1.0f } }),
            { "drawer-tone", [] (OrvexProcessor& processor, OrvexEditor& editor)
              {
                  setPlain (processor, "toneAmount", 45.0f);
                  EditorTestAccess access (editor);
                  access.selectDrawer ("TONE");
                  // The cast gives null for every other kind of drawer, so just the tone drawer's
                  // meter is touched. Target and displayed value are set together, so the needle
                  // need not travel there over several ticks.
                  for (const auto& section : access.sectionDrawers())
                      if (auto* tone = dynamic_cast<ToneDrawer*> (section.drawer))
                          tone->meterTargetDb = tone->meterDisplayDb = -4.0f; // the needle a little left of 0 VU
              } },
            drawerScene ("drawer-quality", "QUALITY", {}),
            drawerScene ("drawer-stutter", "STUTTER", { { "stutterEnable", 1.0f }, { "recycleBlend", 70.0f } }),
            drawerScene ("drawer-stutter-ms", "STUTTER", { { "stutterEnable", 1.0f }, { "stutterSync", 0.0f }, { "stutterRateMs", 180.0f } }),
            { "gate-stereo", [] (OrvexProcessor& p, OrvexEditor& e) { showGateDrawer (p, e, 0, -27.4f, 1.0f); } },
            { "gate-pingpong", [] (OrvexProcessor& p, OrvexEditor& e)
              {
                  // showGateDrawer leaves this parameter alone, so the value set here is still in
                  // force in the picture. The same goes for the link, right time and auto
                  // threshold settings in the scenes below.
                  setPlain (p, "gateDelaySync", 1.0f);
                  showGateDrawer (p, e, 1, -53.0f, 0.09f);
              } },
            { "gate-dualmono", [] (OrvexProcessor& p, OrvexEditor& e)
              {
                  setPlain (p, "gateDelayLink", 0.0f);
                  setPlain (p, "gateDelayTimeR", 520.0f);
                  showGateDrawer (p, e, 2, -35.2f, 1.0f);
              } },
            { "gate-dualmono-sync", [] (OrvexProcessor& p, OrvexEditor& e)
              {
                  setPlain (p, "gateDelaySync", 1.0f);
                  setPlain (p, "gateDelayLink", 0.0f);
                  showGateDrawer (p, e, 2, -35.2f, 1.0f);
              } },
            { "gate-motion", [] (OrvexProcessor& p, OrvexEditor& e)
              {
                  setPlain (p, "gateAutoThresh", 1.0f);
                  showGateDrawer (p, e, 3, -46.0f, 0.3f);
              } },
            { "gate-fallback", [] (OrvexProcessor& p, OrvexEditor& e)
              {
                  // The rebuild comes first, so that the drawer selected by showGateDrawer is the
                  // new one.
                  EditorTestAccess (e).rebuildGateDrawer ({});
                  showGateDrawer (p, e, 2, -38.5f, 1.0f);
              } },
        };
        return all;
    }

    /** Whether a new editor meets the briefing is up to the scene. */
    void prepareBriefingFor (const Scene& scene)
    {
        // The settings file lies in the sandbox, because main redirects HOME first. Both branches
        // are needed: an earlier scene may have left the mark or removed it, and each picture
        // builds a new editor.
        if (scene.showsBriefing)
            makeBriefingSettingsOptions().getDefaultFile().deleteFile();
        else
            markBriefingSeen (briefing::caseId);
    }

    // Must run before JUCE starts and before any settings are looked up, or paths could still
    // resolve to the real home. The caller deletes the returned folder when done.
    juce::File makeSandbox()
    {
        const auto sandbox = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tharnly-snapshot", {});
        const auto home = sandbox.getChildFile ("home");
        home.getChildFile (".config").createDirectory();
        home.getChildFile (".local/share").createDirectory();
        home.getChildFile ("Music").createDirectory();
        // The final 1 replaces a value that is already set. setenv copies the text, so the
        // temporary strings may go away afterwards.
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_MUSIC_DIR", home.getChildFile ("Music").getFullPathName().toRawUTF8(), 1);
        return sandbox;
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        // JUCE's FileOutputStream opens an existing file at its end, so without this a second run
        // would append the new picture to the old one.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;
        return stream.openedOk() && png.writeImageToStream (image, stream);
    }
} // namespace

// Returns 0 when every attempted picture was written, 1 when at least one failed and 2 when the
// folder argument is missing.
int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: tharnly_snapshot <folder> [scene ...]\nscenes:";
        for (const auto& scene : scenes())
            std::cerr << " " << scene.name;
        std::cerr << "\n";
        return 2;
    }

    const auto sandbox = makeSandbox();
    int failures = 0;
    {
        // The enclosing block shuts JUCE down before the sandbox is deleted, so nothing it still
        // writes on closing can land in a folder already removed.
        juce::ScopedJuceInitialiser_GUI juce;
        // A relative path is taken from the current directory, and an absolute one is used as it
        // is.
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
        folder.createDirectory();

        juce::StringArray wanted;
        for (int i = 2; i < argc; ++i)
            wanted.add (argv[i]);

        constexpr float scales[] = { 0.5f, 1.0f, 2.0f };
        for (const auto& scene : scenes())
        {
            // No names means all scenes. Names must match exactly, including case.
            if (! wanted.isEmpty() && ! wanted.contains (scene.name))
                continue;

            for (const auto scale : scales)
            {
                prepareBriefingFor (scene);
                // A fresh processor for every picture keeps parameters and recording state from
                // leaking from one scene or scale into the next.
                OrvexProcessor processor;
                constexpr double rate = 48000.0;
                constexpr int blockSize = 512;
                processor.setRateAndBufferSizeDetails (rate, blockSize); // as a host does before preparing
                processor.prepareToPlay (rate, blockSize);
                {
                    // The inner block destroys the editor before releaseResources and before the
                    // processor itself, which the editor depends on.
                    std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditorIfNeeded());
                    auto& editor = dynamic_cast<OrvexEditor&> (*created);
                    scene.arrange (processor, editor);
                    // Asked after arrange, since it is the scene that may have opened the vault
                    // and so made the window taller.
                    const auto height = editor.isVaultOpen() ? OrvexEditor::designHeightWithVault : OrvexEditor::designHeight;
                    // The scale goes into the editor's real size, so the layout is exercised at
                    // each size; the snapshot below then takes one pixel per unit instead of
                    // enlarging a finished picture.
                    editor.setSize (juce::roundToInt ((float) OrvexEditor::designWidth * scale), juce::roundToInt ((float) height * scale));

                    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
                    const auto file = folder.getChildFile (juce::String (scene.name) + "@" + juce::String (scale) + "x.png");
                    const auto written = writePng (image, file);
                    std::cout << (written ? "wrote " : "FAILED ") << file.getFullPathName() << "\n";
                    // A failed picture is counted and the run goes on, so the remaining ones still
                    // get written.
                    failures += written ? 0 : 1;
                }
                processor.releaseResources();
            }
        }
    }

    sandbox.deleteRecursively();
    return failures == 0 ? 0 : 1;
}
