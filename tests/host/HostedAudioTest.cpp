#include "HostTestSupport.h"
#include "Vst3Probe.h"

using namespace tharnly::host;
using namespace tharnly::host::testing;

// One instance activated at each rate in turn, as a host does when the session rate changes.
TEST (HostedTiming, LatencyAndTailFollowTheSampleRate)
{
    const auto hosted = loadBuilt();
    ASSERT_NE (hosted, nullptr);

    struct Case
    {
        double sampleRate;
        int latency;
        juce::uint32 tail; // 8 seconds
    };
    const Case cases[] { { 44100.0, 1905, 352800u }, { 48000.0, 2028, 384000u }, { 96000.0, 3540, 768000u }, { 48000.0, 2028, 384000u } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sampleRate);
        ASSERT_TRUE (activate (*hosted, c.sampleRate, 512));
        EXPECT_EQ (hosted->getLatencySamples(), c.latency);

        const auto timing = queryProcessorTiming (*hosted);
        ASSERT_TRUE (timing.has_value());
        EXPECT_EQ (timing->latencySamples, (juce::uint32) c.latency);
        EXPECT_EQ (timing->tailSamples, c.tail);
        EXPECT_DOUBLE_EQ (hosted->getTailLengthSeconds(), 8.0);
        hosted->releaseResources();
    }
}

TEST (HostedAudio, SineComesOutFiniteAudibleAndBelowFullScale)
{
    constexpr double rate = 48000.0;
    const auto hosted = loadBuilt (rate, 512);
    ASSERT_NE (hosted, nullptr);
    ASSERT_TRUE (activate (*hosted, rate, 512));

    auto audio = sine (2 * (int) rate, rate, 440.0, 0.5f);
    RenderPlayHead playHead (rate, 120.0);
    processInBlocks (*hosted, audio, 512, false, &playHead);

    const auto settled = (int) rate; // the second half, well past the latency
    for (int channel = 0; channel < 2; ++channel)
    {
        SCOPED_TRACE (channel);
        const auto* samples = audio.getReadPointer (channel);
        EXPECT_TRUE (std::all_of (samples, samples + audio.getNumSamples(), [] (float x) { return std::isfinite (x); }));
        EXPECT_GT (audio.getRMSLevel (channel, settled, audio.getNumSamples() - settled), 0.05f);
        EXPECT_LE (audio.getMagnitude (channel, 0, audio.getNumSamples()), 1.0f);
    }
}

// With the host's bypass on, the plug-in is a pure delay of its reported latency, so switching bypass
// never shifts the audio against the processed signal; at mix 0 the processed signal is the dry one.
TEST (HostedAudio, BypassDelaysByTheLatencyAndLinesUpWithMixZero)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256, impulseAt = 100;
    constexpr float impulse = 0.5f;

    const auto render = [&] (bool bypassed, int& latency)
    {
        juce::AudioBuffer<float> audio;
        auto hosted = loadBuilt (rate, block);
        if (hosted == nullptr)
            return audio;

        if (! bypassed)
        {
            // Machine drift moves the dry path with the wet one; without it the dry path is a plain delay.
            for (const auto* id : { "mix", "machineDrift" })
            {
                auto* parameter = findParameter (*hosted, id);
                if (parameter == nullptr || ! setParameterInUnits (*parameter, 0.0))
                {
                    ADD_FAILURE() << "Cannot set " << id;
                    return audio;
                }
            }
        }
        EXPECT_TRUE (activate (*hosted, rate, block));
        latency = hosted->getLatencySamples();

        audio.setSize (2, impulseAt + latency + 4 * block);
        audio.clear();
        audio.setSample (0, impulseAt, impulse);
        audio.setSample (1, impulseAt, impulse);

        RenderPlayHead playHead (rate, 120.0);
        processInBlocks (*hosted, audio, block, bypassed, &playHead);
        return audio;
    };

    int bypassLatency = -1, processedLatency = -1;
    const auto bypassed = render (true, bypassLatency);
    const auto processed = render (false, processedLatency);
    ASSERT_EQ (bypassLatency, 2028);
    ASSERT_EQ (processedLatency, bypassLatency);
    ASSERT_EQ (bypassed.getNumSamples(), processed.getNumSamples());

    const auto expectedAt = impulseAt + bypassLatency;
    for (int channel = 0; channel < 2; ++channel)
    {
        SCOPED_TRACE (channel);
        for (int i = 0; i < bypassed.getNumSamples(); ++i)
            ASSERT_NEAR (bypassed.getSample (channel, i), i == expectedAt ? impulse : 0.0f, 1.0e-6f) << "sample " << i;

        const auto* samples = processed.getReadPointer (channel);
        const auto loudest = std::max_element (samples, samples + processed.getNumSamples(),
                                               [] (float a, float b) { return std::abs (a) < std::abs (b); });
        EXPECT_EQ (loudest - samples, expectedAt);
        EXPECT_GT (*loudest, 0.5f * impulse);
    }
}

// Engaging the host's bypass in the middle of a stream continues from the current input, delayed by the
// latency, from the first bypassed sample on: nothing of an earlier bypass is replayed.
TEST (HostedAudio, EngagingBypassContinuesFromTheCurrentInput)
{
    constexpr double rate = 44100.0;
    constexpr int block = 480, blocksPerPhase = 12;
    const auto hosted = loadBuilt (rate, block);
    ASSERT_NE (hosted, nullptr);
    ASSERT_TRUE (activate (*hosted, rate, block));
    const auto latency = hosted->getLatencySamples();
    ASSERT_EQ (latency, 1905);

    // Bypassed, processed, then bypassed again, each phase longer than the latency; a different tone per phase.
    const auto phaseLength = block * blocksPerPhase;
    ASSERT_GT (phaseLength, latency);
    juce::AudioBuffer<float> input (2, 3 * phaseLength);
    for (int phase = 0; phase < 3; ++phase)
    {
        const auto tone = sine (phaseLength, rate, 200.0 * (phase + 1), 0.3f);
        for (int channel = 0; channel < 2; ++channel)
            input.copyFrom (channel, phase * phaseLength, tone, channel, 0, phaseLength);
    }

    auto output = input;
    RenderPlayHead playHead (rate, 120.0);
    for (int phase = 0; phase < 3; ++phase)
    {
        juce::AudioBuffer<float> part (output.getArrayOfWritePointers(), 2, phase * phaseLength, phaseLength);
        processInBlocks (*hosted, part, block, phase != 1, &playHead);
    }

    const auto secondBypassStart = 2 * phaseLength;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = secondBypassStart; i < output.getNumSamples(); ++i)
            ASSERT_NEAR (output.getSample (channel, i), input.getSample (channel, i - latency), 1.0e-6f)
                << "channel " << channel << ", sample " << i;
}
