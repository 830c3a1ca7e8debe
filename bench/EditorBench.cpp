// The editor's cost on the message thread: whole paints of the window (software renderer) and the timer
// tick, idle and with the meter moving. Targets: a whole paint within 5 ms at scale 1 and 15 ms at scale 2;
// an idle editor under 1 % of one core.
#include "EditorTestAccess.h"
#include "processor/OrvexProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
    using namespace tharnly;

    constexpr double editorTickMs = 66.0;

    struct OpenEditor
    {
        OpenEditor()
        {
            processor.prepareToPlay (48000.0, 512);
            editor.reset (dynamic_cast<OrvexEditor*> (processor.createEditorIfNeeded()));

            // On a machine whose user has not been briefed the briefing would cover the window: the panel is measured.
            if (auto* briefing = EditorTestAccess (*editor).briefing())
                briefing->setVisible (false);
        }

        ~OpenEditor() { editor.reset(); }

        juce::ScopedJuceInitialiser_GUI juce;
        OrvexProcessor processor;
        std::unique_ptr<OrvexEditor> editor;
    };

    void paintWholeEditor (benchmark::State& state)
    {
        OpenEditor open;
        const auto scale = (float) state.range (0) / 100.0f;
        open.editor->setSize (juce::roundToInt (900.0f * scale), juce::roundToInt (652.0f * scale));
        juce::Image image (juce::Image::ARGB, open.editor->getWidth(), open.editor->getHeight(), true, juce::SoftwareImageType());

        for (auto _ : state)
        {
            juce::Graphics g (image);
            open.editor->paintEntireComponent (g, true);
            benchmark::DoNotOptimize (image.getPixelData());
        }
    }

    void timerTick (benchmark::State& state)
    {
        OpenEditor open;
        EditorTestAccess access (*open.editor);
        const auto meterMoving = state.range (0) != 0;
        auto& meter = access.outputMeter();
        juce::Image meterImage (juce::Image::ARGB, meter.getWidth(), meter.getHeight(), true, juce::SoftwareImageType());

        const auto started = juce::Time::getMillisecondCounterHiRes();
        for (auto _ : state)
        {
            if (meterMoving)
            {
                open.processor.outputPeakLeft = 0.7f;
                open.processor.inputPeak = 0.5f;
            }
            access.tick();
            access.speedDisplay().refresh();
            access.pitchDisplay().refresh();
            meter.decay();
            if (meterMoving)
            {
                // A moving meter repaints itself at every one of its ticks.
                juce::Graphics g (meterImage);
                meter.paintEntireComponent (g, true);
            }
        }
        // The time of one tick over the tick period, in percent of one core.
        const auto msPerTick = (juce::Time::getMillisecondCounterHiRes() - started) / (double) juce::jmax<benchmark::IterationCount> (1, state.iterations());
        state.counters["core_percent"] = msPerTick / editorTickMs * 100.0;
    }
} // namespace

BENCHMARK (paintWholeEditor)->Name ("editor/paint/scale_x100")->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
BENCHMARK (timerTick)->Name ("editor/tick/meterMoving")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
