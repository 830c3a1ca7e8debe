/*
 * Follows a capture from its file to the processor's output: fade curve, rate conversion, loading,
 * then playback through processBlock. Playback needs prepareToPlay, loadPreview and startPreview,
 * in that order, before a block carries the preview. loadPreview is given no sample rate, so its
 * audio must already be at the rate the processor was prepared with. Many sources are built so
 * that one output sample tells which frame, channel or gain it came from.
 */
#include "ProcessorTestSupport.h"
#include "VaultTestSupport.h"

#include "vault/FadeCurve.h"
#include "vault/VaultFiles.h"

namespace tharnly::testing
{
    namespace
    {
        /** A preview source whose sample i is a value that tells the frame apart: 0.001 x (i + 1). */
        juce::AudioBuffer<float> countingSource (int frames, float rightScale = -1.0f)
        {
            // The right channel mirrors the left by default, so swapped or doubled channels show
            // up. Counting from i + 1 keeps frame 0 apart from silence.
            juce::AudioBuffer<float> source (2, frames);
            for (int i = 0; i < frames; ++i)
            {
                source.setSample (0, i, 0.001f * (float) (i + 1));
                source.setSample (1, i, rightScale * 0.001f * (float) (i + 1));
            }
            return source;
        }

        juce::AudioBuffer<float> runBlock (OrvexProcessor& processor, int channels, int frames, float input = 0.0f)
        {
            juce::AudioBuffer<float> block (channels, frames);
            for (int c = 0; c < channels; ++c)
                juce::FloatVectorOperations::fill (block.getWritePointer (c), input, frames);
            juce::MidiBuffer midi;
            processor.processBlock (block, midi);
            return block;
        }
    } // namespace

    TEST (FadeCurve, FiveShapesAndTheirLimits)
    {
        struct Case
        {
            int shape;
            float x, expected;
        };
        // The values fit x for shape 0, x squared for 1, the square root for 2, x * x * (3 - 2x)
        // for 3 (0.0625 * 2.5 = 0.15625) and a quarter sine for 4. Shapes 7 and -1 fall back to
        // the straight line. Positions outside 0 to 1 are limited, and NaN gives 0.
        const Case cases[] = {
            { 0, 0.25f, 0.25f },
            { 1, 0.5f, 0.25f },
            { 2, 0.25f, 0.5f },
            { 3, 0.25f, 0.15625f },
            { 3, 0.5f, 0.5f },
            { 4, 0.5f, 0.70710678f },
            { 4, 1.0f, 1.0f },
            { 7, 0.3f, 0.3f },
            { -1, 0.3f, 0.3f },
            { 1, -2.0f, 0.0f },
            { 2, 3.0f, 1.0f },
            { 3, std::numeric_limits<float>::quiet_NaN(), 0.0f },
            { 4, std::numeric_limits<float>::infinity(), 1.0f },
        };
        for (const auto& c : cases)
            EXPECT_NEAR (fadeCurve (c.shape, c.x), c.expected, 1.0e-6f) << c.shape << " " << c.x;

        // Every shape runs from 0 to 1 without going back.
        for (int shape = 0; shape < numFadeShapes; ++shape)
        {
            EXPECT_EQ (fadeCurve (shape, 0.0f), 0.0f);
            EXPECT_NEAR (fadeCurve (shape, 1.0f), 1.0f, 1.0e-6f);
            for (int i = 1; i <= 100; ++i)
                EXPECT_GE (fadeCurve (shape, (float) i / 100.0f), fadeCurve (shape, (float) (i - 1) / 100.0f));
        }
    }

    TEST (PreviewConversion, LengthIsFloorOfLengthTimesHostRateOverFileRate)
    {
        struct Case
        {
            int length;
            double fileRate, hostRate;
            int expected;
        };
        // A capture of one frame keeps it: 1 * 8000 / 96000 floors to 0, yet 1 is expected. 12345
        // * 44100 / 22050 gives 24690 with nothing to round.
        const Case cases[] = {
            { 48000, 48000.0, 44100.0, 44100 },
            { 44100, 44100.0, 48000.0, 48000 },
            { 96000, 96000.0, 44100.0, 44100 },
            { 1, 96000.0, 8000.0, 1 },
            { 12345, 22050.0, 44100.0, 24690 },
        };
        for (const auto& c : cases)
            EXPECT_EQ (vault::convertedLength (c.length, c.fileRate, c.hostRate), c.expected) << c.length;
    }

