#pragma once

#include "processor/FactoryPresets.h"
#include "processor/HostControllerLink.h"
#include "processor/Parameters.h"
#include "processor/RealtimeSafety.h"
#include "processor/dsp/AliasFilter.h"
#include "processor/dsp/BitQuantiser.h"
#include "processor/dsp/CutFilterPair.h"
#include "processor/dsp/DcBlocker.h"
#include "processor/dsp/DriveAndCrunch.h"
#include "processor/dsp/FaultGuard.h"
#include "processor/dsp/GainMatch.h"
#include "processor/dsp/GateProcessor.h"
#include "processor/dsp/JitterDelay.h"
#include "processor/dsp/LanePair.h"
#include "processor/dsp/MachineDrift.h"
#include "processor/dsp/ModelFilter.h"
#include "processor/dsp/NoiseBed.h"
#include "processor/dsp/OutputGuard.h"
#include "processor/dsp/PitchShifter.h"
#include "processor/dsp/QualityShaper.h"
#include "processor/dsp/RateReducer.h"
#include "processor/dsp/Smoothing.h"
#include "processor/dsp/SpeedReader.h"
#include "processor/dsp/StereoWidener.h"
#include "processor/dsp/ToneModel.h"
#include "vault/CaptureEntry.h"
#include "vault/CaptureWriter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <limits>
#include <vector>

