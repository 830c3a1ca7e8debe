// What the audio thread publishes for the editor (peaks, the gate's meter, the host's tempo) may be anything a
// host or a fault makes of it: not a number, infinite, huge. Such values reach the editor's timer and every
// painter that shows them (the main panel's meter, the tone needle, the gate meter, the synced knobs' texts)
// without moving the layout, leaving a meter stuck, or putting "nan" in a text; sane values afterwards show
// again at once.

#include "EditorTestSupport.h"
#include "GateDrawerTestAccess.h"
#include "RepaintRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace tharnly;
using namespace tharnly::testing;

namespace
{
    /** Where every component under the editor sits, with its transform. */
    struct Placement
    {
        juce::Component* component;
        juce::Rectangle<int> bounds;
        juce::AffineTransform transform;
    };

    void collectLayout (juce::Component& component, std::vector<Placement>& layout)
    {
        layout.push_back ({ &component, component.getBounds(), component.getTransform() });
        for (auto* child : component.getChildren())
            collectLayout (*child, layout);
    }

    bool isFiniteTransform (const juce::AffineTransform& t)
    {
        for (const auto value : { t.mat00, t.mat01, t.mat02, t.mat10, t.mat11, t.mat12 })
            if (! std::isfinite (value))
                return false;
        return true;
    }

    /** A text a synced knob shows: milliseconds, or a division with N/A or with its length at a tempo a host
        may run at; never a non-number. */
    bool isSaneKnobText (const juce::String& text)
    {
        const auto lower = text.toLowerCase();
        if (text.isEmpty() || lower.contains ("nan") || lower.contains ("inf"))
            return false;
        if (text.endsWith ("N/A"))
            return true;
        if (! text.contains ("@"))
            return text.containsOnly ("0123456789. ms");

        const auto tempo = text.fromLastOccurrenceOf ("@", false, false).trim().getDoubleValue();
        const auto length = text.upToFirstOccurrenceOf ("ms", false, false).trim().fromLastOccurrenceOf (" ", false, false);
        return tempo >= 1.0 && tempo <= 9999.0 && length.containsOnly ("0123456789") && length.isNotEmpty();
    }
} // namespace

class EditorHostileValues : public PreparedEditorFixture
{
protected:
    void publish (float peak, float gateLevel, float gateThreshold, float gateGain, float tempo)
    {
        processor.inputPeak = peak;
        processor.outputPeakLeft = peak;
        processor.outputPeakRight = -peak;
        processor.gateMeterLevel = gateLevel;
        processor.gateMeterThreshold = gateThreshold;
        processor.gateMeterGain = gateGain;
        processor.hostTempo = tempo;
    }

    template <typename DrawerType>
    DrawerType& drawer (const char* tab)
    {
        for (const auto& section : access().sectionDrawers())
            if (juce::String (section.tabName) == tab)
                return dynamic_cast<DrawerType&> (*section.drawer);
        throw std::logic_error ("no such drawer");
    }

    /** One tick of every timer that reads what was published. */
    void tickAll()
    {
        access().tick();
        access().outputMeter().decay();
        drawer<ToneDrawer> ("TONE").timerCallback();
        drawer<GateDrawer> ("GATE/DELAY").timerCallback();
        drawer<StutterDrawer> ("STUTTER").timerCallback();
    }

    juce::StringArray syncedKnobTexts()
    {
        auto& stutter = drawer<StutterDrawer> ("STUTTER");
        GateDrawerTestAccess gate (drawer<GateDrawer> ("GATE/DELAY"));
        juce::StringArray texts;
        for (auto* slider : { &stutter.rateKnob.slider, &gate.knob ("TIME").slider, &gate.knob ("R TIME").slider })
            texts.add (slider->getTextFromValue (slider->getValue()));
        return texts;
    }
};