    TEST (PreviewConversion, KeepsPitchAcrossRates)
    {
        // One second of 1 kHz at 48 kHz becomes one second of 1 kHz at 44.1 kHz.
        vault::CaptureAudio capture;
        capture.sampleRate = 48000.0;
        capture.length = 48000;
        capture.audio.setSize (1, 48000);
        for (int i = 0; i < 48000; ++i)
            capture.audio.setSample (0, i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * 1000.0f * (float) i / 48000.0f));

        vault::convertToRate (capture, 44100.0);
        ASSERT_EQ (capture.length, 44100);
        EXPECT_DOUBLE_EQ (capture.sampleRate, 44100.0);
        // Each cycle crosses zero upwards once, so one second of 1 kHz gives about 1000. Merely
        // cutting the 48000 samples to 44100 would give about 919.
        int upwardCrossings = 0;
        for (int i = 1; i < capture.length; ++i)
            if (capture.audio.getSample (0, i - 1) < 0.0f && capture.audio.getSample (0, i) >= 0.0f)
                ++upwardCrossings;
        EXPECT_NEAR (upwardCrossings, 1000, 2);
        // Covers frames 100 to 44100: the very start is left out, and the rest must keep its peak
        // of 0.5.
        EXPECT_NEAR (capture.audio.getMagnitude (0, 100, 44000), 0.5f, 0.01f);

