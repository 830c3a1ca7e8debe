/*
 * Runs the audio callback of the processor: it meters and copies the input, turns the current
 * parameter values into stage settings, sends each frame through the effect chain, then guards,
 * mutes, captures and meters the result. Settings are read once per block into the stage objects,
 * the block state and a set of smoothers. The smoothers are then stepped sample by sample into
 * sampleValues, which the chain reads for its levels and ratios. Frames travel as a pair of lanes,
 * with mono using the first. A parallel dry path is kept in a ring, delayed to line up with the
 * wet signal for the mix and delta modes. Capacity checks, the dry copy, the transport fade and
 * the parameter read must all come before the frame loop.
 */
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

        // Uses the amplitude law of 20 dB per factor of ten: 0 dB gives 1.0, 6 dB gives 10^0.3,
        // about 1.995, and -20 dB gives 0.1. The comparison also fails for a NaN, which therefore
        // yields 0 instead of spreading into the gains.
        float decibelsToGain (float decibels) noexcept
        {
            return decibels > silenceDb ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
        }

        /** A smoothed ratio that is not finite plays at unity; the rest is kept within four octaves. */
        float sanitiseRatio (float ratio) noexcept
        {
            // This test has to come before the clamp, because a NaN compares false against both
            // limits and would pass through it. As for the limits, 12 semitones give 2.0 and stay
            // as they are, while 60 semitones give 32 and are held at 16.
            if (! std::isfinite (ratio))
                return 1.0f;
            return juce::jlimit (1.0f / 16.0f, 16.0f, ratio);
        }

        // Raises a published peak and leaves it alone otherwise, so the value holds its maximum
        // over many blocks until something else stores a lower one. A NaN peak fails the
        // comparison and is not published.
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

    // Clears the signal memory of the chain. It serves both the host's reset and the recovery from
    // a fault in processBlock. The parameter smoothers held directly by the processor are left
    // running, so settings do not jump back when the audio history is dropped.
    void OrvexProcessor::resetDsp()
    {
        for (auto& reducer : rateReducers)
            reducer.reset();
        cutFilters.reset();
        dcBlocker.reset();
        aliasFilter.reset();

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

        // The buffer carries its own cleared flag, which asking for a write pointer takes away.
        // Repeated resets with no audio in between therefore skip the work of zeroing the ring.
        if (! dryDelay.hasBeenCleared())
            dryDelay.clear();
        // With the whole ring at zero any starting position would do; going back to the start
        // keeps the index inside the ring.
        dryWriteIndex = 0;
    }

    //==============================================================================
    void OrvexProcessor::ensureBlockCapacity (int numSamples)
    {
        // Only a host that exceeds its own announced maximum (and the floor) gets here.
        if (numSamples > dryBuffer.getNumSamples())
            dryBuffer.setSize (2, numSamples, false, false, true);
        // The new entries start at unity, the gain of a fully open fade. The vector grows and does
        // not shrink, so its size may exceed the current block.
        if ((size_t) numSamples > transportFadeGains.size())
            transportFadeGains.resize ((size_t) numSamples, 1.0f);
    }

    // Prepares the noise fade for the block. When the fade is settled fully open the gain array is
    // left unfilled, and advanceSampleValues uses 1.0 instead of reading it. Otherwise one gain
    // per sample is written, which needs ensureBlockCapacity to have run for this block length.
    void OrvexProcessor::updateTransportFade (bool fadeWanted, int numSamples)
    {
        // The target is passed on only when the wish changes, so that blocks with an unchanged
        // wish leave a running ramp alone.
        if (transportFadeTarget != fadeWanted)
        {
            transportFadeTarget = fadeWanted;
            transportFade.setTargetValue (fadeWanted ? 1.0f : 0.0f);
        }

        // Both values are needed: a fade that has just been told to close still has a current
        // value of 1.0, but its target of 0 marks it as moving. A fade that is fully closed also
        // counts as not steady and fills the array with its zeros.
        transportFadeSteady = transportFade.getCurrentValue() > 0.99999f && transportFade.getTargetValue() > 0.99999f;
        if (! transportFadeSteady)
            for (int i = 0; i < numSamples; ++i)
                transportFadeGains[(size_t) i] = transportFade.getNextValue();
    }

    //==============================================================================
    void OrvexProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) THARNLY_NONBLOCKING
    {
        juce::ScopedNoDenormals noDenormals;
        // This and the note to hostLink stand ahead of the early return, so they also happen for
        // an empty block or one that arrives before preparation.
        skipNextProgramChange.store (false);
        hostLink.noteBlockStarted();

        const auto numChannels = juce::jmin (buffer.getNumChannels(), 2);
        const auto numSamples = buffer.getNumSamples();
        if (numChannels < 1 || numSamples < 1 || ! prepared)
            return;

        // Counts frames, not channel samples, and skips blocks that returned early. The fault
        // decision further down uses it as its clock, together with the sample rate.
        sampleCounter += numSamples;

        // Output channels without a matching input may hold leftover data from the host, so they
        // are silenced before anything reads the buffer.
        for (auto channel = getTotalNumInputChannels(); channel < buffer.getNumChannels(); ++channel)
            buffer.clear (channel, 0, numSamples);

        float blockInputPeak = 0.0f;
        double inputSumOfSquares = 0.0;
        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto* samples = buffer.getReadPointer (channel);
            for (int i = 0; i < numSamples; ++i)
            {
                // A NaN sample fails the comparison inside jmax and leaves the peak unchanged.
                blockInputPeak = juce::jmax (blockInputPeak, std::abs (samples[i]));
                inputSumOfSquares += (double) samples[i] * (double) samples[i];
            }
        }
        raisePeak (inputPeak, blockInputPeak);

        // Must run while the buffer still holds the plain input: the preview and the chain both
        // write into the same buffer further down.
        writeBypassHistory (buffer, numChannels, numSamples);

        // Snapshot of the running fault count. The lane guards in the frame loop are handed the
        // same counter, so the difference at the end of the block belongs to this block.
        const auto faultsAtBlockStart = faultGuard.faultCounter.load();

        // Has to come before the dry copy and the transport fade, which both index up to
        // numSamples.
        ensureBlockCapacity (numSamples);

        // Read once, so the preview renders at most once per block even if PROCESS flips meanwhile.
        const auto previewIsPlaying = previewPlaying.load();
        const auto previewBeforeChain = previewIsPlaying && previewThroughChain.load (std::memory_order_relaxed);
        if (previewBeforeChain)
            renderPreview (buffer, numChannels, numSamples);

        // The copy is taken after a preview that plays through the chain, so the preview counts as
        // programme here: it reaches the dry side of the mix, the delta and the silence test. The
        // frame loop overwrites the buffer in place, which is why the dry signal needs a buffer of
        // its own.
        for (int channel = 0; channel < numChannels; ++channel)
            dryBuffer.copyFrom (channel, 0, buffer, channel, 0, numSamples);

        // These defaults stand when the host gives no play head or no position: the transport
        // counts as running and divisions are timed at 120 beats per minute.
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

        // The fade is wanted open in an offline render, during a preview, while capturing or while
        // the transport runs. It acts on the noise bed and not on the programme, so a stopped
        // transport silences the noise while live input still passes.
        updateTransportFade (isNonRealtime() || previewIsPlaying || capturing.load() || isPlaying, numSamples);
        readParameters (numChannels, beatsPerMinute, hostHasTempo);

        if (numChannels == 2)
            processFrames<2> (buffer, numSamples);
        else
            processFrames<1> (buffer, numSamples);

        gateMeterLevel.store (gate.getMeterLevelDb(), std::memory_order_relaxed);
        gateMeterThreshold.store (gate.getMeterThresholdDb(), std::memory_order_relaxed);
        gateMeterGain.store (gate.getLastGain(), std::memory_order_relaxed);

        // Closes what readParameters opened with beginBlock. The energy was summed before the
        // preview and the chain touched the buffer. It is the total over the channels, while the
        // count passed along is in frames.
        gainMatch.endBlock (inputSumOfSquares, numSamples);
        autoGainDb.store (gainMatch.getGainDb(), std::memory_order_relaxed);

        if (numChannels == 2)
            stereoWidener.process (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);

        // Judged on the dry copy, because the buffer already holds the processed signal. The
        // sustain report tells the test which stages may go on sounding after the input has
        // stopped.
        const auto inputSilent = isSilentInput (dryBuffer, numChannels, numSamples, getOutputSustain());
        const auto guardReport = outputGuard.process (buffer, numChannels, numSamples, inputSilent);
        if (guardReport.scrubbed)
            faultGuard.outputFault.store (true);
        // Weighs the faults counted since the snapshot together with the runaway report from the
        // output guard. On a positive decision the signal memory is cleared before the next block,
        // so that bad values held in delays and filters do not come round again; the mute is
        // applied after this, on the current block.
        if (faultGuard.decide (faultsAtBlockStart, guardReport.runaway, sampleCounter, currentSampleRate))
        {
            faultFlag.store (true);
            resetDsp();
        }
        faultGuard.applyMute (buffer, numChannels, numSamples, currentSampleRate);

        // A preview that bypasses the chain is added after the output guard and the mute, so
        // neither of them acts on it.
        if (previewIsPlaying && ! previewBeforeChain)
            renderPreview (buffer, numChannels, numSamples);

        // Taps the finished output, so a capture contains the mute and the preview, whichever way
        // the preview was routed.
        captureTap (buffer, numChannels, numSamples);

        raisePeak (outputPeakLeft, buffer.getMagnitude (0, 0, numSamples));
        // In mono the right meter repeats the left channel.
        raisePeak (outputPeakRight, buffer.getMagnitude (numChannels > 1 ? 1 : 0, 0, numSamples));
    }

    // Turns the current parameter values into settings for one block. Percentages become
    // fractions, choices become bounded indices, and continuous controls mostly become smoother
    // targets that advanceSampleValues follows. The order matters in places: the detector source
    // must be set before the gate is read, and the echo tempo before the echo is read.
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
        // Snapping comes before linking, so a linked pitch takes over the rounded speed. A speed
        // of 6.6 with both switches on gives 7 semitones for both, and the pitch control is
        // ignored.
        if (snapToSemitones)
        {
            speed = std::round (speed);
            pitch = std::round (pitch);
        }
        if (linkPitchToSpeed)
            pitch = speed;

        // Twelve semitones double the ratio: 7 gives about 1.498 and -12 gives 0.5. The target is
        // also stored by itself, because getOutputSustain compares it with unity.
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

        // Three stages share one quality setting but hold their own copies of it. Comparing each
        // copy means that state is cleared or coefficients are recalculated only on a real change,
        // and not in every block.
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
        if (quality != qualityShaper.mode)
        {
            qualityShaper.mode = quality;
            qualityShaper.updateCoefficients();
        }

        qualityShaper.body = clamp01 (value (pitchBodyParam, Defaults::pitchBody) * 0.01f);
        qualityShaper.antiThin = clamp01 (value (antiThinParam, Defaults::antiThin) * 0.01f);
        qualityShaper.smooth = clamp01 (value (pitchSmoothParam, Defaults::pitchSmooth) * 0.01f);
        qualityShaper.recover = clamp01 (value (analogRecoverParam, Defaults::analogRecover) * 0.01f);
        qualityShaper.transient = clamp01 (value (transientHoldParam, Defaults::transientHold) * 0.01f);

        // Semitones of the full shaping depth: two octaves.
        constexpr float fullDepthSemitones = 24.0f;
        // The larger upward and the larger downward shift are measured separately, so both depths
        // can be above zero at once. Speed +12 with pitch -6 gives an up depth of 0.5 and a down
        // depth of 0.25.
        qualityShaper.upDepth = juce::jmin (juce::jmax (speed, pitch, 0.0f) / fullDepthSemitones, 1.0f);
        qualityShaper.downDepth = juce::jmin (juce::jmax (-speed, -pitch, 0.0f) / fullDepthSemitones, 1.0f);

        sampleRateSmoother.setTargetValue (value (sampleRateParam, Defaults::sampleRate));
        driveSmoother.setTargetValue (value (driveParam, Defaults::drive));
        crunchSmoother.setTargetValue (value (crunchParam, Defaults::crunch) * 0.01f);
        lpfSmoother.setTargetValue (value (lpfParam, Defaults::lpf));
        hpfSmoother.setTargetValue (value (hpfParam, Defaults::hpf));
        // Read once: the tone also lifts the tone model, the mix also narrows the widener.
        const auto tonePercent = value (toneParam, Defaults::tone);
        const auto mixPercent = value (mixParam, Defaults::mix);
        toneSmoother.setTargetValue (tonePercent * 0.01f);
        mixSmoother.setTargetValue (mixPercent * 0.01f);
        outputSmoother.setTargetValue (value (outputParam, Defaults::output));
        noiseSmoother.setTargetValue (value (noiseParam, Defaults::noise) * 0.01f);
        gateBlendSmoother.setTargetValue (value (gateBlendParam, Defaults::gateBlend) * 0.01f);

        const auto noiseSidechain = isSwitchOn (value (gateNoiseSCParam, Defaults::gateNoiseSC));
        const auto jitterSidechain = isSwitchOn (value (gateJitterSCParam, Defaults::gateJitterSC));
        // The first smoother follows either sidechain switch and feeds the gate; the second
        // follows the noise switch alone and scales the noise bed. Smoothing both turns a flipped
        // switch into a ramp.
        sidechainAnySmoother.setTargetValue (noiseSidechain || jitterSidechain ? 1.0f : 0.0f);
        sidechainNoiseSmoother.setTargetValue (noiseSidechain ? 1.0f : 0.0f);

        block.detectorSource = toIndex (value (gateDetectorSourceParam, Defaults::gateDetectorSource), 0, 4);
        block.listen = isSwitchOn (value (gateDetectorListenParam, Defaults::gateDetectorListen));
        block.delta = isSwitchOn (value (deltaModeParam, Defaults::deltaMode));
        block.gainMatchOn = isSwitchOn (value (autoGainParam, Defaults::autoGain));
        // Opens the gain match for the block. It must come after both switches are read and before
        // the first frame; endBlock closes it after the frame loop.
        gainMatch.beginBlock (block.gainMatchOn, block.delta);

        const auto drift = clamp01 (value (machineDriftParam, Defaults::machineDrift) * 0.01f);
        const auto motion = clamp01 (value (driftMotionParam, Defaults::driftMotion) * 0.01f);
        const auto driftTone = clamp01 (value (driftToneParam, Defaults::driftTone) * 0.01f);
        // Depths are in samples and scale with the sample rate, so the drift lasts equally long in
        // time at any rate. Squaring gives finer control near zero: at 48 kHz full drift gives a
        // wow depth of 168 samples, and half drift gives 42 rather than 84.
        machineDrift.wowDepth = (float) (fs * 0.0035) * drift * drift;
        machineDrift.flutterDepth = (float) (fs * 0.0003) * drift * drift;
        machineDrift.wowRate = 0.3f + 1.5f * motion;
        machineDrift.flutterRate = 5.0f + 4.0f * motion;
        machineDrift.toneDepth = drift * drift * driftTone;

        stereoWidener.setWidthTarget (StereoWidener::widthFor (value (driftStereoParam, Defaults::driftStereo),
                                                               mixPercent));

        const auto jitter = clamp01 (value (jitterParam, Defaults::jitter) * 0.01f);
        // Squared like the drift depth: at 48 kHz full jitter is 33.6 samples and half is 8.4. A
        // depth of practically zero marks the stage as inactive.
        jitterDelay.depth = (float) (fs * 0.0007) * jitter * jitter;
        jitterDelay.active = jitterDelay.depth > 0.0001f;
        jitterDelay.setRate (value (jitterRateParam, Defaults::jitterRate));
        jitterDelay.transient = clamp01 (value (jitterTransParam, Defaults::jitterTrans) * 0.01f);
        jitterDelay.blendTarget = clamp01 (value (jitterBlendParam, Defaults::jitterBlend) * 0.01f);
        // The jitter rides the gate: the larger openness the gate left at the end of the last block.
        jitterDelay.sidechainTarget = jitterSidechain ? clamp01 (juce::jmax (gate.getOpenness (0), gate.getOpenness (1))) : 1.0f;

        noiseBed.type = toIndex (value (noiseTypeParam, Defaults::noiseType), 0, 4);
        noiseBed.setCutoffs (value (noiseHPParam, Defaults::noiseHP), value (noiseLPParam, Defaults::noiseLP));

        block.filterEnabled = isSwitchOn (value (filterEnabledParam, Defaults::filterEnabled));
        block.filterPosition = toIndex (value (filterPositionParam, Defaults::filterPosition), 0, 4);
        block.parallelFilterMix = value (filterMixParam, Defaults::filterMix) * 0.01f;
        modelFilter.enabled = block.filterEnabled;
        modelFilter.setModel (toIndex (value (filterModelParam, Defaults::filterModel), 0, 2));
        // In Parallel Blend the filter runs fully wet and the frame blends it.
        constexpr int parallelBlendPosition = 4;
        modelFilter.setTargets (value (filterCutoffParam, Defaults::filterCutoff),
                                value (filterResParam, Defaults::filterRes) * 0.01f,
                                value (filterDriveParam, Defaults::filterDrive) * 0.01f,
                                value (filterMovementParam, Defaults::filterMovement) * 0.01f,
                                block.filterPosition == parallelBlendPosition ? 1.0f : block.parallelFilterMix);

        const auto hardMode = toIndex (value (bitModeParam, Defaults::bitMode), 0, 1) == 1;
        for (auto& quantiser : bitQuantisers)
            quantiser.hard = hardMode;
        bitDepthSmoother.setTargetValue (value (bitDepthParam, Defaults::bitDepth));

        toneModel.selectVoicing (toIndex (value (toneModelParam, Defaults::toneModel), 0, 4));
        // Only a positive tone adds to the amount; a negative one acts on the low-pass alone. An
        // amount of 30 with a tone of 40 gives 0.7, and the sum is capped at 1.
        toneModel.setAmount (clamp01 (value (toneAmountParam, Defaults::toneAmount) * 0.01f
                                      + juce::jmax (tonePercent, 0.0f) * 0.01f));
        // Needs block.detectorSource from above, because the automatic threshold depends on it.
        readGateParameters();

        // Divisions never run slower than at this tempo.
        constexpr double slowestDivisionTempo = 20.0;
        // The published tempo and the one used for divisions can differ. At a host tempo of 10 the
        // echo and stutter count at 20 while 10 is published; with no host tempo they count at 120
        // and 0 is published.
        block.echoTempo = (float) juce::jmax (beatsPerMinute, slowestDivisionTempo);
        hostTempo.store (hostHasTempo ? (float) beatsPerMinute : 0.0f, std::memory_order_relaxed);

        const auto stutterOn = isSwitchOn (value (stutterEnableParam, Defaults::stutterEnable));
        // The value 2 stands for a running stutter, and getOutputSustain tests for it.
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

        // Comes last because the echo copies block.echoTempo, which was set just above.
        readEchoParameters (numChannels);
    }

    void OrvexProcessor::readGateParameters()
    {
        const auto value = [] (std::atomic<float>* raw, float defaultValue) { return readParameter (raw, defaultValue); };
        namespace Defaults = ParameterDefaults;

        gate.enabled = isSwitchOn (value (gateEnableParam, Defaults::gateEnable));
        gate.thresholdDb = value (gateThresholdParam, Defaults::gateThreshold);
        // The noise tap has no programme level of its own to follow.
        gate.autoThreshold = isSwitchOn (value (gateAutoThreshParam, Defaults::gateAutoThresh)) && block.detectorSource != 4;
        gate.rangeDb = value (gateRangeParam, Defaults::gateRange);
        gate.attackMs = value (gateAttackParam, Defaults::gateAttack);
        gate.holdMs = value (gateHoldParam, Defaults::gateHold);
        gate.releaseMs = value (gateReleaseParam, Defaults::gateRelease);
        gate.hysteresisDb = value (gateHysteresisParam, Defaults::gateHysteresis);
        gate.curve = clamp01 (value (gateCurveParam, Defaults::gateCurve) * 0.01f);
        // Called once all the gate's fields above are filled in, so that the coefficients come
        // from one consistent set of values.
        gate.updateCoefficients();
    }

    void OrvexProcessor::readEchoParameters (int numChannels)
    {
        const auto value = [] (std::atomic<float>* raw, float defaultValue) { return readParameter (raw, defaultValue); };
        namespace Defaults = ParameterDefaults;
        auto& echo = gate.echo;

        // Times within 5 ms..2.5 s (the line's length), feedback below unity, band limits in Hz.
        constexpr float shortestTime = 5.0f, longestTime = 2500.0f;
        constexpr float longestFeedback = 0.98f;
        constexpr float lowestHighPass = 20.0f, highestHighPass = 2000.0f;
        constexpr float lowestLowPass = 500.0f, highestLowPass = 20000.0f;

        echo.enabled = isSwitchOn (value (gateDelayEnableParam, Defaults::gateDelayEnable));
        echo.mode = toIndex (value (gateDelayModeParam, Defaults::gateDelayMode), 0, 3);
        echo.routingRequested = toIndex (value (gateDelayRoutingParam, Defaults::gateDelayRouting), 0, 3);
        echo.channels = juce::jlimit (1, 2, numChannels);

        const auto linked = isSwitchOn (value (gateDelayLinkParam, Defaults::gateDelayLink));
        const auto time = value (gateDelayTimeParam, Defaults::gateDelayTime);
        const auto division = value (gateDelayDivisionParam, Defaults::gateDelayDivision);
        // With the link on, the right side takes the left time and division. The feedback amounts
        // stay separate for the two sides whether linked or not.
        echo.timeMs = juce::jlimit (shortestTime, longestTime, time);
        echo.timeMsR = juce::jlimit (shortestTime, longestTime, linked ? time : value (gateDelayTimeRParam, Defaults::gateDelayTimeR));
        echo.divisionR = toIndex (linked ? division : value (gateDelayDivisionRParam, Defaults::gateDelayDivisionR), 0, numTempoDivisions - 1);
        echo.sync = isSwitchOn (value (gateDelaySyncParam, Defaults::gateDelaySync));
        echo.division = toIndex (division, 0, numTempoDivisions - 1);
        // The cap keeps each repeat quieter than the one before: a setting of 100 percent becomes
        // 0.98, so the echo still dies away.
        echo.feedback = juce::jlimit (0.0f, longestFeedback, value (gateDelayFeedbackParam, Defaults::gateDelayFeedback) * 0.01f);
        echo.feedbackR = juce::jlimit (0.0f, longestFeedback, value (gateDelayFeedbackRParam, Defaults::gateDelayFeedbackR) * 0.01f);
        // A disabled echo gets a mix of zero, whatever its control says.
        echo.mix = echo.enabled ? clamp01 (value (gateDelayMixParam, Defaults::gateDelayMix) * 0.01f) : 0.0f;
        echo.tone = juce::jlimit (-1.0f, 1.0f, value (gateDelayToneParam, Defaults::gateDelayTone) * 0.01f);
        echo.mod = clamp01 (value (gateDelayModParam, Defaults::gateDelayMod) * 0.01f);
        echo.width = clamp01 (value (gateDelayWidthParam, Defaults::gateDelayWidth) * 0.01f);
        echo.ducking = clamp01 (value (gateDelayDuckingParam, Defaults::gateDelayDucking) * 0.01f);
        echo.hpfHz = juce::jlimit (lowestHighPass, highestHighPass, value (gateDelayHPFParam, Defaults::gateDelayHPF));
        echo.lpfHz = juce::jlimit (lowestLowPass, highestLowPass, value (gateDelayLPFParam, Defaults::gateDelayLPF));
        echo.bpm = block.echoTempo;
        // Runs after the fields above, including the tempo, have been assigned for this block.
        echo.updateBlock();
    }

    // Steps the drive and crunch smoothers by one sample. It must run exactly once per frame,
    // either in the ahead loop of processFrames or from advanceSampleValues, otherwise the ramps
    // would run at the wrong speed. The power function behind the gain is evaluated only when the
    // smoothed decibel value has changed.
    void OrvexProcessor::advanceDriveValues()
    {
        auto& v = sampleValues;
        // Gains follow their settings only while the smoothers move.
        if (const auto driveDb = driveSmoother.getNextValue(); driveDb != v.driveDb)
        {
            v.driveDb = driveDb;
            v.driveGain = decibelsToGain (driveDb);
        }
        v.crunch = crunchSmoother.getNextValue();
        v.crunchShape.set (v.crunch);
    }

    // Moves the per-sample settings on by one frame, before the chain handles that frame. When
    // driveValuesAhead is set, the drive smoothers have already been stepped for the whole stretch
    // and must not move again. The drive values in sampleValues then belong to the end of the
    // stretch, which is harmless since runChainAfterDrive does not read them.
    void OrvexProcessor::advanceSampleValues (int sampleIndex, int numSamples, bool driveValuesAhead)
    {
        auto& v = sampleValues;

        const auto reducedRateSetting = sampleRateSmoother.getNextValue();
        if (! driveValuesAhead)
            advanceDriveValues();
        const auto lowPass = lpfSmoother.getNextValue();
        const auto highPass = hpfSmoother.getNextValue();
        const auto tone = toneSmoother.getNextValue();
        v.mix = mixSmoother.getNextValue();
        if (const auto outputDb = outputSmoother.getNextValue(); outputDb != v.outputDb)
        {
            v.outputDb = outputDb;
            v.outputGain = decibelsToGain (outputDb);
        }
        v.noiseLevel = noiseSmoother.getNextValue();
        v.gateBlend = gateBlendSmoother.getNextValue();

        v.speedRatio = sanitiseRatio (speedReader.ratioSmoother.getNextValue());
        v.pitchRatio = sanitiseRatio (pitchShifter.ratioSmoother.getNextValue());
        // Stepped here once per frame rather than inside the lane processing, with the same ratio
        // the chain uses for that frame.
        pitchShifter.advancePhase (v.pitchRatio);

        v.reducedRate = reducedRateFor (reducedRateSetting, v.speedRatio, block.samplerLink);
        // The period is recalculated only when the reduced rate moves, comparing with the rate
        // that the stored period was made for.
        if (v.reducedRate != v.holdPeriodRate)
        {
            v.holdPeriodRate = v.reducedRate;
            v.holdPeriod = RateReducer::periodFor (v.reducedRate, currentSampleRate);
        }

        // The index restarts with the block, so the first sample of a block is a control point. A
        // block of 48 samples has control points at 0 and 32.
        if (sampleIndex % controlInterval == 0)
        {
            // Lowest and highest cutoff of the tone-tilted low-pass; only the control points read it.
            constexpr float lowestToneCutoff = 300.0f, highestToneCutoff = 20000.0f;
            // Tone tilts the cutoff by two octaves at full scale: a low-pass at 4000 Hz becomes
            // 16000 Hz at a tone of 1 and 1000 Hz at -1.
            const auto effectiveLowPass = juce::jlimit (lowestToneCutoff, highestToneCutoff, lowPass * std::exp2 (2.0f * tone));

            // The drift tone swings the lowpass by up to this many octaves with the wow.
            constexpr float driftToneOctaves = 0.35f;
            auto wanderingLowPass = effectiveLowPass;
            // The limit is applied a second time because the wobble can push an already limited
            // cutoff out of range. A wobble of 1 multiplies by 2^0.35, about 1.27, so 20000 Hz
            // would otherwise end up near 25500 Hz.
            if (const auto wobble = machineDrift.getToneWobble(); wobble != 0.0f)
                wanderingLowPass = juce::jlimit (lowestToneCutoff, highestToneCutoff, wanderingLowPass * std::exp2 (driftToneOctaves * wobble));

            cutFilters.setCutoffs (wanderingLowPass, highPass);

            // The step count is cut short at the end of the block, so the bit-depth smoother moves
            // by exactly the block length. A block of 100 samples skips 32, 32, 32 and 4.
            updateConverterControls (v.reducedRate, juce::jmin (controlInterval, numSamples - sampleIndex));
        }

        machineDrift.advance();
        if (block.filterEnabled)
            modelFilter.advance();

        v.sidechainAny = sidechainAnySmoother.getNextValue();
        v.sidechainNoise = sidechainNoiseSmoother.getNextValue();
        // The array is read only when the fade is moving, since updateTransportFade leaves old
        // values in it otherwise.
        v.noiseFade = transportFadeSteady ? 1.0f : transportFadeGains[(size_t) sampleIndex];
    }

    void OrvexProcessor::updateConverterControls (float reducedRate, int bitDepthSteps)
    {
        // The alias filters follow the converter clock; both channels share one cutoff.
        const auto cutoff = aliasCutoffFor (reducedRate, currentSampleRate);
        if (cutoff != aliasCutoff)
        {
            aliasCutoff = cutoff;
            aliasFilter.setCutoff (cutoff);
        }

        // The smoother is advanced in one jump over the coming control interval, so the quantisers
        // hold one level count between control points. They are told about it only when the
        // derived value changes.
        const auto bits = quantiserBitsFor (bitDepthSmoother.skip (bitDepthSteps));
        if (bits != quantiserBits)
        {
            quantiserBits = bits;
            for (auto& quantiser : bitQuantisers)
                quantiser.setBits (bits);
        }
    }

    // Processes the block in place. In stretches of up to 64 samples it first runs the input guard
    // and drive when they can go ahead, then steps the remaining stages frame by frame, as those
    // depend on earlier samples. A block of 150 samples is handled as 64, 64 and 22.
    template <int lanes>
    void OrvexProcessor::processFrames (juce::AudioBuffer<float>& buffer, int numSamples)
    {
        auto* left = buffer.getWritePointer (0);
        // In mono this is the same pointer as the left one, so both lanes load the same sample and
        // the second result is not written back.
        auto* right = buffer.getWritePointer (lanes - 1);
        // The input guard and the drive depend on nothing but the sample: unless the model filter sits before
        // the drive, they run ahead over a stretch of the block, where no sample waits on the one before, so
        // the processor overlaps their curves. The stretch stays on the stack.
        const auto driveAhead = lanes == 2 && ! (block.filterEnabled && block.filterPosition == 0);
        auto& faults = faultGuard.faultCounter;
        constexpr int stretch = 64;
        std::array<LanePair, stretch> inputs, driven;
        for (int start = 0; start < numSamples; start += stretch)
        {
            const auto length = juce::jmin (stretch, numSamples - start);
            if (driveAhead)
            {
                for (int j = 0; j < length; ++j)
                {
                    advanceDriveValues();
                    const auto x = guardLanes<lanes> (LanePair { left[start + j], right[start + j] }, faults);
                    // The guarded sample before the drive is kept because the gate detector may
                    // listen to it. Both arrays are filled before the second loop starts to
                    // overwrite the same part of the buffer.
                    inputs[(size_t) j] = x;
                    driven[(size_t) j] = guardLanes<lanes> (driveAndCrunch (x, sampleValues.driveGain, sampleValues.crunchShape), faults);
                }
            }

            for (int j = 0; j < length; ++j)
            {
                const auto i = start + j;
                advanceSampleValues (i, numSamples, driveAhead);

                const auto y = driveAhead ? runChainAfterDrive<lanes> (i, inputs[(size_t) j], driven[(size_t) j])
                                          : runChain<lanes> (i, LanePair { left[i], right[i] });
                left[i] = y[0];
                if constexpr (lanes == 2)
                    right[i] = y[1];

                // The dry ring moves on once per frame, after both lanes have written and read at
                // the same index.
                if (++dryWriteIndex >= dryDelay.getNumSamples())
                    dryWriteIndex = 0;
            }
        }
    }

    // Handles one frame from the raw input. It is used for mono, and for stereo when the model
    // filter sits ahead of the drive; that filter carries state from frame to frame, so it cannot
    // run ahead with the drive. The input tap is taken after the guard but before the filter,
    // matching what the stretch path stores.
    template <int lanes>
    LanePair OrvexProcessor::runChain (int sampleIndex, LanePair x)
    {
        const auto& v = sampleValues;
        auto& faults = faultGuard.faultCounter;
        const auto modelFilterAt = [this] (int position) { return block.filterEnabled && block.filterPosition == position; };
        const auto guard = [&faults] (LanePair pair) { return guardLanes<lanes> (pair, faults); };
        // Runs a stage's scalar step over the lanes, then the guard.
        const auto guarded = [&guard] (LanePair pair, auto&& step) { return guard (forEachLane<lanes> (pair, step)); };

        x = guard (x);
        const auto inputTap = x;

        if (modelFilterAt (0))
            x = guard (modelFilter.processLanes<lanes> (x));

        if constexpr (lanes == 2)
            x = guard (driveAndCrunch (x, v.driveGain, v.crunchShape));
        else
            x = guarded (x, [&] (int, float sample) { return driveAndCrunch (sample, v.driveGain, v.crunchShape); });
        return runChainAfterDrive<lanes> (sampleIndex, inputTap, x);
    }

    // Carries one frame from the drive output to the final level. The order is varispeed, pitch,
    // shaping, jitter, rate reduction, quantising, noise, cut filters, drift, tone, gate, echo and
    // mixing. Guards between the stages count faults and stop bad values from entering the next
    // stage's memory. The taps picked up on the way feed the gate detector and the gate blend.
    template <int lanes>
    LanePair OrvexProcessor::runChainAfterDrive (int sampleIndex, LanePair inputTap, LanePair x)
    {
        const auto& v = sampleValues;
        auto& faults = faultGuard.faultCounter;
        const auto modelFilterAt = [this] (int position) { return block.filterEnabled && block.filterPosition == position; };
        const auto guard = [&faults] (LanePair pair) { return guardLanes<lanes> (pair, faults); };
        const auto guarded = [&guard] (LanePair pair, auto&& step) { return guard (forEachLane<lanes> (pair, step)); };
        x = guard (speedReader.processLanes<lanes> (x, v.speedRatio));
        x = guard (pitchShifter.processLanes<lanes> (x, v.pitchRatio));
        x = guard (qualityShaper.processLanes<lanes> (x));
        x = guard (jitterDelay.processLanes<lanes> (x));
        x = guarded (x, [&] (int c, float sample)
                     {
                         rateReducers[(size_t) c].setPeriod (v.holdPeriod);
                         return rateReducers[(size_t) c].process (sample);
                     });
        x = guarded (x, [&] (int c, float sample) { return bitQuantisers[(size_t) c].process (sample); });
        x = guard (aliasFilter.processLanes<lanes> (x));
        // Taken before the noise is added, so a detector on this tap does not hear the bed.
        const auto postSamplerTap = x;

        const auto noise = noiseBed.processLanes<lanes> (v.noiseLevel);
        const auto fadedNoise = noise * v.noiseFade;
        // The noise sidechain: the bed rides each lane's gate gain of the previous sample.
        x += fadedNoise * (1.0f + v.sidechainNoise * (gate.getGains() - 1.0f));

        x = dcBlocker.processLanes<lanes> (guard (cutFilters.processLanes<lanes> (x)));
        x = limitLanes (-driftStageCeiling, driftStageCeiling,
                        guard (machineDrift.processLanes<lanes> (x)));

        if (block.filterEnabled)
        {
            // Positions 1 and 2 both land here, ahead of the tone model. Position 0 was dealt with
            // before the drive, and position 3 follows the tone model.
            if (modelFilterAt (1) || modelFilterAt (2))
            {
                x = guard (modelFilter.processLanes<lanes> (x));
            }
            else if (modelFilterAt (4))
            {
                const auto filtered = guard (modelFilter.processLanes<lanes> (x));
                // A linear blend: with x at 0.5, the filtered value at 0.1 and a mix of 0.25 the
                // result is 0.4.
                x += block.parallelFilterMix * (filtered - x);
            }
        }

        x = guard (toneModel.processLanes<lanes> (x));
        if (modelFilterAt (3))
            x = guard (modelFilter.processLanes<lanes> (x));
        const auto postToneTap = x;

        // Runs for each frame even when the mix is fully wet, because it also writes the dry ring.
        // Skipping it would leave old samples in the ring that would be heard once the mix came
        // down.
        const auto dry = readDryPaths<lanes> (sampleIndex);

        const auto detector = selectDetector (inputTap, postSamplerTap, postToneTap, fadedNoise);
        x = forEachLane<lanes> (x, [&] (int c, float sample)
                                { return gate.processSample (c, sample, detector[c], v.sidechainAny, block.listen); });
        if (gate.echo.isRunning())
        {
            if constexpr (lanes == 2)
                x = gate.echo.processPair (x, gate.getOpennesses());
            else
                x[0] = gate.echo.processSample (0, x[0], gate.getOpenness (0));
        }

        // Almost fully wet or fully blended: the stage is left out rather than computed at unity.
        constexpr float fullyIn = 0.99999f;
        // The blend covers the echo as well as the gate, since both come after the tap: at a blend
        // of 0 neither is heard. While listening, the blend is skipped so the output of the gate
        // stage is not diluted with programme.
        if (! block.listen && v.gateBlend < fullyIn)
            x = postToneTap + v.gateBlend * (x - postToneTap);

        // Delta replaces the mix: the output becomes the difference between wet and dry, and the
        // mix setting has no effect on it. Otherwise a wet value of 0.8, a dry one of 0.4 and a
        // mix of 0.25 give 0.5.
        if (block.delta)
            x -= dry;
        else if (v.mix < fullyIn)
            x = dry + v.mix * (x - dry);

        if (gainMatch.isActive())
            x = forEachLane<lanes> (x, [&] (int, float sample) { return gainMatch.processSample (sample); });

        return guard (x * v.outputGain);
    }

    // Chooses the signal that drives the gate. Choices 2 and 3 share the tap after the tone model,
    // and 0 falls to the default, the guarded input.
    LanePair OrvexProcessor::selectDetector (LanePair inputTap, LanePair postSamplerTap, LanePair postToneTap, LanePair fadedNoise) const noexcept
    {
        switch (block.detectorSource)
        {
            case 1:
                return postSamplerTap;
            case 2:
            case 3:
                return postToneTap;
            case 4:
            {
                // Undoes the bed's 0.03 level, so full noise reads like a full-scale programme.
                constexpr float noiseTapGain = 100.0f / 3.0f;
                // With the noise level at zero the tap would be silent and hold the gate shut, so
                // the input takes over. The transport fade is part of the noise signal, so a faded
                // bed also reads lower here.
                return sampleValues.noiseLevel > 0.0f ? fadedNoise * noiseTapGain : inputTap;
            }
            default:
                return inputTap;
        }
    }

    // Collects the reasons why output may continue over a silent input. It reads the settings left
    // by the last readParameters, so it belongs after that call within the block.
    OutputSustain OrvexProcessor::getOutputSustain() const noexcept
    {
        OutputSustain sustain;
        sustain.echoRepeating = echoOutlastsInput (gate.echo.enabled, gate.echo.mix);
        sustain.stutterLooping = speedReader.stutterMode == 2;
        // Both the target and the current ratio must be at unity to count as idle. A speed just
        // returned to zero semitones has a target of 1 while the glide is still on its way.
        sustain.varispeedReplaying = speedReader.targetRatio != 1.0f || speedReader.ratioSmoother.getCurrentValue() != 1.0f;
        return sustain;
    }

    // Writes one dry frame into the ring and reads it back, delayed by dryLatency plus the drift
    // offset, so that dry and wet stay aligned when mixed. With equal offsets both lanes share one
    // interpolated read; otherwise each lane goes through readDryPath, which does the same in
    // scalar form.
    template <int lanes>
    LanePair OrvexProcessor::readDryPaths (int sampleIndex)
    {
        const auto offset = machineDrift.getDelayOffset (0);
        // Both lanes follow the same drift unless a mono stretch left the right's offset behind.
        if (lanes == 1 || ! (offset == machineDrift.getDelayOffset (1)))
            return forEachLane<lanes> (LanePair {}, [&] (int c, float) { return readDryPath (c, dryBuffer.getSample (c, sampleIndex)); });

        LanePair drySample { dryBuffer.getSample (0, sampleIndex), dryBuffer.getSample (1, sampleIndex) };
        // Non-finite samples become zero before they are stored, because one bad value in the ring
        // would be read back later.
        drySample = select (finiteLanes (drySample), drySample, LanePair {});
        auto* left = dryDelay.getWritePointer (0);
        auto* right = dryDelay.getWritePointer (1);
        const auto length = dryDelay.getNumSamples();
        // The write comes before the read, so a total delay of zero returns the current sample.
        left[dryWriteIndex] = drySample[0];
        right[dryWriteIndex] = drySample[1];

        // With a write index of 100, a latency of 40 and an offset of 2.5 the read position is
        // 57.5, halfway between two samples. A negligible offset takes the whole-sample tap below,
        // which returns the stored samples unaltered.
        if (std::isfinite (offset) && std::abs (offset) > smallestDryOffset)
            return readRingsLinear (left, right, length, (double) dryWriteIndex - dryLatency - offset);

        const auto tap = ringIndex (dryWriteIndex, -dryLatency, length);
        return LanePair { left[tap], right[tap] };
    }

    // Scalar form of the dry path for one channel, touching only that channel's ring and drift
    // offset. The write index is left alone here; processFrames moves it after the frame.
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

        // The whole-sample tap goes through ringIndex, because the write index minus the latency
        // can fall below zero near the start of the ring.
        return ring[ringIndex (dryWriteIndex, -dryLatency, length)];
    }

} // namespace tharnly
