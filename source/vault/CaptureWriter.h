#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>

namespace tharnly
{
    /**
        Writes finished recordings on a thread of the plug-in's own.

        A Linux host hands JUCE's message loop back and forth between its own run loop (while a view of the
        plug-in is attached) and the client's thread, and may stop pumping it for a while: a modal dialog, an
        offline render, another instance's window left open. A take must reach the disk all the same, so no
        message-loop timer is trusted with it. The thread sleeps until a recording starts, looks in while
        one runs (the audio thread may end it when the buffer is full, and cannot wake anyone), writes the
        take as soon as it is finished, and retries a failed write a few times before it waits for a new
        recording or an explicit retry.

        The thread only writes the file; the capture list is updated on the message thread, which picks up
        what was written (OrvexProcessor::listWrittenCaptures).
    */
    class CaptureWriter : private juce::Thread
    {
    public:
        /** The recording the writer serves. */
        struct Take
        {
            virtual ~Take() = default;
            virtual bool isRecording() const = 0;
            /** A recording ended and its frames wait to be written. */
            virtual bool isFinished() const = 0;
            /** Writes the finished take; false when it could not (it stays finished). */
            virtual bool write() = 0;
        };

        explicit CaptureWriter (Take& takeToWrite);
        ~CaptureWriter() override;

        /** A recording started: failed attempts are forgotten and the thread follows it. */
        void recordingStarted();
        /** Something changed that the writer should look at now (STOP, say). */
        void wake();
        /** A take that gave up after failed writes is tried again (the user opened the vault). */
        void retry();
        /** Ends the thread; nothing is written afterwards. Called before the take's owner goes. */
        void shutDown();

        /**
            Keeps the work off the thread: the caller steps the writer itself. For tests, which then decide
            exactly when a write happens.
        */
        void stepOnCallersThread();

        /** One step of the thread's work. Returns how long to wait before the next step, or sleepUntilWoken. */
        int step();

        /** Failed writes of the current take. */
        int getFailedAttempts() const noexcept { return failedAttempts.load(); }
        bool isThreadRunning() const { return juce::Thread::isThreadRunning(); }

        static constexpr int sleepUntilWoken = -1;
        /** How often the thread looks at a running recording, in milliseconds. */
        static constexpr int recordingPollMs = 100;
        /** Pause between failed writes, in milliseconds. */
        static constexpr int retryIntervalMs = 500;
        /** Failed writes after which the take waits for a new recording or a retry. */
        static constexpr int attemptLimit = 5;

    private:
        void run() override;
        void startIfNeeded();
        void endThread();

        Take& take;
        std::atomic<int> failedAttempts{0};
        std::mutex threadControl; // starting and ending the thread (message thread and destruction)
        bool ownThread = true;
        bool ended = false;
    };
} // namespace tharnly
