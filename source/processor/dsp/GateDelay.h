#pragma once

#include "processor/dsp/LanePair.h"

#include <array>
#include <cstddef>
#include <vector>

namespace tharnly
{
    /** The echo after the gate: a modulated stereo delay with four characters and four routings whose wet
        signal is added on top of the gated signal and ducked by the gate's openness. Both channels share
        one record; each channel owns one line. */
    class GateDelay
    {
    public:
        // Characters (`mode`).
        static constexpr int drum = 0, tape = 1, rack = 2, modern = 3;
        // Routings (`routingRequested`, `routing`).
        static constexpr int stereo = 0, pingPong = 1, dualMono = 2, motion = 3;

        /** Sizes both lines for the rate (44100 Hz when the rate is not positive), then updates and resets. */
        void prepare (double rate);

        /** Zero-fills the lines and puts both channels to sleep; keeps every setting and the Motion phase. */
        void reset() noexcept;

        /** Once per block after the settings are stored: background clearing, delay targets,
            coefficients and a pending routing change. */
        void updateBlock() noexcept;

        /** Returns x with the echo added; u is the gate's openness of this channel (the ducking source). */
        float processSample (int channel, float x, float u) noexcept;

        /** Both channels of one frame, exactly as processSample for the left and then the right would give;
            u holds each channel's openness. While both lines are awake the two channels run side by side. */
        LanePair processPair (LanePair x, LanePair u) noexcept;

        /** The set delay of a channel in samples, from the time or the tempo division. */
        float delaySamples (int channel) const noexcept;

        /** The stage has work while the echo is on or a channel is still awake (its tail fading). */
        bool isRunning() const noexcept { return enabled || ! idle[0] || ! idle[1]; }

        bool isIdle (int channel) const noexcept { return idle[(std::size_t) channel]; }
        bool isClearing (int channel) const noexcept { return clearCursor[(std::size_t) channel] >= 0; }
        int getLineLength() const noexcept { return lineLength; }

        // Settings, stored once per block before updateBlock.
        int mode = modern;
        float timeMs = 350.0f;
        float timeMsR = 350.0f;
        bool sync = false;
        int division = 4;
        int divisionR = 4;
        float feedback = 0.35f;
        float feedbackR = 0.35f;
        float mix = 0.0f;
        float tone = 0.0f;
        float mod = 0.15f;
        float width = 0.25f;
        float ducking = 0.0f;
        float hpfHz = 20.0f;
        float lpfHz = 20000.0f;
        float bpm = 120.0f;
        int routingRequested = stereo;
        int channels = 2;
        bool enabled = false;

    private:
        struct Routed
        {
            float writeIn = 0.0f;
            float fbGain = 0.0f;
            float fbRead = 0.0f;
            float wet = 0.0f;
        };

        /** A line as one channel's sample reads it: made once per sample, so every tap of the line shares
            the pointer and write position instead of looking them up again. */
        struct LineReader
        {
            const float* samples = nullptr; // the line proper, with its guard samples around it
            int length = 0;
            double writePosition = 0.0;
            bool writtenThisSample = false; // the left line, read by the right channel after the left wrote

            /** The cubic read d samples behind the writer. */
            float read (float d) const noexcept;
        };

        /** The channel's own line and the other channel's line. */
        struct ChannelLines
        {
            LineReader own, opposite;
        };

        /** What each channel reads of a routing, side by side. */
        struct RoutedPair
        {
            LanePair writeIn {}, fbGain {}, fbRead {}, wet {};
        };

        /** A reader per lane: each lane's read of one frame comes from its own reader. */
        struct LineReaderPair
        {
            LineReaderPair (const LineReader& leftReader, const LineReader& rightReader) noexcept;

            /** Both lanes' cubic reads, d samples behind each writer: what each reader's read gives. */
            LanePair read (LanePair d) const noexcept;

            LineReader left, right;
            DoublePair writePositions;
            LanePair extraDistance; // 1 in a lane whose line was written this frame before it reads, else 0
            double length;

        private:
            // Out of line: the rare case would otherwise crowd the usual one.
            [[gnu::noinline]] LanePair readLaneByLane (LanePair d) const noexcept;
        };

        LineReader lineReader (int line, int k) const noexcept;
        Routed readRouted (int routingType, int k, float d, const ChannelLines& reads, float in, float other) const noexcept;
        RoutedPair readRoutedPair (int routingType, LanePair d, const LineReaderPair& own, const LineReaderPair& opposite,
                                   LanePair in, LanePair other) const noexcept;
        /** The character's taps of a line; `fullTap` is that line's read at the full time d, which the
            caller already holds as the feedback read. For one channel's line or a line per lane. */
        template <typename Reader, typename Value>
        Value readTaps (const Reader& line, Value d, Value fullTap) const noexcept;
        /** The line that sets a routing's LFO phase: Dual Mono and Motion share the left one. */
        static int modulationChannel (int routingType, int k) noexcept;
        /** The LFO's excursion in samples at a channel's phase. */
        float modulationOffset (int phaseChannel) const noexcept;
        /** Both lanes' excursions for a routing: once for the shared phase of Dual Mono and Motion. */
        LanePair modulationOffsets (int routingType) const noexcept;
        float modulatedTime (int routingType, int k, float offset) const noexcept;
        LanePair modulatedTimes (int routingType, LanePair offset) const noexcept;
        template <typename Value>
        Value shapeFeedback (Value x, Value& s1, Value& s2, Value& s3, Value& s4) const noexcept;
        float modulationShape (float angle) const noexcept;
        template <typename Value>
        Value saturate (Value x) const noexcept;
        int character() const noexcept;
        void clearChannelFilters (int k) noexcept;
        /** Writes a line's next sample (and the guard that copies it) and moves its writer on. */
        void writeLine (std::size_t line, float value) noexcept;
        /** Copies the samples next to the line's wrap into its guard samples. */
        void refreshGuards (int line) noexcept;
        bool linesPrepared() const noexcept;

        using PerChannel = std::array<float, 2>;

        double sampleRate = 44100.0;
        int lineLength = 110250;

        /** Each line is stored with guard copies of the samples across its wrap: the last sample before
            the first, the first two after the last. A cubic read then takes four neighbours in a row. */
        std::array<std::vector<float>, 2> lines;
        std::array<int, 2> writeIndex {};
        PerChannel delay {};
        PerChannel modPhase {};
        PerChannel fbLowpass {}, fbHighpass {};
        PerChannel wetLowpass {}, wetHighpass {};
        PerChannel wetBandLow {}, wetBandHigh {};
        PerChannel fbBandLow {}, fbBandHigh {};
        PerChannel duckEnv {};
        PerChannel mixSmoothed {};
        PerChannel widthSmoothed {};
        std::array<bool, 2> idle { true, true };
        std::array<int, 2> clearCursor { -1, -1 };
        int routing = stereo;
        int previousRouting = stereo;
        PerChannel lastInput {};
        float motionPhase = 0.0f;
        std::array<int, 2> crossfadeLeft {};
        PerChannel targetDelay { 4.0f, 4.0f };
        float toneLowpassCoef = 0.5f;
        float modeHighpassCoef = 0.01f;
        float lpfCoef = 1.0f;
        float hpfCoef = 0.003f;
        float modDepthSamples = 0.0f;
        float modPhaseStep = 0.0f;
        float motionPhaseStep = 0.0f;
        int crossfadeLength = 1;
        float delaySmoothCoef = 0.0008f;
        float paramSmoothCoef = 0.0015f;
        float duckAttackCoef = 0.01f;
        float duckReleaseCoef = 0.0005f;
    };
} // namespace tharnly
