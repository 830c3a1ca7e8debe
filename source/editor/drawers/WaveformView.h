#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tharnly
{
    /**
        The vault's waveform: the loaded capture (or the recording as it grows) with the trim region, the
        two fades drawn in their shapes and the playhead. The user drags the trim handles anywhere in the
        view and the fade lengths in the strip along its top.

        The waveform is reduced to one low and high value per column whenever the audio or the width
        changes, so painting never reads the audio: a view can never read past audio that shrank or went.
    */
    class WaveformView : public juce::Component
    {
    public:
        WaveformView();

        /** Called after every handle move; the drawer pushes the edits to the processor. */
        std::function<void()> onChange;

        // The edits, as fractions of the shown audio, and the playhead (below 0: hidden). The drawer sets
        // them directly and repaints.
        float trimStart = 0.0f, trimEnd = 1.0f;
        float playhead = -1.0f;
        float fadeIn = 0.0f, fadeOut = 0.0f;
        int fadeInShape = 0, fadeOutShape = 0;

        /** Shows nothing. */
        void clear();

        /** Shows frames of a capture (not owned; it must stay valid until the next call or clear()). */
        void showAudio (const juce::AudioBuffer<float>& audio, int numSamples);

        /** Shows the recording in progress: read now, never kept (the processor may free it). */
        void showLive (const juce::AudioBuffer<float>& recording, int numSamples);

        bool hasAudio() const noexcept { return hasContent; }
        bool isLive() const noexcept { return live; }
        int getNumSamples() const noexcept { return numSamples; }

        /** Moves the playhead, repainting only the strips it leaves and enters, and only when it moves. */
        void setPlayhead (float fraction);

        /** Moves the handle being dragged to the mouse position. */
        void dragHandleTo (const juce::MouseEvent&);

        /** Handles: none, trim start, trim end, fade-in, fade-out. */
        enum DragTarget
        {
            noHandle = -1,
            trimStartHandle,
            trimEndHandle,
            fadeInHandle,
            fadeOutHandle
        };
        int getDragTarget() const noexcept { return dragTarget; }

        /** One column of the drawing: the lowest and highest mid value of its frames. */
        struct Column
        {
            float low = 0.0f, high = 0.0f;
        };

        /** Columns per unit of width: the largest scale the editor allows, so a column is never wider than a pixel. */
        static constexpr int columnsPerUnit = 2;

        /** A number of columns across frames of audio; a live recording is sampled about 48 frames a column. */
        static std::vector<Column> scanColumns (const juce::AudioBuffer<float>& audio, int numSamples, int numColumns, bool sparse);
        const std::vector<Column>& getColumns() const noexcept { return columns; }

        /** The area the playhead covers at a fraction of the width. */
        juce::Rectangle<int> playheadStrip (float fraction) const;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        void moveHandle (float x);
        void paintFade (juce::Graphics&, bool fadeInSide, float regionStart, float regionEnd) const;

        const juce::AudioBuffer<float>* audio = nullptr; // the loaded capture, for a rescan on resize
        int numSamples = 0;
        bool live = false;
        bool hasContent = false;
        int dragTarget = noHandle;
        std::vector<Column> columns;

        JUCE_DECLARE_NON_COPYABLE (WaveformView)
    };
} // namespace tharnly
