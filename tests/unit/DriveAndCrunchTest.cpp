#include "processor/dsp/DriveAndCrunch.h"

#include <gtest/gtest.h>

#include <cmath>

using tharnly::driveAndCrunch;

TEST (DriveAndCrunch, WithoutCrunchItIsAPlainTanhDrive)
{
    struct Case
    {
        float x, gain;
    };
    const Case cases[] = { { 0.5f, 1.0f }, { -0.8f, 1.0f }, { 0.3f, 3.98f }, { -2.0f, 0.25f }, { 20.0f, 15.85f }, { 0.7f, 0.0f } };
    for (const auto& c : cases)
        for (const auto crunch : { 0.0f, 0.001f })
            EXPECT_FLOAT_EQ (driveAndCrunch (c.x, c.gain, crunch), std::tanh (c.x * c.gain)) << c.x << " " << c.gain;
}

TEST (DriveAndCrunch, KnownCurvePoints)
{
    // Full scale at 0 dB with 20 % crunch.
    EXPECT_NEAR (driveAndCrunch (1.0f, 1.0f, 0.2f), 0.85402, 1.0e-4);

    // Full crunch: 10 % of the crunched sample plus 90 % of 0.7 times the biased curve (slope 3.6, bias 0.24).
    const auto y = std::tanh (0.5);
    const auto crunched = std::tanh (1.45 * y) / std::tanh (1.45);
    const auto t = std::tanh (3.6 * 0.24);
    const auto z = (std::tanh (3.6 * (crunched + 0.24)) - t) / (3.6 * (1.0 - t * t));
    EXPECT_NEAR (driveAndCrunch (0.5f, 1.0f, 1.0f), 0.1 * crunched + 0.63 * z, 1.0e-5);

    // Silence stays silence, whatever the crunch.
    for (const auto crunch : { 0.2f, 0.45f, 0.7f, 1.0f })
        EXPECT_NEAR (driveAndCrunch (0.0f, 1.0f, crunch), 0.0f, 1.0e-7f) << crunch;
}

TEST (DriveAndCrunch, CrunchIsAsymmetricAndContinuousAtTheBiasOnset)
{
    // Up to the bias onset the positive half bends harder; beyond it the biased curve flattens the
    // positive half instead. Either way the halves differ.
    EXPECT_GT (driveAndCrunch (0.5f, 1.0f, 0.2f), -driveAndCrunch (-0.5f, 1.0f, 0.2f) + 1.0e-3f);
    for (const auto crunch : { 0.2f, 0.6f, 1.0f })
        EXPECT_GT (std::abs (driveAndCrunch (0.5f, 1.0f, crunch) + driveAndCrunch (-0.5f, 1.0f, crunch)), 1.0e-3f) << crunch;

    for (const auto x : { -0.9f, -0.3f, 0.2f, 0.8f })
        EXPECT_NEAR (driveAndCrunch (x, 1.0f, 0.45f), driveAndCrunch (x, 1.0f, 0.4501f), 1.0e-3f) << x;
}

// Crunch switched on abruptly at its floor would lift small signals by 2.4 dB in one sample: moving the
// control to or from 0 clicked. The curve is blended in over the first 5 %, so the output follows crunch
// continuously, and from 5 % up (every program's crunch) it is the full curve.
TEST (DriveAndCrunch, OutputIsContinuousInCrunchAndTheFullCurveFromFivePercent)
{
    for (const auto x : { 0.01f, -0.01f, 0.3f, -0.3f, 0.9f, -0.9f })
    {
        SCOPED_TRACE (x);
        auto previous = driveAndCrunch (x, 1.0f, 0.0f);
        // Steps of 0.005 %: the blend moves the output by about 0.03 % of itself per step.
        for (int step = 1; step <= 2000; ++step)
        {
            const auto crunch = (float) step * 0.00005f;
            const auto y = driveAndCrunch (x, 1.0f, crunch);
            ASSERT_LE (std::abs (y - previous), 1.0e-3f * std::abs (previous)) << "crunch " << crunch;
            previous = y;
        }

        const auto drive = std::tanh ((double) x);
        for (const auto crunch : { 0.05, 0.1, 0.25, 0.45 })
        {
            const auto slope = 1.0 + 0.45 * crunch * (drive > 0.0 ? 1.0 : 0.35);
            EXPECT_NEAR (driveAndCrunch (x, 1.0f, (float) crunch), std::tanh (slope * drive) / std::tanh (slope), 1.0e-5) << crunch;
        }
    }
}
