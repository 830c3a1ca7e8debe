#pragma once

#include "vault/CaptureEntry.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

namespace tharnly
{
    /** "Vell Vault"/"Captures" in the user's music folder; nothing is created. */
    juce::File getCapturesFolder();

    namespace vault
    {
        /** Name of the shared edits file in the captures folder, and of the lock that guards it. */
        inline const char* const editsFileName = ".vell_edits.json";
        inline const char* const editsLockName = "QLNVellVaultEdits";

        /** Longest wait for the edits lock, in milliseconds. */
        inline constexpr int editsLockTimeoutMs = 500;

        /** Files in the folder come from anywhere: rates and lengths outside these are refused. */
        inline constexpr double lowestFileRate = 8000.0;
        inline constexpr double highestFileRate = 384000.0;
        inline constexpr double longestFileSeconds = 600.0;
        /** Ten minutes at 48 kHz: bounds what a high-rate file may make us allocate (our own captures fit). */
        inline constexpr juce::int64 largestFileFrames = 28800000;

        /** A capture file's name: prefix, local time, bit depth, rate setting, speed, pitch and instance tag. */
        juce::String makeCaptureFileName (const juce::Time& localTime,
                                          float bitDepth,
                                          float rateSetting,
                                          float speedSemitones,
                                          float pitchSemitones,
                                          const juce::String& instanceTag);

        /** A name without the "(n)" a numbered sibling ends in ("take(3)" gives "take"); other names as they are. */
        juce::String numberedSiblingBase (const juce::String& stem);

        /**
            The file of a wanted name with the number n in brackets, counting from the name's base, so the
            numbers of a numbered name count on ("take(2).wav" with 3 is "take(3).wav"); 1 is the name itself.
        */
        juce::File numberedSibling (const juce::File& wanted, int number);

        /**
            Creates a new file in a folder under the given name, or the first free "(2)", "(3)" ... sibling.
            The file is created exclusively, so a name another process takes meanwhile moves on to the next.
            Returns an empty File when none could be created.
        */
        juce::File createUniqueFile (const juce::File& folder, const juce::String& fileName);

        /**
            Writes frames of a buffer as a 24-bit stereo WAV (a mono buffer fills both channels) and reads the
            header back; any failure deletes the file and returns false.
        */
        bool writeStereoWav24 (const juce::File& file, const juce::AudioBuffer<float>& audio, int numFrames, double sampleRate);

        /**
            Opens a WAV reader on a regular file whose header and chunk sizes check out, refusing files with
            a channel count, rate or length outside the limits. The reader is never shown the file's
            metadata chunks.
        */
        std::unique_ptr<juce::AudioFormatReader> openCaptureReader (const juce::File& file);

        /** Length in seconds of a readable capture, 0 for anything else; reads the header alone. */
        double readCaptureDuration (const juce::File& file);

        /** A capture's audio, at most two channels, with its length in frames and its rate. */
        struct CaptureAudio
        {
            juce::AudioBuffer<float> audio;
            int length = 0;
            double sampleRate = 0.0;
        };

        /** Reads a whole capture (its first two channels at most); false when it cannot be read. */
        bool readCaptureFile (const juce::File& file, CaptureAudio& result);

        /** Frames after converting a length from one rate to another: floor (length x target / source), at least 1. */
        int convertedLength (int length, double sourceRate, double targetRate) noexcept;

        /** Converts audio to another rate with a Lagrange interpolator, unless the rates already agree. */
        void convertToRate (CaptureAudio& capture, double targetRate);

        /** Reads a capture and converts it to the host rate: what loading a capture for preview does. */
        bool loadCaptureAtRate (const juce::File& file, double hostRate, CaptureAudio& result);

        /** The capture files of a folder ("*.wav" in any case), newest first, with durations and edits. */
        std::vector<CaptureEntry> scanCaptureFolder (const juce::File& folder);

        /** What reading a folder's edits file found. */
        struct EditsFile
        {
            enum class State
            {
                missing,   // no file, or an empty one
                readable,  // an object, in `object`
                unreadable // there but not usable: too large, too deep, not text, not an object, not a regular file
            };

            State state = State::missing;
            juce::var object;
        };

        /** Reads the edits file of a folder: only a regular file, within the size and nesting limits. */
        EditsFile loadEditsFile (const juce::File& folder);

        /** Reads the edits file of a folder; an object, or void when missing or unreadable. */
        juce::var readEditsFile (const juce::File& folder);

        /** Applies the edits object's property for this entry's file name, with every value range-limited. */
        void applyEdits (const juce::var& edits, CaptureEntry& entry);

        /**
            Merges the entries' edits into the folder's edits file under the per-user lock, through a
            temporary file that replaces it only when written whole. An edits file that exists but cannot
            be read is first moved aside (".vell_edits.json.unreadable-<time>", the newest few kept).
            False when nothing was saved.
        */
        bool saveEdits (const juce::File& folder, const std::vector<CaptureEntry>& entries);

        /**
            Renames a capture within its folder to a legal form of the text plus ".wav", taking a numbered
            sibling when the name is taken; never replaces a file. The new file, or an empty File when
            nothing was renamed (empty text, the same name, or a failed move).
        */
        juce::File renameCaptureFile (const juce::File& file, const juce::String& text);

        /**
            Writes the trimmed region of a loaded capture with its fades as a new file in the captures
            folder, named after the text (or "VellVault_Trim"). The new file, or an empty File.
        */
        juce::File exportTrimmedCapture (const juce::AudioBuffer<float>& loadedAudio,
                                         int loadedLength,
                                         double loadedSampleRate,
                                         const CaptureEntry& edits,
                                         const juce::String& name);

        /** Compares two rates the way the vault decides whether a conversion or a new capacity is due. */
        bool sameRate (double a, double b) noexcept;

        /** Frames a recording or a preview may hold at a rate: 60 seconds plus a few. */
        int captureCapacity (double sampleRate) noexcept;
    } // namespace vault
} // namespace tharnly
