#include "processor/OrvexProcessor.h"

namespace tharnly
{
    namespace
    {
        /** Below this rate the chain's rings and delays cannot be sized sensibly. */
        constexpr double lowestSampleRate = 1000.0;

        /** Room kept for hosts that send longer blocks than they announced, so the audio thread never grows buffers. */
        constexpr int blockCapacityFloor = 8192;

        /** Largest block size taken from a host at face value (about 11 s at 192 kHz); larger claims are
            clamped so the room computed from them cannot overflow. */
        constexpr int largestAnnouncedBlock = 1 << 21;

        /** Ramp of every parameter smoother and of the transport fade. */
        constexpr double parameterRampSeconds = 0.02;

        /** Ramp of the two sidechain switches. */
        constexpr double sidechainRampSeconds = 0.01;
    } // namespace

    //==============================================================================
    int OrvexProcessor::chainLatencyAt (double sampleRate) noexcept
    {
        return (int) JitterDelay::baseDelayAt (sampleRate) + (int) MachineDrift::baseDelayAt (sampleRate)
             + PitchShifter::readDelayAt (sampleRate) + SpeedReader::lookBehind;
    }

    void OrvexProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
    {
        // A rate the host cannot mean leaves the processor unprepared: audio then passes through.
        if (! std::isfinite (sampleRate) || sampleRate < lowestSampleRate)
        {
            prepared = false;
            return;
        }

        const auto fs = sampleRate;
        const auto maximumBlock = juce::jlimit (0, largestAnnouncedBlock, samplesPerBlock);

        currentSampleRate = fs;
        // The converter's hold period depends on the host rate.
        sampleValues.holdPeriodRate = std::numeric_limits<float>::quiet_NaN();

        // Every per-block buffer gets the same room: twice the announced maximum plus 64, at least the floor.
        const auto blockCapacity = juce::jmax (2 * maximumBlock + 64, blockCapacityFloor);
        dryBuffer.setSize (2, blockCapacity, false, false, true);
        dryBuffer.clear();

        speedReader.prepare (fs);
        qualityShaper.prepare (fs);
        pitchShifter.prepare (fs);
        lastSpeedGlide = -1.0f;
        lastPitchGlide = -1.0f;
        machineDrift.prepare (fs);
        stereoWidener.prepare (fs);
        jitterDelay.prepare (fs);
        noiseBed.prepare (fs);
        modelFilter.prepare (fs);
        toneModel.prepare (fs);
        gate.prepare (fs);

        initSmoother (transportFade, fs, parameterRampSeconds, 1.0f);
        transportFadeGains.assign ((size_t) blockCapacity, 1.0f);
        transportFadeSteady = true;

        const auto noiseSidechain = isSwitchOn (readParameter (gateNoiseSCParam, ParameterDefaults::gateNoiseSC));
        const auto jitterSidechain = isSwitchOn (readParameter (gateJitterSCParam, ParameterDefaults::gateJitterSC));
        initSmoother (sidechainAnySmoother, fs, sidechainRampSeconds, noiseSidechain || jitterSidechain ? 1.0f : 0.0f);
        initSmoother (sidechainNoiseSmoother, fs, sidechainRampSeconds, noiseSidechain ? 1.0f : 0.0f);

        transportFadeTarget = true;
        transportFade.setCurrentAndTargetValue (1.0f);

        faultGuard.prepare();
        sampleCounter = 0;

        prepareVault (fs);

        for (auto& reducer : rateReducers)
            reducer.prepare (fs);
        cutFilters.prepare (fs, maximumBlock);
        dcBlocker.prepare (fs);
        aliasFilter.prepare (fs);
        aliasCutoff = -1.0f;
        quantiserBits = -1;

        const auto latency = chainLatencyAt (fs);
        if (latency != getLatencySamples())
            setLatencySamples (latency);
        dryLatency = latency;

        const auto driftHeadroom = (int) std::ceil (machineDrift.getMaxDelay() - machineDrift.getBaseDelay());

        // A loud input that stops keeps the output loud for up to the latency, plus the pitch shifter's taps
        // reading up to half a window further back, plus the drift and jitter swinging past their base delays.
        const auto jitterHeadroom = (int) std::ceil (jitterDelay.getMaxDelay() - jitterDelay.getBaseDelay());
        const auto shiftHeadroom = pitchShifter.getLongestDelay() - pitchShifter.getReadDelay();
        outputGuard.prepare (fs, 2, latency + shiftHeadroom + driftHeadroom + jitterHeadroom);

        dryDelay.setSize (2, latency + driftHeadroom + 16);
        dryDelay.clear();
        dryWriteIndex = 0;

        bypassLength = latency;
        bypassDelay.setSize (2, juce::jmax (latency, 1));
        bypassDelay.clear();
        bypassWriteIndex = 0;

        gainMatch.prepare (fs);
        snapParameterSmoothers();

        prepared = true;
    }

