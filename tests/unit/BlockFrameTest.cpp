/*
 * Feeds hand-made blocks to a processor and checks the output samples together with the meter,
 * tempo and fault values it publishes through atomics. Each case builds its own processor, sets
 * parameters or a play head, calls prepareToPlay, processes, and only then reads the results. A
 * fresh processor matters because a peak or fault flag left by an earlier case could decide a
 * later one.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

using tharnly::OrvexProcessor;
using namespace tharnly::testing;

TEST (BlockFrame, EmptyBlocksChangeNothing)
{
    OrvexProcessor processor;
    processor.prepareToPlay (44100.0, 64);
    juce::MidiBuffer midi;

    // A block can be empty in two ways: channels without samples, or a sample count without
    // channels.
    juce::AudioBuffer<float> noSamples (2, 0);
    processor.processBlock (noSamples, midi);
    juce::AudioBuffer<float> noChannels (0, 64);
    processor.processBlock (noChannels, midi);

    EXPECT_EQ (processor.inputPeak.load(), 0.0f);
    EXPECT_EQ (processor.outputPeakLeft.load(), 0.0f);
    EXPECT_FALSE (processor.faultFlag.load());
}

TEST (BlockFrame, MonoBlockPublishesItsPeakOnBothOutputMeters)
{
    OrvexProcessor processor;
    setParameter (processor, "mix", 0.0f);
    processor.prepareToPlay (44100.0, 4096);

    auto signal = impulseSignal (1, 4096, 0);
    signal.applyGain (0.5f);
    // A single block lets the impulse enter and, after the latency, leave within one call, so the
    // input and output meters describe the same signal.
    processInBlocks (processor, signal, 4096);

    EXPECT_FLOAT_EQ (processor.inputPeak.load(), 0.5f);
    EXPECT_GT (processor.outputPeakLeft.load(), 0.4f);
    EXPECT_EQ (processor.outputPeakRight.load(), processor.outputPeakLeft.load());
}

TEST (BlockFrame, NonFiniteInputIsCaughtAndFlagged)
{
    OrvexProcessor processor;
    processor.prepareToPlay (44100.0, 256);

    juce::AudioBuffer<float> signal (2, 2048);
    for (int i = 0; i < signal.getNumSamples(); ++i)
    {
        signal.setSample (0, i, 0.25f * std::sin (0.05f * (float) i));
        signal.setSample (1, i, 0.25f * std::cos (0.05f * (float) i));
    }
    // With blocks of 256, sample 300 falls in the second block and 700 in the third, so each bad
    // value hits a different channel and block, and five clean blocks follow.
    signal.setSample (0, 300, std::numeric_limits<float>::quiet_NaN());
    signal.setSample (1, 700, std::numeric_limits<float>::infinity());

    processInBlocks (processor, signal, 256);
    EXPECT_TRUE (allFinite (signal));
    EXPECT_LE (signal.getMagnitude (0, signal.getNumSamples()), 1.0f);
    EXPECT_TRUE (processor.faultFlag.load());
}

TEST (BlockFrame, NonFiniteParameterValuesNeverReachTheChain)
{
    OrvexProcessor processor;
    processor.prepareToPlay (44100.0, 128);

    // A NaN can arrive through a saved state or automation: every raw value at once is the worst case.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            processor.apvts.getRawParameterValue (ranged->getParameterID())->store (std::numeric_limits<float>::quiet_NaN());

    juce::AudioBuffer<float> signal (2, 4096);
    for (int i = 0; i < signal.getNumSamples(); ++i)
        for (int channel = 0; channel < 2; ++channel)
            signal.setSample (channel, i, 0.3f * std::sin (0.01f * (float) i));

    processInBlocks (processor, signal, 128);
    EXPECT_TRUE (allFinite (signal));
    // Bad audio raises the flag in the test above; bad parameter values must be replaced without
    // raising it.
    EXPECT_FALSE (processor.faultFlag.load());
}

TEST (BlockFrame, HostTempoIsPublishedOnlyWhenTheHostGivesOne)
{
    const struct
    {
        bool hasPosition;
        std::optional<double> bpm;
        // Expected hostTempo, where 0 means no usable tempo: 0.05 is refused and 10 accepted.
        float published;
    } cases[] = {
        { false, std::nullopt, 0.0f },
        { true, std::nullopt, 0.0f },
        { true, 0.05, 0.0f },
        { true, 10.0, 10.0f },
        { true, 140.0, 140.0f },
    };

    for (const auto& c : cases)
    {
        OrvexProcessor processor;
        FakePlayHead playHead;
        playHead.hasPosition = c.hasPosition;
        playHead.bpm = c.bpm;
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (44100.0, 64);

        juce::AudioBuffer<float> signal (2, 64);
        signal.clear();
        processInBlocks (processor, signal, 64);
        EXPECT_FLOAT_EQ (processor.hostTempo.load(), c.published);
        // playHead is declared after the processor and so destroyed first; detaching it keeps the
        // processor from holding a dangling pointer.
        processor.setPlayHead (nullptr);
    }
}

TEST (BlockFrame, LongerBlocksThanAnnouncedAreStillProcessed)
{
    OrvexProcessor processor;
    setParameter (processor, "mix", 0.0f);
    processor.prepareToPlay (44100.0, 32);

    // One block is 625 times the announced 32 samples, yet the impulse from sample 0 must still
    // peak exactly at the reported latency.
    auto signal = impulseSignal (2, 20000, 0);
    processInBlocks (processor, signal, 20000);
    EXPECT_EQ (peakIndex (signal, 0), processor.getLatencySamples());
    EXPECT_TRUE (allFinite (signal));
}
