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
