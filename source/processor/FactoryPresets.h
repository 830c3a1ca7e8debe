#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tharnly
{
    /** One factory program offered to the host: a name and the 25 values it writes, in parameter units. */
    struct FactoryPreset
    {
        juce::String name;

        float bitDepth = 12.0f;
        float sampleRate = 26040.0f;
        float drive = 0.0f;
        float crunch = 20.0f;
        float samplerSpeed = 0.0f;
        float modernPitch = 0.0f;
        float speedGlide = 50.0f;
        float pitchGlide = 40.0f;

        bool snap = true;
        bool samplerLink = true;
        bool speedPitchLink = false;

        float hpf = 20.0f;
        float lpf = 12000.0f;
        float tone = 0.0f;
        float jitter = 5.0f;
        float mix = 100.0f;
        float output = 0.0f;
        float noise = 0.0f;
        float machineDrift = 15.0f;
        float driftMotion = 25.0f;
        float driftStereo = 50.0f;
        float driftTone = 0.0f;
        float gateThreshold = -60.0f;
        float gateRelease = 80.0f;

        bool gateNoiseSC = false;
    };

    /** Values every program writes besides its own record. */
    namespace FactoryPresetFixed
    {
        inline constexpr float speedBlend = 100.0f;
        inline constexpr float pitchBlend = 100.0f;
        inline constexpr float gateDetectorSource = 0.0f; // "Input"
        inline constexpr bool gateJitterSC = false;

        /** A stored threshold at or below this opens the gate fully: the bottom of the threshold range. */
        inline constexpr float gateThresholdFloorAbove = -59.5f;
        inline constexpr float gateThresholdFloor = -80.0f;
    } // namespace FactoryPresetFixed

    /** The gate threshold a program actually writes for its stored value. */
    inline float programGateThreshold (float stored) noexcept
    {
        return stored <= FactoryPresetFixed::gateThresholdFloorAbove ? FactoryPresetFixed::gateThresholdFloor : stored;
    }

    /** The factory programs in program order. */
    std::vector<FactoryPreset> buildFactoryPresets();
} // namespace tharnly
