#pragma once

// What the six section drawers' panel pictures share. Each picture is drawn in its drawer's panel units from
// the drawer's own layout: the tool builds the drawer, lays it out as the editor does and reads where every
// control, value box, caption strip and knob centre lies, so a printed caption or knob sits exactly under
// the live control at every scale. The panels keep the main window's style (dark brushed plates, engraved
// captions, screws, recessed wells) and let the drawer's accent colour tint the metal, the inks and the
// knob furniture.

#include "ArtworkKit.h"

#include "editor/drawers/DrawerFrame.h"
#include "editor/look/FolderKnobLAF.h"
#include "editor/look/VellKnob.h"
#include "processor/OrvexProcessor.h"

#include <memory>
#include <type_traits>

namespace tharnly::artwork
{
    /** Lays a drawer out on the editor's 900 x 652 canvas, as the editor does. */
    void layOutAsTheEditorDoes (DrawerFrame&);

    /** A control's rectangle in panel units. */
    juce::Rectangle<float> onPanel (DrawerFrame&, juce::Component&);

    /** Where one knob's face lies on the panel, as the drawer's look sees it. */
    struct KnobFace
    {
        juce::Point<float> centre; // where the look turns pointer and rings (its centre offset included)
        float radius;              // R: half the smaller side of the look's rotary area
        float startAngle, endAngle;
        juce::Rectangle<float> valueBox, caption;
    };
    KnobFace knobFace (DrawerFrame&, VellKnob&, FolderKnobLAF&);

    /** A drawer's tint: its accent and the seed of its surfaces. */
    struct DrawerTheme
    {
        juce::Colour accent;
        juce::int64 seed;

        juce::Colour metal() const;   // the plate's base: the house's dark warm metal leaning to the accent
        juce::Colour ink() const;     // captions: a pale tint of the accent
        juce::Colour dimInk() const;  // secondary captions and minor ticks
        juce::ColourGradient leaf (float top, float bottom) const; // the title's ink
    };

    /** The plate: brushed metal, light from the upper left, an accent wash, its bevelled edge (rounded as the
        drawer clips it), a fine accent pinstripe and corner screws. */
    void drawDrawerPlate (DesignCanvas&, const DrawerTheme&, float cornerRadius, float screwInset);

    /** The section's title and subtitle, engraved, and the rule under the header band at y. */
    void drawDrawerHeader (DesignCanvas&, const DrawerTheme&, juce::Point<float> titleAt, const juce::String& title, const juce::String& subtitle, float ruleY);

    /** A recessed field holding a group of controls. */
    void drawDeck (DesignCanvas&, const DrawerTheme&, juce::Rectangle<float> area);

    /** The opening a push button (CLOSE, a lamp switch) sits in. */
    void drawButtonSeat (DesignCanvas&, juce::Rectangle<float> button);

    /** A combo box's seat and its engraved caption above it. */
    void drawChoiceSeat (DesignCanvas&, const DrawerTheme&, juce::Rectangle<float> box, const juce::String& caption);

    /** A knob's engraved caption in its caption strip, the window under its value box (at least minWidth
        wide) and the values printed at the two ends of its scale. */
    void drawKnobLegend (DesignCanvas&, const DrawerTheme&, const KnobFace&, const juce::String& caption, const juce::String& fromLabel,
                         const juce::String& toLabel, float labelRadius, float minValueWidth = 0.0f);

    /** A printed knob for a look in overlay mode: a cap under the look's pointer, a groove under its value
        rings and a tick scale outside the groove; returns the scale's outer radius. */
    float drawPrintedKnob (DesignCanvas&, const DrawerTheme&, const KnobFace&, const FolderKnobLAF&);

    /** The well a whole knob drawn by the look sits in; returns the radius its labels go outside. */
    float drawKnobWell (DesignCanvas&, const DrawerTheme&, const KnobFace&);

    /** One knob's markings: the values printed at the ends of its scale, the least width of its value
        window (a value box that widens in another mode gets the wider window), and whether its caption is
        printed (a caption whose unit changes with a mode is painted by the drawer instead). */
    struct KnobMarking
    {
        VellKnob& knob;
        juce::String from, to;
        float minValueWidth = 0.0f;
        bool captionPrinted = true;
    };

    /** Every knob of a drawer with its markings: a printed knob or a well (as the drawer's look needs), its
        caption, its value window and its end values. */
    void drawKnobs (DesignCanvas&, const DrawerTheme&, DrawerFrame&, FolderKnobLAF&, std::initializer_list<KnobMarking>);

    /** The middle dot between words of a subtitle. */
    juce::String dot();

    /** A panel's title, its subtitle and where they and the rule under them go. */
    struct PanelHeader
    {
        juce::String title, subtitle;
        juce::Point<float> titleAt;
        float ruleY;
        float screwInset = 14.0f;
    };

    /**
        The start of a drawer's picture: the drawer, built on a processor of its own and laid out as the editor
        lays it out, and a canvas in its panel units with the plate, the header and the CLOSE button's seat
        already drawn. The picture's own file draws the rest where the drawer's controls are.
    */
    template <typename Drawer>
    class DrawerPicture
    {
    public:
        DrawerPicture (int imageWidth, int imageHeight, juce::int64 seed, const PanelHeader& header)
            : drawer (makeDrawer (processor))
            , theme { juce::Colour (Drawer::accentColour), seed }
            , canvas (imageWidth, imageHeight, (float) drawer->style.width, (float) drawer->style.height, false)
        {
            layOutAsTheEditorDoes (*drawer);
            drawDrawerPlate (canvas, theme, drawer->style.cornerRadius, header.screwInset);
            drawDrawerHeader (canvas, theme, header.titleAt, header.title, header.subtitle, header.ruleY);
            drawButtonSeat (canvas, at (drawer->closeButton));
        }

        /** A control's rectangle on the panel. */
        juce::Rectangle<float> at (juce::Component& control) { return onPanel (*drawer, control); }

        OrvexProcessor processor;
        std::unique_ptr<Drawer> drawer;
        const DrawerTheme theme;
        DesignCanvas canvas;

    private:
        static std::unique_ptr<Drawer> makeDrawer (OrvexProcessor& owner)
        {
            if constexpr (std::is_constructible_v<Drawer, OrvexProcessor&>)
                return std::make_unique<Drawer> (owner);
            else
                return std::make_unique<Drawer> (owner.apvts);
        }
    };
} // namespace tharnly::artwork
