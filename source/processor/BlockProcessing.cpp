#include "processor/OrvexProcessor.h"

#include "processor/dsp/DriveAndCrunch.h"
#include "processor/dsp/RingRead.h"
#include "processor/dsp/SampleGuards.h"

namespace tharnly
{
    namespace
    {
        /** Control-rate work (filter cutoffs, quantiser levels) runs once every this many samples. */
        constexpr int controlInterval = 32;

        /** Values at or below this many dB mean silence. */
        constexpr float silenceDb = -100.0f;

        /** The machine-drift delay of the chain is clamped to this magnitude. */
        constexpr float driftStageCeiling = 2.0f;

        /** Smallest drift offset, in samples, that the dry path follows by interpolation. */
        constexpr float smallestDryOffset = 0.001f;

        float decibelsToGain (float decibels) noexcept
        {
            return decibels > silenceDb ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
        }

        /** A smoothed ratio that is not finite plays at unity; the rest is kept within four octaves. */
        float sanitiseRatio (float ratio) noexcept
        {
            if (! std::isfinite (ratio))
                return 1.0f;
            return juce::jlimit (1.0f / 16.0f, 16.0f, ratio);
        }

        void raisePeak (std::atomic<float>& published, float peak) noexcept
        {
            if (peak > published.load())
                published.store (peak);
        }
    } // namespace

    void OrvexProcessor::releaseResources()
    {
        releaseVault();
    }

    void OrvexProcessor::reset()
    {
        resetDsp();
    }

    void OrvexProcessor::resetDsp()
    {
        for (auto& reducer : rateReducers)
            reducer.reset();
        for (auto& filter : cutFilters)
            filter.reset();
        for (auto& blocker : dcBlockers)
            blocker.reset();
        for (auto& filter : aliasFilters)
            filter.reset();

        speedReader.reset();
        pitchShifter.reset();
        qualityShaper.reset();
        machineDrift.reset();
        jitterDelay.reset();
        noiseBed.reset();
        modelFilter.reset();
        toneModel.reset();
        gate.reset();
        stereoWidener.reset();
        outputGuard.reset();

        if (dryDelay.hasBeenCleared() == false)
            dryDelay.clear();
        dryWriteIndex = 0;
    }

    //==============================================================================
    void OrvexProcessor::ensureBlockCapacity (int numSamples)
    {
        // Only a host that exceeds its own announced maximum (and the floor) gets here.
        if (numSamples > dryBuffer.getNumSamples())
            dryBuffer.setSize (2, numSamples, false, false, true);
        if ((size_t) numSamples > transportFadeGains.size())
            transportFadeGains.resize ((size_t) numSamples, 1.0f);
    }

    void OrvexProcessor::updateTransportFade (bool fadeWanted, int numSamples)
    {
        if (transportFadeTarget != fadeWanted)
        {
            transportFadeTarget = fadeWanted;
            transportFade.setTargetValue (fadeWanted ? 1.0f : 0.0f);
        }

        transportFadeSteady = transportFade.getCurrentValue() > 0.99999f && transportFade.getTargetValue() > 0.99999f;
        if (! transportFadeSteady)
            for (int i = 0; i < numSamples; ++i)
                transportFadeGains[(size_t) i] = transportFade.getNextValue();
    }

    //==============================================================================
    void OrvexProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
    {
        juce::ScopedNoDenormals noDenormals;
        skipNextProgramChange.store (false);

        const auto numChannels = juce::jmin (buffer.getNumChannels(), 2);
        const auto numSamples = buffer.getNumSamples();
        if (numChannels < 1 || numSamples < 1 || ! prepared)
            return;

        sampleCounter += numSamples;

        for (auto channel = getTotalNumInputChannels(); channel < buffer.getNumChannels(); ++channel)
            buffer.clear (channel, 0, numSamples);

        float blockInputPeak = 0.0f;
        double inputSumOfSquares = 0.0;
        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto* samples = buffer.getReadPointer (channel);
            for (int i = 0; i < numSamples; ++i)
            {
                blockInputPeak = juce::jmax (blockInputPeak, std::abs (samples[i]));
                inputSumOfSquares += (double) samples[i] * (double) samples[i];
            }
        }
        raisePeak (inputPeak, blockInputPeak);

        writeBypassHistory (buffer, numChannels, numSamples);

