#pragma once

#include <juce_core/juce_core.h>

namespace tharnly
{
    class OrvexProcessor;

    /**
        The write step the vault drawer's 33 ms timer runs first in every tick: writes a recording that
        has just ended, and retries a pending one a few times, about three seconds apart.
    */
    struct CaptureWriteStep
    {
        /** Ticks to wait after a failed attempt (about three seconds at 33 ms). */
        static constexpr int cooldownTicks = 90;

        /** Failed attempts in a row after which only a new recording or a reset tries again. */
        static constexpr int failureLimit = 5;

        bool wasCapturing = false;
        int writeCooldownTicks = 0;
        int writeFailures = 0;

        /** CAPTURE was pressed in the drawer. */
        void captureStarted() noexcept { wasCapturing = true; }

        /** The drawer was opened while no recording runs. */
        void resetFailures() noexcept { writeFailures = 0; }

        /** One tick: the written file when a capture was written (the caller then lists and loads it). */
        juce::File tick (OrvexProcessor& processor);
    };
} // namespace tharnly
