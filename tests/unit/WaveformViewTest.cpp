// The vault's waveform view: its handles and their limits, the column cache against a full scan, and what
// it repaints while a preview plays.

#include "RepaintRecorder.h"

#include "editor/drawers/WaveformView.h"

#include <gtest/gtest.h>

using namespace tharnly;
using namespace tharnly::testing;

namespace
{
    /** A stereo ramp with a loud spike, so columns differ from one another. */
    juce::AudioBuffer<float> testAudio (int frames)
    {
        juce::AudioBuffer<float> audio (2, frames);
        for (int i = 0; i < frames; ++i)
        {
            const auto value = std::sin ((float) i * 0.013f) * (float) (i % 997) / 997.0f;
            audio.setSample (0, i, value);
            audio.setSample (1, i, -0.5f * value);
        }
        audio.setSample (0, frames / 3, 0.9f);
        return audio;
    }

    /** The lowest and highest mid value of a column, frame by frame, as the drawing defines them. */
    WaveformView::Column fullScan (const juce::AudioBuffer<float>& audio, int frames, int numColumns, int column)
    {
        const auto first = (int) ((double) column / numColumns * frames);
        const auto end = juce::jmin (frames, juce::jmax ((int) ((double) (column + 1) / numColumns * frames), first + 1));
        WaveformView::Column result;
        for (int i = first; i < end; ++i)
        {
            const auto mid = (audio.getSample (0, i) + audio.getSample (1, i)) * 0.5f;
            result.low = juce::jmin (result.low, mid);
            result.high = juce::jmax (result.high, mid);
        }
        return result;
    }

    juce::MouseEvent mouseAt (WaveformView& view, float x, float y)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::Point<float> position (x, y);
        return { source, position, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &view, &view, juce::Time::getCurrentTime(), position,
                 juce::Time::getCurrentTime(), 1, false };
    }
} // namespace

class WaveformViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.setBounds (0, 0, 500, 100);
        view.showAudio (audio, audio.getNumSamples());
        view.onChange = [this] { ++changes; };
    }

    void press (float x, float y) { view.mouseDown (mouseAt (view, x, y)); }
    void dragTo (float x) { view.mouseDrag (mouseAt (view, x, 50.0f)); }

    juce::AudioBuffer<float> audio { testAudio (44100) };
    WaveformView view;
    int changes = 0;
};

TEST_F (WaveformViewTest, HandlesMoveTheEditsWithinTheirLimits)
{
    struct Case
    {
        const char* what;
        float pressX, pressY, dragX;
        float start, end, fadeIn, fadeOut;
    };
    // Each case starts from a region of 0.2..0.8 with fades of 0.1 and 0.05 (width 500, strip 14 high).
    const Case cases[] = {
        { "start handle, dragged inward", 110.0f, 50.0f, 150.0f, 0.3f, 0.8f, 0.1f, 0.05f },
        { "start past the end stops 0.005 before it", 110.0f, 50.0f, 490.0f, 0.795f, 0.8f, 0.005f, 0.005f },
        { "end past the start stops 0.005 after it", 390.0f, 50.0f, 0.0f, 0.2f, 0.205f, 0.005f, 0.005f },
        { "end handle, beyond the view", 390.0f, 50.0f, 900.0f, 0.2f, 1.0f, 0.1f, 0.05f },
        { "fade-in handle, dragged out", 150.0f, 5.0f, 250.0f, 0.2f, 0.8f, 0.3f, 0.05f },
        { "fade-in beyond the region is limited to it", 150.0f, 5.0f, 480.0f, 0.2f, 0.8f, 0.6f, 0.05f },
        { "fade-out handle", 375.0f, 5.0f, 300.0f, 0.2f, 0.8f, 0.1f, 0.2f },
        { "strip left of the region grabs the fade-out, limited", 20.0f, 5.0f, 20.0f, 0.2f, 0.8f, 0.1f, 0.6f },
        { "strip right of the region grabs the end", 470.0f, 5.0f, 470.0f, 0.2f, 0.94f, 0.1f, 0.05f },
        { "strip inside, nearer the start, grabs the fade-in", 200.0f, 5.0f, 200.0f, 0.2f, 0.8f, 0.2f, 0.05f },
        { "strip inside, nearer the end, grabs the fade-out", 350.0f, 5.0f, 350.0f, 0.2f, 0.8f, 0.1f, 0.1f },
    };

    for (const auto& c : cases)
    {
        view.trimStart = 0.2f;
        view.trimEnd = 0.8f;
        view.fadeIn = 0.1f;
        view.fadeOut = 0.05f;
        changes = 0;

        press (c.pressX, c.pressY);
        dragTo (c.dragX);
        EXPECT_NEAR (view.trimStart, c.start, 1.0e-5f) << c.what;
        EXPECT_NEAR (view.trimEnd, c.end, 1.0e-5f) << c.what;
        EXPECT_NEAR (view.fadeIn, c.fadeIn, 1.0e-5f) << c.what;
        EXPECT_NEAR (view.fadeOut, c.fadeOut, 1.0e-5f) << c.what;
        EXPECT_EQ (changes, 2) << c.what; // the press moves the handle to the mouse, then the drag
        EXPECT_LE (view.fadeIn, view.trimEnd - view.trimStart + 1.0e-6f) << c.what;
    }
}

