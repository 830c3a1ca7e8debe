// The audio callbacks under RealtimeSanitizer. processBlock and processBlockBypassed are nonblocking, so in
// this build any allocation, lock, sleep or I/O made while one of them runs aborts the test with a report
// naming the call. The scenarios drive them the way hosts do, at every rate and block pattern, with
// everything that changes settings (automation, programs, state, preparation, the vault's buttons) done
// on this thread between blocks, as the host's other threads would.
#include "ProcessorTestSupport.h"
#include "VaultTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

using tharnly::OrvexProcessor;
using namespace tharnly::testing;

namespace
{
    /** Blocks a host sends: the maximum it announces and the range of sizes it actually uses. */
    struct BlockPattern
    {
        const char* name;
        int announced;
        int smallest;
        int largest;
    };

    // The last two exceed what the host announced but stay within what preparation leaves room for:
    // twice the announced maximum plus 64, and never less than 8192.
    const BlockPattern blockPatterns[] = {
        { "NoneAnnounced", 0, 0, 64 },
        { "One", 1, 1, 1 },
        { "Seven", 7, 7, 7 },
        { "SixtyFour", 64, 64, 64 },
        { "FiveTwelve", 512, 512, 512 },
        { "FourK", 4096, 4096, 4096 },
        { "Varying", 512, 1, 512 },
        { "UpToTheFloor", 256, 1, 8192 },
        { "UpToTwiceAnnounced", 4096, 4000, 2 * 4096 + 64 },
    };

    void PrintTo (const BlockPattern& pattern, std::ostream* stream)
    {
        *stream << pattern.name;
    }

    const double hostRates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

    enum class Input
    {
        sine,
        fullScaleSquare,
        dc,
        denormals,
        sprinkledNaN,
        sprinkledInfinity,
        silence,
        count
    };

    void fillInput (juce::AudioBuffer<float>& block, Input input, int64_t& phase, juce::Random& random)
    {
        for (int i = 0; i < block.getNumSamples(); ++i, ++phase)
        {
            for (int channel = 0; channel < block.getNumChannels(); ++channel)
            {
                auto x = 0.0f;
                switch (input)
                {
                    case Input::sine: x = 0.5f * std::sin (0.031f * (float) phase + (float) channel); break;
                    case Input::fullScaleSquare: x = (phase / 37) % 2 == 0 ? 1.0f : -1.0f; break;
                    case Input::dc: x = 0.9f; break;
                    case Input::denormals: x = std::numeric_limits<float>::denorm_min() * (float) (1 + phase % 5); break;
                    case Input::sprinkledNaN: x = random.nextInt (40) == 0 ? std::numeric_limits<float>::quiet_NaN() : 0.4f; break;
                    case Input::sprinkledInfinity: x = random.nextInt (40) == 0 ? -std::numeric_limits<float>::infinity() : -0.4f; break;
                    case Input::silence:
                    case Input::count: break;
                }
                block.setSample (channel, i, x);
            }
        }
    }

    /** A host's play head whose tempo and transport the scenario changes between blocks. */
    class ChangingPlayHead : public juce::AudioPlayHead
    {
    public:
        double bpm = 0.0; // 0: the host gives no tempo
        bool playing = true;

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (playing);
            if (bpm > 0.0)
                info.setBpm (bpm);
            return info;
        }
    };

    /** A quarter second of a decaying tone at the host rate, for the preview. */
    juce::AudioBuffer<float> previewSource (double sampleRate)
    {
        juce::AudioBuffer<float> source (2, juce::jmax (256, (int) (sampleRate * 0.25)));
        for (int i = 0; i < source.getNumSamples(); ++i)
        {
            const auto x = 0.7f * std::sin (0.05f * (float) i) * std::exp (-3.0f * (float) i / (float) source.getNumSamples());
            source.setSample (0, i, x);
            source.setSample (1, i, -x);
        }
        return source;
    }

    /**
        One host session. Settings change on this thread between blocks; the blocks themselves are
        the only calls that run as the audio thread would, inside the nonblocking callbacks.
    */
    class HostSession
    {
    public:
        HostSession (OrvexProcessor& p, const BlockPattern& blockPattern)
            : processor (p), pattern (blockPattern)
        {
            const auto capacity = juce::jmax (pattern.largest, 1);
            stereo.setSize (2, capacity);
            mono.setSize (1, capacity);
            processor.setPlayHead (&playHead);
        }

        ~HostSession() { processor.setPlayHead (nullptr); }

        void prepare (double sampleRate)
        {
            processor.prepareToPlay (sampleRate, pattern.announced);
            preview = previewSource (sampleRate);
            processor.loadPreview (preview);
            processor.setPreviewFades (64, 128, 1, 2);
            processor.setPreviewLoop (true);
            processor.startPreview();
        }

        /** Everything a host and the user may change between two blocks. */
        void changeSettings (int blockIndex)
        {
            for (auto* parameter : processor.getParameters())
                parameter->setValueNotifyingHost (random.nextFloat());

            if (blockIndex % 13 == 5)
                processor.setCurrentProgram (random.nextInt (juce::jmax (processor.getNumPrograms(), 1)));
            if (blockIndex % 17 == 9)
            {
                const auto& state = (blockIndex / 17) % 2 == 0 ? firstState : laterState;
                processor.setStateInformation (state.getData(), (int) state.getSize());
            }
            if (blockIndex % 19 == 0)
            {
                processor.setPreviewThroughChain (random.nextBool());
                processor.setPreviewLoop (random.nextBool());
                processor.startPreview();
            }
            if (blockIndex % 23 == 0)
            {
                playHead.playing = ! playHead.playing;
                playHead.bpm = random.nextBool() ? 0.0 : 40.0 + 200.0 * random.nextDouble();
            }
            if (blockIndex % 31 == 30)
                processor.setNonRealtime (! processor.isNonRealtime());
        }

        /** Runs one block of a size the pattern allows: mono, bypassed or normal. */
        void runBlock (int blockIndex)
        {
            const auto size = pattern.smallest + random.nextInt (pattern.largest - pattern.smallest + 1);
            const auto isMono = blockIndex % 5 == 2;
            auto& storage = isMono ? mono : stereo;
            juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), storage.getNumChannels(), size);
            fillInput (block, (Input) (blockIndex % (int) Input::count), phase, random);

            if (blockIndex % 7 == 6)
            {
                processor.processBlockBypassed (block, midi);
            }
            else
            {
                processor.processBlock (block, midi);
                if (! allFinite (block))
                    ++nonFiniteBlocks;
            }
            samplesRun += size;
        }

        void saveStates()
        {
            processor.getStateInformation (firstState);
            for (auto* parameter : processor.getParameters())
                parameter->setValueNotifyingHost (random.nextFloat());
            processor.getStateInformation (laterState);
        }

        OrvexProcessor& processor;
        const BlockPattern& pattern;
        juce::Random random { 8 };
        ChangingPlayHead playHead;
        juce::AudioBuffer<float> stereo, mono, preview;
        juce::MidiBuffer midi;
        juce::MemoryBlock firstState, laterState;
        int64_t phase = 0;
        int64_t samplesRun = 0;
        int nonFiniteBlocks = 0;
    };

    /** Blocks per scenario: about a third of a second of audio, within these limits. */
    constexpr int fewestBlocks = 120;
    constexpr int mostBlocks = 1200;
    constexpr double scenarioSeconds = 0.35;

    int blocksFor (const BlockPattern& pattern, double sampleRate)
    {
        const auto meanBlock = juce::jmax (1.0, 0.5 * (pattern.smallest + pattern.largest));
        return juce::jlimit (fewestBlocks, mostBlocks, (int) (scenarioSeconds * sampleRate / meanBlock));
    }
} // namespace

