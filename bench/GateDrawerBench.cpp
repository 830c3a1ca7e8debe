// Cost of the gate drawer's painting with the software renderer: a whole paint at editor scales 1 and 2
// (over the rendering, and the painted panel used without it), and one meter tick: the timer reading a
// new meter value and the repaint of the meter area it asks for. Targets: 5 ms a whole paint, 1 ms a tick.
#include "editor/drawers/GateDrawer.h"
#include "editor/drawers/GateLayout.h"
#include "processor/OrvexProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
    using namespace tharnly;

    struct DrawerBench
    {
        explicit DrawerBench (const GateArtwork& artwork) : drawer (processor, artwork)
        {
            processor.gateMeterLevel = -31.0f;
            processor.gateMeterThreshold = -42.0f;
            processor.gateMeterGain = 0.4f;
            drawer.setBounds (0, 0, 900, 652); // the editor's canvas, in design units
            drawer.setVisible (true);
        }

        void paint (juce::Image& image, float scale, juce::Rectangle<int> area)
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            g.reduceClipRegion (area);
            drawer.paintEntireComponent (g, true);
        }

        juce::ScopedJuceInitialiser_GUI juce;
        OrvexProcessor processor;
        GateDrawer drawer;
    };

    /** Arguments: scale in percent, and 1 for the rendering or 0 for the painted panel. */
    void gateDrawerPaint (benchmark::State& state)
    {
        DrawerBench bench (state.range (1) != 0 ? GateArtwork::embedded() : GateArtwork {});
        const auto scale = (float) state.range (0) / 100.0f;
        juce::Image image (juce::Image::ARGB, juce::roundToInt (900.0f * scale), juce::roundToInt (652.0f * scale), true, juce::SoftwareImageType());
        bench.paint (image, scale, bench.drawer.getLocalBounds()); // the painted panel builds its backdrop once
        for (auto _ : state)
            bench.paint (image, scale, bench.drawer.getLocalBounds());
    }

    /** The first paint after the drawer opens, which draws the panel's unchanging layer at the scale. */
    void gateDrawerFirstPaint (benchmark::State& state)
    {
        DrawerBench bench (GateArtwork::embedded());
        const auto scale = (float) state.range (0) / 100.0f;
        juce::Image image (juce::Image::ARGB, juce::roundToInt (900.0f * scale), juce::roundToInt (652.0f * scale), true, juce::SoftwareImageType());
        for (auto _ : state)
        {
            bench.drawer.setVisible (false); // closing drops the layer
            bench.drawer.setVisible (true);
            bench.paint (image, scale, bench.drawer.getLocalBounds());
        }
    }

    void gateDrawerMeterTick (benchmark::State& state)
    {
        DrawerBench bench (GateArtwork::embedded());
        juce::Image image (juce::Image::ARGB, 900, 652, true, juce::SoftwareImageType());
        const auto meter = GateLayout::meterArea + bench.drawer.panelOrigin();
        bench.paint (image, 1.0f, bench.drawer.getLocalBounds());
        float level = -31.0f;
        for (auto _ : state)
        {
            level = level > -20.0f ? -50.0f : level + 0.7f; // a new value every tick
            bench.processor.gateMeterLevel = level;
            bench.drawer.timerCallback();
            bench.paint (image, 1.0f, meter);
        }
    }
} // namespace

BENCHMARK (gateDrawerPaint)->Name ("gateDrawer/paint")->ArgNames ({ "scalePercent", "rendering" })->Args ({ 100, 1 })->Args ({ 200, 1 })->Args ({ 100, 0 })->Args ({ 200, 0 })->Unit (benchmark::kMillisecond);
BENCHMARK (gateDrawerFirstPaint)->Name ("gateDrawer/firstPaint")->ArgName ("scalePercent")->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
BENCHMARK (gateDrawerMeterTick)->Name ("gateDrawer/meterTick")->Unit (benchmark::kMillisecond);
