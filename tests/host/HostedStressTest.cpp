// The bundle driven as a careless host drives it: every host rate, odd and changing block sizes,
// re-preparation without release, random automation of every parameter on every block, and hostile
// input. Every output sample must be finite and within the output guard's ceiling.
//
// A host cannot read the plug-in's fault flag, but it can hear what the flag does: a declared fault
// mutes the output (a 2 ms ramp, then at least 60 ms of exact zeros on both channels). Nothing else
// can do that: the output guard's DC blocker is the last stage before the mute, and it takes many
// thousands of samples to decay from an audible level to an exact zero. So a run of 50 ms of exact
// zeros right after audible output is the fault mute; valid input must never produce one, and the
// non-finite inputs must, which shows the detector works.
#include "HostTestSupport.h"

#include "processor/dsp/OutputGuard.h"

#include <limits>

using namespace tharnly::host;
using namespace tharnly::host::testing;

namespace
{
    enum class Input
    {
        sine,
        fullScaleSquare,
        dc,
        denormals,
        notANumber,
        infinity
    };

    const char* nameOf (Input input)
    {
        switch (input)
        {
            case Input::sine: return "sine";
            case Input::fullScaleSquare: return "full-scale square";
            case Input::dc: return "DC";
            case Input::denormals: return "denormals";
            case Input::notANumber: return "NaN";
            case Input::infinity: return "infinity";
        }
        return "?";
    }

    bool isValid (Input input) { return input != Input::notANumber && input != Input::infinity; }

    /** Where a non-finite input gets its bad samples: a burst this far into each stretch, after which
        the stretch plays on long enough for the mute to show. */
    constexpr double burstPosition = 0.6;

    /** One stretch of audio per block size, in seconds; the smallest blocks are capped by count. */
    constexpr double stretchSeconds = 0.3;
    constexpr int mostBlocksPerStretch = 1500;

    /** The fault mute as a host sees it: this long a run of exact zeros on both channels... */
    constexpr double muteSeconds = 0.05;
    /** ...starting within this time (the 2 ms ramp out, with room) of a sample at least this loud. */
    constexpr double rampSeconds = 0.003;
    constexpr float audibleLevel = 1.0e-6f;

    float inputSample (Input input, juce::int64 n, int channel, double sampleRate, bool inBurst, juce::Random& random)
    {
        // The sine and the programme under the non-finite bursts: 0.5 at about 440 Hz.
        const auto sineValue = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * (double) n / sampleRate + channel);
        switch (input)
        {
            case Input::sine: return sineValue;
            case Input::fullScaleSquare: return (n / (juce::int64) (sampleRate / 200.0)) % 2 == 0 ? 1.0f : -1.0f; // 100 Hz
            case Input::dc: return 0.8f;
            case Input::denormals: return std::numeric_limits<float>::denorm_min() * (float) (1 + n % 7);
            case Input::notANumber: return inBurst && random.nextInt (8) == 0 ? std::numeric_limits<float>::quiet_NaN() : sineValue;
            case Input::infinity: return inBurst && random.nextInt (8) == 0 ? (channel == 0 ? 1.0f : -1.0f) * std::numeric_limits<float>::infinity() : sineValue;
        }
        return 0.0f;
    }

    /** Watches the output of one prepared stretch for the fault mute, across block boundaries. */
    class MuteDetector
    {
    public:
        explicit MuteDetector (double sampleRate)
            : muteLength ((int) (muteSeconds * sampleRate))
            , rampLength ((int) (rampSeconds * sampleRate))
        {
        }

        void process (const juce::AudioBuffer<float>& block)
        {
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                const auto loudest = juce::jmax (std::abs (block.getSample (0, i)), std::abs (block.getSample (1, i)));
                if (loudest == 0.0f)
                {
                    if (zeroRun == 0)
                        runFollowsAudio = sinceAudible <= rampLength;
                    if (++zeroRun == muteLength && runFollowsAudio)
                        ++mutes;
                }
                else
                {
                    zeroRun = 0;
                }

                sinceAudible = loudest >= audibleLevel ? 0 : juce::jmin (sinceAudible + 1, rampLength + 1);
            }
        }

        int mutes = 0;

    private:
        int muteLength;
        int rampLength;
        int zeroRun = 0;
        int sinceAudible = std::numeric_limits<int>::max() / 2;
        bool runFollowsAudio = false;
    };

    /** The 87 parameters of the plug-in's table as the host sees them (not bypass, not the program). */
    std::vector<juce::AudioProcessorParameter*> tableParameters (juce::AudioPluginInstance& hosted)
    {
        std::vector<juce::AudioProcessorParameter*> parameters;
        for (const auto& expected : expectedParameters())
            if (auto* parameter = findParameter (hosted, expected.id))
                parameters.push_back (parameter);
        return parameters;
    }
} // namespace

