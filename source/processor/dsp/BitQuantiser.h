#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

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
            const auto v = juce::jlimit (-1.0f, 1.0f, x);
            if (hard)
                return std::round (v * levels) * invLevels;

            // Mu-law with mu = 255 around the same uniform quantiser; 0.18033688 is 1 / ln 256, 5.5451775 is ln 256.
            constexpr float mu = 255.0f, inverseLogOfRange = 0.18033688f, logOfRange = 5.5451775f;
            const auto compressed = (v < 0.0f ? -1.0f : 1.0f) * std::log (1.0f + mu * std::abs (v)) * inverseLogOfRange;
            const auto q = std::round (compressed * levels) * invLevels;
            return (q < 0.0f ? -1.0f : 1.0f) * (std::exp (std::abs (q) * logOfRange) - 1.0f) / mu;
        }

        bool hard = false;
        /** 12 bits until the first control step sets the depth. */
        float levels = 2048.0f;
        float invLevels = 1.0f / 2048.0f;
    };
} // namespace tharnly
