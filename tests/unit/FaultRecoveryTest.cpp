#include "ProcessorTestSupport.h"
#include "processor/dsp/FaultGuard.h"

#include <gtest/gtest.h>

#include <limits>

using tharnly::FaultGuard;
using tharnly::OrvexProcessor;
using tharnly::testing::setParameter;

namespace
{
    constexpr double rate = 44100.0;

    /** Declares one fault at the given second and returns the mute it armed, in samples. */
    int faultAt (FaultGuard& guard, double seconds)
    {
        guard.faultCounter.fetch_add (1);
        EXPECT_TRUE (guard.decide (guard.faultCounter.load() - 1, false, (int64_t) (seconds * rate), rate));
        return guard.muteCountdown;
    }
} // namespace

TEST (FaultRecovery, MuteLengthEscalatesForFaultsCloserThanOneAndAHalfSeconds)
{
    FaultGuard guard;
    guard.prepare();

    // 60 ms is 2646 samples at 44.1 kHz.
    EXPECT_EQ (faultAt (guard, 1.0), 2646);
    EXPECT_EQ (faultAt (guard, 2.0), 2 * 2646);
    EXPECT_EQ (faultAt (guard, 3.0), 3 * 2646);
    EXPECT_EQ (faultAt (guard, 5.0), 2646);

    // Rapid faults stop escalating at eight times the base length.
    for (int k = 1; k <= 12; ++k)
        faultAt (guard, 5.0 + 0.1 * k);
    EXPECT_EQ (guard.faultEscalation, FaultGuard::maxEscalation);
    EXPECT_EQ (guard.muteCountdown, 8 * 2646);

    // Each source of a fault counts; a clean block declares nothing and leaves the mute alone.
    FaultGuard fresh;
    fresh.prepare();
    EXPECT_FALSE (fresh.decide (0, false, 1000, rate));
    EXPECT_TRUE (fresh.decide (0, true, 2000, rate));
    fresh.outputFault.store (true);
    EXPECT_TRUE (fresh.decide (0, false, 3000, rate));
    EXPECT_FALSE (fresh.outputFault.load());
}

TEST (FaultRecovery, MuteRampsOutInTwoMillisecondsAndBackInEight)
{
    FaultGuard guard;
    guard.prepare();
    faultAt (guard, 0.01);

    juce::AudioBuffer<float> buffer (2, 4000);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, buffer.getNumSamples());

    // Blocks of 441 samples, so the mute and ramps cross block boundaries.
    for (int start = 0; start < buffer.getNumSamples(); start += 441)
    {
        const auto n = juce::jmin (441, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start, n);
        guard.applyMute (view, 2, n, rate);
    }

    const auto down = 1.0f / 88.2f, up = 1.0f / 352.8f;
    for (int c = 0; c < 2; ++c)
    {
        const auto* x = buffer.getReadPointer (c);
        EXPECT_NEAR (x[0], 1.0f - down, 1.0e-5f);
        EXPECT_GT (x[87], 0.0f);
        for (int i = 88; i < 2646; ++i)
            ASSERT_EQ (x[i], 0.0f) << "sample " << i;
        EXPECT_NEAR (x[2646], up, 1.0e-5f);
        EXPECT_NEAR (x[2646 + 200], 201.0f * up, 1.0e-4f);
        EXPECT_EQ (x[2646 + 353], 1.0f);
    }
    EXPECT_EQ (guard.rampGain, 1.0f);
}

TEST (FaultRecovery, NonFiniteInputIsMutedFlaggedAndNeverEscapes)
{
    struct Case
    {
        float value;
        bool fault;
    };
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    for (const auto& c : { Case { nan, true }, Case { inf, true }, Case { -inf, true }, Case { 1.0e30f, false } })
    {
        OrvexProcessor processor;
        setParameter (processor, "autoGain", 0.0f);
        processor.prepareToPlay (rate, 512);

        juce::MidiBuffer midi;
        juce::AudioBuffer<float> buffer (2, 512);
        int64_t phase = 0;
        auto nextBlock = [&]
        {
            for (int i = 0; i < 512; ++i, ++phase)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, 0.3f * (float) std::sin (0.05 * (double) phase + ch));
        };

        // One second of signal, then a block with the bad sample, then more signal.
        for (int b = 0; b < 86; ++b)
        {
            nextBlock();
            processor.processBlock (buffer, midi);
        }
        ASSERT_FALSE (processor.faultFlag.exchange (false));

        std::vector<float> after;
        for (int b = 0; b < 10; ++b)
        {
            nextBlock();
            if (b == 0)
                buffer.setSample (0, 100, c.value);
            processor.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                {
                    const auto x = buffer.getSample (ch, i);
                    ASSERT_TRUE (std::isfinite (x)) << c.value;
                    ASSERT_LE (std::abs (x), 0.945f) << c.value;
                }
            after.insert (after.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
        }

        EXPECT_EQ (processor.faultFlag.exchange (false), c.fault) << c.value;
        if (! c.fault)
            continue;

        // Silent from 2 ms after the faulty block's start for the 60 ms mute, then the signal returns.
        for (size_t i = 88; i < 2646; ++i)
            ASSERT_EQ (after[i], 0.0f) << c.value << " sample " << i;
        float returned = 0.0f;
        for (size_t i = 2646; i < 2646 + 1500; ++i)
            returned = juce::jmax (returned, std::abs (after[i]));
        EXPECT_GT (returned, 0.01f) << c.value;
    }
}

