/*
 * Prepares, resets and retargets a three-model filter whose per-sample work is inline in the
 * header. Targets are limited here and handed to smoothers, from which the control step draws the
 * current values. A reset clears signal states but leaves smoothers and targets alone, so control
 * glides carry on across a model change.
 */
#include "processor/dsp/ModelFilter.h"

#include <algorithm>

namespace tharnly
{
    namespace
    {
        /** Ramp of the five control smoothers. */
        constexpr double controlRampSeconds = 0.02;
    } // namespace

    void ModelFilter::prepare (double newSampleRate)
    {
        sampleRate = newSampleRate;
        invSampleRate = (float) (1.0 / sampleRate);

        initSmoother (filterCutoffSmoother, sampleRate, controlRampSeconds, cutoff);
        initSmoother (filterResSmoother, sampleRate, controlRampSeconds, resonance);
        initSmoother (filterDriveSmoother, sampleRate, controlRampSeconds, drive);
        initSmoother (filterMovementSmoother, sampleRate, controlRampSeconds, movement);
        initSmoother (filterMixSmoother, sampleRate, controlRampSeconds, mix);
        // Comes after the rate is stored, since the coefficients derived here depend on it.
        reset();
    }

    void ModelFilter::reset() noexcept
    {
        states = States {};
        lfoPhase = 0.0f;

        // Neutral until the next control step derives them.
        constexpr float restingCutoff = 12000.0f;
        currentCutoff = restingCutoff;
        modulatedCutoff = restingCutoff;
        // A mix of zero makes the output equal the input until the next control step.
        currentResonance = currentDrive = currentMovement = currentMix = 0.0f;
        updateCoefficients();
    }

    void ModelFilter::setModel (int newModel) noexcept
    {
        const auto requested = std::clamp (newModel, (int) ladderModel, (int) samplerModel);
        // Compared after clamping, so a request for 7 while model 2 runs keeps its states.
        if (requested != model)
        {
            // Set before the reset, whose coefficient update depends on the model.
            model = requested;
            reset();
        }
    }

    void ModelFilter::setTargets (float newCutoff, float newResonance, float newDrive, float newMovement, float newMix) noexcept
    {
        // Range of the cutoff control.
        constexpr float lowestCutoff = 20.0f, highestCutoff = 20000.0f;
        const auto limit = [] (float value, float lowest, float highest)
        {
            // std::clamp would pass a NaN through; even a positive infinite cutoff becomes 20 Hz.
            return std::isfinite (value) ? std::clamp (value, lowest, highest) : lowest;
        };

        cutoff = limit (newCutoff, lowestCutoff, highestCutoff);
        resonance = limit (newResonance, 0.0f, 1.0f);
        drive = limit (newDrive, 0.0f, 1.0f);
        movement = limit (newMovement, 0.0f, 1.0f);
        mix = limit (newMix, 0.0f, 1.0f);

        filterCutoffSmoother.setTargetValue (cutoff);
        filterResSmoother.setTargetValue (resonance);
        filterDriveSmoother.setTargetValue (drive);
        filterMovementSmoother.setTargetValue (movement);
        filterMixSmoother.setTargetValue (mix);
    }
} // namespace tharnly
