#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

using tharnly::OrvexProcessor;
using namespace tharnly::testing;

namespace
{
    struct LatencyListener : juce::AudioProcessorListener
    {
        int latencyChanges = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.latencyChanged)
                ++latencyChanges;
        }
    };
} // namespace

TEST (Preparation, LatencyPerSampleRate)
{
    const struct
    {
        double sampleRate;
        int latency;
    } cases[] = { { 44100.0, 1905 }, { 48000.0, 2028 }, { 88200.0, 3294 }, { 96000.0, 3540 } };

    for (const auto& c : cases)
    {
        // Known from construction at the rate JUCE's client prepares at when the host has set none.
        OrvexProcessor processor;
        EXPECT_EQ (processor.getLatencySamples(), 1905);
        processor.prepareToPlay (c.sampleRate, 512);
        EXPECT_EQ (processor.getLatencySamples(), c.latency) << c.sampleRate;
    }
}

// A host that activates before it sets its rate (JUCE's client then prepares at 44.1 kHz) hears of no latency
// change before it loads the project's state; a host that then sets its own rate hears of one.
TEST (Preparation, PreparingAgainAtTheSameRateReportsNoLatencyChange)
{
    OrvexProcessor processor;
    LatencyListener listener;
    processor.addListener (&listener);

    processor.prepareToPlay (44100.0, 1024);
    EXPECT_EQ (listener.latencyChanges, 0);
    processor.prepareToPlay (44100.0, 256);
    EXPECT_EQ (listener.latencyChanges, 0);
    processor.prepareToPlay (48000.0, 256);
    EXPECT_EQ (listener.latencyChanges, 1);
    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (listener.latencyChanges, 1);

    processor.removeListener (&listener);
}

TEST (Preparation, UnusableSampleRateLeavesTheProcessorUnpreparedAndPassingAudio)
{
    for (const auto rate : { 0.0, -44100.0, 999.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        OrvexProcessor processor;
        processor.prepareToPlay (rate, 512);
        EXPECT_FALSE (processor.isPrepared()) << rate;

        auto signal = impulseSignal (2, 64, 3);
        processInBlocks (processor, signal, 64);
        EXPECT_EQ (signal.getSample (0, 3), 1.0f) << rate;
        EXPECT_EQ (signal.getSample (1, 3), 1.0f) << rate;
    }
}

TEST (Bypass, DelaysTheFirstTwoChannelsByExactlyTheLatency)
{
    for (const auto blockSize : { 512, 100, 7 })
    {
        OrvexProcessor processor;
        processor.prepareToPlay (44100.0, blockSize);
        const auto latency = processor.getLatencySamples();
        ASSERT_EQ (latency, 1905);

        auto signal = impulseSignal (3, 4096, 0);
        processInBlocks (processor, signal, blockSize, true);

        EXPECT_EQ (peakIndex (signal, 0), latency) << blockSize;
        EXPECT_EQ (peakIndex (signal, 1), latency) << blockSize;
        EXPECT_FLOAT_EQ (signal.getSample (0, latency), 1.0f);
        // A third channel is not the plug-in's: it passes unchanged.
        EXPECT_FLOAT_EQ (signal.getSample (2, 0), 1.0f);
    }
}

TEST (Bypass, BeforePreparationTheBlockPassesUnchanged)
{
    OrvexProcessor processor;
    auto signal = impulseSignal (2, 32, 5);
    processInBlocks (processor, signal, 32, true);
    EXPECT_EQ (signal.getSample (0, 5), 1.0f);
}

TEST (Bypass, EngagingBypassContinuesFromTheCurrentInputNotOldAudio)
{
    OrvexProcessor processor;
    processor.prepareToPlay (44100.0, 256);
    const auto latency = processor.getLatencySamples();

    // An earlier bypassed stretch leaves a loud impulse in the bypass ring...
    auto old = impulseSignal (2, 256, 10);
    processInBlocks (processor, old, 256, true);

    // ...then a long stretch of processed silence...
    juce::AudioBuffer<float> silence (2, 8192);
    silence.clear();
    processInBlocks (processor, silence, 256);

    // ...so engaging bypass again must play that silence, not the old impulse.
    juce::AudioBuffer<float> afterwards (2, latency + 256);
    afterwards.clear();
    processInBlocks (processor, afterwards, 256, true);
    EXPECT_EQ (afterwards.getMagnitude (0, afterwards.getNumSamples()), 0.0f);
}

TEST (Bypass, ProcessedAndBypassedSignalsLineUpAtMixZero)
{
    OrvexProcessor processor;
    setParameter (processor, "mix", 0.0f);
    // The dry path follows the drift's wobble; without drift it lies exactly one latency behind.
    setParameter (processor, "machineDrift", 0.0f);
    processor.prepareToPlay (48000.0, 128);
    const auto latency = processor.getLatencySamples();

    auto processed = impulseSignal (2, 4096, 0);
    processInBlocks (processor, processed, 128);
    EXPECT_EQ (peakIndex (processed, 0), latency);
    EXPECT_EQ (peakIndex (processed, 1), latency);
}

TEST (Preparation, AbsurdAnnouncedBlockSizesAreClampedNotOverflowed)
{
    for (const auto announced : { std::numeric_limits<int>::max(), -5 })
    {
        OrvexProcessor processor;
        processor.prepareToPlay (44100.0, announced);
        EXPECT_TRUE (processor.isPrepared()) << announced;

        auto signal = impulseSignal (2, 512, 0);
        processInBlocks (processor, signal, 512);
        EXPECT_TRUE (allFinite (signal)) << announced;
    }
}