namespace tharnly
{
    /** The plug-in object the host creates: parameters, programs, state, the signal chain and the vault. */
    class OrvexProcessor : public juce::AudioProcessor,
                           private CaptureWriter::Take
    {
    public:
        OrvexProcessor();
        ~OrvexProcessor() override;

        const juce::String getName() const override;

        void prepareToPlay (double sampleRate, int samplesPerBlock) override;
        void releaseResources() override;
        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) THARNLY_NONBLOCKING override;
        void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) THARNLY_NONBLOCKING override;
        using juce::AudioProcessor::processBlock;
        using juce::AudioProcessor::processBlockBypassed;

        double getTailLengthSeconds() const override;
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        bool supportsMPE() const override { return false; }
        bool isMidiEffect() const override { return false; }
        void reset() override;

        juce::AudioProcessorEditor* createEditor() override;
        bool hasEditor() const override { return true; }

        int getNumPrograms() override;
        int getCurrentProgram() override;
        /** A program the host picks (only the VST3 client calls this). */
        void setCurrentProgram (int index) override;
        const juce::String getProgramName (int index) override;
        /** A program the user picks in the editor is the user's: the guard against a host's stale program
            index after a state load must not swallow it, and its values and the program reach the host as the
            user's edits. */
        void chooseProgram (int index);
        void changeProgramName (int, const juce::String&) override {}

        /** The VST3 client's edit controller registers as a listener: it is kept for host-picked programs. */
        void addListener (juce::AudioProcessorListener* listener) override;
        void removeListener (juce::AudioProcessorListener* listener) override;
        /**
            Called from the client's message loop (the editor's timer): while a view is attached that loop runs
            on the host's UI thread, where the host is asked to read every value of a program it picked again,
            and is told of the user's edits that wait their turn. Elsewhere it does nothing.
        */
        void serveHost() { hostLink.serveHost(); }
        /** The editor opened or closed: while it is open, its timer serves the host. */
        void setEditorOpen (bool isOpen) noexcept { hostLink.setViewOpen (isOpen); }

        /** The latency the chain has once prepared at a rate, in samples. */
        static int chainLatencyAt (double sampleRate) noexcept;
        /** The rate JUCE's VST3 client prepares at before a host has set one. */
        static constexpr double clientDefaultSampleRate = 44100.0;

        void getStateInformation (juce::MemoryBlock& destData) override;
        void setStateInformation (const void* data, int sizeInBytes) override;
        /** Loads a state block as setStateInformation does; false when the block was refused whole,
            in which case nothing changed. */
        bool loadStateBlock (const void* data, int sizeInBytes);

        bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

        /**
            The editor's own settings, kept in the plug-in state beside the parameters (its scale, whether the
            vault is open...). The editor reads and writes them on the message thread while a host may save or
            load the state on a thread of its own, so both go through the state lock (never taken by the
            audio thread). A setting the state does not hold reads as void.
        */
        juce::var getUiSetting (const juce::Identifier& key) const;
        void setUiSetting (const juce::Identifier& key, const juce::var& value);
        void removeUiSetting (const juce::Identifier& key);

        /** Clears the running signal state of every stage and leaves every setting. */
        void resetDsp();

        /** What in the chain may keep the output loud after the input stops (not a runaway). */
        OutputSustain getOutputSustain() const noexcept;

        const juce::String& getInstanceTag() const noexcept { return instanceTag; }
        bool isPrepared() const noexcept { return prepared; }

        //==============================================================================
        // Vault operations, called from the message thread (the drawer's buttons and timer). They take
        // vaultLock, which the audio thread never takes: before a host view attaches, the VST3 client runs
        // timers on a thread of its own, and the capture writer works on a thread of its own too.

        /** CAPTURE: starts (or restarts) a recording; false when the audio thread kept the buffer. */
        bool startCapture();
        /** STOP: ends the recording and the preview; recorded frames become a pending capture. */
        void stopCapture();
        bool isCapturing() const noexcept { return capturing.load(); }
        bool hasPendingCapture() const noexcept { return ! capturing.load() && capturedSamples.load() > 0; }
        int getCapturedSamples() const noexcept { return capturedSamples.load(); }
        double getCaptureSampleRate() const;
        int getMaxCaptureSamples() const;
        /** The recording, for the drawer's live view (read only the frames below getCapturedSamples). */
        const juce::AudioBuffer<float>& getCaptureBuffer() const noexcept { return captureBuffer; }
        /** Frames a live view may read while the audio thread appends: this far behind the write position. */
        static constexpr int liveReadMargin = 2048;
        /**
            Shows the recording to a reader under the vault lock, so no preparation frees the buffer meanwhile:
            the reader gets the buffer and how many frames of it are safe to read (the recorded frames less
            the margin while recording, all of them otherwise; never more than the buffer holds).
        */
        void readRecording (const std::function<void (const juce::AudioBuffer<float>&, int readableFrames)>& reader) const;

        /**
            Writes the pending capture now and lists it first; an empty File when nothing was written. The
            capture writer does this by itself on its own thread; this is for a last write before the
            processor goes, and for tests that step the writer themselves.
        */
        juce::File writePendingCapture();
        /**
            Lists first what the capture writer has written since the last call, newest on top, and returns
            the newest file (an empty File when nothing new was written). Message thread.
        */
        juce::File listWrittenCaptures();
        /** Tries again a capture whose writes failed (the user opened the vault). */
        void retryPendingCapture() { captureWriter.retry(); }
        /** Failed writes of the pending capture since its recording started. */
        int getCaptureFlushAttempts() const noexcept { return captureWriter.getFailedAttempts(); }
        CaptureWriter& getCaptureWriter() noexcept { return captureWriter; }

        /** Copies a capture (already at the host rate) into the preview; the region becomes all of it. */
        void loadPreview (const juce::AudioBuffer<float>& source, int numFrames = -1);
        void setPreviewRegion (int start, int end);
        /** Fade lengths in frames and shapes (indexes of fadeCurve). */
        void setPreviewFades (int fadeInFrames, int fadeOutFrames, int fadeInShape, int fadeOutShape);
        /** Converts an entry's fractions to frames of the loaded length and applies region, fades and shapes. */
        void applyPreviewEdits (int loadedLength, const CaptureEntry& edits);
        /** PLAY: true when a region of at least 64 frames started playing. */
        bool startPreview();
        void stopPreview() noexcept { previewPlaying.exchange (false); }
        void setPreviewLoop (bool shouldLoop) noexcept { previewLoop.store (shouldLoop); }
        void setPreviewThroughChain (bool throughChain) noexcept { previewThroughChain.exchange (throughChain); }
        void clearPreview();
        bool waitForPreviewIdle();
        bool isPreviewPlaying() const noexcept { return previewPlaying.load(); }
        bool isPreviewLooping() const noexcept { return previewLoop.load(); }
        bool isPreviewThroughChain() const noexcept { return previewThroughChain.load(); }
        int getPreviewPosition() const noexcept { return previewPosition.load(); }
        int getPreviewLength() const noexcept { return previewLength.load(); }
        int getPreviewStart() const noexcept { return previewStart.load(); }
        int getPreviewEnd() const noexcept { return previewEnd.load(); }

        /** The capture list: a copy, since the list may change on another thread. */
        std::vector<CaptureEntry> getCaptures() const;
        /** Rebuilds the list from the captures folder and the edits file. */
        void scanVault();
        /** Merges the list's edits into the shared edits file; false when it could not (retry later). */
        bool saveVaultEdits();
        /** Stores edits into a row and marks it edited. */
        void setCaptureEdits (int row, const CaptureEntry& edits);
        /** Puts an entry first (a new export). */
        void insertCapture (const CaptureEntry& entry);
        /** Renames a row's file (never over another file); false when nothing changed. */
        bool renameCapture (int row, const juce::String& text);
        int getNumCaptures() const;
        /** One row, or a default entry for an invalid row. */
        CaptureEntry getCapture (int row) const;
        /** The row that lists a file, or -1: rows move when captures are added or removed, files do not. */
        int indexOfCapture (const juce::File& file) const;
        /** Takes a row off the list, and moves its file to the trash when asked; false when the row stays
            (an invalid row, or a file no trash could take). */
        bool removeCapture (int row, bool moveFileToTrash);
        /** The folder shown by the FOLDER button; created when missing. */
        bool openCapturesFolder();

        /** The state tree's type: its root element in every saved state. */
        static inline const juce::Identifier stateType { "PARAMETERS" };

        juce::AudioProcessorValueTreeState apvts;

    private:
        // The DSP records of the chain, in chain order where it has one.
        SpeedReader speedReader;
        PitchShifter pitchShifter;
        QualityShaper qualityShaper;
        std::array<BitQuantiser, 2> bitQuantisers;
        std::array<RateReducer, 2> rateReducers;
        AliasFilter aliasFilter;
        float aliasCutoff = -1.0f;  // cutoff last given to the alias filters
        int quantiserBits = -1;     // bit depth last applied to the quantisers
        CutFilterPair cutFilters;
        DcBlocker dcBlocker;
        MachineDrift machineDrift;
        StereoWidener stereoWidener;
        JitterDelay jitterDelay;
        NoiseBed noiseBed;
        ModelFilter modelFilter;
        ToneModel toneModel;
        GateProcessor gate;
        OutputGuard outputGuard;
        FaultGuard faultGuard;

    public:
        // Published for the editor: peaks and the fault flag are taken by exchange, the rest loaded.
        std::atomic<bool> faultFlag { false };
        std::atomic<float> outputPeakLeft { 0.0f };
        std::atomic<float> outputPeakRight { 0.0f };
        std::atomic<float> inputPeak { 0.0f };
        std::atomic<float> hostTempo { 120.0f };
        std::atomic<float> autoGainDb { 0.0f };
        std::atomic<float> gateMeterLevel { -120.0f };
        std::atomic<float> gateMeterThreshold { -80.0f };
        std::atomic<float> gateMeterGain { 1.0f };

    private:
        // The capture writer's view of the recording (CaptureWriter::Take).
        bool isRecording() const override { return isCapturing(); }
        bool isFinished() const override { return hasPendingCapture(); }
        bool write() override;
        /** Writes the pending capture under the vault lock and queues its entry for the list. */
        juce::File writeCaptureFile();

        void readParameters (int numChannels, double beatsPerMinute, bool hostHasTempo);
        void readGateParameters();
        void readEchoParameters (int numChannels);
        LanePair selectDetector (LanePair inputTap, LanePair postSamplerTap, LanePair postToneTap, LanePair fadedNoise) const noexcept;
        void updateTransportFade (bool fadeWanted, int numSamples);
        /** Every smoother's step of a sample; the drive's too unless it has run ahead of the chain. */
        void advanceSampleValues (int sampleIndex, int numSamples, bool driveValuesAhead);
        /** The chain over a block, sample by sample, for a mono (1) or stereo (2) block. */
        template <int lanes>
        void processFrames (juce::AudioBuffer<float>& buffer, int numSamples);
        /** One sample of every lane through the chain. */
        template <int lanes>
        LanePair runChain (int sampleIndex, LanePair x);
        /** The chain from the drive's output on; inputTap is the guarded input the detector may follow. */
        template <int lanes>
        LanePair runChainAfterDrive (int sampleIndex, LanePair inputTap, LanePair x);
        /** The drive and crunch smoothers' step, once per sample. */
        void advanceDriveValues();
        void updateConverterControls (float reducedRate, int bitDepthSteps);
        float readDryPath (int channel, float drySample);
        /** The dry path of the running lanes for one sample of the block. */
        template <int lanes>
        LanePair readDryPaths (int sampleIndex);
        void writeBypassHistory (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples);
        void renderPreview (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples);
        void captureTap (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples);
        void prepareVault (double sampleRate);
        void releaseVault();
        bool waitForCaptureIdle();
        void snapParameterSmoothers();
        void ensureBlockCapacity (int numSamples);

        // Capture members. The audio thread appends between the busy flag and the recheck of capturing.
        juce::AudioBuffer<float> captureBuffer;
        int maxCaptureSamples = 0;
        double captureSampleRate = 44100.0;
        std::atomic<int> capturedSamples { 0 };
        std::atomic<bool> capturing { false };
        std::atomic<bool> captureWriteBusy { false };
        std::vector<CaptureEntry> captures;
        double preparedSampleRate = 0.0;
        juce::String instanceTag;

        // Preview members, handed over the same way through previewBusy.
        juce::AudioBuffer<float> previewBuffer;
        std::atomic<bool> previewBusy { false };
        std::atomic<bool> previewPlaying { false };
        std::atomic<bool> previewLoop { false };
        std::atomic<int> previewPosition { 0 };
        std::atomic<int> previewStart { 0 };
        std::atomic<int> previewEnd { 0 };
        std::atomic<int> previewLength { 0 };
        std::atomic<int> previewFadeIn { 0 };
        std::atomic<int> previewFadeOut { 0 };
        std::atomic<int> previewFadeInShape { 0 };
        std::atomic<int> previewFadeOutShape { 0 };
        std::atomic<bool> previewThroughChain { false };

        juce::CriticalSection vaultLock;
        // Written by the capture writer, not listed yet (newest last); guarded by vaultLock.
        std::vector<CaptureEntry> writtenCaptures;
        CaptureWriter captureWriter{*this};

        // Held while the state tree is copied, replaced, or its editor settings read or written.
        juce::CriticalSection stateLock;

        // The block frame.
        juce::AudioBuffer<float> dryBuffer;
        juce::AudioBuffer<float> bypassDelay;
        int bypassLength = 0;
        int bypassWriteIndex = 0;
        juce::AudioBuffer<float> dryDelay;
        int dryWriteIndex = 0;
        int dryLatency = 0;

        LinearSmoother bitDepthSmoother, sampleRateSmoother, driveSmoother, crunchSmoother, lpfSmoother,
            hpfSmoother, toneSmoother, mixSmoother, outputSmoother, noiseSmoother, gateBlendSmoother;
        LinearSmoother sidechainAnySmoother, sidechainNoiseSmoother;
        float lastSpeedGlide = -1.0f;
        float lastPitchGlide = -1.0f;
        int64_t sampleCounter = 0;

        LinearSmoother transportFade;
        bool transportFadeTarget = true;
        std::vector<float> transportFadeGains;
        bool transportFadeSteady = true;

        // Programs.
        std::vector<FactoryPreset> factoryPresets;
        std::atomic<int> currentProgram { 0 };
        std::atomic<bool> skipNextProgramChange { false };
        HostControllerLink hostLink { *this };
        /** Clamps a program change and applies the state-load guard: the program to apply, or -1. */
        int takeProgramChange (int index);
        /** Under the state lock: puts a program's values into the plug-in with no edits reported to the host,
            through the controller where it takes them. Returns what the controller took. */
        std::vector<HostControllerLink::PickedValue> applyProgramWithoutEdits (int program);

        // Preparation and per-block settings.
        double currentSampleRate = 44100.0;
        bool prepared = false;
        GainMatch gainMatch;

        struct BlockSettings
        {
            bool samplerLink = true;
            bool listen = false;
            bool delta = false;
            bool gainMatchOn = true;
            bool filterEnabled = false;
            int filterPosition = 1;
            float parallelFilterMix = 1.0f;
            int detectorSource = 0;
            float echoTempo = 120.0f;
        };
        BlockSettings block;

        /** Values computed once per sample and shared by both channels. */
        struct SampleValues
        {
            float driveGain = 1.0f;
            float crunch = 0.2f;
            CrunchShape crunchShape;
            float outputGain = 1.0f;
            // The decibel settings the gains were last computed from; NaN so the first sample computes.
            float driveDb = std::numeric_limits<float>::quiet_NaN();
            float outputDb = std::numeric_limits<float>::quiet_NaN();
            float speedRatio = 1.0f;
            float pitchRatio = 1.0f;
            float reducedRate = 26040.0f;
            // The converter's hold period and the clock it was computed from (NaN: not yet).
            float holdPeriod = 1.0f;
            float holdPeriodRate = std::numeric_limits<float>::quiet_NaN();
            float mix = 1.0f;
            float noiseLevel = 0.0f;
            float noiseFade = 1.0f;
            float gateBlend = 1.0f;
            float sidechainAny = 0.0f;
            float sidechainNoise = 0.0f;
        };
        SampleValues sampleValues;

        // The raw parameter values, one pointer per parameter in table order.
#define THARNLY_DECLARE_RAW_VALUE(id, ...) std::atomic<float>* id##Param = nullptr;
        THARNLY_PARAMETERS (THARNLY_DECLARE_RAW_VALUE, THARNLY_DECLARE_RAW_VALUE, THARNLY_DECLARE_RAW_VALUE)
#undef THARNLY_DECLARE_RAW_VALUE

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvexProcessor)
    };
} // namespace tharnly
