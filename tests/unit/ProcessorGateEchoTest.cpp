#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

using tharnly::OrvexProcessor;

namespace
{
    using tharnly::testing::FakePlayHead;
    using tharnly::testing::setParameter;

    constexpr double fs = 44100.0;
    constexpr int blockSize = 512;

    /** Takes the wobbling and level-chasing stages out of the way, so timing and levels can be read. */
    void steadyChain (OrvexProcessor& processor)
    {
        setParameter (processor, "jitter", 0.0f);
        setParameter (processor, "machineDrift", 0.0f);
        setParameter (processor, "autoGain", 0.0f);
        setParameter (processor, "noise", 0.0f);
    }

    /** Processes a signal on both channels in blocks and returns the left output. */
    std::vector<float> process (OrvexProcessor& processor, const std::vector<float>& input)
    {
        juce::AudioBuffer<float> signal (2, (int) input.size());
        for (int channel = 0; channel < 2; ++channel)
            signal.copyFrom (channel, 0, input.data(), (int) input.size());
        tharnly::testing::processInBlocks (processor, signal, blockSize);
        const auto* left = signal.getReadPointer (0);
        return { left, left + input.size() };
    }

    size_t loudest (const std::vector<float>& y, size_t from, size_t to)
    {
        auto peak = from;
        for (auto i = from; i < to; ++i)
            if (std::abs (y[i]) > std::abs (y[peak]))
                peak = i;
        return peak;
    }
} // namespace

// The echo's synced length comes from the host's tempo, 120 bpm when the host gives none, and never
// from less than 20 bpm; the host tempo is published as given (0 when absent).
TEST (ProcessorGateEcho, SyncedEchoFollowsTheHostTempo)
{
    struct Case
    {
        std::optional<double> bpm;
        int division;
        int expectedSpacing;
        float expectedHostTempo;
    };
    const Case cases[] = {
        { 150.0, 7, 17640, 150.0f },   // 1/4 at 150 bpm: 400 ms
        { std::nullopt, 7, 22050, 0.0f }, // no tempo: 120 bpm, 500 ms
        { 0.05, 4, 11025, 0.0f },      // a tempo of 0.1 bpm or less counts as none: 1/8 at 120 bpm
        { 10.0, 1, 33075, 10.0f },     // 1/16 at 10 bpm plays at 20 bpm: 750 ms
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expectedSpacing);
        OrvexProcessor processor;
        FakePlayHead playHead;
        playHead.bpm = c.bpm;
        processor.setPlayHead (&playHead);
        steadyChain (processor);
        setParameter (processor, "gateDelayEnable", 1.0f);
        setParameter (processor, "gateDelayMode", 3.0f); // Modern: one clean tap, no modulation
        setParameter (processor, "gateDelayRouting", 0.0f);
        setParameter (processor, "gateDelaySync", 1.0f);
        setParameter (processor, "gateDelayDivision", (float) c.division);
        setParameter (processor, "gateDelayFeedback", 0.0f);
        setParameter (processor, "gateDelayMix", 100.0f);
        setParameter (processor, "gateDelayWidth", 0.0f);
        processor.prepareToPlay (fs, blockSize);

        // The impulse comes once the chain has settled after preparation.
        constexpr size_t impulseAt = 4096;
        const auto latency = (size_t) processor.getLatencySamples();
        std::vector<float> input (impulseAt + latency + (size_t) c.expectedSpacing + 8192, 0.0f);
        input[impulseAt] = 0.5f;
        const auto y = process (processor, input);

        const auto half = impulseAt + latency + (size_t) c.expectedSpacing / 2;
        const auto direct = loudest (y, 0, half);
        const auto repeat = loudest (y, half, y.size());
        EXPECT_NEAR ((double) (repeat - direct), c.expectedSpacing, 2.0);
        EXPECT_GT (std::abs (y[repeat]), 0.5f * std::abs (y[direct]));
        EXPECT_FLOAT_EQ (processor.hostTempo.load(), c.expectedHostTempo);
        processor.setPlayHead (nullptr);
    }
}

