#pragma once

// The host parameters, one row each, in the order the host lists them and the raw-value
// cache holds them. The string IDs are the contract with saved projects and host
// automation: never rename, remove or reorder a row.
//
//   FLOAT  (id, name, minimum, maximum, step, skew, default, versionHint)
//   CHOICE (id, name, items, defaultIndex, versionHint)
//   BOOL   (id, name, default, versionHint)
//
// Units as the processing reads them: dB, Hz, ms, semitones, percent, choice index, 0 or 1.
#define THARNLY_PARAMETERS(FLOAT, CHOICE, BOOL)                                                  \
    FLOAT  (bitDepth,           "Bit Depth",            2.0f,    16.0f,    0.01f, 1.0f,  12.0f,    1) \
    CHOICE (bitMode,            "Bit Mode",             bitModeItems,          0,  2)            \
    FLOAT  (sampleRate,         "Sample Rate",          4000.0f, 44100.0f, 1.0f,  1.0f,  26040.0f, 1) \
    FLOAT  (drive,              "Drive",                -12.0f,  24.0f,    0.1f,  1.0f,  0.0f,     1) \
    FLOAT  (crunch,             "Crunch",               0.0f,    100.0f,   0.1f,  1.0f,  20.0f,    1) \
    FLOAT  (samplerSpeed,       "Sampler Speed",        -24.0f,  24.0f,    0.01f, 1.0f,  0.0f,     1) \
    FLOAT  (modernPitch,        "Pitch",                -24.0f,  24.0f,    0.01f, 1.0f,  0.0f,     1) \
    FLOAT  (speedGlide,         "Speed Glide",          0.0f,    1000.0f,  1.0f,  1.0f,  50.0f,    1) \
    FLOAT  (pitchGlide,         "Pitch Glide",          0.0f,    500.0f,   1.0f,  1.0f,  40.0f,    1) \
    FLOAT  (speedBlend,         "Speed Blend",          0.0f,    100.0f,   1.0f,  1.0f,  100.0f,   1) \
    FLOAT  (pitchBlend,         "Pitch Blend",          0.0f,    100.0f,   1.0f,  1.0f,  100.0f,   1) \
    CHOICE (sliderQualityMode,  "Quality",              qualityModeItems,      1,  1)            \
    FLOAT  (pitchBody,          "Body",                 0.0f,    100.0f,   0.1f,  1.0f,  35.0f,    1) \
    FLOAT  (antiThin,           "Anti-Thin",            0.0f,    100.0f,   0.1f,  1.0f,  40.0f,    1) \
    FLOAT  (pitchSmooth,        "Smooth",               0.0f,    100.0f,   0.1f,  1.0f,  35.0f,    1) \
    FLOAT  (analogRecover,      "Recover",              0.0f,    100.0f,   0.1f,  1.0f,  20.0f,    1) \
    FLOAT  (transientHold,      "Transient",            0.0f,    100.0f,   0.1f,  1.0f,  30.0f,    1) \
    BOOL   (stutterEnable,      "Stutter",              false, 1)                                \
    BOOL   (stutterSync,        "Stutter Sync",         true,  1)                                \
    CHOICE (stutterDivision,    "Stutter Division",     tempoDivisionItems,    4,  1)            \
    FLOAT  (stutterRateMs,      "Stutter Rate",         20.0f,   2000.0f,  1.0f,  0.4f,  250.0f,   1) \
    FLOAT  (recycleBlend,       "Blend",                0.0f,    100.0f,   0.1f,  1.0f,  100.0f,   1) \
    CHOICE (recycleMode,        "Blend Mode",           recycleModeItems,      0,  1)            \
    BOOL   (snap,               "Snap",                 true,  1)                                \
    BOOL   (samplerLink,        "Sampler Link",         true,  1)                                \
    BOOL   (speedPitchLink,     "Speed/Pitch Link",     false, 1)                                \
    FLOAT  (hpf,                "HPF",                  20.0f,   500.0f,   1.0f,  0.5f,  20.0f,    1) \
    FLOAT  (lpf,                "LPF",                  3000.0f, 20000.0f, 1.0f,  0.4f,  12000.0f, 1) \
    FLOAT  (tone,               "Tone",                 -100.0f, 100.0f,   0.1f,  1.0f,  0.0f,     1) \
    FLOAT  (jitter,             "Jitter",               0.0f,    100.0f,   0.1f,  1.0f,  5.0f,     1) \
    FLOAT  (jitterRate,         "Jitter Rate",          0.0f,    100.0f,   0.1f,  1.0f,  50.0f,    1) \
    FLOAT  (jitterTrans,        "Jitter Transient",     0.0f,    100.0f,   0.1f,  1.0f,  0.0f,     1) \
    FLOAT  (jitterBlend,        "Jitter Blend",         0.0f,    100.0f,   0.1f,  1.0f,  100.0f,   1) \
    FLOAT  (noise,              "Noise",                0.0f,    100.0f,   0.1f,  1.0f,  0.0f,     1) \
    CHOICE (noiseType,          "Noise Type",           noiseTypeItems,        1,  1)            \
    FLOAT  (noiseHP,            "Noise HP",             20.0f,   2000.0f,  1.0f,  0.5f,  20.0f,    1) \
    FLOAT  (noiseLP,            "Noise LP",             500.0f,  20000.0f, 1.0f,  0.4f,  20000.0f, 1) \
    FLOAT  (mix,                "Mix",                  0.0f,    100.0f,   0.1f,  1.0f,  100.0f,   1) \
    FLOAT  (output,             "Output",               -24.0f,  12.0f,    0.1f,  1.0f,  0.0f,     1) \
    BOOL   (autoGain,           "Gain Match",           true,  2)                                \
    FLOAT  (machineDrift,       "Machine Drift",        0.0f,    100.0f,   0.1f,  1.0f,  15.0f,    1) \
    FLOAT  (driftMotion,        "Drift Motion",         0.0f,    100.0f,   0.1f,  1.0f,  25.0f,    1) \
    FLOAT  (driftStereo,        "Stereo Width",         0.0f,    100.0f,   0.1f,  1.0f,  50.0f,    1) \
    FLOAT  (driftTone,          "Drift Tone",           0.0f,    100.0f,   0.1f,  1.0f,  0.0f,     1) \
    BOOL   (gateEnable,         "Gate Enable",          true,  1)                                \
    FLOAT  (gateBlend,          "Gate Blend",           0.0f,    100.0f,   0.1f,  1.0f,  100.0f,   3) \
    CHOICE (gateDetectorSource, "Gate Detector Source", detectorSourceItems,   0,  1)            \
    BOOL   (gateDetectorListen, "Gate Detector Listen", false, 1)                                \
    FLOAT  (gateThreshold,      "Gate Threshold",       -80.0f,  0.0f,     0.1f,  1.0f,  -80.0f,   1) \
    BOOL   (gateAutoThresh,     "Gate Auto Threshold",  false, 1)                                \
    FLOAT  (gateRange,          "Gate Range",           0.0f,    80.0f,    0.1f,  1.0f,  60.0f,    1) \
    FLOAT  (gateAttack,         "Gate Attack",          0.1f,    50.0f,    0.1f,  1.0f,  2.0f,     1) \
    FLOAT  (gateHold,           "Gate Hold",            0.0f,    500.0f,   1.0f,  1.0f,  120.0f,   1) \
    FLOAT  (gateRelease,        "Gate Release",         5.0f,    1000.0f,  1.0f,  0.4f,  120.0f,   1) \
    FLOAT  (gateHysteresis,     "Gate Hysteresis",      0.0f,    12.0f,    0.1f,  1.0f,  3.0f,     1) \
    FLOAT  (gateCurve,          "Gate Curve",           0.0f,    100.0f,   0.1f,  1.0f,  50.0f,    1) \
    BOOL   (gateNoiseSC,        "Gate Noise Sidechain", false, 1)                                \
    BOOL   (gateJitterSC,       "Gate Jitter Sidechain", false, 4)                               \
    BOOL   (gateDelayEnable,    "Echo Enable",          false, 1)                                \
    CHOICE (gateDelayMode,      "Echo Character",       echoCharacterItems,    1,  1)            \
    CHOICE (gateDelayRouting,   "Echo Mode",            echoRoutingItems,      0,  2)            \
    FLOAT  (gateDelayTime,      "Echo Time",            20.0f,   2000.0f,  1.0f,  1.0f,  350.0f,   1) \
    FLOAT  (gateDelayTimeR,     "Echo Time R",          20.0f,   2000.0f,  1.0f,  1.0f,  350.0f,   2) \
    BOOL   (gateDelayLink,      "Echo Time Link",       true,  2)                                \
    BOOL   (gateDelaySync,      "Echo Sync",            false, 1)                                \
    CHOICE (gateDelayDivision,  "Echo Division",        tempoDivisionItems,    4,  1)            \
    CHOICE (gateDelayDivisionR, "Echo Division R",      tempoDivisionItems,    4,  2)            \
    FLOAT  (gateDelayFeedback,  "Echo Feedback",        0.0f,    100.0f,   0.1f,  1.0f,  35.0f,    1) \
    FLOAT  (gateDelayFeedbackR, "Echo Feedback R",      0.0f,    100.0f,   0.1f,  1.0f,  35.0f,    2) \
    FLOAT  (gateDelayMix,       "Echo Mix",             0.0f,    100.0f,   0.1f,  1.0f,  0.0f,     1) \
    FLOAT  (gateDelayTone,      "Echo Tone",            -100.0f, 100.0f,   0.1f,  1.0f,  0.0f,     1) \
    FLOAT  (gateDelayMod,       "Echo Mod",             0.0f,    100.0f,   0.1f,  1.0f,  25.0f,    1) \
    FLOAT  (gateDelayWidth,     "Echo Width",           0.0f,    100.0f,   0.1f,  1.0f,  30.0f,    1) \
    FLOAT  (gateDelayDucking,   "Echo Ducking",         0.0f,    100.0f,   0.1f,  1.0f,  0.0f,     1) \
    FLOAT  (gateDelayHPF,       "Echo HPF",             20.0f,   2000.0f,  1.0f,  0.35f, 20.0f,    1) \
    FLOAT  (gateDelayLPF,       "Echo LPF",             500.0f,  20000.0f, 1.0f,  0.35f, 20000.0f, 1) \
    BOOL   (deltaMode,          "Delta Mode",           false, 1)                                \
    BOOL   (filterEnabled,      "Filter Enable",        false, 1)                                \
    CHOICE (filterModel,        "Filter Model",         filterModelItems,      0,  1)            \
    FLOAT  (filterCutoff,       "Filter Cutoff",        20.0f,   20000.0f, 1.0f,  0.25f, 2000.0f,  1) \
    FLOAT  (filterRes,          "Filter Resonance",     0.0f,    100.0f,   0.1f,  1.0f,  12.0f,    1) \
    FLOAT  (filterDrive,        "Filter Drive",         0.0f,    100.0f,   0.1f,  1.0f,  15.0f,    1) \
    FLOAT  (filterMovement,     "Filter Movement",      0.0f,    100.0f,   0.1f,  1.0f,  8.0f,     1) \
    FLOAT  (filterMix,          "Filter Mix",           0.0f,    100.0f,   0.1f,  1.0f,  100.0f,   1) \
    CHOICE (filterPosition,     "Filter Position",      filterPositionItems,   1,  1)            \
    CHOICE (toneModel,          "Tone Model",           toneModelItems,        4,  1)            \
    FLOAT  (toneAmount,         "Tone Amount",          0.0f,    100.0f,   0.1f,  1.0f,  0.0f,     1)