TEST (FaultRecovery, ChainStatesThatOutlastTheirInputAreNamed)
{
    struct Case
    {
        std::vector<std::pair<const char*, float>> settings;
        bool echo, stutter, varispeed;
    };
    const std::vector<Case> cases {
        { {}, false, false, false },
        { { { "stutterEnable", 1.0f } }, false, true, false },
        { { { "samplerSpeed", -12.0f } }, false, false, true },
        { { { "samplerSpeed", 12.0f } }, false, false, true },
        { { { "gateDelayEnable", 1.0f }, { "gateDelayMix", 40.0f }, { "gateDelayFeedback", 60.0f } }, true, false, false },
        { { { "gateDelayEnable", 1.0f }, { "gateDelayMix", 40.0f }, { "gateDelayFeedback", 0.0f } }, true, false, false },
        { { { "gateDelayEnable", 0.0f }, { "gateDelayMix", 40.0f }, { "gateDelayFeedback", 60.0f } }, false, false, false },
    };

    for (const auto& c : cases)
    {
        OrvexProcessor processor;
        processor.prepareToPlay (rate, 256);
        for (const auto& [id, value] : c.settings)
            setParameter (processor, id, value);

        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);

        const auto sustain = processor.getOutputSustain();
        const auto* first = c.settings.empty() ? "defaults" : c.settings.front().first;
        EXPECT_EQ (sustain.echoRepeating, c.echo) << first;
        EXPECT_EQ (sustain.stutterLooping, c.stutter) << first;
        EXPECT_EQ (sustain.varispeedReplaying, c.varispeed) << first;
    }
}

// After a loud input stops, the chain may go on playing it for as long as it holds it: its latency (with a
// fixed 512-sample part that outweighs 60 ms at low rates), a pitch shift reading up to half a window
// further back, drift and jitter, and whatever the stutter, varispeed or echo replays. None of that is a runaway.
TEST (FaultRecovery, ReplayedInputAfterTheInputStopsIsNotARunaway)
{
    struct Case
    {
        std::vector<std::pair<const char*, float>> settings;
        double sampleRate = rate;
        int blockSize = 512;
    };
    const std::vector<Case> cases {
        { { { "stutterEnable", 1.0f } } },
        { { { "samplerSpeed", -12.0f } } },
        { { { "samplerSpeed", 12.0f } } },
        { { { "samplerSpeed", 5.0f } } },
        // A plain echo without feedback still plays a second of past input after it stops.
        { { { "gateDelayEnable", 1.0f }, { "gateDelayMix", 100.0f }, { "gateDelayFeedback", 0.0f }, { "gateDelayTime", 1000.0f } } },
        // Pitch down an octave, driven hard and lifted, in short blocks.
        { { { "modernPitch", -12.0f }, { "drive", 12.0f }, { "output", 6.0f } }, rate, 64 },
        { { { "modernPitch", -12.0f }, { "drive", 12.0f }, { "output", 6.0f }, { "machineDrift", 100.0f }, { "jitter", 100.0f } }, 48000.0, 64 },
        // Only the latency, at rates where it is longer than 60 ms.
        { { { "drive", 12.0f } }, 8000.0, 64 },
        { { { "drive", 12.0f } }, 22050.0, 64 },
        { { { "modernPitch", -12.0f }, { "drive", 12.0f } }, 32000.0, 64 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.settings.front().first) + " at " + juce::String (c.sampleRate) + " Hz, blocks of " + juce::String (c.blockSize));
        OrvexProcessor processor;
        for (const auto& [id, value] : c.settings)
            setParameter (processor, id, value);
        // The gate would close on the silence and hide the tail.
        setParameter (processor, "gateEnable", 0.0f);
        processor.prepareToPlay (c.sampleRate, c.blockSize);

        juce::MidiBuffer midi;
        juce::AudioBuffer<float> buffer (2, c.blockSize);
        const auto second = (int64_t) c.sampleRate;
        for (int64_t start = 0; start < 2 * second; start += c.blockSize)
        {
            // A loud square for a second, then silence for a second.
            for (int i = 0; i < c.blockSize; ++i)
            {
                const auto n = start + i;
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, n < second ? ((n / 100) % 2 == 0 ? 0.8f : -0.8f) : 0.0f);
            }
            processor.processBlock (buffer, midi);
            ASSERT_FALSE (processor.faultFlag.load()) << "at sample " << start;
        }
    }
}
