/*
 * Draws the waveform of a finished capture or a running recording, and lets the mouse set the trim
 * and fades of a finished one. showAudio and showLive reduce the samples to low/high columns, and
 * paint draws from those without touching the audio. showAudio also keeps a pointer to its buffer
 * for rescans after a resize, so that buffer must live until clear or another show call replaces
 * it. Trim points, fades and playhead are fractions of the whole audio. A press picks a handle,
 * moveHandle limits the new values, and onChange then tells the owner.
 */
#include "editor/drawers/WaveformView.h"

#include "editor/look/MonoFont.h"
#include "editor/look/Palette.h"
#include "vault/FadeCurve.h"

#include <cmath>

namespace tharnly
{
    namespace
    {
        const juce::Colour ground { 0xff0e0b07 };
        const juce::Colour liveText { 0xffe08070 };
        const juce::Colour liveWave { 0xffe05540 };
        const juce::Colour liveEdge { 0xffe03020 };
        // Black at roughly half opacity: audio outside the region is dimmed but can still be seen.
        const juce::Colour outsideRegion { 0x88000000 };
        const juce::Colour playheadColour { 0xff90c070 };
        constexpr juce::uint8 liveWaveAlpha = 230, waveAlpha = 217, liveEdgeAlpha = 140;
        constexpr juce::uint8 fadeFillAlpha = 36, fadeLineAlpha = 217;

        constexpr float corner = 4.0f;
        constexpr float waveHeight = 0.95f;        // of half the height, so peaks stay inside the outline
        constexpr int liveFramesPerColumn = 48;    // a recording is sampled this sparsely
        constexpr float handleStrip = 14.0f;       // the strip along the top where the fades are grabbed
        constexpr float handleReach = 8.0f;        // how near a fade handle a press must be
        constexpr float smallestFade = 0.0001f;    // fades at or below this are not drawn or grabbed
        constexpr float narrowestRegion = 0.005f;  // of the audio: dragging keeps the region this wide
        constexpr float trimBarWidth = 2.0f, trimSquare = 6.0f;
        constexpr float playheadWidth = 1.5f;
        constexpr float fadeLineWidth = 1.5f, fadeHandle = 8.0f, fadeHandleTop = 2.0f;
        constexpr int fewestFadeSegments = 8, pixelsPerFadeSegment = 3;
        constexpr float playheadStepUnits = 0.25f;  // a move smaller than this repaints nothing

        // A NaN would pass through jlimit, as all its comparisons are false. Anything not finite
        // becomes the lowest value, positive infinity included.
        float limited (float value, float lowest, float highest) noexcept
        {
            return std::isfinite (value) ? juce::jlimit (lowest, highest, value) : lowest;
        }
    } // namespace

    WaveformView::WaveformView()
    {
        // The rounded corners leave some pixels unpainted, so the parent has to draw behind this
        // view.
        setOpaque (false);
    }

    void WaveformView::clear()
    {
        // From here on the old buffer is no longer read. Trim, fades and playhead keep their
        // values.
        audio = nullptr;
        numSamples = 0;
        live = false;
        hasContent = false;
        columns.clear();
        repaint();
    }

    void WaveformView::showAudio (const juce::AudioBuffer<float>& audioToShow, int frames)
    {
        audio = &audioToShow;
        numSamples = juce::jlimit (0, audioToShow.getNumSamples(), frames);
        live = false;
        // True even for zero frames: the view then shows its handles over an empty wave, and
        // moveHandle refuses to move them.
        hasContent = true;
        // Before the view has a width this gives no columns; resized scans again once it has one.
        columns = scanColumns (audioToShow, numSamples, getWidth() * columnsPerUnit, false);
        repaint();
    }

    void WaveformView::showLive (const juce::AudioBuffer<float>& recording, int frames)
    {
        // A recording's buffer is read during this call only, so resized can't reach it later.
        audio = nullptr;
        numSamples = juce::jlimit (0, recording.getNumSamples(), frames);
        live = true;
        hasContent = numSamples > 0; // "listening..." until the first frames may be read
        columns = scanColumns (recording, numSamples, getWidth() * columnsPerUnit, true);
        repaint();
    }

    void WaveformView::resized()
    {
        // A recording is rescanned at the drawer's next tick; it is not kept to be read now.
        if (audio != nullptr && ! live)
            columns = scanColumns (*audio, numSamples, getWidth() * columnsPerUnit, false);
        else
            columns.clear();
    }