TEST_F (EditorHostileValues, ReachEveryPainterWithoutMovingTheLayoutOrStickingAMeter)
{
    // The synced knobs show the host's tempo; the gate's meter shows with the gate on.
    setPlain ("stutterSync", 1.0f);
    setPlain ("gateDelaySync", 1.0f);
    setPlain ("gateEnable", 1.0f);

    RepaintRecorder window (*editor);

    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<float>::infinity();
    constexpr auto largest = std::numeric_limits<float>::max();
    const float hostileValues[] = { nan, -nan, infinity, -infinity, largest, -largest, 1.0e30f, -1.0e30f,
                                    std::numeric_limits<float>::denorm_min(), -0.0f };

    for (const auto* tab : { "SAMPLER", "TONE", "GATE/DELAY", "STUTTER" })
    {
        // The layout with sane values: a drawer lays itself out as it shows and as its modes settle.
        access().selectDrawer (tab);
        publish (0.5f, -30.0f, -40.0f, 0.5f, 120.0f);
        for (int tick = 0; tick < 3; ++tick)
            tickAll();
        std::vector<Placement> layoutBefore;
        collectLayout (*editor, layoutBefore);

        for (const auto value : hostileValues)
        {
            SCOPED_TRACE (juce::String (tab) + " " + juce::String (value));
            publish (value, value, value, value, value);
            for (int tick = 0; tick < 3; ++tick)
                tickAll();
            window.paintPending();
            editor->createComponentSnapshot (editor->getLocalBounds()); // every painter, not only what is dirty

            // Nothing moved, and no transform holds a non-number.
            std::vector<Placement> layout;
            collectLayout (*editor, layout);
            ASSERT_EQ (layout.size(), layoutBefore.size());
            for (size_t i = 0; i < layout.size(); ++i)
            {
                EXPECT_EQ (layout[i].bounds, layoutBefore[i].bounds) << typeid (*layout[i].component).name();
                EXPECT_TRUE (isFiniteTransform (layout[i].transform)) << typeid (*layout[i].component).name();
            }

            // The readings the painters draw from are numbers within their scales.
            const auto& meter = access().outputMeter();
            EXPECT_TRUE (std::isfinite (meter.inputLevel) && std::isfinite (meter.outputLevel));
            EXPECT_TRUE (OutputMeter::litSegments (meter.inputLevel) >= 0 && OutputMeter::litSegments (meter.outputLevel) <= 16);
            const auto needle = drawer<ToneDrawer> ("TONE").meterDisplayDb;
            EXPECT_TRUE (needle >= -20.0f && needle <= 3.0f) << needle;

            GateDrawerTestAccess gate (drawer<GateDrawer> ("GATE/DELAY"));
            const auto& reading = gate.meter();
            EXPECT_TRUE (reading.levelDb >= -120.0f && reading.levelDb <= 120.0f) << reading.levelDb;
            EXPECT_TRUE (reading.thresholdDb >= -120.0f && reading.thresholdDb <= 120.0f) << reading.thresholdDb;
            if (reading.levelDb >= -15.0f) // the top of the meter's window
            {
                EXPECT_EQ (reading.litSegments(), 28) << reading.levelDb;
            }
            EXPECT_TRUE (reading.gain >= 0.0f && reading.gain <= 1.0f) << reading.gain;
            EXPECT_TRUE (reading.litSegments() >= 0 && reading.litSegments() <= 28) << reading.litSegments();
            EXPECT_TRUE (gate.heldReductionDb() >= 0.0f && gate.heldReductionDb() <= 60.0f) << gate.heldReductionDb();

            for (const auto& text : syncedKnobTexts())
                EXPECT_TRUE (isSaneKnobText (text)) << text;
        }
    }

    // Sane values afterwards show at once, and the output meter falls back to rest as from any loud peak.
    access().selectDrawer ("TONE");
    publish (largest, -30.0f, -40.0f, 0.1f, 120.0f);
    tickAll();
    publish (0.0f, -30.0f, -40.0f, 0.1f, 120.0f);
    constexpr int meterFallTicks = 60; // about two seconds of the meter's fall
    for (int tick = 0; tick < meterFallTicks; ++tick)
        tickAll();
    EXPECT_EQ (OutputMeter::litSegments (access().outputMeter().inputLevel), 0);
    EXPECT_EQ (OutputMeter::litSegments (access().outputMeter().outputLevel), 0);

    publish (0.1f, -30.0f, -40.0f, 0.1f, 120.0f); // -20 dBFS: 0 VU on the needle
    constexpr int needleTicks = 16;
    for (int tick = 0; tick < needleTicks; ++tick)
    {
        tickAll();
        processor.outputPeakLeft = 0.1f;
    }
    EXPECT_NEAR (drawer<ToneDrawer> ("TONE").meterDisplayDb, 0.0f, 0.1f);

    // The gate's readout falls from the deepest reduction it showed, 1.5 dB a tick.
    access().selectDrawer ("GATE/DELAY");
    constexpr int readoutFallTicks = 30;
    for (int tick = 0; tick < readoutFallTicks; ++tick)
        tickAll();
    GateDrawerTestAccess gate (drawer<GateDrawer> ("GATE/DELAY"));
    EXPECT_EQ (gate.meter().levelDb, -30.0f);
    EXPECT_EQ (gate.meter().thresholdDb, -40.0f);
    EXPECT_NEAR (gate.heldReductionDb(), 20.0f, 1.0e-3f);
    for (const auto& text : syncedKnobTexts())
        EXPECT_TRUE (text.contains ("@ 120") || text.contains ("@120")) << text;
}
