#pragma once

#include "vault/VaultFiles.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace tharnly::testing
{
    /**
        A drum-like stereo pattern, the same on every run: a decaying low thump on every beat, a noise
        burst on the off-beats and a quiet tone under it, starting and ending with a little silence.
    */
    inline juce::AudioBuffer<float> drumPattern (double sampleRate, double seconds, juce::int64 seed)
    {
        const auto frames = (int) (sampleRate * seconds);
        juce::AudioBuffer<float> audio (2, juce::jmax (1, frames));
        audio.clear();

        juce::Random random (seed);
        const auto beat = (int) (sampleRate * 0.5); // 120 beats a minute
        const auto quiet = (int) (sampleRate * 0.25);
        for (int i = quiet; i < frames - quiet; ++i)
        {
            const auto inBeat = (i - quiet) % beat;
            const auto t = (double) inBeat / sampleRate;
            const auto thump = std::exp (-t * 9.0) * std::sin (juce::MathConstants<double>::twoPi * (48.0 + 60.0 * std::exp (-t * 30.0)) * t);
            const auto half = inBeat - beat / 2;
            const auto burst = half >= 0 ? std::exp (-(double) half / sampleRate * 24.0) * (random.nextDouble() * 2.0 - 1.0) : 0.0;
            const auto tone = 0.08 * std::sin (juce::MathConstants<double>::twoPi * 220.0 * (double) i / sampleRate);
            audio.setSample (0, i, (float) (0.7 * thump + 0.35 * burst + tone));
            audio.setSample (1, i, (float) (0.7 * thump + 0.3 * burst - tone));
        }
        return audio;
    }

    /** A few captures with fixed names and times in the captures folder, newest first as listed. */
    inline void writeSampleCaptures (double sampleRate = 48000.0)
    {
        struct Sample
        {
            const char* name;
            double seconds;
            juce::int64 minutesAgo;
        };
        const Sample samples[] = {
            { "THARNLY_Capture_2025-03-14_213012_12bit_26040Hz_0st_0st_a3f1.wav", 12.4, 2 },
            { "THARNLY_Capture_2025-03-14_212544_8bit_11025Hz_-12st_0st_a3f1.wav", 6.0, 9 },
            { "THARNLY_Capture_2025-03-14_205901_12bit_26040Hz_7st_5st_a3f1.wav", 31.0, 40 },
            { "break for the bridge.wav", 4.5, 95 },
        };

        const auto folder = getCapturesFolder();
        folder.createDirectory();
        const auto now = juce::Time::getCurrentTime();
        juce::int64 seed = 1;
        for (const auto& sample : samples)
        {
            const auto file = folder.getChildFile (sample.name);
            if (! file.existsAsFile())
            {
                const auto audio = drumPattern (sampleRate, sample.seconds, seed);
                vault::writeStereoWav24 (file, audio, audio.getNumSamples(), sampleRate);
            }
            file.setLastModificationTime (now - juce::RelativeTime::minutes ((double) sample.minutesAgo));
            ++seed;
        }
    }
} // namespace tharnly::testing
