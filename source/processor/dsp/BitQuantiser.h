#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace tharnly
{
    /** The whole bit depth the quantisers play for a smoothed Bit Depth value (2..16, halves rounded up). */
    inline int quantiserBitsFor (float bitDepth) noexcept
    {
        constexpr float fewestBits = 2.0f, mostBits = 16.0f;
        if (! std::isfinite (bitDepth))
            return (int) mostBits;
        return (int) std::round (juce::jlimit (fewestBits, mostBits, bitDepth));
    }

    /** Bit-depth reduction to 2^(bits-1) levels per polarity: Hard rounds linearly, Warm rounds through a
        mu-law curve so quiet material gets finer steps than loud material. */
    class BitQuantiser
    {
    public:
        /** Sets the levels for a whole bit depth. */
        void setBits (int bits) noexcept
        {
            levels = std::ldexp (1.0f, bits - 1);
            invLevels = 1.0f / levels;
        }

        float process (float x) noexcept
        {
            // The converter ahead holds each sample for a period, so the same input often comes again:
            // the same bits at the same setting give the same level.
            std::uint32_t inputBits;
            std::memcpy (&inputBits, &x, sizeof (inputBits));
            if (inputBits == cachedInputBits && hard == cachedHard && levels == cachedLevels)
                return cachedOutput;

            cachedInputBits = inputBits;
            cachedHard = hard;
            cachedLevels = levels;
            cachedOutput = quantise (x);
            return cachedOutput;
        }

        bool hard = false;
        /** 12 bits until the first control step sets the depth. */
        float levels = 2048.0f;
        float invLevels = 1.0f / 2048.0f;

    private:
        float quantise (float x) const noexcept
        {
            const auto v = juce::jlimit (-1.0f, 1.0f, x);
            if (hard)
                return std::round (v * levels) * invLevels;

            // Mu-law with mu = 255 around the same uniform quantiser; 0.18033688 is 1 / ln 256, 5.5451775 is ln 256.
            constexpr float mu = 255.0f, inverseLogOfRange = 0.18033688f, logOfRange = 5.5451775f;
            const auto compressed = (v < 0.0f ? -1.0f : 1.0f) * std::log (1.0f + mu * std::abs (v)) * inverseLogOfRange;
            const auto q = std::round (compressed * levels) * invLevels;
            return (q < 0.0f ? -1.0f : 1.0f) * (std::exp (std::abs (q) * logOfRange) - 1.0f) / mu;
        }

        // The last input (as bits, so -0 and +0 differ) and its level; no level has been computed yet.
        std::uint32_t cachedInputBits = 0;
        bool cachedHard = false;
        float cachedLevels = 0.0f;
        float cachedOutput = 0.0f;
    };
} // namespace tharnly