        const auto faultsAtBlockStart = faultGuard.faultCounter.load();

        ensureBlockCapacity (numSamples);

        // Read once, so the preview renders at most once per block even if PROCESS flips meanwhile.
        const auto previewIsPlaying = previewPlaying.load();
        const auto previewBeforeChain = previewIsPlaying && previewThroughChain.load (std::memory_order_relaxed);
        if (previewBeforeChain)
            renderPreview (buffer, numChannels, numSamples);

        for (int channel = 0; channel < numChannels; ++channel)
            dryBuffer.copyFrom (channel, 0, buffer, channel, 0, numSamples);

        bool isPlaying = true;
        double beatsPerMinute = 120.0;
        bool hostHasTempo = false;
        if (auto* currentPlayHead = getPlayHead())
        {
            if (const auto position = currentPlayHead->getPosition())
            {
                isPlaying = position->getIsPlaying();
                if (const auto bpm = position->getBpm(); bpm.hasValue() && *bpm > 0.1)
                {
                    beatsPerMinute = *bpm;
                    hostHasTempo = true;
                }
            }
        }

        updateTransportFade (isNonRealtime() || previewIsPlaying || capturing.load() || isPlaying, numSamples);
        readParameters (numChannels, beatsPerMinute, hostHasTempo);

        for (int i = 0; i < numSamples; ++i)
        {
            advanceSampleValues (i, numSamples, numChannels);

            for (int channel = 0; channel < numChannels; ++channel)
                runChannelChain (channel, i, buffer.getWritePointer (channel));

            if (++dryWriteIndex >= dryDelay.getNumSamples())
                dryWriteIndex = 0;
        }

        if (numChannels == 2)
            stereoWidener.process (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);

        const auto guardFault = outputGuard.process (buffer, numChannels, numSamples);
        if (faultGuard.faultCounter.load() != faultsAtBlockStart || guardFault)
        {
            faultFlag.store (true);
            resetDsp();
        }

        if (previewIsPlaying && ! previewBeforeChain)
            renderPreview (buffer, numChannels, numSamples);

        captureTap (buffer, numChannels, numSamples);

