/*
 * Records audio passing through the processor into memory, writes finished takes as WAV files,
 * plays loaded audio as a preview and keeps the capture list with its edits. The audio thread
 * takes no lock in captureTap and renderPreview: startCapture, loadPreview and clearPreview first
 * clear an atomic run flag, then wait for the matching busy flag before changing a buffer.
 * vaultLock guards buffers, rates and lists between the other callers. A take passes through
 * startCapture, captureTap, stopCapture and writeCaptureFile, then waits in writtenCaptures until
 * listWrittenCaptures or scanVault lists it. A preview passes through loadPreview,
 * applyPreviewEdits, startPreview and renderPreview.
 */
#include "processor/OrvexProcessor.h"

#include "platform/PlatformServices.h"
#include "vault/FadeCurve.h"
#include "vault/VaultFiles.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace tharnly
{
    namespace
    {
        /** The message thread waits for the audio thread's busy flag at most this many times... */
        constexpr int handOverSleeps = 2000;
        /** ...sleeping this long each time. */
        constexpr auto handOverSleep = std::chrono::microseconds (100);

        /** A preview region shorter than this many frames does not play. */
        constexpr int shortestPreviewRegion = 64;

        // Polls until the flag is clear and returns true, or gives up after 2000 sleeps of 100
        // microseconds, so 0.2 seconds or somewhat more. False means the audio thread may still be
        // inside the buffer, so a caller that wants to resize or refill it must back off.
        bool waitWhileSet (const std::atomic<bool>& flag)
        {
            for (int i = 0; i < handOverSleeps; ++i)
            {
                if (! flag.load())
                    return true;
                std::this_thread::sleep_for (handOverSleep);
            }
            // One last look, since the flag may have cleared during the final sleep.
            return ! flag.load();
        }

        /** A preview sample: silence when not finite, else within full scale. */
        float previewSample (float sample) noexcept
        {
            // Tested separately because jlimit works by comparisons, which a NaN fails, so it
            // would pass through unchanged.
            if (! std::isfinite (sample))
                return 0.0f;
            return juce::jlimit (-1.0f, 1.0f, sample);
        }
    } // namespace

    //==============================================================================
    // Audio thread.

    void OrvexProcessor::captureTap (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
    {
        if (! capturing.load())
            return;

        // The busy flag goes up before capturing is read again. If the message thread cleared
        // capturing in between, either this second read sees it and the buffer is left alone, or
        // startCapture sees the busy flag and waits. Checking only once would leave a gap in which
        // the buffer could be resized during the copy.
        captureWriteBusy.exchange (true);
        if (capturing.load())
        {
            // The buffer's size is read only now: with the busy flag set, the message thread leaves it alone.
            const auto limit = juce::jmin (captureBuffer.getNumSamples(), maxCaptureSamples);
            auto position = capturedSamples.load();
            // The buffer has no frames until startCapture sizes it, and again after it has been
            // freed; nothing is copied then.
            if (limit > 0 && captureBuffer.getNumChannels() >= 2)
            {
                const auto* left = buffer.getReadPointer (0);
                // Mono input is recorded into both channels, so a take is stereo throughout.
                const auto* right = buffer.getReadPointer (numChannels > 1 ? 1 : 0);
                auto* leftOut = captureBuffer.getWritePointer (0);
                auto* rightOut = captureBuffer.getWritePointer (1);
                for (int i = 0; i < numSamples; ++i)
                {
                    // A full buffer ends the recording by itself. The frames up to the limit stay
                    // and the count stops at the limit, so the take can be written as if it had
                    // been stopped by hand.
                    if (position >= limit)
                    {
                        capturing.store (false);
                        break;
                    }
                    leftOut[position] = left[i];
                    rightOut[position] = right[i];
                    ++position;
                }
                // Published after the samples are in place, so a thread that reads the count finds
                // finished frames below it.
                capturedSamples.store (position);
            }
        }
        captureWriteBusy.store (false);
    }

    // Replaces the block's first one or two channels with the preview while one plays, and leaves
    // the block untouched otherwise. The busy flag is raised before previewPlaying is read, so a
    // message thread that clears previewPlaying and then sees the flag down knows the preview
    // buffer is not in use.
    void OrvexProcessor::renderPreview (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
    {
        previewBusy.exchange (true);
        if (! previewPlaying.load())
        {
            previewBusy.store (false);
            return;
        }

        // The region is limited and sorted again here although setPreviewRegion did so: start and
        // end are separate atomics, so a block can catch a new start with an old end. Limiting to
        // the real buffer size keeps the reads below inside it.
        const auto available = juce::jmin (previewBuffer.getNumSamples(), previewLength.load());
        const auto start = juce::jlimit (0, juce::jmax (available, 0), previewStart.load());
        const auto end = juce::jlimit (0, juce::jmax (available, 0), previewEnd.load());
        const auto low = juce::jmin (start, end);
        const auto high = juce::jmax (start, end);
        if (high - low < shortestPreviewRegion || previewBuffer.getNumChannels() < 1)
        {
            previewPlaying.store (false);
            previewBusy.store (false);
            return;
        }

        const auto regionLength = high - low;
        // Fades are cut to the region's length, since a fade is set in frames without regard to
        // the region it ends up in.
        const auto fadeIn = juce::jlimit (0, regionLength, previewFadeIn.load());
        const auto fadeOut = juce::jlimit (0, regionLength, previewFadeOut.load());
        const auto fadeInShape = previewFadeInShape.load();
        const auto fadeOutShape = previewFadeOutShape.load();
        const auto loop = previewLoop.load();

        auto position = previewPosition.load();
        if (position < low || position >= high)
            position = low;

        const auto* sourceLeft = previewBuffer.getReadPointer (0);
        const auto* sourceRight = previewBuffer.getReadPointer (previewBuffer.getNumChannels() > 1 ? 1 : 0);
        auto* left = buffer.getWritePointer (0);
        auto* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

        bool ended = false;
        for (int i = 0; i < numSamples; ++i)
        {
            if (position >= high)
            {
                if (! loop)
                {
                    ended = true;
                    // The rest of the block is silenced, otherwise what the buffer held before
                    // would be heard after the preview's last frame.
                    juce::FloatVectorOperations::clear (left + i, numSamples - i);
                    if (right != nullptr)
                        juce::FloatVectorOperations::clear (right + i, numSamples - i);
                    break;
                }
                position = low;
            }

            auto gain = 1.0f;
            // With a fade-in of 100 frames the first frame gets the curve at 1/100 and the
            // hundredth at 100/100, so the fade meets full gain without a step.
            if (fadeIn >= 1 && position < low + fadeIn)
                gain = fadeCurve (fadeInShape, (float) (position - low + 1) / (float) fadeIn);
            // Mirrors the fade-in: with 100 frames, the frame at high - 100 gets the curve at
            // 100/100 and the last frame at 1/100. Where both fades overlap in a short region
            // their gains multiply.
            if (fadeOut >= 1 && position >= high - fadeOut)
                gain *= fadeCurve (fadeOutShape, (float) (high - position) / (float) fadeOut);

            left[i] = gain * previewSample (sourceLeft[position]);
            if (right != nullptr)
                right[i] = gain * previewSample (sourceRight[position]);
            ++position;
        }

        previewPosition.exchange (position);
        if (ended)
            previewPlaying.store (false);
        previewBusy.store (false);
    }

    //==============================================================================
    // Preparation, release and destruction (message thread, while the host does not process).

    void OrvexProcessor::prepareVault (double sampleRate)
    {
        const juce::ScopedLock lock (vaultLock);
        // With the host not processing, no block can be using the preview buffer, so the flag is
        // lowered outright and clearPreview below does not have to wait.
        previewBusy.store (false);
        // Preparing again at the same rate keeps the recording and the loaded preview.
        if (vault::sameRate (sampleRate, preparedSampleRate))
            return;

        preparedSampleRate = sampleRate;
        const auto capacity = vault::captureCapacity (sampleRate);

        // A recording is made at one rate: a rate change ends it, and its frames stay pending at the
        // rate they were recorded at instead of being relabelled or thrown away.
        capturing.exchange (false);

        if (hasPendingCapture())
        {
            // Only the limit changes: captureSampleRate keeps the take's own rate for the file
            // header. The buffer keeps its old size, which captureTap respects by taking the
            // smaller of the two.
            maxCaptureSamples = capacity;
        }
        else
        {
            captureSampleRate = sampleRate;
            if (capacity != maxCaptureSamples)
            {
                maxCaptureSamples = capacity;
                // Frees the memory; startCapture allocates it again at the new capacity.
                captureBuffer.setSize (0, 0);
                capturedSamples.store (0);
            }
        }

        clearPreview();
    }

    void OrvexProcessor::releaseVault()
    {
        const juce::ScopedLock lock (vaultLock);
        previewBusy.store (false);
        clearPreview();
        // Memory is given back only when it holds nothing of value. maxCaptureSamples stays, so
        // startCapture can size the buffer again without another preparation.
        if (! capturing.load() && ! hasPendingCapture() && captureBuffer.getNumSamples() > 0)
            captureBuffer.setSize (0, 0);
    }

    //==============================================================================
    // Capture (message thread).

    bool OrvexProcessor::waitForCaptureIdle()
    {
        return waitWhileSet (captureWriteBusy);
    }

    // Starts a new take from frame 0, replacing any frames still in the buffer. Returns false,
    // with recording stopped and the old frames and count untouched, when the audio thread does
    // not let go of the buffer in time.
    bool OrvexProcessor::startCapture()
    {
        const juce::ScopedLock lock (vaultLock);
        capturing.exchange (false);
        if (! waitForCaptureIdle())
            return false;

        // The last argument keeps the present allocation when it is large enough, so repeated
        // takes at one rate need no new memory.
        captureBuffer.setSize (2, maxCaptureSamples, false, false, true);
        captureBuffer.clear();
        captureSampleRate = preparedSampleRate > 0.0 ? preparedSampleRate : captureSampleRate;
        // The count goes to zero before capturing is set, because from that moment captureTap may
        // write at the position it reads here.
        capturedSamples.exchange (0);
        capturing.exchange (true);

        captureWriter.recordingStarted();
        return true;
    }

    // Only signals: it neither takes the lock nor waits for a block in progress. That block may
    // still add its frames, and writeCaptureFile waits for it.
    void OrvexProcessor::stopCapture()
    {
        capturing.exchange (false);
        previewPlaying.exchange (false);
        captureWriter.wake(); // the take is written now, not at the writer's next look
    }

    double OrvexProcessor::getCaptureSampleRate() const
    {
        const juce::ScopedLock lock (vaultLock);
        return captureSampleRate;
    }

    int OrvexProcessor::getMaxCaptureSamples() const
    {
        const juce::ScopedLock lock (vaultLock);
        return maxCaptureSamples;
    }

    // Hands the reader the buffer and the number of frames it may read. The reader runs under
    // vaultLock and must not keep the reference, since the buffer can be resized once the lock is
    // released.
    void OrvexProcessor::readRecording (const std::function<void (const juce::AudioBuffer<float>&, int)>& reader) const
    {
        const juce::ScopedLock lock (vaultLock);
        const auto recorded = capturedSamples.load();
        // During recording the reader stays liveReadMargin frames behind the count, away from
        // where the audio thread is writing. Early in a take this goes below zero, which the limit
        // below turns into 0 frames.
        const auto readable = capturing.load() ? recorded - liveReadMargin : recorded;
        reader (captureBuffer, juce::jlimit (0, captureBuffer.getNumSamples(), readable));
    }

    // Writes the pending take and queues its entry, returning the file, or an empty File when
    // recording is on, nothing is pending or writing failed. The lock is held throughout, so
    // startCapture cannot refill the buffer while it is being saved.
    juce::File OrvexProcessor::writeCaptureFile()
    {
        const juce::ScopedLock lock (vaultLock);

        // Writing while recording would reset the count under the audio thread's feet.
        if (capturing.load())
            return {};

        // Frames below the count are never written again by the audio thread, so a late flag is harmless.
        waitForCaptureIdle();

        const auto count = juce::jmin (capturedSamples.load(), captureBuffer.getNumSamples());
        if (count <= 0 || captureBuffer.getNumChannels() < 2)
            return {};

        const auto folder = getCapturesFolder();
        folder.createDirectory();

        const auto name = vault::makeCaptureFileName (juce::Time::getCurrentTime(),
                                                      readParameter (bitDepthParam, ParameterDefaults::bitDepth),
                                                      readParameter (sampleRateParam, ParameterDefaults::sampleRate),
                                                      readParameter (samplerSpeedParam, ParameterDefaults::samplerSpeed),
                                                      readParameter (modernPitchParam, ParameterDefaults::modernPitch),
                                                      instanceTag);
        const auto file = vault::createUniqueFile (folder, name);
        if (file == juce::File())
            return {};

        // A failed write deletes its file and leaves the capture pending for the next attempt.
        if (! vault::writeStereoWav24 (file, captureBuffer, count, captureSampleRate))
            return {};

        CaptureEntry entry;
        entry.file = file;
        entry.name = file.getFileNameWithoutExtension();
        // Frames over the rate they were recorded at, not the current host rate: 96000 frames at
        // 48000 Hz give 2 seconds.
        entry.durationSeconds = (double) count / captureSampleRate;
        // The entry is queued instead of going straight into captures, so row numbers do not shift
        // as a side effect of writing.
        writtenCaptures.push_back (entry);

        // Resetting the count marks the take as dealt with, so it comes after the write has
        // succeeded.
        capturedSamples.exchange (0);
        return file;
    }

    // False also covers having nothing to write, not just a failed write.
    bool OrvexProcessor::write()
    {
        return writeCaptureFile() != juce::File();
    }

    // Takes the lock that the two calls take again, which works because a juce::CriticalSection is
    // re-entrant. Listing runs even if nothing was written now, so takes queued earlier appear
    // too.
    juce::File OrvexProcessor::writePendingCapture()
    {
        const juce::ScopedLock lock (vaultLock);
        const auto file = writeCaptureFile();
        listWrittenCaptures();
        return file;
    }

    juce::File OrvexProcessor::listWrittenCaptures()
    {
        const juce::ScopedLock lock (vaultLock);
        if (writtenCaptures.empty())
            return {};

        const auto newest = writtenCaptures.back().file;
        // The queue holds oldest first and the list newest first, hence the reverse iterators:
        // takes A then B become B, A, followed by the older rows.
        captures.insert (captures.begin(), writtenCaptures.rbegin(), writtenCaptures.rend());
        writtenCaptures.clear();
        return newest;
    }

    //==============================================================================
    // Preview (message thread).

    bool OrvexProcessor::waitForPreviewIdle()
    {
        return waitWhileSet (previewBusy);
    }

    // Copies up to numFrames of the source, or all of it when numFrames is negative, and sets the
    // region to the whole copy. It does not start playback. If the audio thread stays busy, the
    // buffer is left alone and the length becomes 0, so startPreview refuses.
    void OrvexProcessor::loadPreview (const juce::AudioBuffer<float>& source, int numFrames)
    {
        const juce::ScopedLock lock (vaultLock);
        previewPlaying.exchange (false);

        auto count = 0;
        if (waitForPreviewIdle() && source.getNumChannels() > 0)
        {
            const auto frames = numFrames < 0 ? source.getNumSamples() : juce::jmin (numFrames, source.getNumSamples());
            const auto capacity = vault::captureCapacity (preparedSampleRate); // a few frames before preparation
            count = juce::jmax (0, juce::jmin (frames, capacity));

            // The buffer grows but does not shrink here; previewLength, not the buffer's size,
            // says how much of it is the loaded audio.
            if (previewBuffer.getNumSamples() < count || previewBuffer.getNumChannels() != 2)
                previewBuffer.setSize (2, juce::jmax (count, 1, previewBuffer.getNumSamples()), false, false, true);
            previewBuffer.clear();
            if (count > 0)
            {
                previewBuffer.copyFrom (0, 0, source, 0, 0, count);
                previewBuffer.copyFrom (1, 0, source, source.getNumChannels() > 1 ? 1 : 0, 0, count);
            }
        }

        previewLength.exchange (count);
        previewStart.exchange (0);
        previewEnd.exchange (count);
        previewPosition.exchange (0);
    }

    // Limits both ends to the loaded audio and puts them in order: with 1000 frames loaded, 1200
    // and 900 become 900 to 1000. It needs a loaded preview, as without one both ends become 0. A
    // playing preview follows from its next block.
    void OrvexProcessor::setPreviewRegion (int start, int end)
    {
        const auto length = previewLength.load();
        start = juce::jlimit (0, length, start);
        end = juce::jlimit (0, length, end);
        previewStart.exchange (juce::jmin (start, end));
        previewEnd.exchange (juce::jmax (start, end));
    }

    // Only negative lengths are corrected here; renderPreview applies the upper limit, because it
    // depends on the region at that time.
    void OrvexProcessor::setPreviewFades (int fadeInFrames, int fadeOutFrames, int fadeInShape, int fadeOutShape)
    {
        previewFadeIn.exchange (juce::jmax (0, fadeInFrames));
        previewFadeOut.exchange (juce::jmax (0, fadeOutFrames));
        previewFadeInShape.exchange (fadeInShape);
        previewFadeOutShape.exchange (fadeOutShape);
    }

    void OrvexProcessor::applyPreviewEdits (int loadedLength, const CaptureEntry& edits)
    {
        if (loadedLength <= 0)
            return;

        // Fractions are limited before they become frame counts, so a NaN or huge value cannot overflow.
        const auto frames = [loadedLength] (float fraction)
        {
            const auto limited = std::isfinite (fraction) ? juce::jlimit (0.0f, 1.0f, fraction) : 0.0f;
            return (int) ((float) loadedLength * limited);
        };

        // Trims and fades are all fractions of the whole loaded length, not of the trimmed part.
        // With 48000 frames, a trim of 0.25 to 0.75 gives 12000 to 36000, and a fade-in of 0.1
        // about 4800 frames. A trim end that is not finite means the full length, where other such
        // values become 0.
        setPreviewRegion (frames (edits.trimStart), frames (std::isfinite (edits.trimEnd) ? edits.trimEnd : 1.0f));
        setPreviewFades (frames (edits.fadeIn), frames (edits.fadeOut), edits.fadeInShape, edits.fadeOutShape);
    }

    // Refuses when nothing is loaded or the region is shorter than 64 frames, the same limit
    // renderPreview applies, so a caller is not told of a start that would end at once.
    bool OrvexProcessor::startPreview()
    {
        const auto length = previewLength.load();
        if (length <= 0)
            return false;

        const auto start = juce::jlimit (0, length, previewStart.load());
        const auto end = juce::jlimit (0, length, previewEnd.load());
        if (std::abs (end - start) < shortestPreviewRegion)
            return false;

        // Set before the playing flag, so the first block begins at the region's lower edge.
        previewPosition.exchange (juce::jmin (start, end));
        previewPlaying.exchange (true);
        return true;
    }

    // Stops playback and frees the preview memory. If the audio thread is still busy after the
    // wait, the buffer and the region stay as they are, though playback is off.
    void OrvexProcessor::clearPreview()
    {
        const juce::ScopedLock lock (vaultLock);
        previewPlaying.exchange (false);
        if (! waitForPreviewIdle())
            return;

        if (previewBuffer.getNumSamples() > 0 || previewBuffer.getNumChannels() > 0)
            previewBuffer.setSize (0, 0);
        previewLength.exchange (0);
        previewStart.exchange (0);
        previewEnd.exchange (0);
        previewPosition.exchange (0);
    }

    //==============================================================================
    // The capture list and the edits file (message thread).

    std::vector<CaptureEntry> OrvexProcessor::getCaptures() const
    {
        const juce::ScopedLock lock (vaultLock);
        return captures;
    }

    // Replaces the list with what the folder holds; a missing folder leaves it as it was. Edits
    // set in memory are not carried over, so saveVaultEdits has to run first for them to survive.
    void OrvexProcessor::scanVault()
    {
        const auto folder = getCapturesFolder();
        if (! folder.isDirectory())
            return;

        // Done before taking the lock, so reading many file headers does not hold up other users
        // of the vault.
        auto scanned = vault::scanCaptureFolder (folder);
        const juce::ScopedLock lock (vaultLock);
        captures = std::move (scanned);

        // A take written after the folder was read is not lost from the list; the rest the scan found.
        for (const auto& written : writtenCaptures)
        {
            const auto listed = std::any_of (captures.begin(), captures.end(), [&] (const CaptureEntry& entry)
                                             { return entry.file == written.file; });
            if (! listed)
                captures.insert (captures.begin(), written);
        }
        writtenCaptures.clear();
    }

    bool OrvexProcessor::saveVaultEdits()
    {
        const juce::ScopedLock lock (vaultLock);
        return vault::saveEdits (getCapturesFolder(), captures);
    }

    // Changes the row in memory only, leaving its file, name and duration alone; saveVaultEdits
    // puts it on disk. A row outside the list is ignored.
    void OrvexProcessor::setCaptureEdits (int row, const CaptureEntry& edits)
    {
        const juce::ScopedLock lock (vaultLock);
        if (! juce::isPositiveAndBelow (row, (int) captures.size()))
            return;

        auto& entry = captures[(size_t) row];
        entry.trimStart = edits.trimStart;
        entry.trimEnd = edits.trimEnd;
        entry.fadeIn = edits.fadeIn;
        entry.fadeOut = edits.fadeOut;
        entry.fadeInShape = edits.fadeInShape;
        entry.fadeOutShape = edits.fadeOutShape;
        entry.hasEdits = true;
    }

    // Goes in at the top and moves the existing rows down by one, so a row number held from before
    // must be looked up again, for example with indexOfCapture.
    void OrvexProcessor::insertCapture (const CaptureEntry& entry)
    {
        const juce::ScopedLock lock (vaultLock);
        captures.insert (captures.begin(), entry);
    }

    // The file is renamed first and the row follows only on success. The row keeps its edits, but
    // the edits file finds them by file name, so they need saving again under the new one. The
    // final name can differ from the text, as it is made legal and may get a number.
    bool OrvexProcessor::renameCapture (int row, const juce::String& text)
    {
        const juce::ScopedLock lock (vaultLock);
        if (! juce::isPositiveAndBelow (row, (int) captures.size()))
            return false;

        auto& entry = captures[(size_t) row];
        const auto renamed = vault::renameCaptureFile (entry.file, text);
        if (renamed == juce::File())
            return false;
        entry.file = renamed;
        entry.name = renamed.getFileNameWithoutExtension();
        return true;
    }

    int OrvexProcessor::getNumCaptures() const
    {
        const juce::ScopedLock lock (vaultLock);
        return (int) captures.size();
    }

    CaptureEntry OrvexProcessor::getCapture (int row) const
    {
        const juce::ScopedLock lock (vaultLock);
        if (! juce::isPositiveAndBelow (row, (int) captures.size()))
            return {};
        return captures[(size_t) row];
    }

    // Finds the current row of a file, or -1 when it is not listed or the File is empty.
    int OrvexProcessor::indexOfCapture (const juce::File& file) const
    {
        const juce::ScopedLock lock (vaultLock);
        if (file == juce::File())
            return -1;
        for (size_t i = 0; i < captures.size(); ++i)
            if (captures[i].file == file)
                return (int) i;
        return -1;
    }

    // Without moveFileToTrash only the row goes and the file remains, so a later scan lists it
    // again. A file that has already disappeared does not stop its row from being removed.
    bool OrvexProcessor::removeCapture (int row, bool moveFileToTrash)
    {
        const juce::ScopedLock lock (vaultLock);
        if (! juce::isPositiveAndBelow (row, (int) captures.size()))
            return false;

        // A row whose file could not go to the trash stays: dropped, it would come back at the next scan.
        const auto file = captures[(size_t) row].file;
        if (moveFileToTrash && file.existsAsFile() && ! platform::moveToTrash (file))
            return false;
        captures.erase (captures.begin() + row);
        return true;
    }

    bool OrvexProcessor::openCapturesFolder()
    {
        const auto folder = getCapturesFolder();
        folder.createDirectory();
        // The check covers a folder that could not be created, so the platform call is made only
        // for one that exists.
        return folder.isDirectory() && platform::openFolder (folder);
    }
} // namespace tharnly
