#include "vault/CaptureWriter.h"

namespace tharnly
{
    CaptureWriter::CaptureWriter (Take& takeToWrite)
        : juce::Thread ("Tharnly capture writer")
        , take (takeToWrite)
    {
    }

    CaptureWriter::~CaptureWriter()
    {
        shutDown();
    }

    void CaptureWriter::recordingStarted()
    {
        failedAttempts.store (0);
        wake();
    }

    void CaptureWriter::wake()
    {
        startIfNeeded();
        notify();
    }

    void CaptureWriter::retry()
    {
        if (take.isFinished())
            failedAttempts.store (0);
        wake();
    }

    void CaptureWriter::shutDown()
    {
        const std::lock_guard<std::mutex> lock (threadControl);
        ended = true;
        endThread();
    }

    void CaptureWriter::stepOnCallersThread()
    {
        const std::lock_guard<std::mutex> lock (threadControl);
        ownThread = false;
        endThread();
    }

    void CaptureWriter::endThread()
    {
        signalThreadShouldExit();
        notify();
        stopThread (-1); // a write in progress finishes: a half-written take would be worse than a wait
    }

    void CaptureWriter::startIfNeeded()
    {
        const std::lock_guard<std::mutex> lock (threadControl);
        if (ownThread && ! ended && ! juce::Thread::isThreadRunning())
            startThread (juce::Thread::Priority::low);
    }

    int CaptureWriter::step()
    {
        if (take.isRecording())
            return recordingPollMs;
        if (! take.isFinished() || failedAttempts.load() >= attemptLimit)
            return sleepUntilWoken;

        if (take.write())
        {
            failedAttempts.store (0);
            return 0; // look again at once: a new recording may already be running
        }

        // A take discarded meanwhile (a new CAPTURE, a rate change) is no failure.
        if (! take.isFinished())
            return 0;

        const auto failed = failedAttempts.fetch_add (1) + 1;
        return failed < attemptLimit ? retryIntervalMs : sleepUntilWoken;
    }

    void CaptureWriter::run()
    {
        while (! threadShouldExit())
        {
            const auto pause = step();
            if (pause != 0 && ! threadShouldExit())
                wait (pause);
        }
    }
} // namespace tharnly
