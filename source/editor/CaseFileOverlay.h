#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

namespace tharnly
{
    /**
        The briefing: a paged help text drawn as a tilted paper case file over the whole editor. NEXT turns
        the page (on the last page it reads CASE CLOSED and closes); SKIP BRIEFING closes at once. Closing
        records in the user's settings that this case has been seen, then hides the overlay and takes it out
        of its parent; its owner keeps it until it goes. It swallows every click that misses its buttons,
        so nothing beneath can be used while it is up.
    */
    class CaseFileOverlay : public juce::Component
    {
    public:
        /** Page title and body; the body's paragraphs are separated by an empty line. */
        using Page = std::pair<juce::String, juce::String>;

        CaseFileOverlay (const juce::String& caseId, const juce::String& title, const std::vector<Page>& pages);
        ~CaseFileOverlay() override;

        void paint (juce::Graphics&) override;
        void resized() override;

        void onNext();
        void onSkip() { close(); }
        void close();

        int getCurrentPage() const noexcept { return currentPage; }
        int getNumPages() const noexcept { return (int) pages.size(); }
        const juce::String& getCaseId() const noexcept { return caseId; }
        juce::TextButton& getNextButton() noexcept { return nextButton; }
        juce::TextButton& getSkipButton() noexcept { return skipButton; }

        /** The card in a component of this size: at most 560 x 400, and 30 units clear of each edge. */
        static juce::Rectangle<int> cardBounds (int width, int height) noexcept;

    private:
        juce::String caseId;
        juce::String title;
        std::vector<Page> pages;
        int currentPage = 0;
        juce::TextButton nextButton;
        juce::TextButton skipButton;

        // The laid-out body of one page at one width, kept so a repaint does not lay it out again.
        juce::TextLayout bodyLayout;
        int layoutPage = -1;
        float layoutWidth = -1.0f;

        void paintCard (juce::Graphics&, juce::Rectangle<int> card) const;
        void paintPage (juce::Graphics&, juce::Rectangle<int> card);
        void paintPageDots (juce::Graphics&, juce::Rectangle<int> card) const;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CaseFileOverlay)
    };
} // namespace tharnly