        raisePeak (outputPeakLeft, buffer.getMagnitude (0, 0, numSamples));
        raisePeak (outputPeakRight, buffer.getMagnitude (numChannels > 1 ? 1 : 0, 0, numSamples));
    }

    void OrvexProcessor::readParameters (int numChannels, double beatsPerMinute, bool hostHasTempo)
    {
        const auto fs = currentSampleRate;
        const auto value = [] (std::atomic<float>* raw, float defaultValue) { return readParameter (raw, defaultValue); };
        namespace Defaults = ParameterDefaults;

        const auto snapToSemitones = isSwitchOn (value (snapParam, Defaults::snap));
        block.samplerLink = isSwitchOn (value (samplerLinkParam, Defaults::samplerLink));
        const auto linkPitchToSpeed = isSwitchOn (value (speedPitchLinkParam, Defaults::speedPitchLink));

        auto speed = value (samplerSpeedParam, Defaults::samplerSpeed);
        auto pitch = value (modernPitchParam, Defaults::modernPitch);
        if (snapToSemitones)
        {
            speed = std::round (speed);
            pitch = std::round (pitch);
        }
        if (linkPitchToSpeed)
            pitch = speed;

        speedReader.targetRatio = std::pow (2.0f, speed / 12.0f);
        speedReader.ratioSmoother.setTargetValue (speedReader.targetRatio);
        pitchShifter.targetRatio = std::pow (2.0f, pitch / 12.0f);
        pitchShifter.ratioSmoother.setTargetValue (pitchShifter.targetRatio);

        speedReader.speedBlend = clamp01 (value (speedBlendParam, Defaults::speedBlend) * 0.01f);
        pitchShifter.pitchBlend = clamp01 (value (pitchBlendParam, Defaults::pitchBlend) * 0.01f);

        const auto speedGlide = value (speedGlideParam, Defaults::speedGlide);
        if (speedGlide != lastSpeedGlide)
        {
            speedReader.setGlideMs (speedGlide);
            lastSpeedGlide = speedGlide;
        }
        const auto pitchGlide = value (pitchGlideParam, Defaults::pitchGlide);
        if (pitchGlide != lastPitchGlide)
        {
            pitchShifter.setGlideMs (pitchGlide);
            lastPitchGlide = pitchGlide;
        }

        const auto quality = toIndex (value (sliderQualityModeParam, Defaults::sliderQualityMode), 0, 2);
        if (quality != speedReader.qualityMode)
        {
            speedReader.qualityMode = quality;
            speedReader.clearQualityState();
        }
        if (quality != pitchShifter.qualityMode)
        {
            pitchShifter.qualityMode = quality;
            pitchShifter.clearQualityState();
        }
        qualityShaper.mode = quality;
        qualityShaper.updateCoefficients();

        qualityShaper.body = clamp01 (value (pitchBodyParam, Defaults::pitchBody) * 0.01f);
        qualityShaper.antiThin = clamp01 (value (antiThinParam, Defaults::antiThin) * 0.01f);
        qualityShaper.smooth = clamp01 (value (pitchSmoothParam, Defaults::pitchSmooth) * 0.01f);
        qualityShaper.recover = clamp01 (value (analogRecoverParam, Defaults::analogRecover) * 0.01f);
        qualityShaper.transient = clamp01 (value (transientHoldParam, Defaults::transientHold) * 0.01f);

        // Semitones of the full shaping depth: two octaves.
        constexpr float fullDepthSemitones = 24.0f;
        qualityShaper.upDepth = juce::jmin (juce::jmax (speed, pitch, 0.0f) / fullDepthSemitones, 1.0f);
        qualityShaper.downDepth = juce::jmin (juce::jmax (-speed, -pitch, 0.0f) / fullDepthSemitones, 1.0f);

        sampleRateSmoother.setTargetValue (value (sampleRateParam, Defaults::sampleRate));
        driveSmoother.setTargetValue (value (driveParam, Defaults::drive));
        crunchSmoother.setTargetValue (value (crunchParam, Defaults::crunch) * 0.01f);
        lpfSmoother.setTargetValue (value (lpfParam, Defaults::lpf));
        hpfSmoother.setTargetValue (value (hpfParam, Defaults::hpf));
        toneSmoother.setTargetValue (value (toneParam, Defaults::tone) * 0.01f);
        mixSmoother.setTargetValue (value (mixParam, Defaults::mix) * 0.01f);
        outputSmoother.setTargetValue (value (outputParam, Defaults::output));
        noiseSmoother.setTargetValue (value (noiseParam, Defaults::noise) * 0.01f);
        gateBlendSmoother.setTargetValue (value (gateBlendParam, Defaults::gateBlend) * 0.01f);

        const auto noiseSidechain = isSwitchOn (value (gateNoiseSCParam, Defaults::gateNoiseSC));
        const auto jitterSidechain = isSwitchOn (value (gateJitterSCParam, Defaults::gateJitterSC));
        sidechainAnySmoother.setTargetValue (noiseSidechain || jitterSidechain ? 1.0f : 0.0f);
        sidechainNoiseSmoother.setTargetValue (noiseSidechain ? 1.0f : 0.0f);

        block.detectorSource = toIndex (value (gateDetectorSourceParam, Defaults::gateDetectorSource), 0, 4);
        block.listen = isSwitchOn (value (gateDetectorListenParam, Defaults::gateDetectorListen));
        block.delta = isSwitchOn (value (deltaModeParam, Defaults::deltaMode));
        block.gainMatchOn = isSwitchOn (value (autoGainParam, Defaults::autoGain));

        const auto drift = clamp01 (value (machineDriftParam, Defaults::machineDrift) * 0.01f);
        const auto motion = clamp01 (value (driftMotionParam, Defaults::driftMotion) * 0.01f);
        const auto driftTone = clamp01 (value (driftToneParam, Defaults::driftTone) * 0.01f);
        machineDrift.wowDepth = (float) (fs * 0.0035) * drift * drift;
        machineDrift.flutterDepth = (float) (fs * 0.0003) * drift * drift;
        machineDrift.wowRate = 0.3f + 1.5f * motion;
        machineDrift.flutterRate = 5.0f + 4.0f * motion;
        machineDrift.toneDepth = drift * drift * driftTone;

        const auto jitter = clamp01 (value (jitterParam, Defaults::jitter) * 0.01f);
        jitterDelay.depth = (float) (fs * 0.0007) * jitter * jitter;
        jitterDelay.active = jitterDelay.depth > 0.0001f;
        jitterDelay.setRate (value (jitterRateParam, Defaults::jitterRate));
        jitterDelay.transient = clamp01 (value (jitterTransParam, Defaults::jitterTrans) * 0.01f);
        jitterDelay.blendTarget = clamp01 (value (jitterBlendParam, Defaults::jitterBlend) * 0.01f);
        jitterDelay.sidechainTarget = 1.0f;

        noiseBed.type = toIndex (value (noiseTypeParam, Defaults::noiseType), 0, 4);
        noiseBed.setCutoffs (value (noiseHPParam, Defaults::noiseHP), value (noiseLPParam, Defaults::noiseLP));

        block.filterEnabled = isSwitchOn (value (filterEnabledParam, Defaults::filterEnabled));
        block.filterPosition = toIndex (value (filterPositionParam, Defaults::filterPosition), 0, 4);
        block.parallelFilterMix = value (filterMixParam, Defaults::filterMix) * 0.01f;

        const auto hardMode = toIndex (value (bitModeParam, Defaults::bitMode), 0, 1) == 1;
        for (auto& quantiser : bitQuantisers)
            quantiser.hard = hardMode;
        bitDepthSmoother.setTargetValue (value (bitDepthParam, Defaults::bitDepth));

        // Divisions never run slower than at this tempo.
        constexpr double slowestDivisionTempo = 20.0;
        block.echoTempo = (float) juce::jmax (beatsPerMinute, slowestDivisionTempo);
        hostTempo.store (hostHasTempo ? (float) beatsPerMinute : 0.0f, std::memory_order_relaxed);

        const auto stutterOn = isSwitchOn (value (stutterEnableParam, Defaults::stutterEnable));
        speedReader.stutterMode = stutterOn ? 2 : 1;
        speedReader.recycleMode = toIndex (value (recycleModeParam, Defaults::recycleMode), 0, 1);
        speedReader.recycleBlend = stutterOn ? clamp01 (value (recycleBlendParam, Defaults::recycleBlend) * 0.01f) : 0.0f;
        if (stutterOn)
        {
            const auto division = toIndex (value (stutterDivisionParam, Defaults::stutterDivision), 0, numTempoDivisions - 1);
            const auto milliseconds = isSwitchOn (value (stutterSyncParam, Defaults::stutterSync))
                                        ? divisionMilliseconds (divisionFactors[(size_t) division], juce::jmax (beatsPerMinute, slowestDivisionTempo))
                                        : (double) value (stutterRateMsParam, Defaults::stutterRateMs);
            speedReader.setLoopLengthMs (milliseconds);
        }

        juce::ignoreUnused (numChannels);
    }

    void OrvexProcessor::advanceSampleValues (int sampleIndex, int numSamples, int numChannels)
    {
        auto& v = sampleValues;

        const auto reducedRateSetting = sampleRateSmoother.getNextValue();
        v.driveGain = decibelsToGain (driveSmoother.getNextValue());
        v.crunch = crunchSmoother.getNextValue();
        const auto lowPass = lpfSmoother.getNextValue();
        const auto highPass = hpfSmoother.getNextValue();
        const auto tone = toneSmoother.getNextValue();
        v.mix = mixSmoother.getNextValue();
        v.outputGain = decibelsToGain (outputSmoother.getNextValue());
        v.noiseLevel = noiseSmoother.getNextValue();
        v.gateBlend = gateBlendSmoother.getNextValue();

        // Lowest and highest cutoff of the tone-tilted low-pass.
        constexpr float lowestToneCutoff = 300.0f, highestToneCutoff = 20000.0f;
        const auto effectiveLowPass = juce::jlimit (lowestToneCutoff, highestToneCutoff, lowPass * std::exp2 (2.0f * tone));

        v.speedRatio = sanitiseRatio (speedReader.ratioSmoother.getNextValue());
        v.pitchRatio = sanitiseRatio (pitchShifter.ratioSmoother.getNextValue());
        pitchShifter.advancePhase (v.pitchRatio);

        v.reducedRate = reducedRateFor (reducedRateSetting, v.speedRatio, block.samplerLink);

        if (sampleIndex % controlInterval == 0)
        {
            for (int channel = 0; channel < numChannels; ++channel)
                cutFilters[(size_t) channel].setCutoffs (effectiveLowPass, highPass);

            updateConverterControls (v.reducedRate, juce::jmin (controlInterval, numSamples - sampleIndex));
        }

        machineDrift.advance();
        if (block.filterEnabled)
            modelFilter.advance();

        v.sidechainAny = sidechainAnySmoother.getNextValue();
        v.sidechainNoise = sidechainNoiseSmoother.getNextValue();
        v.noiseFade = transportFadeSteady ? 1.0f : transportFadeGains[(size_t) sampleIndex];
    }

    void OrvexProcessor::updateConverterControls (float reducedRate, int bitDepthSteps)
    {
        // The alias filters follow the converter clock; both channels share one cutoff.
        const auto cutoff = aliasCutoffFor (reducedRate, currentSampleRate);
        if (cutoff != aliasCutoff)
        {
            aliasCutoff = cutoff;
            for (auto& filter : aliasFilters)
                filter.setCutoff (cutoff);
        }

        const auto bits = quantiserBitsFor (bitDepthSmoother.skip (bitDepthSteps));
        if (bits != quantiserBits)
        {
            quantiserBits = bits;
            for (auto& quantiser : bitQuantisers)
                quantiser.setBits (bits);
        }
    }

    void OrvexProcessor::runChannelChain (int channel, int sampleIndex, float* samples)
    {
        const auto& v = sampleValues;
        auto& faults = faultGuard.faultCounter;
        const auto c = (size_t) channel;
        const auto modelFilterAt = [this] (int position) { return block.filterEnabled && block.filterPosition == position; };

        rateReducers[c].setReducedRate (v.reducedRate);

        auto x = guardSample (samples[sampleIndex], faults);
        const auto inputTap = x;

        if (modelFilterAt (0))
            x = guardSample (modelFilter.processSample (channel, x), faults);

        x = guardSample (driveAndCrunch (x, v.driveGain, v.crunch), faults);
        x = guardSample (speedReader.processSample (channel, x, v.speedRatio), faults);
        x = guardSample (pitchShifter.processSample (channel, x, v.pitchRatio), faults);
        x = guardSample (qualityShaper.processSample (channel, x), faults);
        x = guardSample (jitterDelay.processSample (channel, x), faults);
        x = guardSample (rateReducers[c].process (x), faults);
        x = guardSample (bitQuantisers[c].process (x), faults);
        x = guardSample (aliasFilters[c].process (x), faults);
        const auto postSamplerTap = x;

        const auto fadedNoise = noiseBed.nextSample (channel) * v.noiseLevel * v.noiseFade;
        x += fadedNoise;

        x = guardSample (cutFilters[c].processSample (x), faults);
        x = dcBlockers[c].processSample (x);
        x = guardSample (machineDrift.processSample (channel, x), faults);
        x = juce::jlimit (-driftStageCeiling, driftStageCeiling, x);

        if (block.filterEnabled)
        {
            if (modelFilterAt (1) || modelFilterAt (2))
            {
                x = guardSample (modelFilter.processSample (channel, x), faults);
            }
            else if (modelFilterAt (4))
            {
                const auto filtered = guardSample (modelFilter.processSample (channel, x), faults);
                x += block.parallelFilterMix * (filtered - x);
            }
        }

        x = guardSample (toneModel.processSample (channel, x), faults);
        if (modelFilterAt (3))
            x = guardSample (modelFilter.processSample (channel, x), faults);
        const auto postToneTap = x;

        const auto dry = readDryPath (channel, dryBuffer.getSample (channel, sampleIndex));

        x = gate.processSample (channel, x, inputTap);
        juce::ignoreUnused (postSamplerTap, postToneTap);

        x = dry + v.mix * (x - dry);

        x = guardSample (x * v.outputGain, faults);
        samples[sampleIndex] = x;
    }

    float OrvexProcessor::readDryPath (int channel, float drySample)
    {
        if (! std::isfinite (drySample))
            drySample = 0.0f;

        auto* ring = dryDelay.getWritePointer (channel);
        const auto length = dryDelay.getNumSamples();
        ring[dryWriteIndex] = drySample;

        const auto offset = machineDrift.getDelayOffset (channel);
        if (std::isfinite (offset) && std::abs (offset) > smallestDryOffset)
            return readRingLinear (ring, length, (double) dryWriteIndex - dryLatency - offset);

        return ring[ringIndex (dryWriteIndex, -dryLatency, length)];
    }

} // namespace tharnly
