#pragma once

#include "processor/dsp/LanePair.h"
#include "processor/dsp/ShiftPrefilter.h"
#include "processor/dsp/Smoothing.h"

#include <array>
#include <vector>

namespace tharnly
{
    /** The varispeed reader: each channel writes a ring of about three seconds and reads it back at a
        fractional position that advances by the speed ratio, jumping with an equal-power crossfade when it
        comes too close to either end. The same machinery runs the stutter loop and its two recycle modes.
        At unity speed outside stutter it is a plain delay of `lookBehind` samples. */
    class SpeedReader
    {
    public:
        /** How far behind the write position the reader plays at unity. */
        static constexpr int lookBehind = 512;

        void prepare (double newSampleRate);

        /** Clears the rings and every running state; the ratio jumps to its target. */
        void reset();

        /** Sets the glide of the ratio smoother; a glide changed during a ramp restarts it from here. */
        void setGlideMs (float milliseconds);

        /** Clears the prefilter (a change of quality mode). */
        void clearQualityState() noexcept { prefilter.clear(); }

        /** Sets the stutter loop from a length in milliseconds, kept between 128 samples and 90 % of the ring. */
        void setLoopLengthMs (double milliseconds) noexcept;

        float processSample (int channel, float x, float ratio) noexcept;

        /** Both channels at once, as processSample for the left and then the right. */
        LanePair processPair (LanePair x, float ratio) noexcept;

        template <int lanes>
        LanePair processLanes (LanePair x, float ratio) noexcept
        {
            if constexpr (lanes == 2)
                return processPair (x, ratio);
            x[0] = processSample (0, x[0], ratio);
            return x;
        }

        /** The ring of a channel at a fractional position: linear in Vintage, Catmull-Rom otherwise. */
        float readInterpolated (int channel, double position) const noexcept;

        int getRingLength() const noexcept { return ringLength; }

        double sampleRate = 44100.0;
        int ringLength = 0;
        std::array<std::vector<float>, 2> rings;
        std::array<int, 2> writeIndex { lookBehind, lookBehind };
        std::array<double, 2> readPos {};
        std::array<double, 2> jumpPos {};
        std::array<int, 2> crossfadeLeft {};
        std::array<int, 2> holdLeft {};
        std::array<bool, 2> stutterActive {};
        int crossfadeLength = 220;
        float window = 8820.0f;

        float targetRatio = 1.0f;
        LinearSmoother ratioSmoother { 1.0f };
        int qualityMode = 0;
        float speedBlend = 1.0f;
        int stutterMode = 1;
        float loopLength = 11025.0f;
        int recycleMode = 0;
        float recycleBlend = 0.0f;

        AntiAliasPrefilter prefilter;

    private:
        /** Where a channel reads this sample: the reader's path depends on the ratio and settings alone. */
        struct Read
        {
            int writtenAt = 0;         // the ring index this sample is written to
            int dryIndex = 0;          // the dry reference, lookBehind behind it
            bool dryOnly = false;      // at unity outside stutter: the dry reference alone
            double position = 0.0;     // the reader
            bool crossfading = false;  // a jump in progress: the jump's reader fades in over the reader
            double jumpPosition = 0.0;
            float fade = 0.0f;         // the crossfade's angle, 0 to pi/2
            float unity = 0.0f;        // how much of the dry reference the output keeps
        };

        static float clampRatio (float ratio) noexcept;
        /** Moves a channel's reader on by one sample (its write position too) and says where it reads. */
        Read planRead (size_t lane, float ratio) noexcept;
        /** The read blended with the dry reference by the recycle mix, the unity weight and the blend. */
        template <typename Value>
        Value mixRead (Value dry, Value d, float unity) const noexcept;
        LanePair readInterpolatedPair (double position) const noexcept;
        /** Both readers at the same place on the same path. */
        bool lanesInStep() const noexcept;
    };
} // namespace tharnly
