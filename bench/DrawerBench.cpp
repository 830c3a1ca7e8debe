// Cost of painting the section drawers with the software renderer: each drawer whole (fill, panel picture,
// controls) at editor scales 1 and 2 while it shows ("paint"), the first paint after a tab opens it, which
// renders its backdrop again ("open"), and one tick of the tone drawer's timer with the needle moving, which
// repaints only the meter window.
// Targets: a whole drawer within 5 ms at scale 1, a needle tick within 1 ms.
#include "editor/drawers/FilterDrawer.h"
#include "editor/drawers/JitterDrawer.h"
#include "editor/drawers/NoiseDrawer.h"
#include "editor/drawers/QualityDrawer.h"
#include "editor/drawers/StutterDrawer.h"
#include "editor/drawers/ToneDrawer.h"
#include "processor/OrvexProcessor.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace
{
    using namespace tharnly;

    constexpr int canvasWidth = 900, canvasHeight = 652;

    using DrawerMaker = std::function<std::unique_ptr<DrawerFrame> (OrvexProcessor&)>;

    void paintInto (juce::Image& image, DrawerFrame& drawer, float scale, juce::Rectangle<int> clip)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (clip);
        drawer.paintEntireComponent (g, true);
    }

    /** A whole paint of a drawer that is showing; with `opening`, the drawer was hidden just before, so the
        paint first renders its backdrop (fill and panel picture) again, as when a tab opens it. */
    void paintWholeDrawer (benchmark::State& state, const DrawerMaker& make, float scale, bool opening)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        OrvexProcessor processor;
        auto drawer = make (processor);
        drawer->setBounds (0, 0, canvasWidth, canvasHeight);
        drawer->setVisible (true);
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) canvasWidth * scale), juce::roundToInt ((float) canvasHeight * scale), true);
        paintInto (image, *drawer, scale, drawer->getLocalBounds()); // decodes the picture once, as the first open does

        for (auto _ : state)
        {
            if (opening)
            {
                drawer->setVisible (false);
                drawer->setVisible (true);
            }
            paintInto (image, *drawer, scale, drawer->getLocalBounds());
            benchmark::DoNotOptimize (image.getPixelAt (0, 0));
        }
    }

    /** One timer tick with the needle swinging between its stops, then the repaint it asks for. */
    void toneNeedleTick (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        OrvexProcessor processor;
        ToneDrawer tone (processor.apvts);
        tone.setBounds (0, 0, canvasWidth, canvasHeight);
        tone.setVisible (true);
        juce::Image image (juce::Image::ARGB, canvasWidth, canvasHeight, true);
        paintInto (image, tone, 1.0f, tone.getLocalBounds());

        constexpr int ticksPerSwing = 12; // long enough to cross the scale both ways
        int tick = 0;
        for (auto _ : state)
        {
            tone.meterTargetDb = (tick++ / ticksPerSwing) % 2 == 0 ? 3.0f : -20.0f;
            tone.timerCallback();
            paintInto (image, tone, 1.0f, tone.meterWindow());
            benchmark::DoNotOptimize (image.getPixelAt (tone.meterWindow().getX(), tone.meterWindow().getY()));
        }
    }

    template <typename Drawer>
    DrawerMaker makerOf()
    {
        return [] (OrvexProcessor& processor) -> std::unique_ptr<DrawerFrame>
        {
            if constexpr (std::is_same_v<Drawer, StutterDrawer>)
                return std::make_unique<Drawer> (processor);
            else
                return std::make_unique<Drawer> (processor.apvts);
        };
    }

    const bool registered = []
    {
        const std::pair<const char*, DrawerMaker> drawers[] = { { "noise", makerOf<NoiseDrawer>() },     { "jitter", makerOf<JitterDrawer>() },
                                                                { "filter", makerOf<FilterDrawer>() },   { "tone", makerOf<ToneDrawer>() },
                                                                { "quality", makerOf<QualityDrawer>() }, { "stutter", makerOf<StutterDrawer>() } };
        for (const auto opening : { false, true })
            for (const auto& [name, make] : drawers)
                for (const auto scale : { 1.0f, 2.0f })
                    benchmark::RegisterBenchmark ((juce::String (opening ? "drawer/open/" : "drawer/paint/") + name + "/" + juce::String ((int) scale) + "x").toRawUTF8(),
                                                  [make = make, scale, opening] (benchmark::State& state) { paintWholeDrawer (state, make, scale, opening); })
                        ->Unit (benchmark::kMillisecond);
        benchmark::RegisterBenchmark ("drawer/toneNeedleTick", toneNeedleTick)->Unit (benchmark::kMicrosecond);
        return true;
    }();
} // namespace
