#include "vault/VaultFiles.h"

#include "platform/PlatformServices.h"
#include "vault/CaptureNames.h"
#include "vault/FadeCurve.h"
#include "vault/WavLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace tharnly
{
    juce::File getCapturesFolder()
    {
        return platform::getUserMusicFolder().getChildFile ("Vell Vault").getChildFile ("Captures");
    }

    namespace vault
    {
        namespace
        {
            /** Bits per sample of every capture and export. */
            constexpr int captureBitDepth = 24;

            /** Buffer of the stream a capture is written through, in bytes. */
            constexpr int captureStreamBuffer = 32768;

            /** Buffer of the stream the edits file is written through, in bytes. */
            constexpr int editsStreamBuffer = 16384;

            /** Bytes of one 24-bit stereo frame. */
            constexpr juce::int64 bytesPerCaptureFrame = 6;

            /** An edits file larger than this is not ours and is not read. */
            constexpr juce::int64 largestEditsFile = 16 * 1024 * 1024;

            /** Deepest nesting of arrays and objects read from an edits file: ours has two levels, and
                JUCE's parser recurses once per level, so a deeper file could overflow the stack. */
            constexpr int deepestEditsNesting = 32;

            /** Unreadable edits files kept beside the new one, newest first, for recovery by hand. */
            constexpr int keptUnreadableEditsFiles = 3;

            /** Highest numbered sibling tried before giving up, and the digits of the largest. */
            constexpr int maximumSiblingNumber = 100000;
            constexpr int maximumSiblingDigits = 6;

            /** Silent frames after the input, beyond the interpolator's reach at any ratio, so it never reads past the end. */
            constexpr int interpolatorPadding = 8;

            /** Seconds of audio a capture holds at most, plus a few frames of slack. */
            constexpr double captureSeconds = 60.0;
            constexpr int captureSlackFrames = 8;

            /** A number clamped before it is converted, so no huge or NaN value reaches a conversion. */
            double limitedNumber (const juce::var& value, double lowest, double highest)
            {
                if (! (value.isDouble() || value.isInt() || value.isInt64()))
                    return 0.0;
                const auto number = (double) value;
                if (std::isnan (number))
                    return 0.0;
                return juce::jlimit (lowest, highest, number);
            }

            /** True when no array or object in the JSON text lies deeper than the limit. */
            bool isNestedWithin (const char* text, size_t length, int deepest) noexcept
            {
                int depth = 0;
                auto inString = false;
                for (size_t i = 0; i < length; ++i)
                {
                    const auto c = text[i];
                    if (inString)
                    {
                        if (c == '\\')
                            ++i; // an escaped character, a quote included
                        else if (c == '"')
                            inString = false;
                    }
                    else if (c == '"')
                        inString = true;
                    else if (c == '[' || c == '{')
                    {
                        if (++depth > deepest)
                            return false;
                    }
                    else if (c == ']' || c == '}')
                        depth = juce::jmax (0, depth - 1);
                }
                return true;
            }

            /** The capture limits on a file's layout, checked before anything is read or allocated. */
            bool isWithinFileLimits (const WavLayout& layout) noexcept
            {
                const auto rate = layout.sampleRate;
                const auto rateOk = std::isfinite (rate) && rate >= lowestFileRate && rate <= highestFileRate;
                return rateOk && layout.numFrames > 0 && (double) layout.numFrames <= longestFileSeconds * rate
                    && layout.numFrames <= largestFileFrames;
            }

            /** Opens a capture's layout on a regular file; null for anything outside the limits. */
            std::unique_ptr<platform::RegularFileInputStream> openCaptureLayout (const juce::File& file, WavLayout& layout)
            {
                auto stream = std::make_unique<platform::RegularFileInputStream> (file);
                if (! stream->openedOk() || ! readWavLayout (*stream, layout) || ! isWithinFileLimits (layout))
                    return {};
                return stream;
            }

            juce::var editsObjectFor (const CaptureEntry& entry)
            {
                // A NaN would make the whole shared file unreadable, so every value is limited first.
                const auto fraction = [] (float value, float fallback)
                { return (double) (std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : fallback); };
                const auto shape = [] (int value) { return juce::jlimit (0, numFadeShapes - 1, value); };

                auto* object = new juce::DynamicObject();
                object->setProperty ("s", fraction (entry.trimStart, 0.0f));
                object->setProperty ("e", fraction (entry.trimEnd, 1.0f));
                object->setProperty ("fi", fraction (entry.fadeIn, 0.0f));
                object->setProperty ("fo", fraction (entry.fadeOut, 0.0f));
                object->setProperty ("fic", shape (entry.fadeInShape));
                object->setProperty ("foc", shape (entry.fadeOutShape));
                return juce::var (object);
            }
        } // namespace

        bool sameRate (double a, double b) noexcept
        {
            const auto difference = std::abs (a - b);
            return difference <= std::numeric_limits<double>::epsilon() * std::max (std::abs (a), std::abs (b))
                || difference < std::numeric_limits<double>::min();
        }

        int captureCapacity (double sampleRate) noexcept
        {
            if (! std::isfinite (sampleRate) || sampleRate <= 0.0)
                return captureSlackFrames;
            // Limited before converting, so an absurd host rate cannot overflow the frame count.
            const auto frames = std::trunc (captureSeconds * sampleRate);
            const auto largest = (double) (std::numeric_limits<int>::max() - captureSlackFrames);
            return captureSlackFrames + (int) juce::jmin (frames, largest);
        }

        //==============================================================================
        juce::String makeCaptureFileName (const juce::Time& localTime,
                                          float bitDepth,
                                          float rateSetting,
                                          float speedSemitones,
                                          float pitchSemitones,
                                          const juce::String& instanceTag)
        {
            // Clamped before converting: the parameters are ranged, but a conversion must never see NaN.
            const auto whole = [] (float value) { return std::isfinite (value) ? (long) juce::jlimit (-1.0e6f, 1.0e6f, value) : 0L; };
            const auto rounded = [] (float value) { return std::isfinite (value) ? std::lround (juce::jlimit (-1.0e6f, 1.0e6f, value)) : 0L; };

            juce::String name ("THARNLY_Capture_");
            name << localTime.formatted ("%Y-%m-%d_%H%M%S") << "_"
                 << juce::String ((juce::int64) whole (bitDepth)) << "bit_"
                 << juce::String ((juce::int64) whole (rateSetting)) << "Hz_"
                 << juce::String ((juce::int64) rounded (speedSemitones)) << "st_"
                 << juce::String ((juce::int64) rounded (pitchSemitones)) << "st_"
                 << instanceTag << ".wav";
            return name;
        }

        juce::String numberedSiblingBase (const juce::String& stem)
        {
            // A trailing "(n)" is a count, not part of the name: an export of "take(2)" is "take(3)", not "take(2)(2)".
            if (! stem.endsWithChar (')'))
                return stem;
            const auto open = stem.lastIndexOfChar ('(');
            const auto number = stem.substring (open + 1, stem.length() - 1);
            if (open < 0 || number.isEmpty() || number.length() > maximumSiblingDigits || ! number.containsOnly ("0123456789")
                || number.startsWithChar ('0'))
                return stem;
            return stem.substring (0, open);
        }

        juce::File numberedSibling (const juce::File& wanted, int number)
        {
            if (number <= 1)
                return wanted;
            return wanted.getSiblingFile (numberedSiblingBase (wanted.getFileNameWithoutExtension()) + "(" + juce::String (number) + ")"
                                          + wanted.getFileExtension());
        }

        juce::File createUniqueFile (const juce::File& folder, const juce::String& fileName)
        {
            const auto first = folder.getChildFile (fileName);
            for (int number = 1; number <= maximumSiblingNumber; ++number)
            {
                const auto candidate = numberedSibling (first, number);
                if (candidate.exists())
                    continue;
                if (platform::createFileExclusively (candidate))
                    return candidate;
                if (! candidate.exists())
                    return {}; // not a name clash: the folder refuses new files
            }
            return {};
        }

        bool writeStereoWav24 (const juce::File& file, const juce::AudioBuffer<float>& audio, int numFrames, double sampleRate)
        {
            if (numFrames <= 0 || audio.getNumChannels() < 1 || numFrames > audio.getNumSamples()
                || ! std::isfinite (sampleRate) || sampleRate <= 0.0)
            {
                file.deleteFile(); // the caller's freshly created file must not stay behind empty
                return false;
            }

            const auto written = [&]
            {
                auto stream = std::make_unique<juce::FileOutputStream> (file, captureStreamBuffer);
                // The stream opens at the end of an existing file: start from empty.
                if (! stream->openedOk() || ! stream->setPosition (0) || ! stream->truncate().wasOk())
                    return false;

                juce::WavAudioFormat wav;
                std::unique_ptr<juce::AudioFormatWriter> writer (
                    wav.createWriterFor (stream.get(), sampleRate, juce::AudioChannelSet::stereo(), captureBitDepth, {}, 0));
                if (writer == nullptr)
                    return false;
                stream.release(); // the writer owns it now

                const float* channels[] = { audio.getReadPointer (0), audio.getReadPointer (audio.getNumChannels() > 1 ? 1 : 0) };
                const auto framesOk = writer->writeFromFloatArrays (channels, 2, numFrames);
                const auto flushed = writer->flush();
                writer.reset(); // completes the header and closes the file
                return framesOk && flushed;
            }();

            // Read back: a failed write must never be taken for a capture on disk.
            auto verified = written && file.getSize() >= (juce::int64) numFrames * bytesPerCaptureFrame;
            if (verified)
            {
                juce::WavAudioFormat wav;
                std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
                verified = reader != nullptr && reader->numChannels == 2 && reader->lengthInSamples == numFrames
                        && reader->bitsPerSample == (unsigned int) captureBitDepth && sameRate (reader->sampleRate, sampleRate);
            }

            if (! verified)
                file.deleteFile();
            return verified;
        }

        //==============================================================================
        std::unique_ptr<juce::AudioFormatReader> openCaptureReader (const juce::File& file)
        {
            WavLayout layout;
            auto stream = openCaptureLayout (file, layout);
            if (stream == nullptr)
                return {};

            // JUCE's reader sees the format and the frames alone, never the file's other chunks.
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (createPlainWavStream (std::move (stream), layout).release(), true));
            if (reader == nullptr || (int) reader->numChannels != layout.numChannels || reader->lengthInSamples != layout.numFrames
                || ! sameRate (reader->sampleRate, layout.sampleRate))
                return {};
            return reader;
        }

        double readCaptureDuration (const juce::File& file)
        {
            WavLayout layout;
            if (openCaptureLayout (file, layout) == nullptr)
                return 0.0;
            return (double) layout.numFrames / layout.sampleRate;
        }

        bool readCaptureFile (const juce::File& file, CaptureAudio& result)
        {
            auto reader = openCaptureReader (file);
            if (reader == nullptr)
                return false;

            const auto channels = (int) juce::jmin (reader->numChannels, 2u);
            const auto length = (int) reader->lengthInSamples;
            result.audio.setSize (channels, length);
            result.audio.clear();
            if (! reader->read (result.audio.getArrayOfWritePointers(), channels, 0, length))
                return false;

            result.length = length;
            result.sampleRate = reader->sampleRate;
            return true;
        }

        int convertedLength (int length, double sourceRate, double targetRate) noexcept
        {
            // floor (length x target / source): dividing by the ratio instead loses a frame to rounding.
            const auto frames = std::floor ((double) length * targetRate / sourceRate);
            if (! std::isfinite (frames))
                return 1;
            return (int) juce::jlimit (1.0, (double) std::numeric_limits<int>::max(), frames);
        }

        void convertToRate (CaptureAudio& capture, double targetRate)
        {
            const auto sourceRate = capture.sampleRate;
            if (! (targetRate > 0.0) || ! (sourceRate > 0.0) || sameRate (sourceRate, targetRate) || capture.length <= 0)
                return;

            const auto ratio = sourceRate / targetRate;
            const auto newLength = convertedLength (capture.length, sourceRate, targetRate);
            const auto channels = capture.audio.getNumChannels();

            // The input is padded with silence so the interpolator never reads past the end or wraps round.
            juce::AudioBuffer<float> padded (channels, capture.length + (int) std::ceil (ratio * (double) interpolatorPadding) + interpolatorPadding);
            padded.clear();
            juce::AudioBuffer<float> converted (channels, newLength);
            for (int channel = 0; channel < channels; ++channel)
            {
                padded.copyFrom (channel, 0, capture.audio, channel, 0, capture.length);
                juce::LagrangeInterpolator interpolator;
                interpolator.reset();
                interpolator.process (ratio, padded.getReadPointer (channel), converted.getWritePointer (channel), newLength,
                                      padded.getNumSamples(), 0);
            }

            capture.audio = std::move (converted);
            capture.length = newLength;
            capture.sampleRate = targetRate;
        }

        bool loadCaptureAtRate (const juce::File& file, double hostRate, CaptureAudio& result)
        {
            if (! readCaptureFile (file, result))
                return false;
            convertToRate (result, hostRate);
            return true;
        }

        juce::File renameCaptureFile (const juce::File& file, const juce::String& text)
        {
            const auto legal = legalCaptureName (text);
            if (legal.isEmpty() || ! file.existsAsFile())
                return {};

            const auto folder = file.getParentDirectory();
            const auto wanted = folder.getChildFile (legal + ".wav");
            if (wanted.getFullPathName().equalsIgnoreCase (file.getFullPathName()))
                return {};

            for (int number = 1; number <= maximumSiblingNumber; ++number)
            {
                const auto candidate = numberedSibling (wanted, number);
                if (candidate.getFullPathName().equalsIgnoreCase (file.getFullPathName()))
                    return {}; // "take(2)" renamed to a taken "take": the first free name is its own
                if (candidate.exists())
                    continue;
                if (platform::moveFileWithoutReplacing (file, candidate))
                    return candidate;
                if (! candidate.exists())
                    return {};
            }
            return {};
        }

        juce::File exportTrimmedCapture (const juce::AudioBuffer<float>& loadedAudio,
                                         int loadedLength,
                                         double loadedSampleRate,
                                         const CaptureEntry& edits,
                                         const juce::String& name)
        {
            const auto length = juce::jmin (loadedLength, loadedAudio.getNumSamples());
            if (length <= 0 || loadedAudio.getNumChannels() < 1)
                return {};

            const auto frameAt = [length] (float fraction)
            {
                const auto limited = std::isfinite (fraction) ? juce::jlimit (0.0f, 1.0f, fraction) : 0.0f;
                return juce::jlimit (0, length, (int) ((float) length * limited));
            };
            const auto start = frameAt (edits.trimStart);
            const auto end = frameAt (std::isfinite (edits.trimEnd) ? edits.trimEnd : 1.0f);
            const auto count = end - start;
            if (count <= 0)
                return {};

            juce::AudioBuffer<float> region (2, count);
            region.copyFrom (0, 0, loadedAudio, 0, start, count);
            region.copyFrom (1, 0, loadedAudio, loadedAudio.getNumChannels() > 1 ? 1 : 0, start, count);

            // The same fade shapes the preview plays.
            const auto fadeIn = juce::jlimit (0, count, frameAt (edits.fadeIn));
            const auto fadeOut = juce::jlimit (0, count, frameAt (edits.fadeOut));
            for (int i = 0; i < count; ++i)
            {
                auto gain = 1.0f;
                if (i < fadeIn)
                    gain = fadeCurve (edits.fadeInShape, (float) (i + 1) / (float) fadeIn);
                if (i >= count - fadeOut)
                    gain *= fadeCurve (edits.fadeOutShape, (float) (count - i) / (float) fadeOut);
                region.setSample (0, i, region.getSample (0, i) * gain);
                region.setSample (1, i, region.getSample (1, i) * gain);
            }

            const auto folder = getCapturesFolder();
            folder.createDirectory();
            auto legal = legalCaptureName (name);
            if (legal.isEmpty())
                legal = "VellVault_Trim";

            const auto file = createUniqueFile (folder, legal + ".wav");
            if (file == juce::File())
                return {};
            const auto rate = loadedSampleRate > 0.0 ? loadedSampleRate : 44100.0;
            if (! writeStereoWav24 (file, region, count, rate))
                return {};
            return file;
        }

        //==============================================================================
        std::vector<CaptureEntry> scanCaptureFolder (const juce::File& folder)
        {
            std::vector<CaptureEntry> entries;
            if (! folder.isDirectory())
                return entries;

            struct Found
            {
                juce::File file;
                juce::int64 modified;
            };
            std::vector<Found> found;
            for (const auto& child : folder.findChildFiles (juce::File::findFiles, false, "*"))
                if (child.getFileExtension().equalsIgnoreCase (".wav"))
                    found.push_back ({ child, child.getLastModificationTime().toMilliseconds() });

            std::stable_sort (found.begin(), found.end(), [] (const Found& a, const Found& b)
                              {
                                  if (a.modified != b.modified)
                                      return a.modified > b.modified;
                                  return a.file.getFileName() < b.file.getFileName();
                              });

            const auto edits = readEditsFile (folder);
            for (const auto& item : found)
            {
                CaptureEntry entry;
                entry.file = item.file;
                entry.name = item.file.getFileNameWithoutExtension();
                entry.durationSeconds = readCaptureDuration (item.file);
                applyEdits (edits, entry);
                entries.push_back (entry);
            }
            return entries;
        }

        EditsFile loadEditsFile (const juce::File& folder)
        {
            juce::MemoryBlock content;
            const auto access = platform::readRegularFile (folder.getChildFile (editsFileName), largestEditsFile, content);
            if (access == platform::FileAccess::missing || (access == platform::FileAccess::ok && content.isEmpty()))
                return {}; // nothing there, or nothing worth keeping

            // Terminated, so that no sequence cut off at the end is read past it.
            const auto size = content.getSize();
            content.append ("", 1);
            const auto* text = static_cast<const char*> (content.getData());
            if (access != platform::FileAccess::ok || ! juce::CharPointer_UTF8::isValidString (text, (int) size)
                || ! isNestedWithin (text, size, deepestEditsNesting))
                return { EditsFile::State::unreadable, {} };

            // Arrays count as objects to var::isObject: only a real object will do.
            auto parsed = juce::JSON::parse (juce::String (juce::CharPointer_UTF8 (text)));
            if (parsed.getDynamicObject() == nullptr)
                return { EditsFile::State::unreadable, {} };
            return { EditsFile::State::readable, parsed };
        }

        juce::var readEditsFile (const juce::File& folder)
        {
            return loadEditsFile (folder).object;
        }

        void applyEdits (const juce::var& edits, CaptureEntry& entry)
        {
            const auto* object = edits.getDynamicObject();
            if (object == nullptr)
                return;
            const auto& property = object->getProperty (entry.file.getFileName());
            if (! property.isObject())
                return;

            entry.trimStart = (float) limitedNumber (property["s"], 0.0, 1.0);
            entry.trimEnd = (float) limitedNumber (property["e"], 0.0, 1.0);
            if (! (entry.trimStart < entry.trimEnd))
            {
                entry.trimStart = 0.0f;
                entry.trimEnd = 1.0f;
            }
            entry.fadeIn = (float) limitedNumber (property["fi"], 0.0, 1.0);
            entry.fadeOut = (float) limitedNumber (property["fo"], 0.0, 1.0);
            entry.fadeInShape = (int) limitedNumber (property["fic"], 0.0, (double) (numFadeShapes - 1));
            entry.fadeOutShape = (int) limitedNumber (property["foc"], 0.0, (double) (numFadeShapes - 1));
            entry.hasEdits = true;
        }

        bool saveEdits (const juce::File& folder, const std::vector<CaptureEntry>& entries)
        {
            if (! folder.isDirectory())
                return false;

            platform::UserLock lock (editsLockName);
            const platform::ScopedUserLock scopedLock (lock, editsLockTimeoutMs);
            if (! scopedLock.isLocked())
                return false; // another instance holds it: the caller saves again later

            auto* merged = new juce::DynamicObject();
            const juce::var mergedVar (merged);
            const auto existingFile = loadEditsFile (folder);
            if (auto* existing = existingFile.object.getDynamicObject())
                for (const auto& property : existing->getProperties())
                    merged->setProperty (property.name, property.value);

            for (const auto& entry : entries)
            {
                const auto key = entry.file.getFileName();
                if (key.isEmpty())
                    continue;
                if (entry.hasEdits)
                    merged->setProperty (key, editsObjectFor (entry));
                else
                    merged->removeProperty (key);
            }

            const auto text = juce::JSON::toString (mergedVar, true);
            const auto editsFile = folder.getChildFile (editsFileName);
            juce::TemporaryFile temporary (editsFile, juce::TemporaryFile::useHiddenFile);

            const auto written = [&]
            {
                juce::FileOutputStream stream (temporary.getFile(), editsStreamBuffer);
                if (! stream.openedOk())
                    return false;
                const auto ok = stream.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
                stream.flush();
                return ok && stream.getStatus().wasOk();
            }();

            // Only a temporary file that holds the whole text may replace the edits file.
            if (! written || temporary.getFile().getSize() != (juce::int64) text.getNumBytesAsUTF8())
                return false;

            // A file that could not be read may hold other instances' edits: it is kept, never written over.
            if (existingFile.state == EditsFile::State::unreadable && ! platform::setAsideUnreadableFile (editsFile, keptUnreadableEditsFiles))
                return false;
            return temporary.overwriteTargetFileWithTemporary();
        }
    } // namespace vault
} // namespace tharnly