        // The same rate is left alone.
        const auto before = capture.audio.getSample (0, 1234);
        vault::convertToRate (capture, 44100.0);
        EXPECT_EQ (capture.length, 44100);
        EXPECT_EQ (capture.audio.getSample (0, 1234), before);
    }

    using PreviewLoading = VaultSandbox;

    TEST_F (PreviewLoading, CaptureFileLoadsAtTheHostRate)
    {
        const auto file = folder.getChildFile ("at48k.wav");
        ASSERT_TRUE (vault::writeStereoWav24 (file, countingSource (48000), 48000, 48000.0));

        vault::CaptureAudio capture;
        ASSERT_TRUE (vault::loadCaptureAtRate (file, 44100.0, capture));
        EXPECT_EQ (capture.length, 44100);
        EXPECT_EQ (capture.audio.getNumChannels(), 2);
        EXPECT_DOUBLE_EQ (capture.sampleRate, 44100.0);

        OrvexProcessor processor;
        processor.prepareToPlay (44100.0, 512);
        processor.loadPreview (capture.audio, capture.length);
        EXPECT_EQ (processor.getPreviewLength(), 44100);
        // A fresh load sets the region to the whole capture.
        EXPECT_EQ (processor.getPreviewStart(), 0);
        EXPECT_EQ (processor.getPreviewEnd(), 44100);

        EXPECT_FALSE (vault::loadCaptureAtRate (folder.getChildFile ("missing.wav"), 44100.0, capture));
    }

    TEST (Preview, LoadIsLimitedToSixtySecondsAndNeedsPreparation)
    {
        OrvexProcessor processor;
        processor.loadPreview (countingSource (1000));
        // The limit is 60 seconds at the prepared rate plus 8 frames. With no rate yet only the 8
        // remain, fewer than the 64 a region needs to start.
        EXPECT_EQ (processor.getPreviewLength(), 8); // before preparation only a few frames: too few to play
        EXPECT_FALSE (processor.startPreview());

        processor.prepareToPlay (8000.0, 512);
        processor.loadPreview (countingSource (480100));
        // 60 * 8000 + 8 = 480008, so the last 92 of the 480100 frames are dropped.
        EXPECT_EQ (processor.getPreviewLength(), 480008);
        EXPECT_EQ (processor.getPreviewEnd(), 480008);
    }

    TEST (Preview, RegionPlaysOnceThenSilenceOrLoops)
    {
        struct Case
        {
            bool loop;
        };
        for (const auto c : { Case { false }, Case { true } })
        {
            OrvexProcessor processor;
            processor.prepareToPlay (44100.0, 256);
            processor.loadPreview (countingSource (1000));
            processor.setPreviewRegion (300, 100); // given in either order
            EXPECT_EQ (processor.getPreviewStart(), 100);
            EXPECT_EQ (processor.getPreviewEnd(), 300);
            processor.setPreviewLoop (c.loop);
            ASSERT_TRUE (processor.startPreview());

            // After the chain: the host receives the preview itself, whatever its input.
            const auto block = runBlock (processor, 2, 256, 0.9f);
            for (int i = 0; i < 256; ++i)
            {
                // The region of 200 frames ends inside this block of 256. At i = 200 a loop is
                // back at frame 100, while a single run gives silence, not the host's 0.9.
                const auto frame = 100 + i % 200;
                const auto expectedLeft = (! c.loop && i >= 200) ? 0.0f : 0.001f * (float) (frame + 1);
                ASSERT_FLOAT_EQ (block.getSample (0, i), expectedLeft) << i;
                ASSERT_FLOAT_EQ (block.getSample (1, i), -expectedLeft) << i;
            }
            EXPECT_EQ (processor.isPreviewPlaying(), c.loop);
            if (c.loop)
            {
                // 256 frames from frame 100 with one wrap of 200: 100 + 256 - 200 = 156.
                EXPECT_EQ (processor.getPreviewPosition(), 156);
            }
        }
    }

    TEST (Preview, ShortRegionsDoNotPlayAndEditsBecomeFrames)
    {
        OrvexProcessor processor;
        processor.prepareToPlay (44100.0, 256);
        processor.loadPreview (countingSource (1000));

        // 63 frames are one too few; 64 is the shortest region that plays.
        processor.setPreviewRegion (10, 73);
        EXPECT_FALSE (processor.startPreview());
        processor.setPreviewRegion (10, 74);
        EXPECT_TRUE (processor.startPreview());
        processor.stopPreview();
        EXPECT_FALSE (processor.isPreviewPlaying());

        processor.setPreviewRegion (-50, 5000);
        EXPECT_EQ (processor.getPreviewStart(), 0);
        EXPECT_EQ (processor.getPreviewEnd(), 1000);

        CaptureEntry edits;
        // Trims are fractions of the length: 0.25 * 1000 = 250. A NaN end falls back to the full
        // length. Converting a fade of 1.0e30 to an int without limiting it would be undefined
        // behaviour.
        edits.trimStart = 0.25f;
        edits.trimEnd = std::numeric_limits<float>::quiet_NaN();
        edits.fadeIn = 1.0e30f;
        edits.fadeOut = -3.0f;
        processor.applyPreviewEdits (1000, edits);
        EXPECT_EQ (processor.getPreviewStart(), 250);
        EXPECT_EQ (processor.getPreviewEnd(), 1000);
    }

    TEST (Preview, FadesFollowTheirShapesAndMultiplyWhereTheyOverlap)
    {
        OrvexProcessor processor;
        processor.prepareToPlay (44100.0, 512);
        // With every sample at 1 the output is the gain itself.
        juce::AudioBuffer<float> ones (2, 400);
        ones.clear();
        juce::FloatVectorOperations::fill (ones.getWritePointer (0), 1.0f, 400);
        juce::FloatVectorOperations::fill (ones.getWritePointer (1), 1.0f, 400);
        processor.loadPreview (ones);
        processor.setPreviewRegion (0, 100);
        // 80 + 60 frames exceed the region of 100, so both fades act on frames 40 to 79. The
        // arguments are the fade-in and fade-out lengths, then their shapes.
        processor.setPreviewFades (80, 60, 1, 4);
        ASSERT_TRUE (processor.startPreview());

        const auto block = runBlock (processor, 2, 100);
        for (int i = 0; i < 100; ++i)
        {
            auto gain = 1.0f;
            // The fade-in is already 1/80 along on the first frame and full at frame 79; the
            // fade-out has 1/60 left on the last. At i = 50 the gains are (51/80) squared, about
            // 0.406, and about 0.966, together 0.393.
            if (i < 80)
                gain = fadeCurve (1, (float) (i + 1) / 80.0f);
            if (i >= 40)
                gain *= fadeCurve (4, (float) (100 - i) / 60.0f);
            ASSERT_NEAR (block.getSample (0, i), gain, 1.0e-6f) << i;
            ASSERT_NEAR (block.getSample (1, i), gain, 1.0e-6f) << i;
        }
    }

    TEST (Preview, UnsafeSamplesAreSilencedOrLimitedAndMonoGetsTheLeft)
    {
        OrvexProcessor processor;
        processor.prepareToPlay (44100.0, 128);
        // A right channel three times the left tells the two apart in mono: frame 0 must be 0.001,
        // where an average of both would give 0.002.
        auto source = countingSource (200, 3.0f);
        source.setSample (0, 1, std::numeric_limits<float>::quiet_NaN());
        source.setSample (0, 2, std::numeric_limits<float>::infinity());
        source.setSample (0, 3, -7.0f);
        processor.loadPreview (source);
        ASSERT_TRUE (processor.startPreview());

        const auto block = runBlock (processor, 1, 4);
        EXPECT_FLOAT_EQ (block.getSample (0, 0), 0.001f);
        // NaN and infinity become 0 rather than full scale, while the finite -7 is limited to -1.
        EXPECT_EQ (block.getSample (0, 1), 0.0f);
        EXPECT_EQ (block.getSample (0, 2), 0.0f);
        EXPECT_EQ (block.getSample (0, 3), -1.0f);
    }

    TEST (Preview, PlaysBeforeOrAfterTheChain)
    {
        // A tone replaces silent host input. After the chain the host hears it from the first frame;
        // before the chain it comes out only after the chain's latency, processed.
        juce::AudioBuffer<float> tone (2, 8000);
        // The 8000 frames outlast the 4096 that are heard, so the end of the region plays no part.
        for (int i = 0; i < 8000; ++i)
            for (int c = 0; c < 2; ++c)
                tone.setSample (c, i, 0.5f * std::sin (0.03f * (float) i));

        for (const auto throughChain : { false, true })
        {
            OrvexProcessor processor;
            processor.prepareToPlay (44100.0, 512);
            processor.loadPreview (tone);
            processor.setPreviewThroughChain (throughChain);
            ASSERT_TRUE (processor.startPreview());

            juce::AudioBuffer<float> heard (2, 8 * 512);
            for (int b = 0; b < 8; ++b)
            {
                const auto block = runBlock (processor, 2, 512);
                heard.copyFrom (0, b * 512, block, 0, 0, 512);
            }

            const auto latency = processor.getLatencySamples();
            // The quiet stretch checked below is 100 frames long, so the latency has to exceed
            // that for the check to mean anything.
            ASSERT_GT (latency, 100);
            if (! throughChain)
            {
                for (int i = 0; i < 8 * 512; ++i)
                    ASSERT_EQ (heard.getSample (0, i), tone.getSample (0, i)) << i;
            }
            else
            {
                EXPECT_LT (heard.getMagnitude (0, 0, 100), 0.05f);
                // The unprocessed tone has an RMS of about 0.35, so 0.05 leaves the chain room to
                // change its level. The latency must stay below 3840 frames, or nothing would be
                // left to measure.
                EXPECT_GT (heard.getRMSLevel (0, latency + 256, 8 * 512 - latency - 256), 0.05f);
            }
        }
    }

    TEST (Preview, RateChangeAndReleaseClearThePreview)
    {
        OrvexProcessor processor;
        processor.prepareToPlay (44100.0, 256);
        processor.loadPreview (countingSource (500));
        ASSERT_TRUE (processor.startPreview());

        processor.prepareToPlay (44100.0, 256); // same rate: kept
        EXPECT_EQ (processor.getPreviewLength(), 500);
        EXPECT_TRUE (processor.isPreviewPlaying());

        // The stored frames belong to the old rate. At 48 kHz, audio made for 44.1 kHz would sound
        // about 9 percent too fast and too high, so a new rate drops it and stops playback.
        processor.prepareToPlay (48000.0, 256);
        EXPECT_EQ (processor.getPreviewLength(), 0);
        EXPECT_FALSE (processor.isPreviewPlaying());

        // Loaded again first, so that the zeros below come from the release and not from the rate
        // change above.
        processor.loadPreview (countingSource (500));
        processor.releaseResources();
        EXPECT_EQ (processor.getPreviewLength(), 0);
        EXPECT_EQ (processor.getPreviewEnd(), 0);
    }
} // namespace tharnly::testing