class HostedStress : public ::testing::TestWithParam<double>
{
};

TEST_P (HostedStress, EveryBlockSizeAutomationAndInputStaysFiniteBoundedAndUnmuted)
{
    const auto sampleRate = GetParam();
    const Input inputs[] = { Input::sine, Input::fullScaleSquare, Input::dc, Input::denormals, Input::notANumber, Input::infinity };
    const int blockSizes[] = { 0, 1, 7, 64, 512, 4096 };
    const auto ceiling = tharnly::OutputGuard::hardCeiling;

    for (const auto input : inputs)
    {
        SCOPED_TRACE (nameOf (input));
        const auto hosted = loadBuilt (sampleRate, 512);
        ASSERT_NE (hosted, nullptr);
        const auto parameters = tableParameters (*hosted);
        ASSERT_EQ (parameters.size(), expectedParameters().size());

        juce::Random random (1000 + 10 * (int) input + (int) (sampleRate / 1000.0));
        RenderPlayHead playHead (sampleRate, 120.0);
        hosted->setPlayHead (&playHead);
        juce::MidiBuffer midi;
        juce::int64 n = 0;
        int mutes = 0;

        for (const auto blockSize : blockSizes)
        {
            SCOPED_TRACE (blockSize);
            // The same instance is prepared again for every block size and never released.
            ASSERT_TRUE (activate (*hosted, sampleRate, juce::jmax (1, blockSize)));

            MuteDetector detector (sampleRate);
            const auto stretch = (juce::int64) (stretchSeconds * sampleRate);
            const auto burstStart = (juce::int64) (burstPosition * (double) stretch);
            const auto burstEnd = burstStart + (juce::int64) (0.01 * sampleRate); // 10 ms of bad samples

            juce::int64 done = 0;
            for (int blocks = 0; done < stretch && blocks < mostBlocksPerStretch; ++blocks)
            {
                // Half the blocks at the announced size, the rest anywhere below it, and now and then an empty one.
                auto size = blockSize;
                if (blockSize > 1 && random.nextBool())
                    size = 1 + random.nextInt (blockSize);
                if (random.nextInt (20) == 0)
                    size = 0;

                for (auto* parameter : parameters)
                    parameter->setValue (random.nextFloat());

                juce::AudioBuffer<float> block (2, size);
                for (int i = 0; i < size; ++i)
                {
                    const auto inBurst = done + i >= burstStart && done + i < burstEnd;
                    for (int channel = 0; channel < 2; ++channel)
                        block.setSample (channel, i, inputSample (input, n + i, channel, sampleRate, inBurst, random));
                }

                hosted->processBlock (block, midi);
                midi.clear();
                playHead.advance (size);

                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < size; ++i)
                    {
                        const auto y = block.getSample (channel, i);
                        ASSERT_TRUE (std::isfinite (y) && std::abs (y) <= ceiling)
                            << "sample " << i << " of a block of " << size << " on channel " << channel << " is " << y;
                    }

                detector.process (block);
                n += size;
                // An empty block still counts towards the end, so a stretch of them ends.
                done += juce::jmax (size, 1);
            }

            if (isValid (input))
            {
                EXPECT_EQ (detector.mutes, 0) << "valid input was muted as a fault";
            }
            mutes += detector.mutes;
        }

        if (! isValid (input))
        {
            EXPECT_GT (mutes, 0) << "non-finite input never muted the output";
        }

        hosted->setPlayHead (nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P (HostRates, HostedStress, ::testing::Values (22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0),
                          [] (const auto& rate) { return std::to_string ((int) rate.param); });
