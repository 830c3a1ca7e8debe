#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <array>
#include <initializer_list>

namespace tharnly
{
    /**
        Where everything of the gate and echo drawer lies, in units relative to its 860 x 544 panel. The
        drawer places its controls by these tables, its painters draw the faces, meter and value boxes by
        them, and the artwork tool draws the panel rendering under the same rectangles.
    */
    namespace GateLayout
    {
        constexpr int panelWidth = 860, panelHeight = 544;
        constexpr float panelCorner = 8.0f;

        // The faces the drawer paints for the controls that are not knobs, over the rendering and on the
        // painted panel alike (the rendering prints CLOSE's face and the lamp buttons' caps itself).
        inline const juce::Rectangle<float> closeFace { 770.0f, 10.0f, 80.0f, 26.0f };
        inline const juce::Rectangle<float> detectorFace { 44.0f, 69.0f, 176.0f, 23.0f };
        inline const juce::Rectangle<float> delayModeFace { 44.0f, 354.0f, 168.0f, 23.0f };
        inline const juce::Rectangle<float> delayRoutingFace { 485.0f, 354.0f, 136.0f, 23.0f };
        inline const juce::Rectangle<float> listenFace { 244.0f, 67.0f, 78.0f, 25.0f };
        inline const juce::Rectangle<float> autoFace { 477.0f, 283.0f, 95.0f, 23.0f };
        inline const juce::Rectangle<float> syncFace { 306.0f, 354.0f, 51.0f, 23.0f };
        inline const juce::Rectangle<float> linkFace { 644.0f, 354.0f, 69.0f, 23.0f };
        inline const juce::Rectangle<float> gateLampFace { 781.0f, 67.0f, 24.0f, 20.0f };
        inline const juce::Rectangle<float> delayLampFace { 781.0f, 354.0f, 24.0f, 20.0f };
        // The lamp buttons' caps the rendering prints round the lamps, with their captions.
        inline const juce::Rectangle<float> gateLampCap { 719.0f, 57.0f, 112.0f, 34.0f };
        inline const juce::Rectangle<float> delayLampCap { 719.0f, 345.0f, 112.0f, 34.0f };

        // The lamps of the painted panel, each in a bezel 3 units wide.
        inline const juce::Rectangle<float> fallbackGateLamp { 788.0f, 58.0f, 42.0f, 32.0f };
        inline const juce::Rectangle<float> fallbackDelayLamp { 788.0f, 346.0f, 42.0f, 32.0f };
        constexpr float fallbackLampBezel = 3.0f;

        /** A control's hit area: the rectangle it was designed with, grown to reach a unit past every face
            painted for it. JUCE rounds a mouse position to whole units before it tests a control, so at
            large scales a control that ended where its face ends missed the face's last half unit. */
        inline juce::Rectangle<int> reaching (juce::Rectangle<int> designed, std::initializer_list<juce::Rectangle<float>> faces)
        {
            for (const auto& face : faces)
                designed = designed.getUnion (face.getSmallestIntegerContainer().expanded (1));
            return designed;
        }

        // Hit areas of the controls that are not knobs.
        inline const juce::Rectangle<int> closeButton = reaching ({ 770, 10, 80, 26 }, { closeFace });
        inline const juce::Rectangle<int> detectorBox = reaching ({ 24, 64, 184, 24 }, { detectorFace });
        inline const juce::Rectangle<int> listenLed = reaching ({ 232, 64, 74, 24 }, { listenFace });
        inline const juce::Rectangle<int> gateLamp = reaching ({ 712, 55, 121, 38 }, { gateLampCap, gateLampFace, fallbackGateLamp.expanded (fallbackLampBezel) });
        inline const juce::Rectangle<int> autoLed = reaching ({ 472, 280, 100, 26 }, { autoFace });
        inline const juce::Rectangle<int> delayModeBox = reaching ({ 24, 350, 176, 24 }, { delayModeFace });
        inline const juce::Rectangle<int> syncLed = reaching ({ 297, 350, 54, 24 }, { syncFace });
        inline const juce::Rectangle<int> delayRoutingBox = reaching ({ 485, 350, 142, 24 }, { delayRoutingFace });
        inline const juce::Rectangle<int> linkLed = reaching ({ 652, 350, 60, 24 }, { linkFace });
        // DELAY starts where LINK ends.
        inline const juce::Rectangle<int> delayLamp = reaching ({ 712, 343, 121, 38 }, { delayLampCap, delayLampFace, fallbackDelayLamp.expanded (fallbackLampBezel) }).withLeft (linkLed.getRight());

        // Knobs: every knob's face (with its scale) is a 64-unit square that turns about (centre x, top + 40).
        // The knob reaches a unit past it on either side and down a unit past the value box painted under
        // it, at least 95 units high, and its slider fills it: the face and the value box take the mouse.
        constexpr int knobFaceSide = 64;
        constexpr int knobWidth = knobFaceSide + 2, knobHeight = 95;
        constexpr int knobFaceDrop = 40;
        constexpr std::array<int, 4> gateColumns { 92, 194, 295, 396 };
        constexpr std::array<int, 2> gateRowTops { 121, 226 };
        constexpr int echoRowTop = 389;
        constexpr int echoKnobs = 9;
        constexpr std::array<int, echoKnobs> stereoRowCentres { 77, 166, 255, 344, 434, 522, 611, 700, 789 };
        constexpr std::array<int, echoKnobs> dualMonoRowCentres { 77, 166, 254, 343, 446, 530, 614, 696, 790 };

