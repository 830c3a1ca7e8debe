/*
 * Attempts a write when the recording flag falls or a capture is still pending, with a countdown
 * and a failure count limiting retries.
 */
#include "vault/CaptureWriteStep.h"

#include "processor/OrvexProcessor.h"

namespace tharnly
{
    juce::File CaptureWriteStep::tick (OrvexProcessor& processor)
    {
        const auto now = processor.isCapturing();
        if (writeCooldownTicks > 0)
            --writeCooldownTicks;

        juce::File written;
        const auto justStopped = wasCapturing && ! now;
        const auto retryPending = processor.hasPendingCapture() && writeFailures < failureLimit;
        if (writeCooldownTicks == 0 && (justStopped || retryPending))
        {
            const auto file = processor.writePendingCapture();
            if (file != juce::File() && file.existsAsFile())
            {
                written = file;
                writeFailures = 0;
            }
            else if (processor.hasPendingCapture())
            {
                // Failures 1 to 4 each start a 90-tick wait; the fifth starts none, since
                // retryPending is then false.
                if (++writeFailures < failureLimit)
                    writeCooldownTicks = cooldownTicks;
            }
        }

        // Updated last, because justStopped needs the previous tick's value.
        wasCapturing = now;
        return written;
    }
} // namespace tharnly