    // Each column holds the lowest and highest value of the average of the first two channels. A
    // mono source is read as both sides, which gives the sample itself. With no frames, columns or
    // channels the result is empty.
    std::vector<WaveformView::Column> WaveformView::scanColumns (const juce::AudioBuffer<float>& source, int frames, int numColumns, bool sparse)
    {
        std::vector<Column> result;
        const auto total = juce::jlimit (0, source.getNumSamples(), frames);
        if (total <= 0 || numColumns <= 0 || source.getNumChannels() < 1)
            return result;

        const auto* left = source.getReadPointer (0);
        const auto* right = source.getReadPointer (source.getNumChannels() > 1 ? 1 : 0);
        result.resize ((size_t) numColumns);
        for (int i = 0; i < numColumns; ++i)
        {
            // A column ends where the next begins, so no frame is left out: 10 frames in 4 columns
            // give 0-2, 2-5, 5-7 and 7-10, ends excluded. With fewer frames than columns, first +
            // 1 still gives each column one frame, and neighbours repeat it.
            const auto first = (int) ((double) i / (double) numColumns * (double) total);
            const auto end = juce::jmin (total, juce::jmax ((int) ((double) (i + 1) / (double) numColumns * (double) total), first + 1));
            // 480 frames in a live column are read every 10th, so 48 reads. A short peak between
            // them may be missed until the finished audio is scanned in full.
            const auto step = sparse ? juce::jmax (1, (end - first) / liveFramesPerColumn) : 1;

            // Starting at zero ties each column to the centre line, even where all its samples lie
            // on one side. A NaN loses both comparisons below and changes nothing.
            auto low = 0.0f, high = 0.0f;
            for (int frame = first; frame < end; frame += step)
            {
                const auto mid = (left[frame] + right[frame]) * 0.5f;
                low = juce::jmin (low, mid);
                high = juce::jmax (high, mid);
            }
            // A hostile file may hold NaN or huge values: the drawing stays inside the view.
            result[(size_t) i] = { juce::jlimit (-1.0f, 1.0f, low), juce::jlimit (-1.0f, 1.0f, high) };
        }
        return result;
    }

    //==============================================================================
    juce::Rectangle<int> WaveformView::playheadStrip (float fraction) const
    {
        // Wider than the bar paint draws, and rounded outwards, so no edge of it is left behind.
        // At a width of 400 and a fraction of 0.25, x is 100 and the strip runs from 97 to 103.
        const auto x = (float) juce::jmax (1, getWidth()) * juce::jmin (1.0f, fraction);
        const auto left = (int) std::floor (x - playheadWidth) - 1;
        return { left, 0, (int) std::ceil (x + playheadWidth) + 1 - left, getHeight() };
    }

    // A negative or non-finite fraction hides the playhead. A move too small to show is not
    // stored, so slow steps add up against the last drawn position until they reach a quarter
    // unit.
    void WaveformView::setPlayhead (float fraction)
    {
        fraction = std::isfinite (fraction) ? fraction : -1.0f;
        const auto shownBefore = playhead >= 0.0f, shownNow = fraction >= 0.0f;
        const auto width = (float) juce::jmax (1, getWidth());
        const auto moved = std::abs (juce::jmin (1.0f, fraction) - juce::jmin (1.0f, playhead)) * width >= playheadStepUnits;
        if (shownBefore == shownNow && (! shownNow || ! moved))
            return;

        // The old strip has to be requested while playhead still holds the old position.
        if (shownBefore)
            repaint (playheadStrip (playhead));
        playhead = fraction;
        if (shownNow)
            repaint (playheadStrip (playhead));
    }