class AudioCallbackRealtime : public VaultSandbox,
                              public ::testing::WithParamInterface<std::tuple<double, BlockPattern>>
{
};

TEST_P (AudioCallbackRealtime, NeverBlocksUnderAutomationStateChangesAndTheVault)
{
    const auto [sampleRate, pattern] = GetParam();
    // Re-preparation moves to a rate far from this one, so every ring and buffer changes size.
    const auto otherRate = sampleRate > 60000.0 ? 44100.0 : 176400.0;

    OrvexProcessor processor;
    HostSession session (processor, pattern);
    session.saveStates();
    session.prepare (sampleRate);
    ASSERT_TRUE (processor.startCapture());
    ASSERT_TRUE (processor.isPreviewPlaying());

    const auto blocks = blocksFor (pattern, sampleRate);
    for (int b = 0; b < blocks; ++b)
    {
        if (b == blocks / 3)
        {
            // The host re-prepares at another rate while a recording and the preview are running.
            session.prepare (otherRate);
            ASSERT_TRUE (processor.startCapture());
        }
        else if (b == 2 * blocks / 3)
        {
            // Released, then given a rate it cannot use (blocks pass through), then prepared again.
            processor.releaseResources();
            processor.prepareToPlay (0.0, pattern.announced);
            for (int i = 0; i < 3; ++i)
                session.runBlock (i);
            session.prepare (sampleRate);
            processor.stopCapture();
            ASSERT_TRUE (processor.startCapture());
        }

        session.changeSettings (b);
        session.runBlock (b);
    }

    EXPECT_EQ (session.nonFiniteBlocks, 0);
    EXPECT_GT (session.samplesRun, 0);

    // Restarting and stopping at once leaves nothing pending, so destruction writes no file.
    ASSERT_TRUE (processor.startCapture());
    processor.stopCapture();
    EXPECT_FALSE (processor.hasPendingCapture());
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlocks,
                          AudioCallbackRealtime,
                          ::testing::Combine (::testing::ValuesIn (hostRates), ::testing::ValuesIn (blockPatterns)),
                          [] (const auto& testInfo)
                          {
                              return std::string (std::get<1> (testInfo.param).name) + "At"
                                   + std::to_string ((int) std::get<0> (testInfo.param));
                          });

// Preparation leaves room for twice the announced maximum plus 64 and at least 8192 samples. Only a
// block beyond that grows the block buffers, the one allocation the callback may make: this proves it
// is the only one and that the sanitizer is live in this build (without it nothing would abort).
TEST (AudioCallbackGrowth, ABlockBeyondTheRoomLeftIsTheReportedAllocation)
{
    OrvexProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    constexpr int room = 8192;
    juce::AudioBuffer<float> atRoom (2, room);
    atRoom.clear();
    juce::MidiBuffer midi;
    processor.processBlock (atRoom, midi);

    juce::AudioBuffer<float> beyondRoom (2, room + 1);
    beyondRoom.clear();
    EXPECT_DEATH (processor.processBlock (beyondRoom, midi), "RealtimeSanitizer");
}