// A gate with its threshold above a quiet programme closes it to the floor and publishes what it sees.
// The noise source with the noise bed at 0 falls back to the input, and turns the automatic threshold off.
TEST (ProcessorGateEcho, GateClosesAQuietInputAndPublishesItsMeters)
{
    struct Case
    {
        const char* name;
        float source;
        float autoThreshold;
        float threshold;
        float expectedThreshold;
        float expectedGain;
    };
    const Case cases[] = {
        { "input tap", 0.0f, 0.0f, -30.0f, -30.0f, 0.001f },
        { "noise tap without noise", 4.0f, 0.0f, -30.0f, -30.0f, 0.001f },
        { "noise tap ignores the automatic threshold", 4.0f, 1.0f, -80.0f, -80.0f, 1.0f },
    };

    // A 1 kHz tone peaking at -50 dBFS.
    constexpr float peak = 0.00316228f;
    std::vector<float> input ((size_t) fs);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = peak * std::sin (6.2831853f * 1000.0f * (float) i / (float) fs);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OrvexProcessor processor;
        steadyChain (processor);
        setParameter (processor, "gateDetectorSource", c.source);
        setParameter (processor, "gateAutoThresh", c.autoThreshold);
        setParameter (processor, "gateThreshold", c.threshold);
        setParameter (processor, "gateRange", 60.0f);
        processor.prepareToPlay (fs, blockSize);

        const auto y = process (processor, input);
        EXPECT_NEAR (processor.gateMeterLevel.load(), -50.0f, 0.5f);
        EXPECT_FLOAT_EQ (processor.gateMeterThreshold.load(), c.expectedThreshold);
        EXPECT_NEAR (processor.gateMeterGain.load(), c.expectedGain, 1.0e-5f);

        if (c.expectedGain < 1.0f)
        {
            float tail = 0.0f;
            for (auto i = y.size() - 4410; i < y.size(); ++i)
                tail = std::max (tail, std::abs (y[i]));
            EXPECT_LT (tail, peak * 0.01f) << "60 dB of range on the gated tone";

            // Listen plays half the detector in place of the gated signal.
            setParameter (processor, "gateDetectorListen", 1.0f);
            const auto heard = process (processor, input);
            float listened = 0.0f;
            for (auto i = heard.size() - 4410; i < heard.size(); ++i)
                listened = std::max (listened, std::abs (heard[i]));
            EXPECT_NEAR (listened, 0.5f * peak, 0.05f * peak);
        }
    }
}

// With a sidechain on, the gate stops acting on the signal; the noise sidechain makes it open and close
// the noise bed instead. The noise tap lets the gate hear the bed itself.
TEST (ProcessorGateEcho, SidechainsMoveTheGateOntoTheNoiseBed)
{
    struct Case
    {
        const char* name;
        bool gateOn;
        float noiseSidechain, jitterSidechain, source;
        float lowestRatio, highestRatio; // noise left in the silent part, against the gate switched off
    };
    const Case cases[] = {
        { "gate off", false, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f },
        { "gate on the signal", true, 0.0f, 0.0f, 0.0f, 0.0f, 0.01f },
        { "noise sidechain", true, 1.0f, 0.0f, 0.0f, 0.0f, 0.01f },
        { "jitter sidechain only", true, 0.0f, 1.0f, 0.0f, 0.99f, 1.01f },
        { "noise tap keeps the gate open", true, 1.0f, 0.0f, 4.0f, 0.99f, 1.01f },
    };

    // Half a second of a -20 dBFS tone opens the gate, then silence lets it close.
    std::vector<float> input ((size_t) (2 * fs), 0.0f);
    for (size_t i = 0; i < (size_t) (fs / 2); ++i)
        input[i] = 0.1f * std::sin (6.2831853f * 1000.0f * (float) i / (float) fs);

    double referenceRms = 0.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OrvexProcessor processor;
        steadyChain (processor);
        setParameter (processor, "noise", 100.0f);
        setParameter (processor, "noiseType", 0.0f);
        setParameter (processor, "gateEnable", c.gateOn ? 1.0f : 0.0f);
        setParameter (processor, "gateThreshold", -40.0f);
        setParameter (processor, "gateNoiseSC", c.noiseSidechain);
        setParameter (processor, "gateJitterSC", c.jitterSidechain);
        setParameter (processor, "gateDetectorSource", c.source);
        processor.prepareToPlay (fs, blockSize);

        const auto y = process (processor, input);
        double sum = 0.0;
        const auto from = y.size() - (size_t) (fs / 2);
        for (auto i = from; i < y.size(); ++i)
            sum += (double) y[i] * y[i];
        const auto rms = std::sqrt (sum / (double) (y.size() - from));
        if (referenceRms == 0.0)
        {
            referenceRms = rms;
            ASSERT_GT (rms, 0.001) << "the noise bed is heard";
        }
        EXPECT_GE (rms / referenceRms, c.lowestRatio);
        EXPECT_LE (rms / referenceRms, c.highestRatio);
        if (c.source == 4.0f)
        {
            EXPECT_GT (processor.gateMeterLevel.load(), -20.0f) << "the gate hears the bed at full scale";
            EXPECT_FLOAT_EQ (processor.gateMeterGain.load(), 1.0f);
        }
    }
}
