#pragma once

#include "processor/dsp/FastTanh.h"
#include "processor/dsp/LanePair.h"

#include <algorithm>
#include <cmath>

namespace tharnly
{
    /** The parts of the crunch curve that depend only on the crunch amount: both channels share them, and
        they are recomputed only when the amount moves. */
    struct CrunchShape
    {
        /** Crunch below this is off. */
        static constexpr float crunchFloor = 0.001f;
        /** Crunch from which the curve applies in full. Between the floor and here it is blended in from the
            plain drive: the curve's small-signal gain is about 1.31 (+2.4 dB) even at the floor, so switching it
            on at once would click when crunch moves to or from 0. */
        static constexpr float fullCurveFrom = 0.05f;
        /** Crunch above which the biased tanh blends in. */
        static constexpr float biasOnset = 0.45f;

        void set (float newCrunch) noexcept
        {
            if (newCrunch == crunch)
                return;
            crunch = newCrunch;

            // Extra slope of the positive half per unit of crunch; the negative half gets 0.35 of it.
            const auto k = 0.45f * crunch;
            positiveSlope = 1.0f + k;
            negativeSlope = 1.0f + 0.35f * k;
            // The same tanh as the per-sample curve, so full scale maps to exactly 1 and zero to exactly 0.
            positiveNorm = fastTanh (positiveSlope);
            negativeNorm = fastTanh (negativeSlope);
            curveWeight = std::clamp ((crunch - crunchFloor) / (fullCurveFrom - crunchFloor), 0.0f, 1.0f);

            m = (crunch - biasOnset) / 0.55f; // 0.55 = 1 - the onset
            // Slope and bias of the shifted curve at full crunch: 3.6 and 0.24.
            a = 1.0f + 2.6f * m;
            b = 0.24f * m;
            t = fastTanh (a * b);
            zScale = a * (1.0f - t * t);
            // At full crunch 90 % of the result is the biased curve scaled by 0.7.
            blend = 0.9f * m;
            zGain = 1.0f - 0.3f * m;
        }

        float crunch = -1.0f; // never a set amount, so the first set computes
        float positiveSlope = 1.0f, negativeSlope = 1.0f, positiveNorm = 1.0f, negativeNorm = 1.0f;
        float curveWeight = 1.0f; // share of the asymmetric curve against the plain drive
        float m = 0.0f, a = 1.0f, b = 0.0f, t = 0.0f, zScale = 1.0f, blend = 0.0f, zGain = 1.0f;
    };

    /** Drive and crunch: a tanh drive into saturation, then an asymmetric curve that bends the positive half
        harder (even harmonics), and above 45 % crunch a biased, offset-free tanh blended in. Stateless; for one
        sample (a float) or both lanes of a frame (a pair), with the same arithmetic in each lane. */
    template <typename Value>
    inline Value driveAndCrunch (Value x, float driveGain, const CrunchShape& shape) noexcept
    {
        auto y = fastTanh (x * driveGain);
        if (shape.crunch > CrunchShape::crunchFloor)
        {
            const auto positive = y > 0.0f;
            const auto curved = fastTanh (select (positive, shape.positiveSlope, shape.negativeSlope) * y)
                              / select (positive, shape.positiveNorm, shape.negativeNorm);
            y = shape.curveWeight < 1.0f ? y + shape.curveWeight * (curved - y) : curved;
        }

        if (shape.crunch > CrunchShape::biasOnset)
        {
            const auto z = (fastTanh (shape.a * (y + shape.b)) - shape.t) / shape.zScale;
            y += shape.blend * (shape.zGain * z - y);
        }
        return y;
    }

    inline float driveAndCrunch (float x, float driveGain, float crunch) noexcept
    {
        CrunchShape shape;
        shape.set (crunch);
        return driveAndCrunch (x, driveGain, shape);
    }
} // namespace tharnly
