/*
 * Shows a briefing page by page on a slightly tilted paper card over a dimmed background.
 * cardBounds is the one source of the card's position: resized places the upright buttons from it
 * and paint draws the card, the page and the dots from it, so they stay together. The current page
 * index links clicks and painting: onNext raises it and asks for a repaint, or calls close when
 * the last page is already showing. close records the case as seen, then hides the overlay and
 * detaches it from its parent.
 */
#include "editor/CaseFileOverlay.h"

#include "editor/BriefingSettings.h"
#include "editor/look/MonoFont.h"

namespace tharnly
{
    namespace
    {
        // The card: at most this size, and this far clear of the component's edges on each side.
        constexpr int largestCardWidth = 560, largestCardHeight = 400, cardMargin = 30;
        // A negative angle turns the card anticlockwise on screen, by about 0.7 degrees. At the
        // full width of 560 its sides move only some 3 pixels up or down, so the upright buttons
        // still look as if they belong to it.
        constexpr float cardTilt = -0.012f; // radians, about the card's centre

        // Distances on the card, relative to its top left corner unless a name says from the right
        // or the bottom. A rectangle with width 0 is stretched by fromCard. The numbers are fixed
        // and do not shrink with a smaller card.
        struct CardLayout
        {
            int shadowOffsetX = 5, shadowOffsetY = 6;
            int rulesTop = 90, rulesStep = 22, rulesBottomMargin = 20, rulesInset = 12;
            int headerBandHeight = 54;
            int textInset = 14;
            juce::Rectangle<int> caption { 14, 8, 0, 12 };           // width: the card's less two insets
            juce::Rectangle<int> title { 14, 22, 0, 24 };
            // 60 from the right and 46 wide ends 14 before the card's edge, in line with the text
            // inset.
            juce::Rectangle<int> counterFromRight { 60, 36, 46, 12 }; // x counted from the card's right edge
            juce::Rectangle<int> heading { 14, 66, 0, 16 };
            int headingRuleTop = 84;
            // On a card 400 high the body area is 250 high and ends at 342, which leaves 12 above
            // the buttons at 354.
            int bodyTop = 92, bodyHeightLess = 150;                   // body height: the card's less this
            int dotsFromBottom = 28, dotSize = 10, dotGap = 4;
            int buttonsFromBottom = 46, buttonHeight = 28;
            int nextFromRight = 130, nextWidth = 116;
            int skipLeft = 10, skipWidth = 130;
        };
        const CardLayout layout;

        // The slanted stamp. Text and frame share a centre 80 left of the card's right edge and 38
        // below its top; the frame is 4 wider on each side and 2 higher above and below.
        struct StampLayout
        {
            float tilt = -0.42f;                                   // radians
            // The pivot lies 22 below the stamp's centre, so the turn also carries the stamp about
            // 9 to the left. Moving the pivot therefore shifts the stamp as well.
            int pivotFromRight = 80, pivotTop = 60;                // the pivot: x from the card's right edge
            juce::Rectangle<int> textFromRight { 160, 20, 160, 36 }; // x counted from the card's right edge
            juce::Rectangle<int> frameFromRight { 164, 18, 168, 40 };
            float frameThickness = 2.0f;
        };
        const StampLayout stamp;

        namespace CardColours
        {
            const juce::Colour dimming { 0xcc050402 };
            const juce::Colour shadow { 0x70000000 };
            const juce::Colour paperTop { 0xffd4b878 }, paperBottom { 0xffc4a860 };
            const juce::Colour paperEdge { 0xff9a8040 };  // border, heading rule, unlit page dots
            const juce::Colour ruledLine { 0x18000000 };
            const juce::Colour stampText { 0xbbcc2020 }, stampFrame { 0x88cc2020 };
            const juce::Colour headerBand { 0xff2a2010 }; // also the page heading
            const juce::Colour caption { 0xffd09020 };    // also the lit page dot and the NEXT button
            const juce::Colour title { 0xffe8c840 };
            const juce::Colour faded { 0xff6a5020 };      // page counter, SKIP BRIEFING
            const juce::Colour body { 0xff1e1808 };
            const juce::Colour nextText { 0xff100c06 }, nextOn { 0xffe0b030 };
        } // namespace CardColours

