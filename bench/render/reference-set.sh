#!/usr/bin/env bash
# Renders the reference set: the defaults and every stage engaged at 44.1 and 48 kHz in several block
# patterns, mono and wider buffers, and variations that reach the chain's other branches (echo routings
# and characters, filter models and positions, tone voicings, noise types, gate detectors, the stutter's
# modes, parameter moves, silence after signal and a non-finite input). With a reference folder it
# compares each render and fails if any differs.
#
#   bench/render/reference-set.sh <tharnly_render> <output folder> [reference folder]
set -euo pipefail

render="$1"
out="$2"
reference="${3:-}"
mkdir -p "$out"

# name | parameter set | seconds | options and changes
scenarios=(
    "defaults-48k-64|defaults|4|--rate=48000 --block=64"
    "defaults-44k-64|defaults|4|--rate=44100 --block=64"
    "defaults-48k-1|defaults|1|--rate=48000 --block=1"
    "defaults-44k-varied|defaults|4|--rate=44100 --block=varied"
    "defaults-48k-512|defaults|4|--rate=48000 --block=512"
    "defaults-48k-mono|defaults|2|--rate=48000 --block=64 --channels=1"
    "defaults-44k-3ch|defaults|2|--rate=44100 --block=varied --channels=3"
    "defaults-wide|defaults|3|--rate=48000 --block=64 driftStereo=100@1 mix=40@2"
    "all-48k-64|allEngaged|4|--rate=48000 --block=64"
    "all-44k-64|allEngaged|4|--rate=44100 --block=64"
    "all-48k-1|allEngaged|1|--rate=48000 --block=1"
    "all-44k-17|allEngaged|4|--rate=44100 --block=17"
    "all-44k-varied|allEngaged|4|--rate=44100 --block=varied"
    "all-48k-512|allEngaged|4|--rate=48000 --block=512"
    "all-48k-mono|allEngaged|3|--rate=48000 --block=64 --channels=1"
    "all-44k-3ch|allEngaged|3|--rate=44100 --block=varied --channels=3"
    "all-tail|allEngaged|4|--rate=48000 --block=64 signal=0@1.5"
    "all-nan|allEngaged|3|--rate=44100 --block=64 signal=nan@1 signal=1@1.01"
    "echo-stereo-drum|allEngaged|4|--rate=48000 --block=64 gateDelayRouting=0 gateDelayMode=0 gateDelayDucking=60 gateDelayTone=-50"
    "echo-dual-rack|allEngaged|4|--rate=44100 --block=varied gateDelayRouting=2 gateDelayMode=2 gateDelayLink=0 gateDelayTimeR=510 gateDelayFeedbackR=70"
    "echo-motion-modern|allEngaged|4|--rate=48000 --block=64 gateDelayRouting=3 gateDelayMode=3 gateDelaySync=1 gateDelayDivision=2"
    "echo-routing-moves|allEngaged|4|--rate=48000 --block=64 gateDelayRouting=2@1 gateDelayRouting=3@2 gateDelayRouting=0@2.5 gateDelayMix=0@3"
    "echo-mono|allEngaged|3|--rate=48000 --block=64 --channels=1 gateDelayRouting=3"
    "filter-ladder-pre|allEngaged|3|--rate=48000 --block=64 filterModel=0 filterPosition=0 filterRes=90 filterDrive=80"
    "filter-sampler-post|allEngaged|3|--rate=44100 --block=64 filterModel=2 filterPosition=3 filterMovement=80"
    "filter-parallel|allEngaged|3|--rate=48000 --block=varied filterPosition=4 filterMix=50 filterMovement=30"
    "filter-moves|allEngaged|4|--rate=48000 --block=64 filterModel=0@1 filterCutoff=300@1.5 filterModel=2@2 filterEnabled=0@3"
    "tone-voicings|allEngaged|5|--rate=48000 --block=64 toneModel=0@1 toneModel=2@2 toneModel=3@3 toneModel=4@4"
    "tone-amount-moves|defaults|3|--rate=44100 --block=64 toneAmount=80@0.5 tone=60@1 toneAmount=0@2"
    "noise-types|allEngaged|5|--rate=48000 --block=64 noise=70 gateNoiseSC=1 noiseType=0@1 noiseType=2@2 noiseType=3@3 noiseType=4@4"
    "noise-band|defaults|3|--rate=44100 --block=64 noise=80 noiseType=4 noiseHP=800 noiseLP=3000 gateJitterSC=1 gateThreshold=-30"
    "sampler-down-vintage|allEngaged|4|--rate=48000 --block=64 samplerSpeed=-7 sliderQualityMode=0 stutterEnable=0"
    "sampler-smooth-moves|allEngaged|4|--rate=44100 --block=64 sliderQualityMode=1 samplerSpeed=12@1 modernPitch=7@2 speedPitchLink=1@3"
    "stutter-mix-free|allEngaged|4|--rate=48000 --block=64 recycleMode=1 stutterSync=0 stutterRateMs=90 recycleBlend=80"
    "stutter-toggle|allEngaged|4|--rate=48000 --block=64 stutterEnable=0@1 stutterEnable=1@2 recycleBlend=0@3"
    "gate-detectors|allEngaged|5|--rate=48000 --block=64 gateDetectorSource=1@1 gateDetectorSource=2@2 gateDetectorSource=4@3 gateDetectorSource=3@4"
    "gate-manual-listen|allEngaged|3|--rate=44100 --block=64 gateAutoThresh=0 gateThreshold=-20 gateCurve=90 gateDetectorListen=1@2"
    "blend-delta-mix|allEngaged|4|--rate=48000 --block=64 gateBlend=50 mix=60@1 deltaMode=1@2 deltaMode=0@3 autoGain=0@3"
    "converter-moves|defaults|4|--rate=44100 --block=64 samplerLink=0 sampleRate=8000@1 bitDepth=4@1 bitMode=1@2 drive=12@2 crunch=100@3 output=-6@3"
    "drift-width|defaults|4|--rate=48000 --block=64 machineDrift=90 driftTone=80 driftMotion=70 driftStereo=10@1 driftStereo=90@2 jitter=70 jitterTrans=80"
)

failed=0
for scenario in "${scenarios[@]}"; do
    IFS='|' read -r name set seconds arguments <<< "$scenario"
    # shellcheck disable=SC2086 # the options and changes are words of their own
    if [ -n "$reference" ]; then
        if ! "$render" "$set" "$seconds" "$out/$name.raw" "$reference/$name.raw" $arguments | sed "s/^/$name /"; then
            failed=$((failed + 1))
        fi
    else
        "$render" "$set" "$seconds" "$out/$name.raw" $arguments
    fi
done

if [ -n "$reference" ]; then
    echo "${#scenarios[@]} renders, $failed differ"
    [ "$failed" -eq 0 ]
fi
