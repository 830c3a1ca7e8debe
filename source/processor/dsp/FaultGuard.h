#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

namespace tharnly
{
    /** Fault recovery: turns a block's fault into a mute whose length grows when faults repeat,
        with gain ramps out of and back into it. The caller resets the signal state and raises the
        published flag when a fault is declared. */
    struct FaultGuard
    {
        /** Largest mute multiplier for faults in quick succession. */
        static constexpr int maxEscalation = 8;

        /** The output guard scrubbed a non-finite sample in this block. */
        std::atomic<bool> outputFault { false };
        /** Counted by every stage guard that meets a non-finite value. */
        std::atomic<int> faultCounter { 0 };
        int muteCountdown = 0;
        float rampGain = 1.0f;
        int64_t lastFaultSample = -1;
        int faultEscalation = 0;

        /** Preparation: no mute pending, no fault remembered. Ramp gain and escalation stay. */
        void prepare() noexcept
        {
            muteCountdown = 0;
            lastFaultSample = -1;
            faultCounter.store (0);
        }

        /** Decides whether the block that just ended (sampleCounter already counts it) had a fault,
            and when it had, escalates and arms the mute. Returns true for a fault. */
        bool decide (int faultsAtBlockStart, bool runaway, int64_t sampleCounter, double sampleRate) noexcept
        {
            const auto scrubbed = outputFault.exchange (false);
            if (faultCounter.load() == faultsAtBlockStart && ! scrubbed && ! runaway)
                return false;

            // Faults closer together than 1.5 s lengthen the mute.
            const auto escalationWindow = (int64_t) (1.5 * sampleRate);
            if (lastFaultSample < 0 || sampleCounter - lastFaultSample >= escalationWindow)
                faultEscalation = 1;
            else
                faultEscalation = juce::jmin (faultEscalation + 1, maxEscalation);
            lastFaultSample = sampleCounter;

            // 60 ms per escalation step, never more than one second.
            muteCountdown = juce::jmin ((int) (0.06 * sampleRate) * faultEscalation, (int) sampleRate);
            return true;
        }

        /** Mute and ramps over the processed channels; skipped in normal operation. */
        void applyMute (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, double sampleRate) noexcept
        {
            // Ramp back in over 8 ms, out over 2 ms.
            constexpr float rampInSeconds = 0.008f, rampOutSeconds = 0.002f;
            constexpr float rampDone = 0.99999f;
            if (muteCountdown < 1 && rampGain >= rampDone)
                return;

            const auto fs = (float) sampleRate;
            const auto up = 1.0f / juce::jmax (rampInSeconds * fs, 1.0f);
            const auto down = 1.0f / juce::jmax (rampOutSeconds * fs, 1.0f);
            const auto channels = juce::jmin (numChannels, buffer.getNumChannels());
            const auto samples = juce::jmin (numSamples, buffer.getNumSamples());

            for (int i = 0; i < samples; ++i)
            {
                const auto target = muteCountdown >= 1 ? 0.0f : 1.0f;
                if (target > rampGain)
                    rampGain = juce::jmin (rampGain + up, target);
                else if (target < rampGain)
                    rampGain = juce::jmax (rampGain - down, target);

                for (int c = 0; c < channels; ++c)
                    buffer.getWritePointer (c)[i] *= rampGain;

                if (muteCountdown >= 1)
                    --muteCountdown;
            }
        }
    };
} // namespace tharnly