        constexpr float captionFontHeight = 8.5f, titleFontHeight = 18.0f, counterFontHeight = 8.0f;
        constexpr float headingFontHeight = 11.0f, bodyFontHeight = 11.5f, stampFontHeight = 22.0f;
        // Gives the text layout room for any realistic body, so that wrapping depends on the width
        // alone and no lines are dropped for lack of height.
        constexpr float unlimitedLayoutHeight = 10000000.0f;

        juce::Rectangle<int> fromCard (juce::Rectangle<int> card, juce::Rectangle<int> relative)
        {
            // A zero width stretches across the card between two text insets.
            const auto width = relative.getWidth() > 0 ? relative.getWidth() : juce::jmax (0, card.getWidth() - 2 * layout.textInset);
            return { card.getX() + relative.getX(), card.getY() + relative.getY(), width, relative.getHeight() };
        }

        // Here the rectangle's x is a distance leftwards from the card's right edge. With that
        // edge at 730 the counter's 60 becomes x 670. Unlike fromCard, a zero width is not
        // stretched.
        juce::Rectangle<int> fromCardRight (juce::Rectangle<int> card, juce::Rectangle<int> relative)
        {
            return relative.withX (card.getRight() - relative.getX()).translated (0, card.getY());
        }

        // The halves are whole numbers, so an odd size puts the centre half a pixel towards the
        // top left. The tilt and the row of dots both use this point.
        juce::Point<float> cardCentre (juce::Rectangle<int> card)
        {
            return { (float) (card.getX() + card.getWidth() / 2), (float) (card.getY() + card.getHeight() / 2) };
        }
    } // namespace

    CaseFileOverlay::CaseFileOverlay (const juce::String& caseIdToUse, const juce::String& titleToUse, const std::vector<Page>& pagesToUse)
        : caseId (caseIdToUse), title (titleToUse), pages (pagesToUse)
    {
        // The overlay takes clicks itself as well as letting its buttons have them, so a click on
        // the dimmed area does not reach the controls underneath.
        setInterceptsMouseClicks (true, true);

        nextButton.setButtonText ("NEXT  >");
        nextButton.onClick = [this] { onNext(); };
        nextButton.setColour (juce::TextButton::buttonColourId, CardColours::caption);
        nextButton.setColour (juce::TextButton::textColourOffId, CardColours::nextText);
        nextButton.setColour (juce::TextButton::buttonOnColourId, CardColours::nextOn);
        addAndMakeVisible (nextButton);

        skipButton.setButtonText ("SKIP BRIEFING");
        skipButton.onClick = [this] { onSkip(); };
        skipButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        skipButton.setColour (juce::TextButton::textColourOffId, CardColours::faded);
        addAndMakeVisible (skipButton);
    }

    CaseFileOverlay::~CaseFileOverlay() = default;

    // Centres the card and keeps 30 free on each side. In 900 by 700 it is 560 by 400 at (170,
    // 150); in a width of 400 it shrinks to 340 at x 30.
    juce::Rectangle<int> CaseFileOverlay::cardBounds (int width, int height) noexcept
    {
        // A component too small for any card gets an empty one rather than a negative one.
        const auto cardWidth = juce::jlimit (0, largestCardWidth, width - 2 * cardMargin);
        const auto cardHeight = juce::jlimit (0, largestCardHeight, height - 2 * cardMargin);
        return { (width - cardWidth) / 2, (height - cardHeight) / 2, cardWidth, cardHeight };
    }

    // With the card at (170, 150) and 560 by 400 the buttons start at y 504, NEXT from x 600 to
    // 716 and SKIP BRIEFING from 180 to 310.
    void CaseFileOverlay::resized()
    {
        // The buttons stay upright: only the drawn card is tilted.
        const auto card = cardBounds (getWidth(), getHeight());
        const auto top = card.getBottom() - layout.buttonsFromBottom;
        nextButton.setBounds (card.getRight() - layout.nextFromRight, top, layout.nextWidth, layout.buttonHeight);
        skipButton.setBounds (card.getX() + layout.skipLeft, top, layout.skipWidth, layout.buttonHeight);
    }