TEST_F (WaveformViewTest, NothingMovesWithoutAudioOrWhileRecording)
{
    view.showLive (audio, 30000);
    press (100.0f, 50.0f);
    dragTo (300.0f);
    EXPECT_EQ (view.trimStart, 0.0f);
    EXPECT_EQ (view.trimEnd, 1.0f);
    EXPECT_EQ (changes, 0);

    view.clear();
    press (100.0f, 50.0f);
    EXPECT_EQ (view.trimStart, 0.0f);
    EXPECT_EQ (changes, 0);

    // A view one pixel wide (or none) still maps the mouse over a width of 1.
    view.showAudio (audio, audio.getNumSamples());
    view.setBounds (0, 0, 0, 100);
    press (0.5f, 50.0f);
    EXPECT_TRUE (std::isfinite (view.trimStart) && std::isfinite (view.trimEnd));
    EXPECT_LE (view.trimStart, view.trimEnd);
}

TEST_F (WaveformViewTest, ColumnCacheMatchesAFullScanAndFollowsSizeAndLength)
{
    for (const auto width : { 500, 37, 1 })
    {
        // Two columns a unit, so at the largest scale a column is one pixel.
        view.setBounds (0, 0, width, 100);
        const auto& columns = view.getColumns();
        const auto count = width * WaveformView::columnsPerUnit;
        ASSERT_EQ ((int) columns.size(), count);
        for (int i = 0; i < count; ++i)
        {
            const auto expected = fullScan (audio, audio.getNumSamples(), count, i);
            ASSERT_FLOAT_EQ (columns[(size_t) i].low, expected.low) << width << " " << i;
            ASSERT_FLOAT_EQ (columns[(size_t) i].high, expected.high) << width << " " << i;
        }
    }

    // More columns than frames: every column still covers a frame.
    juce::AudioBuffer<float> tiny (1, 3);
    tiny.clear();
    tiny.setSample (0, 1, 0.5f);
    view.setBounds (0, 0, 10, 100);
    view.showAudio (tiny, 3);
    EXPECT_EQ (view.getColumns()[8].high, 0.5f); // column 8 of 20 covers frame 1

    // A length beyond the audio is cut to it; hostile samples stay inside the view.
    juce::AudioBuffer<float> hostile (2, 4);
    hostile.clear();
    hostile.setSample (0, 0, std::numeric_limits<float>::quiet_NaN());
    hostile.setSample (0, 1, std::numeric_limits<float>::infinity());
    hostile.setSample (1, 2, -40.0f);
    view.showAudio (hostile, 1000000);
    EXPECT_EQ (view.getNumSamples(), 4);
    for (const auto& column : view.getColumns())
    {
        EXPECT_TRUE (column.low >= -1.0f && column.low <= 0.0f);
        EXPECT_TRUE (column.high >= 0.0f && column.high <= 1.0f);
    }
}

TEST_F (WaveformViewTest, PaintReadsOnlyTheCacheSoAShrunkOrFreedBufferIsSafe)
{
    // The drawer converts its audio to a lower rate: the buffer shrinks under a view that was told the old length.
    juce::AudioBuffer<float> shrinking (testAudio (44100));
    view.showAudio (shrinking, shrinking.getNumSamples());
    shrinking.setSize (2, 100, false, false, false);
    shrinking.setSize (0, 0);
    juce::Image image (juce::Image::ARGB, 500, 100, true);
    juce::Graphics g (image);
    view.paintEntireComponent (g, true);

    // A recording freed after its last look: the view never reads it again, not even on a resize.
    juce::AudioBuffer<float> recording (testAudio (20000));
    view.showLive (recording, 15000);
    recording.setSize (0, 0);
    view.setBounds (0, 0, 400, 100);
    view.paintEntireComponent (g, true);
    EXPECT_TRUE (view.getColumns().empty());
}

TEST_F (WaveformViewTest, LiveColumnsAreSampledSparselyAndTheFullScanIsNot)
{
    const auto sparse = WaveformView::scanColumns (audio, audio.getNumSamples(), 10, true);
    const auto full = WaveformView::scanColumns (audio, audio.getNumSamples(), 10, false);
    ASSERT_EQ (sparse.size(), 10u);
    // The spike at a third of the audio sits on a frame the sparse scan steps over.
    const auto spikeColumn = (size_t) 3;
    EXPECT_GT (full[spikeColumn].high, sparse[spikeColumn].high);
}

TEST_F (WaveformViewTest, PlayheadRepaintsOnlyTheStripsItLeavesAndEnters)
{
    juce::Component holder;
    holder.setBounds (0, 0, 2000, 600);
    holder.addAndMakeVisible (view);
    view.setBounds (302, 32, 588, 100);
    holder.setTransform (juce::AffineTransform::scale (2.0f)); // as the editor scales its canvas
    RepaintRecorder window (holder);
    window.forgetRepaints();

    view.setPlayhead (0.25f);
    ASSERT_GT (window.repaintRequests, 0);
    EXPECT_LE (window.dirty.getBounds().getWidth(), 20) << window.dirty.getBounds().toString();
    EXPECT_EQ (window.dirty.getBounds().getHeight(), 200);

    // A move below a quarter of a unit repaints nothing; a real move repaints both strips, not the view.
    window.forgetRepaints();
    view.setPlayhead (0.25f + 0.1f / 588.0f);
    EXPECT_EQ (window.repaintRequests, 0);
    view.setPlayhead (0.75f);
    auto area = 0;
    for (const auto& r : window.dirty)
        area += r.getWidth() * r.getHeight();
    EXPECT_GT (area, 0);
    EXPECT_LE (area, 2 * 20 * 200);

    window.forgetRepaints();
    view.setPlayhead (-1.0f);
    EXPECT_GT (window.repaintRequests, 0);
    window.forgetRepaints();
    view.setPlayhead (-1.0f);
    EXPECT_EQ (window.repaintRequests, 0);
    holder.removeChildComponent (&view);
}
