// The processor driven as hosts drive it: every rate, odd and changing block sizes, re-preparation,
// random automation of every parameter, and hostile input. The output must stay finite and under the
// guard's ceiling throughout, and valid input must never be treated as a fault.
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

using tharnly::OrvexProcessor;
using namespace tharnly::testing;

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

    bool isValid (Input input) { return input != Input::notANumber && input != Input::infinity; }

    void fillInput (juce::AudioBuffer<float>& block, Input input, int64_t& phase, juce::Random& random)
    {
        for (int i = 0; i < block.getNumSamples(); ++i, ++phase)
        {
            for (int channel = 0; channel < block.getNumChannels(); ++channel)
            {
                float x = 0.0f;
                switch (input)
                {
                    case Input::sine: x = 0.5f * std::sin (0.031f * (float) phase + (float) channel); break;
                    case Input::fullScaleSquare: x = (phase / 50) % 2 == 0 ? 1.0f : -1.0f; break;
                    case Input::dc: x = 0.8f; break;
                    case Input::denormals: x = std::numeric_limits<float>::denorm_min() * (float) (1 + (phase % 7)); break;
                    case Input::notANumber: x = random.nextInt (50) == 0 ? std::numeric_limits<float>::quiet_NaN() : 0.3f; break;
                    case Input::infinity: x = random.nextInt (50) == 0 ? std::numeric_limits<float>::infinity() : -0.3f; break;
                }
                block.setSample (channel, i, x);
            }
        }
    }

    void automateEverything (OrvexProcessor& processor, juce::Random& random)
    {
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (random.nextFloat());
    }

    /** Largest magnitude the output may ever reach: the output guard's final clamp. */
    constexpr float outputCeiling = tharnly::OutputGuard::hardCeiling;
} // namespace

class Stress : public ::testing::TestWithParam<double>
{
};

TEST_P (Stress, AnyBlockSizeAutomationAndInputStaysFiniteAndBounded)
{
    const auto sampleRate = GetParam();
    const Input inputs[] = { Input::sine, Input::fullScaleSquare, Input::dc, Input::denormals, Input::notANumber, Input::infinity };
    const int blockSizes[] = { 0, 1, 7, 64, 512, 4096 };

    for (const auto input : inputs)
    {
        SCOPED_TRACE ((int) input);
        OrvexProcessor processor;
        juce::Random random (42 + (int) input);
        juce::MidiBuffer midi;
        int64_t phase = 0;

        processor.prepareToPlay (sampleRate, 512);
        processor.faultFlag.store (false);

        // About a quarter of a second per block size, automation every block, sizes varying in between.
        for (const auto blockSize : blockSizes)
        {
            const auto totalSamples = (int) (0.25 * sampleRate);
            for (int done = 0; done < totalSamples;)
            {
                const auto size = blockSize == 0 ? 0 : juce::jmax (1, blockSize - random.nextInt (juce::jmax (1, blockSize / 2)));
                juce::AudioBuffer<float> block (2, size);
                fillInput (block, input, phase, random);
                if (isValid (input))
                    automateEverything (processor, random);
                processor.processBlock (block, midi);

                ASSERT_TRUE (allFinite (block));
                if (size > 0)
                {
                    ASSERT_LE (block.getMagnitude (0, size), outputCeiling);
                }
                done += juce::jmax (size, 64);
            }

            // Hosts re-prepare without releasing, sometimes at another block size.
            processor.prepareToPlay (sampleRate, blockSize == 0 ? 64 : blockSize);
        }

        if (isValid (input))
            EXPECT_FALSE (processor.faultFlag.load());
        else
            EXPECT_TRUE (processor.faultFlag.load());
    }
}

INSTANTIATE_TEST_SUITE_P (HostRates, Stress, ::testing::Values (22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0),
                          [] (const auto& rate) { return std::to_string ((int) rate.param); });