    void OrvexProcessor::snapParameterSmoothers()
    {
        const auto fs = currentSampleRate;
        const auto snap = [fs] (LinearSmoother& smoother, float value) { initSmoother (smoother, fs, parameterRampSeconds, value); };

        snap (bitDepthSmoother, readParameter (bitDepthParam, ParameterDefaults::bitDepth));
        snap (sampleRateSmoother, readParameter (sampleRateParam, ParameterDefaults::sampleRate));
        snap (driveSmoother, readParameter (driveParam, ParameterDefaults::drive));
        snap (crunchSmoother, readParameter (crunchParam, ParameterDefaults::crunch) * 0.01f);
        snap (lpfSmoother, readParameter (lpfParam, ParameterDefaults::lpf));
        snap (hpfSmoother, readParameter (hpfParam, ParameterDefaults::hpf));
        snap (toneSmoother, readParameter (toneParam, ParameterDefaults::tone) * 0.01f);
        snap (mixSmoother, readParameter (mixParam, ParameterDefaults::mix) * 0.01f);
        snap (outputSmoother, readParameter (outputParam, ParameterDefaults::output));
        snap (noiseSmoother, readParameter (noiseParam, ParameterDefaults::noise) * 0.01f);
        snap (gateBlendSmoother, readParameter (gateBlendParam, ParameterDefaults::gateBlend) * 0.01f);
    }

    //==============================================================================
    void OrvexProcessor::writeBypassHistory (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
    {
        // The bypass ring keeps following the host input, so engaging bypass never replays old audio.
        if (bypassLength < 1 || bypassDelay.getNumSamples() < bypassLength)
            return;

        auto position = bypassWriteIndex;
        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto* input = buffer.getReadPointer (channel);
            auto* ring = bypassDelay.getWritePointer (channel);
            position = bypassWriteIndex;
            for (int i = 0; i < numSamples; ++i)
            {
                ring[position] = input[i];
                if (++position >= bypassLength)
                    position = 0;
            }
        }
        bypassWriteIndex = position;
    }

    void OrvexProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) THARNLY_NONBLOCKING
    {
        juce::ScopedNoDenormals noDenormals;
        hostLink.noteBlockStarted();

        const auto numSamples = buffer.getNumSamples();
        const auto numChannels = juce::jmin (buffer.getNumChannels(), 2);
        if (bypassLength < 1 || numChannels < 1 || numSamples < 1
            || bypassDelay.getNumSamples() < bypassLength || bypassDelay.getNumChannels() < numChannels)
            return;

        auto position = bypassWriteIndex;
        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* samples = buffer.getWritePointer (channel);
            auto* ring = bypassDelay.getWritePointer (channel);
            position = bypassWriteIndex;
            for (int i = 0; i < numSamples; ++i)
            {
                std::swap (samples[i], ring[position]);
                if (++position >= bypassLength)
                    position = 0;
            }
        }
        bypassWriteIndex = position;
    }

} // namespace tharnly