    void CaseFileOverlay::onNext()
    {
        // The cast comes before the subtraction, so an empty list gives -1 instead of wrapping
        // round to a huge value; a page index of 0 then passes the test below and closes the
        // overlay.
        const auto lastPage = (int) pages.size() - 1;
        if (currentPage >= lastPage)
        {
            close();
            return;
        }

        ++currentPage;
        if (currentPage == lastPage)
            nextButton.setButtonText ("CASE CLOSED");
        // The page text, counter and dots are drawn by the overlay itself, so a new index does not
        // show until it is repainted.
        repaint();
    }

    // The result of marking is not looked at: if the flag could not be written, the overlay closes
    // just the same and the briefing shows again next time.
    void CaseFileOverlay::close()
    {
        // The flag is written first: if the window closes now, the briefing stays away all the same.
        markBriefingSeen (caseId);
        setVisible (false);
        // Removing a child component in JUCE detaches it without deleting it; its lifetime stays
        // with its owner. The parent may be null, when the overlay was never added or is already
        // detached.
        if (auto* parent = getParentComponent())
            parent->removeChildComponent (this);
    }

    void CaseFileOverlay::paint (juce::Graphics& g)
    {
        g.fillAll (CardColours::dimming);

        const auto card = cardBounds (getWidth(), getHeight());
        const auto centre = cardCentre (card);

        // Everything drawn from here on turns with the card; the dimming was laid down before and
        // stays straight. The saved state is restored when paint returns.
        juce::Graphics::ScopedSaveState tilted (g);
        g.addTransform (juce::AffineTransform::rotation (cardTilt, centre.x, centre.y));

        paintCard (g, card);
        paintPage (g, card);
        paintPageDots (g, card);
    }

    // The order is the stacking order: shadow, paper, ruled lines, stamp, header band, header
    // text. The stamp slants up to the right, and the band, coming after it, hides what lies above
    // the band's lower edge.
    void CaseFileOverlay::paintCard (juce::Graphics& g, juce::Rectangle<int> card) const
    {
        g.setColour (CardColours::shadow);
        g.fillRect (card.translated (layout.shadowOffsetX, layout.shadowOffsetY));

        g.setGradientFill (juce::ColourGradient (CardColours::paperTop, card.getTopLeft().toFloat(),
                                                 CardColours::paperBottom, card.getBottomRight().toFloat(), false));
        g.fillRect (card);
        g.setColour (CardColours::paperEdge);
        g.drawRect (card, 1);

        g.setColour (CardColours::ruledLine);
        const auto ruleWidth = card.getWidth() - 2 * layout.rulesInset;
        // A card of 24 or less in width leaves no room between the insets. On one 400 high the
        // loop draws 14 lines, at 90, 112 and so on to 376, since it stops before 380.
        if (ruleWidth > 0)
            for (auto y = card.getY() + layout.rulesTop; y < card.getBottom() - layout.rulesBottomMargin; y += layout.rulesStep)
                g.fillRect (juce::Rectangle<float> ((float) (card.getX() + layout.rulesInset), (float) y, (float) ruleWidth, 1.0f));

        {
            // This turn is added to the card's own tilt. The scope ends it before the header is
            // drawn, which must follow the card alone.
            juce::Graphics::ScopedSaveState stamped (g);
            g.addTransform (juce::AffineTransform::rotation (stamp.tilt,
                                                             (float) (card.getRight() - stamp.pivotFromRight),
                                                             (float) (card.getY() + stamp.pivotTop)));
            g.setColour (CardColours::stampText);
            g.setFont (monoFont (stampFontHeight, juce::Font::bold));
            g.drawText ("CLASSIFIED", fromCardRight (card, stamp.textFromRight), juce::Justification::centred, false);
            g.setColour (CardColours::stampFrame);
            g.drawRect (fromCardRight (card, stamp.frameFromRight).toFloat(), stamp.frameThickness);
        }

        g.setColour (CardColours::headerBand);
        g.fillRect (card.withHeight (layout.headerBandHeight));

        g.setColour (CardColours::caption);
        g.setFont (monoFont (captionFontHeight));
        g.drawText ("QUELLAN  //  CASE FILE  //  " + caseId, fromCard (card, layout.caption), juce::Justification::centredLeft, false);

        g.setColour (CardColours::title);
        g.setFont (monoFont (titleFontHeight, juce::Font::bold));
        g.drawText (title, fromCard (card, layout.title), juce::Justification::centredLeft, false);

        g.setColour (CardColours::faded);
        g.setFont (monoFont (counterFontHeight));
        g.drawText (juce::String (currentPage + 1) + " / " + juce::String (pages.size()),
                    fromCardRight (card, layout.counterFromRight), juce::Justification::centredRight, false);
    }

