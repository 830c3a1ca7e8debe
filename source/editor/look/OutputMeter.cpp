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
        // The bars stand side by side in the middle, a gap apart, with the scale left and right of them.
        constexpr float barWidthFraction = 0.2f, barGapFraction = 0.04f;
        constexpr int markHeight = 10, markGap = 2;
        // The bars start half a mark below the top, so the top mark's text is whole.
        constexpr float meterTop = (float) markHeight / 2.0f;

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

    OutputMeter::Layout OutputMeter::layoutFor (int width, int height) noexcept
    {
        const auto w = (float) width;
        const auto barWidth = barWidthFraction * w;
        const auto gap = barGapFraction * w;
        const auto inX = (w - 2.0f * barWidth - gap) / 2.0f;
        const auto outX = inX + barWidth + gap;

        Layout layout;
        layout.width = width;
        layout.meterTop = juce::jmin (meterTop, (float) juce::jmax (height - captionHeight, 0));
        layout.meterBottom = (float) juce::jmax (height - captionHeight, 0);
        const auto barHeight = layout.meterBottom - layout.meterTop;
        layout.inBar = { inX, layout.meterTop, barWidth, barHeight };
        layout.outBar = { outX, layout.meterTop, barWidth, barHeight };

        // Each caption is centred under its own bar, no wider than the bar and half the gap either side.
        const auto captionTop = juce::jmax (height - captionHeight, 0);
        layout.inCaption = juce::Rectangle<float> (inX - gap / 2.0f, (float) captionTop, barWidth + gap, (float) captionHeight).toNearestInt();
        layout.outCaption = juce::Rectangle<float> (outX - gap / 2.0f, (float) captionTop, barWidth + gap, (float) captionHeight).toNearestInt();
        return layout;
    }

    float OutputMeter::Layout::heightOf (float db) const
    {
        return meterBottom - (meterBottom - meterTop) * heightFraction (db);
    }

    juce::Rectangle<int> OutputMeter::Layout::markLeft (float db) const
    {
        return { 0, (int) (heightOf (db) - (float) markHeight / 2.0f), (int) (inBar.getX() - (float) markGap), markHeight };
    }

    juce::Rectangle<int> OutputMeter::Layout::markRight (float db) const
    {
        const auto left = (int) (outBar.getRight() + (float) markGap);
        return { left, (int) (heightOf (db) - (float) markHeight / 2.0f), juce::jmax (0, width - left), markHeight };
    }

    void OutputMeter::paint (juce::Graphics& g)
    {
        const auto layout = layoutFor (getWidth(), getHeight());
        const auto segmentPitch = layout.inBar.getHeight() / (float) segmentCount;

        constexpr int firstAmberSegment = 11, firstRedSegment = 14;
        for (const auto& [bar, level] : { std::pair { layout.inBar, inputLevel }, std::pair { layout.outBar, outputLevel } })
        {
            const auto lit = litSegments (level);
            for (int i = 0; i < segmentCount; ++i)
            {
                const auto colour = juce::Colour (i < firstAmberSegment ? 0xffd8862a : i < firstRedSegment ? 0xffe79a22 : 0xffe5501e);
                g.setColour (i < lit ? colour : colour.withAlpha ((juce::uint8) 31));
                g.fillRect (bar.getX(), bar.getBottom() - (float) (i + 1) * segmentPitch + 1.0f, bar.getWidth(), segmentPitch - 1.6f);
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
            g.drawText (mark.text, layout.markLeft (mark.db), juce::Justification::centredRight, false);
            g.drawText (mark.text, layout.markRight (mark.db), juce::Justification::centredLeft, false);
        }

        g.setColour (Palette::amber);
        g.setFont (monoFont (7.5f, juce::Font::bold));
        g.drawText ("IN", layout.inCaption, juce::Justification::centred, false);
        g.drawText ("OUT", layout.outCaption, juce::Justification::centred, false);
    }
} // namespace tharnly
