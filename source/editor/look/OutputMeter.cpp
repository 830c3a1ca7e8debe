#include "editor/look/OutputMeter.h"

#include "editor/look/MonoFont.h"
#include "editor/look/Palette.h"

#include <cmath>

namespace tharnly
{
    namespace
    {
        constexpr int segmentCount = 16;
        constexpr float floorDb = -60.0f;
        constexpr float rangeDb = 48.0f; // the bars show -48 dBFS to full scale
        constexpr float decayPerTick = 0.84f;
        constexpr float restLevel = 1.0e-4f; // below this a level is at rest
        // Peaks above +24 dBFS raise the bars no further: they are full either way, and a huge peak would
        // otherwise keep them full for many seconds while it falls.
        constexpr float highestLevel = 16.0f;
        constexpr int captionHeight = 11;
        constexpr float barWidthFraction = 0.26f, inBarFraction = 0.3f, outBarFraction = 0.44f;

        float heightFraction (float db) noexcept
        {
            return juce::jlimit (0.0f, 1.0f, (db + rangeDb) / rangeDb);
        }

        float levelDb (float level) noexcept
        {
            return level > 0.0f ? juce::jmax (floorDb, 20.0f * std::log10 (level)) : floorDb;
        }

        /** A level that is not a finite number would stick; it starts again from rest. */
        float sane (float level) noexcept
        {
            return std::isfinite (level) ? level : 0.0f;
        }
    } // namespace

    OutputMeter::OutputMeter()
    {
        constexpr int decayMs = 33;
        startTimer (decayMs);
    }

    OutputMeter::~OutputMeter()
    {
        stopTimer();
    }

    void OutputMeter::raiseLevels (float inputPeak, float outputPeak) noexcept
    {
        inputLevel = juce::jmin (highestLevel, juce::jmax (sane (inputLevel), std::abs (sane (inputPeak))));
        outputLevel = juce::jmin (highestLevel, juce::jmax (sane (outputLevel), std::abs (sane (outputPeak))));
    }

    int OutputMeter::litSegments (float level) noexcept
    {
        return (int) std::round ((float) segmentCount * heightFraction (levelDb (sane (level))));
    }

    void OutputMeter::decay()
    {
        auto changed = false;
        for (auto* level : { &inputLevel, &outputLevel })
        {
            const auto before = sane (*level);
            const auto after = decayPerTick * before;
            changed = changed || std::abs (after - before) > restLevel || before != *level;
            *level = after < restLevel ? 0.0f : after;
        }

        if (changed && isVisible())
            repaint();
    }

    void OutputMeter::paint (juce::Graphics& g)
    {
        const auto width = (float) getWidth();
        const auto meterHeight = (float) juce::jmax (getHeight() - captionHeight, 0);
        const auto barWidth = barWidthFraction * width;
        const auto segmentPitch = meterHeight / (float) segmentCount;
        const auto inX = inBarFraction * width;
        const auto outX = outBarFraction * width;

        constexpr int firstAmberSegment = 11, firstRedSegment = 14;
        for (const auto& [barX, level] : { std::pair { inX, inputLevel }, std::pair { outX, outputLevel } })
        {
            const auto lit = litSegments (level);
            for (int i = 0; i < segmentCount; ++i)
            {
                const auto colour = juce::Colour (i < firstAmberSegment ? 0xffd8862a : i < firstRedSegment ? 0xffe79a22 : 0xffe5501e);
                g.setColour (i < lit ? colour : colour.withAlpha ((juce::uint8) 31));
                g.fillRect (barX, meterHeight - (float) (i + 1) * segmentPitch + 1.0f, barWidth, segmentPitch - 1.6f);
            }
        }

        struct ScaleMark
        {
            float db;
            const char* text;
        };
        static constexpr ScaleMark marks[] = { { 0.0f, "0" }, { -6.0f, "-6" }, { -12.0f, "-12" }, { -24.0f, "-24" }, { -48.0f, "-48" } };

        g.setColour (Palette::textDim);
        g.setFont (monoFont (6.5f));
        for (const auto& mark : marks)
        {
            const auto y = meterHeight - meterHeight * heightFraction (mark.db);
            const auto top = (int) (y - 5.0f);
            g.drawText (mark.text, juce::Rectangle<int> (0, top, (int) (inX - 2.0f), 10), juce::Justification::centredRight, false);
            const auto rightX = (int) (outX + barWidth + 2.0f);
            g.drawText (mark.text, juce::Rectangle<int> (rightX, top, (int) (width - outX - barWidth - 2.0f), 10), juce::Justification::centredLeft, false);
        }

        g.setColour (Palette::amber);
        g.setFont (monoFont (7.5f, juce::Font::bold));
        const auto captionTop = (int) (getHeight() - captionHeight);
        g.drawText ("IN", juce::Rectangle<int> ((int) (inX - 6.0f), captionTop, (int) (barWidth + 12.0f), captionHeight), juce::Justification::centred, false);
        g.drawText ("OUT", juce::Rectangle<int> ((int) (outX - 6.0f), captionTop, (int) (barWidth + 12.0f), captionHeight), juce::Justification::centred, false);
    }
} // namespace tharnly