    // Not const, unlike the other painters of the card, because it keeps the wrapped body text for
    // the next repaint.
    void CaseFileOverlay::paintPage (juce::Graphics& g, juce::Rectangle<int> card)
    {
        if (pages.empty())
            return;

        // Clamping keeps the lookup inside the list, which is known not to be empty at this point.
        const auto index = juce::jlimit (0, (int) pages.size() - 1, currentPage);
        const auto& [pageTitle, pageBody] = pages[(size_t) index];

        g.setColour (CardColours::headerBand);
        g.setFont (monoFont (headingFontHeight, juce::Font::bold));
        g.drawText ("[ EVIDENCE " + juce::String (index + 1) + " ]  " + pageTitle,
                    fromCard (card, layout.heading), juce::Justification::centredLeft, false);

        const auto textWidth = card.getWidth() - 2 * layout.textInset;
        // On a card of 28 or less in width the heading has been drawn, but the rule and body are
        // left out, as there is no width to wrap text to.
        if (textWidth <= 0)
            return;

        g.setColour (CardColours::paperEdge);
        g.fillRect (juce::Rectangle<float> ((float) (card.getX() + layout.textInset), (float) (card.getY() + layout.headingRuleTop),
                                            (float) textWidth, 1.0f));

        const auto bodyWidth = (float) textWidth;
        // Wrapping is redone only for another page or width. The text, font and colour are not
        // part of this test, so code that changes them while the page stays the same must also
        // reset layoutPage.
        if (index != layoutPage || bodyWidth != layoutWidth)
        {
            juce::AttributedString text;
            text.setJustification (juce::Justification::topLeft);
            text.setWordWrap (juce::AttributedString::byWord);
            text.append (pageBody, monoFont (bodyFontHeight), CardColours::body);
            bodyLayout.createLayout (text, bodyWidth, unlimitedLayoutHeight);
            layoutPage = index;
            layoutWidth = bodyWidth;
        }

        // Drawn whole: a body taller than its area runs on rather than being cut.
        bodyLayout.draw (g, { (float) (card.getX() + layout.textInset), (float) (card.getY() + layout.bodyTop),
                              bodyWidth, (float) (card.getHeight() - layout.bodyHeightLess) });
    }

    void CaseFileOverlay::paintPageDots (juce::Graphics& g, juce::Rectangle<int> card) const
    {
        const auto count = (int) pages.size();
        const auto pitch = layout.dotSize + layout.dotGap;
        // Centres the row: four dots take 4 * 10 + 3 * 4 = 52, so the first starts 26 left of the
        // card's centre and the others follow 14 apart. With no pages the loop draws nothing.
        const auto start = cardCentre (card).x - (float) ((count - 1) * layout.dotGap + count * layout.dotSize) / 2.0f;
        const auto top = (float) (card.getBottom() - layout.dotsFromBottom);

        for (int i = 0; i < count; ++i)
        {
            g.setColour (i == currentPage ? CardColours::caption : CardColours::paperEdge);
            g.fillEllipse (start + (float) (pitch * i), top, (float) layout.dotSize, (float) layout.dotSize);
        }
    }
} // namespace tharnly
