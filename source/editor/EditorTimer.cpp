// The editor's 66 ms timer: the little live information that flows from the processor to the main window.
// It repaints only what changed.

#include "editor/OrvexEditor.h"

#include "processor/OrvexProcessor.h"

#include <cmath>

namespace tharnly
{
    namespace
    {
        constexpr int safetyHoldTickCount = 12;   // about 0.8 s after the last fault
        constexpr float glowEasing = 0.25f;       // per tick
        constexpr float glowIdle = 0.001f;        // at or below: the glow is at rest
        constexpr float glowSnapToZero = 0.004f;  // a fading glow below this goes out
        constexpr float glowPhaseStep = 0.42f;    // radians per tick
        constexpr float toneFloorLevel = 1.0e-5f;
        constexpr float toneOffsetDb = 20.0f;     // -20 dBFS reads 0 on the tone needle
        constexpr float toneLowestDb = -20.0f, toneHighestDb = 3.0f;
    } // namespace

    float OrvexEditor::toneTargetFor (float outputPeak) noexcept
    {
        const auto level = std::isfinite (outputPeak) ? std::abs (outputPeak) : 0.0f;
        return juce::jlimit (toneLowestDb, toneHighestDb, 20.0f * std::log10 (juce::jmax (toneFloorLevel, level)) + toneOffsetDb);
    }

    void OrvexEditor::timerCallback()
    {
        // While the view is attached this runs from the host's own loop, where the host may be asked to read
        // every value of a program it picked again, or told of the user's edits that wait their turn.
        orvexProcessor.serveHost();

        // A program change from the host shows up within one tick. A pick the box has not yet told the editor
        // about is left showing: its notice arrives later and must win.
        const auto pickPending = presetBox.getSelectedId() != presetBoxShownId;
        if (! pickPending && presetBoxShownId != orvexProcessor.getCurrentProgram() + 1)
            showProgramInPresetBox (orvexProcessor.getCurrentProgram());

        const auto recording = orvexProcessor.isCapturing();
        followRecordingState (recording);

        if (recording || recordingGlow > glowIdle)
        {
            recordingGlow += ((recording ? 1.0f : 0.0f) - recordingGlow) * glowEasing;
            if (! recording && recordingGlow < glowSnapToZero)
                recordingGlow = 0.0f;

            glowPhase += glowPhaseStep;
            if (glowPhase > juce::MathConstants<float>::twoPi)
                glowPhase -= juce::MathConstants<float>::twoPi;

            canvas.repaint (recordingGlowArea);
        }

        if (orvexProcessor.faultFlag.exchange (false))
        {
            safetyHoldTicks = safetyHoldTickCount;
            if (! safetyLampOn)
            {
                safetyLampOn = true;
                repaintSafetyLamp();
            }
        }
        else if (safetyLampOn && --safetyHoldTicks <= 0)
        {
            safetyLampOn = false;
            repaintSafetyLamp();
        }

        const auto inputPeak = orvexProcessor.inputPeak.exchange (0.0f);
        const auto rightPeak = orvexProcessor.outputPeakRight.exchange (0.0f);
        const auto leftPeak = orvexProcessor.outputPeakLeft.exchange (0.0f);
        const auto outputPeak = juce::jmax (std::isfinite (leftPeak) ? leftPeak : 0.0f, std::isfinite (rightPeak) ? rightPeak : 0.0f);
        outputMeter.raiseLevels (inputPeak, outputPeak);

        feedToneNeedle (toneTargetFor (outputPeak));
    }

    void OrvexEditor::repaintSafetyLamp()
    {
        canvas.repaint (safetyLampGlow.getUnion (safetyCaption));
    }
} // namespace tharnly