        // Value boxes under the knobs: tops of the two gate rows and of the echo row.
        constexpr std::array<int, 2> gateValueTops { 195, 299 };
        constexpr int echoValueTop = 496;
        constexpr float valueBoxWidth = 56.0f, valueBoxHeight = 14.0f;

        /** A knob whose top is at `top` and whose value box's top is at `valueTop`. */
        inline juce::Rectangle<int> knobBounds (int centreX, int top, int valueTop)
        {
            return { centreX - knobWidth / 2, top, knobWidth, std::max (knobHeight, valueTop + (int) valueBoxHeight + 1 - top) };
        }

        // The square of the panel rendering that holds the knob face every knob shows, turned.
        inline const juce::Rectangle<int> knobFaceSource { 64, 133, 56, 56 };

        // The echo captions under the knobs: a band of the material strip on the rendering, which the
        // drawer prints the captions of the current routing on.
        inline const juce::Rectangle<float> echoCaptionBand { 28.0f, 461.0f, 804.0f, 31.0f };
        constexpr int echoCaptionTop = 461, echoUnitTop = 476;

        // The detector meter.
        inline const juce::Rectangle<int> meterArea { 469, 106, 365, 161 };
        inline const juce::Rectangle<float> meterWindow { 485.0f, 139.0f, 330.0f, 44.0f };
        constexpr int meterSegments = 28;
        constexpr float meterFloorDb = -65.0f, meterSpanDb = 50.0f; // the window spans -65 to -15 dB
        inline const juce::Rectangle<float> readoutStrip { 481.0f, 212.0f, 338.0f, 42.0f };

        // What the timer repaints: the lamp areas and the three rows of value boxes.
        inline const juce::Rectangle<int> gateLampArea { 700, 46, 145, 56 };
        inline const juce::Rectangle<int> delayLampArea { 700, 334, 145, 56 };
        inline const std::array<juce::Rectangle<int>, 3> valueRows { juce::Rectangle<int> { 60, 192, 372, 20 },
                                                                    juce::Rectangle<int> { 60, 296, 372, 20 },
                                                                    juce::Rectangle<int> { 44, 493, 782, 20 } };

        // The captions and units of the knobs: the gate grid row by row, and the echo row in the Stereo
        // order (Stereo, Ping Pong, Motion) and in the Dual Mono order. The echo times count note values
        // while SYNC is on, so their unit is never printed on the rendering: the drawer paints every echo
        // caption.
        constexpr const char* divisionUnit = "note";
        struct KnobCaption
        {
            const char* caption;
            const char* unit;          // empty: no unit
            bool followsSync = false;  // the unit is divisionUnit while SYNC is on

            const char* unitFor (bool sync) const { return followsSync && sync ? divisionUnit : unit; }
        };
        inline constexpr std::array<KnobCaption, 8> gateCaptions { { { "THRESHOLD", "dB" }, { "RANGE", "dB" }, { "ATTACK", "ms" }, { "HOLD", "ms" }, { "RELEASE", "ms" }, { "HYSTERESIS", "dB" }, { "CURVE", "" }, { "BLEND", "%" } } };
        // TONE runs from -100 to 100 %.
        inline constexpr std::array<KnobCaption, echoKnobs> stereoRowCaptions { { { "TIME", "ms", true }, { "FEEDBACK", "%" }, { "MIX", "%" }, { "HPF", "Hz" }, { "LPF", "Hz" }, { "TONE", "%" }, { "MOD", "%" }, { "WIDTH", "%" }, { "DUCK", "%" } } };
        inline constexpr std::array<KnobCaption, echoKnobs> dualMonoRowCaptions { { { "L TIME", "ms", true }, { "L FEEDBACK", "%" }, { "R TIME", "ms", true }, { "R FEEDBACK", "%" }, { "MIX", "%" }, { "HPF", "Hz" }, { "LPF", "Hz" }, { "TONE", "%" }, { "MOD", "%" } } };

        // The brackets that group the Dual Mono row: caption, left and right end.
        struct GroupBracket
        {
            const char* caption;
            int left, right;
        };
        inline constexpr std::array<GroupBracket, 3> dualMonoGroups { { { "LEFT", 18, 194 }, { "RIGHT", 204, 384 }, { "GLOBAL", 398, 838 } } };

        // The two sections of the panel.
        inline const juce::Rectangle<float> gateSection { 6.0f, 4.0f, 848.0f, 322.0f };
        inline const juce::Rectangle<float> echoSection { 6.0f, 332.0f, 848.0f, 208.0f };
    } // namespace GateLayout
} // namespace tharnly