    //==============================================================================
    void WaveformView::mouseDown (const juce::MouseEvent& event)
    {
        if (live)
            return;

        const auto width = (float) juce::jmax (1, getWidth());
        const auto x = event.position.x;
        const auto fx = x / width;
        const auto nearerEnd = std::abs (fx - trimEnd) < std::abs (fx - trimStart);

        if (event.position.y < handleStrip)
        {
            // Visible fade handles come first, within a reach wider than their circles; the
            // fade-in wins where both are near. A fade of no length has no handle, so a press
            // inside the region starts the one at the nearer edge: with a region of 0.2 to 0.8, a
            // press at 0.3 begins a fade-in of 0.1.
            if (fadeIn > smallestFade && std::abs (x - (trimStart + fadeIn) * width) <= handleReach)
                dragTarget = fadeInHandle;
            else if (fadeOut > smallestFade && std::abs (x - (trimEnd - fadeOut) * width) <= handleReach)
                dragTarget = fadeOutHandle;
            else if (std::abs (fx - trimStart) < std::abs (fx - trimEnd) && fx > trimStart)
                dragTarget = fadeInHandle;
            else if (fx < trimEnd)
                dragTarget = fadeOutHandle;
            else
                dragTarget = nearerEnd ? trimEndHandle : trimStartHandle;
        }
        else
        {
            dragTarget = nearerEnd ? trimEndHandle : trimStartHandle;
        }

        // The press itself already moves the handle to the pointer, before any drag.
        dragHandleTo (event);
    }

    void WaveformView::mouseDrag (const juce::MouseEvent& event)
    {
        // Checked again here because a recording may start while the button is held.
        if (! live)
            dragHandleTo (event);
    }

    void WaveformView::dragHandleTo (const juce::MouseEvent& event)
    {
        moveHandle (event.position.x);
    }

    void WaveformView::moveHandle (float x)
    {
        if (! hasContent || numSamples <= 0)
            return;

        // A drag may leave the view, so the position is held to its edges.
        const auto p = limited (x / (float) juce::jmax (1, getWidth()), 0.0f, 1.0f);
        auto start = trimStart, end = trimEnd;
        switch (dragTarget)
        {
            // The dragged edge stops short of the other and never pushes it: with the end at 0.5,
            // a pointer at 0.7 leaves the start at 0.495.
            case trimStartHandle: start = juce::jmin (end - narrowestRegion, p); break;
            case trimEndHandle: end = juce::jmax (start + narrowestRegion, p); break;
            // A fade is the distance from its own edge to the pointer, at most the whole region.
            // The two are limited separately, so they may overlap.
            case fadeInHandle: fadeIn = limited (p - start, 0.0f, juce::jmax (end - start, narrowestRegion)); break;
            case fadeOutHandle: fadeOut = limited (end - p, 0.0f, juce::jmax (end - start, narrowestRegion)); break;
            default: break;
        }

        trimStart = limited (start, 0.0f, 1.0f);
        trimEnd = limited (end, 0.0f, 1.0f);
        // Trimming shortens fades that no longer fit: a fade-in of 0.5 becomes 0.3 when the region
        // shrinks to 0.3, and stays there if the region widens again.
        const auto region = juce::jmax (0.0f, trimEnd - trimStart);
        fadeIn = limited (fadeIn, 0.0f, region);
        fadeOut = limited (fadeOut, 0.0f, region);

        // Called once all four values are within their limits, so the owner can read them
        // together. It runs for every mouse move, even one that changed nothing.
        if (onChange != nullptr)
            onChange();
        repaint();
    }

    //==============================================================================
    void WaveformView::paint (juce::Graphics& g)
    {
        const auto width = getWidth();
        const auto w = (float) juce::jmax (1, width), h = (float) getHeight();
        // Inset by half a unit so that the one-unit stroke lies wholly inside the view.
        const juce::Rectangle<float> outline (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f));

        g.setColour (ground);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), corner);
        g.setColour (Palette::insetEdge);
        g.drawRoundedRectangle (outline, corner, 1.0f);

        if (! hasContent)
        {
            g.setFont (monoFont (9.0f));
            g.setColour (live ? liveText : Palette::textDim);
            g.drawText (live ? "listening..." : "no capture selected", getLocalBounds(), juce::Justification::centred, false);
            return;
        }

        const auto mid = h * 0.5f;
        const auto columnWidth = 1.0f / (float) columnsPerUnit;
        juce::RectangleList<float> wave;
        wave.ensureStorageAllocated ((int) columns.size());
        for (size_t i = 0; i < columns.size() && (int) i < width * columnsPerUnit; ++i)
        {
            // y grows downwards, so the high value gives the top. In a view 100 high, a full-scale
            // column runs from 2.5 to 97.5.
            const auto top = mid - columns[i].high * mid * waveHeight;
            const auto bottom = mid - columns[i].low * mid * waveHeight;
            // A silent column has no height and is left out.
            if (bottom > top)
                wave.addWithoutMerging ({ (float) i * columnWidth, top, columnWidth, bottom - top });
        }
        g.setColour (live ? liveWave.withAlpha (liveWaveAlpha) : Palette::goldDim.withAlpha (waveAlpha));
        g.fillRectList (wave);

        // Trim, fades and playhead belong to finished audio, so a live view ends here.
        if (live)
        {
            g.setColour (liveEdge.withAlpha (liveEdgeAlpha));
            g.drawRoundedRectangle (outline, corner, 1.2f);
            return;
        }

        // Drawn over the wave in this order: shading, fades, trim bars, playhead, so the later
        // marks stay visible on the earlier ones.
        const auto xs = w * trimStart, xe = w * trimEnd;
        g.setColour (outsideRegion);
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, juce::jmax (0.0f, xs), h));
        g.fillRect (juce::Rectangle<float> (xe, 0.0f, juce::jmax (0.0f, w - xe), h));

        paintFade (g, true, xs, xe);
        paintFade (g, false, xs, xe);

        g.setColour (Palette::gold);
        g.fillRect (juce::Rectangle<float> (xs - trimBarWidth * 0.5f, 0.0f, trimBarWidth, h));
        g.fillRect (juce::Rectangle<float> (xe - trimBarWidth * 0.5f, 0.0f, trimBarWidth, h));
        // One square sits at the top and the other at the bottom, so they stay distinct when the
        // bars are almost touching.
        g.fillRect (juce::Rectangle<float> (xs - trimSquare * 0.5f, 0.0f, trimSquare, trimSquare));
        g.fillRect (juce::Rectangle<float> (xe - trimSquare * 0.5f, h - trimSquare, trimSquare, trimSquare));

        if (playhead >= 0.0f)
        {
            const auto x = w * juce::jmin (1.0f, playhead);
            g.setColour (playheadColour);
            g.fillRect (juce::Rectangle<float> (x - 0.5f, 0.0f, playheadWidth, h));
        }
    }

    void WaveformView::paintFade (juce::Graphics& g, bool fadeInSide, float regionStart, float regionEnd) const
    {
        const auto w = (float) juce::jmax (1, getWidth()), h = (float) getHeight();
        const auto length = fadeInSide ? fadeIn : fadeOut;
        const auto from = fadeInSide ? regionStart : (trimEnd - fadeOut) * w;
        const auto to = fadeInSide ? (trimStart + fadeIn) * w : regionEnd;
        const auto span = to - from;
        // Too short to see: curve and handle are both left out.
        if (length <= smallestFade || span < 1.0f)
            return;

        const auto shape = fadeInSide ? fadeInShape : fadeOutShape;
        // Fades under 27 units wide use 8 segments; one of 240 gets 80.
        const auto segments = juce::jmax (fewestFadeSegments, (int) span / pixelsPerFadeSegment);
        juce::Path curve;
        curve.startNewSubPath (from, fadeInSide ? h : 0.0f);
        for (int k = 0; k <= segments; ++k)
        {
            const auto t = (float) k / (float) segments;
            // The curve's value is drawn as gain, 1 at the top and 0 at the bottom. The fade-out
            // runs the same function backwards, from 1 to 0.
            curve.lineTo (from + span * t, h * (1.0f - fadeCurve (shape, fadeInSide ? t : 1.0f - t)));
        }

        // What the fade takes away: the part above the curve.
        auto removed = curve;
        // The corner at full gain on the fade's outer side closes the area. Only the copy is
        // closed, so the stroke below follows the curve alone.
        removed.lineTo (fadeInSide ? from : to, 0.0f);
        removed.closeSubPath();
        g.setColour (Palette::blue.withAlpha (fadeFillAlpha));
        g.fillPath (removed);

        g.setColour (Palette::blue.withAlpha (fadeLineAlpha));
        g.strokePath (curve, juce::PathStrokeType (fadeLineWidth));

        // The handle marks the fade's inner end, where mouseDown looks for it; its circle spans 2
        // to 10, inside the 14-unit strip.
        const auto handleX = fadeInSide ? to : from;
        g.setColour (Palette::blue);
        g.fillEllipse (handleX - fadeHandle * 0.5f, fadeHandleTop, fadeHandle, fadeHandle);
    }
} // namespace tharnly
