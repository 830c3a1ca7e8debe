// The gate and echo drawer: its controls where the design puts them and bound with complete gestures, the
// echo row laid out per routing, the effective AUTO state, the meter and its held gain reduction, the
// repaints of its timer, and the painted panel that stands in when the rendering is missing.

#include "EditorTestSupport.h"
#include "GateDrawerTestAccess.h"
#include "RepaintRecorder.h"
#include "editor/drawers/GateLayout.h"
#include "editor/drawers/GatePainters.h"
#include "editor/look/MonoFont.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tharnly;
using namespace tharnly::testing;

namespace
{
    const juce::Point<int> panelOrigin { 20, 54 }; // the 860 x 544 panel centred in the 900 x 652 drawer
    // Tests compare against this stored value instead of 0.35: 0.35 * 255 is 89.25, kept as 89,
    // and 89 / 255 reads back as about 0.3490, too far from 0.35 for EXPECT_FLOAT_EQ.
    constexpr float dimmed = 89.0f / 255.0f;        // a component keeps its alpha as a byte: 0.35 is 89

    // One expected knob. The tables below hold panel coordinates, so a test passes them through
    // onPanel before comparing with the bounds of a child of the drawer.
    struct KnobRow
    {
        // Doubles as the key by which the test access looks the knob up.
        const char* caption;
        const char* parameterId;
        // The middle of the knob and its upper edge. Knobs are 66 wide, so the left edge is
        // centreX - 33.
        int centreX, top;
    };

    // Two rows of four. THRESHOLD, for example, has its left edge at 92 - 33 = 59 on the panel,
    // which puts its top left corner at (79, 175) in the drawer.
    const KnobRow gateGrid[] = {
        { "THRESHOLD", "gateThreshold", 92, 121 }, { "RANGE", "gateRange", 194, 121 },           { "ATTACK", "gateAttack", 295, 121 }, { "HOLD", "gateHold", 396, 121 },
        { "RELEASE", "gateRelease", 92, 226 },     { "HYSTERESIS", "gateHysteresis", 194, 226 }, { "CURVE", "gateCurve", 295, 226 },   { "BLEND", "gateBlend", 396, 226 },
    };

    // The echo row for routings 0, 1 and 3, the ones that are not Dual Mono.
    const KnobRow stereoRow[] = {
        { "TIME", "gateDelayTime", 77, 389 }, { "FEEDBACK", "gateDelayFeedback", 166, 389 }, { "MIX", "gateDelayMix", 255, 389 },
        { "HPF", "gateDelayHPF", 344, 389 },  { "LPF", "gateDelayLPF", 434, 389 },           { "TONE", "gateDelayTone", 522, 389 },
        { "MOD", "gateDelayMod", 611, 389 },  { "WIDTH", "gateDelayWidth", 700, 389 },       { "DUCK", "gateDelayDucking", 789, 389 },
    };

    // The echo row for routing 2: R TIME and R FEEDBACK come in, WIDTH and DUCK go out, and the
    // shared knobs after FEEDBACK move. It must keep as many entries as stereoRow, because the
    // layout test picks between the two arrays in one conditional expression.
    const KnobRow dualMonoRow[] = {
        { "TIME", "gateDelayTime", 77, 389 },        { "FEEDBACK", "gateDelayFeedback", 166, 389 }, { "R TIME", "gateDelayTimeR", 254, 389 },
        { "R FEEDBACK", "gateDelayFeedbackR", 343, 389 }, { "MIX", "gateDelayMix", 446, 389 },     { "HPF", "gateDelayHPF", 530, 389 },
        { "LPF", "gateDelayLPF", 614, 389 },         { "TONE", "gateDelayTone", 696, 389 },         { "MOD", "gateDelayMod", 790, 389 },
    };

    /** The middle of a knob's face, in its parent's coordinates: the face turns 40 units below the knob's top. */
    juce::Point<float> faceCentre (const VellKnob& knob)
    {
        // For THRESHOLD at (79, 175) this gives (79 + 33, 175 + 40) = (112, 215), a point that can
        // be handed straight to a recorder window opened on the drawer.
        return knob.getBounds().toFloat().getPosition() + juce::Point<float> ((float) knob.getWidth() / 2.0f, (float) GateLayout::knobFaceDrop);
    }

    // Gives each test a drawer of its own, built with the rendering and standing outside an
    // editor. Tests that need tabs or scaling open the editor and work on its drawer instead.
    class GateDrawerTest : public EditorFixture
    {
    protected:
        void SetUp() override
        {
            // The base goes first, since the drawer is built on the processor.
            EditorFixture::SetUp();
            makeDrawer (GateArtwork::embedded());
        }

        void TearDown() override
        {
            // The reverse order of SetUp: the drawer was built on the processor, so it goes before
            // the base fixture is torn down.
            drawer.reset();
            EditorFixture::TearDown();
        }

        // Replaces the drawer under test. References to knobs, buttons or bindings taken from the
        // previous drawer dangle afterwards, so tests that loop over both panels fetch them again
        // after this call.
        void makeDrawer (const GateArtwork& artwork)
        {
            // Without this the old drawer would live until the assignment, and two drawers would
            // share the processor while the new one is being built.
            drawer.reset();
            drawer = std::make_unique<GateDrawer> (processor, artwork);
            // At the design size one component unit is one design unit, so the numbers in the
            // tables apply without scaling.
            drawer->setBounds (0, 0, OrvexEditor::designWidth, OrvexEditor::designHeight);
            // A JUCE component starts out invisible, and the timer callback of a hidden drawer
            // does nothing.
            drawer->setVisible (true);
        }

        GateDrawerTestAccess gate() { return GateDrawerTestAccess (*drawer); }

        juce::Rectangle<int> onPanel (juce::Rectangle<int> relative) const { return relative + panelOrigin; }

        // Plays the part of the audio thread. The drawer takes the values up at its next
        // timerCallback, so a test has to tick before it looks. The gain is linear: 0.1 stands for
        // 20 dB of reduction.
        void publishMeter (float levelDb, float thresholdDb, float gain)
        {
            processor.gateMeterLevel = levelDb;
            processor.gateMeterThreshold = thresholdDb;
            processor.gateMeterGain = gain;
        }

        /** Drags a knob up from the middle of its face; true when its parameter moved in one host gesture. */
        ::testing::AssertionResult dragMoves (RepaintRecorder& window, VellKnob& knob, const char* parameterId)
        {
            const auto before = plain (parameterId);
            HostEventRecorder host (processor);
            const auto centre = faceCentre (knob);
            // The drag goes towards the roomier half of the range: up from a normalised value
            // under 0.5, otherwise down. A knob already at its maximum could not move if dragged
            // up. It also lets the same knob be dragged again in a later pass, wherever the last
            // drag left it.
            const auto upward = processor.apvts.getParameter (parameterId)->getValue() < 0.5f;
            window.drag (centre, centre.translated (0.0f, upward ? -60.0f : 60.0f));
            if (plain (parameterId) == before)
                return ::testing::AssertionFailure() << parameterId << " did not move";
            // Both ends are counted: a gesture left open shows as a missing end, and a drag split
            // in two shows as a count of 2.
            if (host.count ("begin " + std::string (parameterId)) != 1 || host.count ("end " + std::string (parameterId)) != 1)
                return ::testing::AssertionFailure() << parameterId << " moved outside one gesture";
            return ::testing::AssertionSuccess();
        }

        std::unique_ptr<GateDrawer> drawer;
    };

    /** Pixels of an image that are not fully transparent, and those bright enough to be text or a pointer. */
    struct PixelCount
    {
        int opaque = 0, bright = 0;
    };

    // Takes the area in image pixels and clips it to the image, so a box that hangs over the edge
    // is counted only where pixels exist.
    PixelCount countPixels (const juce::Image& image, juce::Rectangle<int> area)
    {
        PixelCount count;
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        for (int y = juce::jmax (0, area.getY()); y < juce::jmin (image.getHeight(), area.getBottom()); ++y)
        {
            for (int x = juce::jmax (0, area.getX()); x < juce::jmin (image.getWidth(), area.getRight()); ++x)
            {
                const auto pixel = data.getPixelColour (x, y);
                count.opaque += pixel.getAlpha() > 0 ? 1 : 0;
                // Both channels must be high: (200, 140, 40) counts as bright, while (200, 90, 40)
                // does not, nor does a pure red or a pure blue.
                count.bright += pixel.getRed() > 150 && pixel.getGreen() > 110 ? 1 : 0;
            }
        }
        return count;
    }
} // namespace

TEST_F (GateDrawerTest, GateControlsSitWhereDesignedAndWriteInOneGesture)
{
    // The recorder serves as the window: mouse events go in through it in the drawer's
    // coordinates, and repaint requests are collected in it.
    RepaintRecorder window (*drawer);
    // Ticks are called by hand throughout these tests, so that nothing depends on a running
    // message loop.
    drawer->timerCallback();

    for (const auto& row : gateGrid)
    {
        SCOPED_TRACE (row.caption);
        auto& knob = gate().knob (row.caption);
        EXPECT_TRUE (knob.isVisible());
        // A height of 95 takes in the painted value box and still keeps the rows apart: the upper
        // row ends at 121 + 95 = 216, above the lower row's top at 226.
        EXPECT_EQ (knob.getBounds(), onPanel ({ row.centreX - 33, row.top, 66, 95 }));
        // The drawer draws the values itself, so the knob's own caption and the slider's text box
        // have to stay out of the way.
        EXPECT_FALSE (knob.captionLabel.isVisible());
        EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_TRUE (dragMoves (window, knob, row.parameterId));
    }

    // The button is held by reference and the bounds are panel coordinates, as in the knob tables.
    struct SwitchRow
    {
        juce::Button& button;
        juce::Rectangle<int> bounds;
        const char* parameterId;
    };
    const SwitchRow switches[] = {
        { gate().listenLed(), { 232, 64, 91, 29 }, "gateDetectorListen" }, { gate().gateLampButton(), { 712, 54, 122, 40 }, "gateEnable" },
        { gate().autoLed(), { 472, 280, 101, 27 }, "gateAutoThresh" },       { gate().syncLed(), { 297, 350, 61, 28 }, "gateDelaySync" },
        { gate().delayLampButton(), { 714, 342, 120, 40 }, "gateDelayEnable" },
    };
    for (const auto& row : switches)
    {
        SCOPED_TRACE (row.parameterId);
        EXPECT_EQ (row.button.getBounds(), onPanel (row.bounds));
        const auto before = plain (row.parameterId);
        HostEventRecorder host (processor);
        // Clicked twice: the first click must change the value and the second must bring it back,
        // which also leaves the parameter as it was found. The gesture count is read between the
        // two, while one click accounts for it.
        window.click (row.button.getBounds().getCentre().toFloat());
        EXPECT_NE (plain (row.parameterId), before);
        EXPECT_EQ (host.count ("begin " + std::string (row.parameterId)), 1);
        window.click (row.button.getBounds().getCentre().toFloat());
        EXPECT_EQ (plain (row.parameterId), before);
    }

    struct ComboRow
    {
        juce::ComboBox& box;
        juce::Rectangle<int> bounds;
        const char* parameterId;
        juce::StringArray items;
    };
    const ComboRow combos[] = {
        { gate().detectorBox(), { 24, 64, 197, 29 }, "gateDetectorSource", { "Input", "Post Vell", "Post Tone", "Post Filter", "Sidechain" } },
        { gate().delayModeBox(), { 24, 350, 189, 28 }, "gateDelayMode", { "Drum", "Tape", "Rack", "Modern" } },
        { gate().delayRoutingBox(), { 484, 350, 143, 28 }, "gateDelayRouting", { "Stereo", "Ping Pong", "Dual Mono", "Motion" } },
    };
    for (const auto& row : combos)
    {
        SCOPED_TRACE (row.parameterId);
        EXPECT_EQ (row.box.getBounds(), onPanel (row.bounds));
        // An assertion that ends the test, because the loop below asks for each expected item by
        // index.
        ASSERT_EQ (row.box.getNumItems(), row.items.size());
        for (int i = 0; i < row.items.size(); ++i)
            EXPECT_EQ (row.box.getItemText (i), row.items[i]);
        const auto last = row.items.size() - 1;
        // Item ids count from 1 and the parameter from 0: the detector's fifth item has id 5 and
        // must write 4. The synchronous notification makes the write happen before the next line
        // reads it.
        row.box.setSelectedId (last + 1, juce::sendNotificationSync);
        EXPECT_EQ ((int) plain (row.parameterId), last);
    }

    // Faces are painted by the drawer: the controls themselves are never drawn, yet take clicks.
    for (juce::Component* control : { (juce::Component*) &gate().detectorBox(), (juce::Component*) &gate().autoLed(), (juce::Component*) &gate().closeButton() })
        EXPECT_EQ (control->getAlpha(), 0.0f);
    EXPECT_EQ (gate().closeButton().getBounds(), onPanel ({ 769, 9, 82, 28 }));
}

TEST_F (GateDrawerTest, EchoRowIsLaidOutForEachRouting)
{
    RepaintRecorder window (*drawer);
    setPlain ("gateDelayLink", 0.0f); // R TIME takes the mouse only while unlinked

    for (int routing = 0; routing < 4; ++routing)
    {
        SCOPED_TRACE (routing);
        // The parameter alone moves nothing here: the tick that follows lays the row out for the
        // new routing.
        setPlain ("gateDelayRouting", (float) routing);
        drawer->timerCallback();

        const auto dualMono = routing == 2;
        // Gathers the captions of this routing's row, so that the knobs left out of it can be
        // checked as hidden further down.
        juce::StringArray shown;
        // This compiles only because both tables have nine entries and so are the same array type.
        // With different lengths the conditional would yield pointers, which a range-based for
        // cannot walk.
        for (const auto& row : dualMono ? dualMonoRow : stereoRow)
        {
            SCOPED_TRACE (row.caption);
            shown.add (row.caption);
            auto& knob = gate().knob (row.caption);
            EXPECT_TRUE (knob.isVisible());
            EXPECT_EQ (knob.getBounds(), onPanel ({ row.centreX - 33, row.top, 66, 122 })); // down past the value box at 496
            // Values carry over from one routing to the next, so a knob shared by the rows is
            // dragged from where the last pass left it.
            EXPECT_TRUE (dragMoves (window, knob, row.parameterId));
        }

        for (const auto* caption : { "TIME", "FEEDBACK", "MIX", "TONE", "MOD", "WIDTH", "DUCK", "HPF", "LPF", "R TIME", "R FEEDBACK" })
            EXPECT_EQ (gate().knob (caption).isVisible(), shown.contains (caption)) << caption;

        // LINK belongs to Dual Mono alone, and its place is checked only while it shows.
        EXPECT_EQ (gate().linkLed().isVisible(), dualMono);
        if (dualMono)
        {
            EXPECT_EQ (gate().linkLed().getBounds(), onPanel ({ 643, 350, 71, 28 }));
        }
    }
}

namespace
{
    // A menu flattened to plain values, since juce::PopupMenu itself has no comparison.
    struct MenuItemSeen
    {
        int id;
        juce::String text;
        bool ticked;

        bool operator== (const MenuItemSeen& other) const { return id == other.id && text == other.text && ticked == other.ticked; }
    };

    std::vector<MenuItemSeen> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuItemSeen> items;
        // The iterator stays on the top level by default, so entries of a submenu would not be
        // listed.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.push_back ({ it.getItem().itemID, it.getItem().text, it.getItem().isTicked });
        return items;
    }

    /** Nine points over a rectangle of window pixels, each a pixel inside it: corners, middles of the sides,
        centre. */
    std::vector<juce::Point<float>> pointsAcross (juce::Rectangle<float> area)
    {
        // The right and bottom edges of a rectangle lie just outside it. One pixel of inset keeps
        // the points on the face: an area from 0 to 56 is probed at 1, 28 and 55.
        const auto inside = area.reduced (1.0f);
        std::vector<juce::Point<float>> points;
        for (const auto x : { inside.getX(), inside.getCentreX(), inside.getRight() })
            for (const auto y : { inside.getY(), inside.getCentreY(), inside.getBottom() })
                points.push_back ({ x, y });
        return points;
    }
} // namespace

TEST_F (GateDrawerTest, ClickOnATempoKnobsValueBoxOpensTheDivisionList)
{
    // Dual Mono shows TIME and R TIME; unlinked, R TIME takes the mouse.
    setPlain ("gateDelayRouting", 2.0f);
    setPlain ("gateDelayLink", 0.0f);
    for (const auto withRendering : { true, false })
    {
        SCOPED_TRACE (withRendering ? "rendering" : "painted panel");
        makeDrawer (withRendering ? GateArtwork::embedded() : GateArtwork {});
        // Opened after makeDrawer, because it has to wrap the drawer of this pass.
        RepaintRecorder window (*drawer);

        struct TempoKnob
        {
            const char* caption;
            // Refers into the current drawer, which is why the table is built anew for each panel.
            SyncDivisionKnobBinding& binding;
            std::string divisionId;
            int centreX;
        };
        const TempoKnob knobs[] = { { "TIME", gate().timeBinding(), "gateDelayDivision", 77 }, { "R TIME", gate().rightTimeBinding(), "gateDelayDivisionR", 254 } };
        for (const auto& knob : knobs)
        {
            SCOPED_TRACE (knob.caption);
            std::vector<juce::PopupMenu> shown;
            // Catches the menu in place of showing it, so no popup opens during the test. The
            // callback holds a reference to the list above, which ties it to this pass of the
            // loop.
            knob.binding.presentMenu = [&shown] (const juce::PopupMenu& menu) { shown.push_back (menu); };
            // The value box is 56 x 14, centred on the knob with its top at 496. For TIME that is
            // 77 - 28 + 20 = 69 across and 496 + 54 = 550 down in the drawer.
            const auto box = juce::Rectangle<float> ((float) knob.centreX - 28.0f, 496.0f, 56.0f, 14.0f) + panelOrigin.toFloat();

            // Counting milliseconds the box offers no list.
            setPlain ("gateDelaySync", 0.0f);
            drawer->timerCallback();
            window.click (box.getCentre());
            EXPECT_TRUE (shown.empty());

            setPlain ("gateDelaySync", 1.0f);
            drawer->timerCallback();
            ASSERT_TRUE (knob.binding.isTempoMode());
            // The middle and two opposite corners, one unit in: the list must open from the whole
            // box and not just from around its centre.
            for (const auto point : { box.getCentre(), box.getTopLeft().translated (1.0f, 1.0f), box.getBottomRight().translated (-1.0f, -1.0f) })
            {
                shown.clear();
                window.click (point);
                // Must end the test on failure, since front() on an empty vector is undefined.
                ASSERT_EQ (shown.size(), 1u) << point.toString();
                const auto items = itemsOf (shown.front());
                EXPECT_EQ (items, itemsOf (knob.binding.makeDivisionMenu()));
                // Checked before the next line indexes into the items.
                ASSERT_EQ (items.size(), 13u);
                // The menu has an order of its own, so the division's index has to be translated
                // into a position before the tick can be looked up.
                EXPECT_TRUE (items[(size_t) SyncDivisionKnobBinding::positionOfDivision (knob.binding.getDivisionIndex())].ticked);
            }

            // A click on the face itself is the start of a turn, not a request for the list.
            shown.clear();
            window.click (faceCentre (gate().knob (knob.caption)));
            EXPECT_TRUE (shown.empty());

            // What is chosen is written in one host gesture.
            HostEventRecorder host (processor);
            // Shows that the two orders differ: id 1 is the first menu entry, yet the parameter
            // must come out as 12, the last of its thirteen values counted from 0.
            knob.binding.divisionMenuChosen (1); // "1/64", the shortest
            EXPECT_EQ ((int) plain (knob.divisionId), 12);
            EXPECT_EQ (host.count ("begin " + knob.divisionId), 1);
            EXPECT_EQ (host.count ("end " + knob.divisionId), 1);
            // The callback refers to a list that ends with this pass, while the binding lives on
            // in the drawer. Left in place, it would write to a dead vector the next time a menu
            // was asked for.
            knob.binding.presentMenu = nullptr;
        }
    }
}

TEST_F (GateDrawerTest, EveryPaintedFaceTakesTheMouseAllOverAtEveryScale)
{
    namespace Layout = GateLayout;
    setPlain ("gateDelayRouting", 2.0f); // Dual Mono: LINK shows, and the echo knobs sit at their other places
    setPlain ("gateDelayLink", 0.0f);
    openEditor();

    for (const auto withRendering : { true, false })
    {
        SCOPED_TRACE (withRendering ? "rendering" : "painted panel");
        // Done before the references below are taken, as they must point at the drawer that is now
        // in the editor.
        if (! withRendering)
            access().rebuildGateDrawer ({});
        auto& gateDrawer = access().gateDrawer();
        GateDrawerTestAccess inner (gateDrawer);
        // Brings the drawer to the front. A hidden drawer gets no mouse, and its tick would return
        // without doing anything.
        access().selectDrawer ("GATE/DELAY");
        ASSERT_EQ (inner.hasRendering(), withRendering);

        for (const auto scale : { 0.5f, 1.0f, 2.0f })
        {
            SCOPED_TRACE ("scale " + juce::String (scale));
            // The window sizes are 450 x 326, 900 x 652 and 1800 x 1304. At half size the faces
            // are only a few pixels high, so rounding at their edges matters most there.
            editor->setSize (juce::roundToInt (900.0f * scale), juce::roundToInt (652.0f * scale));
            RepaintRecorder window (*editor);
            gateDrawer.timerCallback();

            // Every face painted for a control, in panel units: the drawer paints the faces in the
            // rendering's seats on either panel; the rendering prints CLOSE and the lamp buttons' caps, the
            // painted panel draws CLOSE and its lamps in their bezels, captioned on their left.
            struct Face
            {
                juce::Component& control;
                juce::Rectangle<float> area;
            };
            std::vector<Face> faces {
                { inner.detectorBox(), Layout::detectorFace },
                { inner.listenLed(), Layout::listenFace },
                { inner.autoLed(), Layout::autoFace },
                { inner.delayModeBox(), Layout::delayModeFace },
                { inner.syncLed(), Layout::syncFace },
                { inner.delayRoutingBox(), Layout::delayRoutingFace },
                { inner.linkLed(), Layout::linkFace },
                { inner.closeButton(), Layout::closeFace },
            };
            if (withRendering)
            {
                // Lamp and cap are separate areas of the picture, but both have to reach the same
                // button.
                faces.push_back ({ inner.gateLampButton(), Layout::gateLampFace });
                faces.push_back ({ inner.gateLampButton(), Layout::gateLampCap });
                faces.push_back ({ inner.delayLampButton(), Layout::delayLampFace });
                faces.push_back ({ inner.delayLampButton(), Layout::delayLampCap });
            }
            else
            {
                constexpr float bezel = 3.0f, captionRoom = 74.0f; // round the lamp; its caption box's left
                for (auto [button, lamp] : { std::pair<juce::Button*, juce::Rectangle<float>> { &inner.gateLampButton(), Layout::fallbackGateLamp },
                                             { &inner.delayLampButton(), Layout::fallbackDelayLamp } })
                {
                    faces.push_back ({ *button, lamp.expanded (bezel) });
                    // The caption box starts 74 left of the lamp and is 64 wide, so it ends 10
                    // units short of the lamp. The gap between the two is not probed.
                    faces.push_back ({ *button, { lamp.getX() - captionRoom, lamp.getCentreY() - 7.0f, 64.0f, 14.0f } });
                }
            }
            // Knobs: the face with its scale, a square as wide as the knob round the point it turns about,
            // and the value box painted under it.
            for (auto* knob : inner.visibleKnobs())
            {
                // Knob bounds are in the drawer's coordinates. The origin is taken off here
                // because it is added again for all faces alike when they are mapped to the
                // window.
                const auto centre = faceCentre (*knob) - panelOrigin.toFloat();
                // Tells the three rows apart by the height of the face centre: 121 + 40 = 161
                // gives the box at 195, 226 + 40 = 266 the one at 299, and 389 + 40 = 429 the one
                // at 496.
                const auto valueTop = centre.y < 200.0f ? 195.0f : (centre.y < 300.0f ? 299.0f : 496.0f);
                // A side of 64 stays one unit inside the knob's width of 66 on the left and the
                // right.
                faces.push_back ({ *knob, juce::Rectangle<float> (64.0f, 64.0f).withCentre (centre) });
                faces.push_back ({ *knob, { centre.x - 28.0f, valueTop, 56.0f, 14.0f } });
            }

            for (const auto& face : faces)
            {
                // Converts panel units to window pixels through whatever scaling lies between
                // drawer and editor, so one list of faces serves all three sizes.
                const auto inWindow = window.getLocalArea (&gateDrawer, face.area + panelOrigin.toFloat());
                for (const auto point : pointsAcross (inWindow))
                {
                    window.moveTo (point);
                    const auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
                    // Children count as the control, since a knob's mouse lands on the slider
                    // inside it. A neighbour that overlaps the face fails here, and so does a
                    // point with nothing under it.
                    EXPECT_TRUE (under == &face.control || face.control.isParentOf (under))
                        << face.control.getName() << face.control.getTitle() << " face " << face.area.toString() << " at window " << point.toString()
                        << " reaches " << (under != nullptr ? typeid (*under).name() : "nothing");
                }
            }

            // A real click on the far right end of LISTEN's face switches it.
            const auto listen = window.getLocalArea (&gateDrawer, Layout::listenFace + panelOrigin.toFloat()).reduced (1.0f);
            // Read again in each pass, because every click leaves LISTEN in the other state for
            // the next one.
            const auto before = plain ("gateDetectorListen");
            window.click ({ listen.getRight(), listen.getCentreY() });
            EXPECT_NE (plain ("gateDetectorListen"), before);
        }
    }
}

TEST_F (GateDrawerTest, EchoCaptionsNameTheUnitEachKnobCountsIn)
{
    // TONE runs -100..100 %; the times count milliseconds, or note values while SYNC is on.
    for (const auto* row : { &GateLayout::stereoRowCaptions, &GateLayout::dualMonoRowCaptions })
    {
        for (const auto& caption : *row)
        {
            SCOPED_TRACE (caption.caption);
            const juce::String name (caption.caption);
            if (name == "TONE")
            {
                // EXPECT_STREQ compares the characters. A plain comparison would compare the
                // pointers that unitFor returns.
                EXPECT_STREQ (caption.unitFor (false), "%");
                EXPECT_STREQ (caption.unitFor (true), "%");
            }
            // Matches both TIME and R TIME.
            if (name.endsWith ("TIME"))
            {
                EXPECT_STREQ (caption.unitFor (false), "ms");
                // The exact wording for note values is left open: only a unit that still speaks of
                // milliseconds is wrong.
                EXPECT_FALSE (juce::String (caption.unitFor (true)).contains ("ms"));
            }
        }
    }

    // Switching SYNC repaints the unit under TIME, which changes on screen, over the rendering and on the
    // painted panel, in either row.
    for (const auto withRendering : { true, false })
    {
        makeDrawer (withRendering ? GateArtwork::embedded() : GateArtwork {});
        for (const auto routing : { 0.0f, 2.0f })
        {
            SCOPED_TRACE (juce::String (withRendering ? "rendering" : "painted panel") + ", routing " + juce::String (routing));
            setPlain ("gateDelayRouting", routing);
            setPlain ("gateDelaySync", 0.0f);
            RepaintRecorder window (*drawer);
            drawer->timerCallback();
            window.paintPending();

            // A strip 68 wide round TIME's centre at 77, from 476 to 488. It ends above the value
            // box at 496, so a change in the value text cannot pass for a change of the unit.
            const auto unitArea = onPanel ({ 77 - 34, 476, 68, 12 });
            const auto counting = drawer->createComponentSnapshot (unitArea);
            setPlain ("gateDelaySync", 1.0f);
            drawer->timerCallback();
            EXPECT_TRUE (window.dirty.containsRectangle (unitArea));
            const auto synced = drawer->createComponentSnapshot (unitArea);
            bool differs = false;
            // Stops at the first pixel that differs, as one is enough.
            for (int y = 0; y < counting.getHeight() && ! differs; ++y)
                for (int x = 0; x < counting.getWidth() && ! differs; ++x)
                    differs = counting.getPixelAt (x, y) != synced.getPixelAt (x, y);
            EXPECT_TRUE (differs);
        }
    }
}

TEST_F (GateDrawerTest, AutoDimsThresholdOnlyWhereItRides)
{
    // With the sidechain (the noise bed) as the detector the gate ignores AUTO: the threshold set by hand
    // is the one in effect, so it stays live and AUTO does not claim to ride.
    for (int source = 0; source < 5; ++source)
    {
        for (const auto autoOn : { false, true })
        {
            SCOPED_TRACE (juce::String ("source ") + juce::String (source) + (autoOn ? ", AUTO on" : ", AUTO off"));
            setPlain ("gateDetectorSource", (float) source);
            setPlain ("gateAutoThresh", autoOn ? 1.0f : 0.0f);
            drawer->timerCallback();

            // Source 4 is "Sidechain", the last detector item. AUTO on with sources 0 to 3 rides,
            // and the other six of the ten combinations do not.
            const auto rides = autoOn && source != 4;
            EXPECT_EQ (drawer->autoThresholdRides(), rides);
            EXPECT_EQ (gate().autoApplied(), rides);
            auto& threshold = gate().knob ("THRESHOLD");
            EXPECT_FLOAT_EQ (threshold.getAlpha(), rides ? dimmed : 1.0f);
            // Dimming and disabling go together: a knob that looks out of use must not take a drag
            // either.
            EXPECT_EQ (threshold.slider.isEnabled(), ! rides);
            // AUTO's own button depends on the source and not on whether AUTO is on. Otherwise
            // switching it on would lock it.
            EXPECT_EQ (gate().autoLed().isEnabled(), source != 4);
        }
    }
}

TEST_F (GateDrawerTest, GateOffDimsTheEnvelopeButThresholdAndReleaseArmIt)
{
    setPlain ("gateEnable", 0.0f);
    RepaintRecorder window (*drawer);
    drawer->timerCallback();

    // The gate knobs other than THRESHOLD and RELEASE. They stay out of use until the gate is on.
    for (const auto* caption : { "RANGE", "ATTACK", "HOLD", "HYSTERESIS", "CURVE", "BLEND" })
    {
        EXPECT_FLOAT_EQ (gate().knob (caption).getAlpha(), dimmed) << caption;
        EXPECT_FALSE (gate().knob (caption).slider.isEnabled()) << caption;
    }
    EXPECT_FALSE (gate().detectorBox().isEnabled());
    EXPECT_FALSE (gate().autoLed().isEnabled());

    for (const auto* caption : { "THRESHOLD", "RELEASE" })
    {
        // Switched off again for each knob, because the drag of the one before has just turned the
        // gate on.
        setPlain ("gateEnable", 0.0f);
        drawer->timerCallback();
        auto& knob = gate().knob (caption);
        // Full brightness although the gate is off: these two still take the mouse, and that is
        // how they can switch it on.
        EXPECT_EQ (knob.getAlpha(), 1.0f) << caption;
        HostEventRecorder host (processor);
        const auto centre = faceCentre (knob);
        window.drag (centre, centre.translated (0.0f, -40.0f));
        EXPECT_EQ (plain ("gateEnable"), 1.0f) << caption;
        // The host must see the switch as one complete gesture of its own, beside the one for the
        // knob's parameter.
        EXPECT_EQ (host.count ("begin gateEnable"), 1) << caption;
        EXPECT_EQ (host.count ("end gateEnable"), 1) << caption;
    }

    // With the gate already on, a drag arms nothing.
    HostEventRecorder host (processor);
    // The gate is on at this point because the loop's last drag, on RELEASE, armed it.
    auto& threshold = gate().knob ("THRESHOLD");
    const auto centre = faceCentre (threshold);
    window.drag (centre, centre.translated (0.0f, 40.0f));
    EXPECT_EQ (host.count ("begin gateEnable"), 0);
}

TEST_F (GateDrawerTest, LinkDimsRightTimeButNeverTime)
{
    setPlain ("gateDelayRouting", 2.0f);
    // Linked comes twice, so that both directions are covered: releasing the knob and taking it
    // out of use again.
    for (const auto linked : { true, false, true })
    {
        setPlain ("gateDelayLink", linked ? 1.0f : 0.0f);
        drawer->timerCallback();
        EXPECT_FLOAT_EQ (gate().knob ("R TIME").getAlpha(), linked ? dimmed : 1.0f);
        EXPECT_EQ (gate().knob ("R TIME").slider.isEnabled(), ! linked);
        EXPECT_EQ (gate().knob ("TIME").getAlpha(), 1.0f);
        EXPECT_TRUE (gate().knob ("TIME").slider.isEnabled());
    }
}

TEST_F (GateDrawerTest, MeterReadingsFollowThePublishedValues)
{
    struct Case
    {
        float levelDb;
        int litSegments;        // the rendering's meter: nearest whole segment
        int paintedPanelLit;    // the painted panel's meter: segments whose centre the level reaches
    };
    // Levels between -65 and -15 dB spread over 28 segments: -40 is halfway and lights 14. Beyond
    // the ends the count is held, so -120 lights none and 6 lights no more than 28.
    const Case cases[] = { { -120.0f, 0, 0 }, { -65.0f, 0, 0 }, { -40.0f, 14, 14 }, { -15.0f, 28, 28 }, { 6.0f, 28, 28 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.levelDb);
        // Threshold and gain are filler here, since the lit segments are expected to follow the
        // level alone.
        const GateMeterReading reading { c.levelDb, -40.0f, 1.0f };
        EXPECT_EQ (reading.litSegments(), c.litSegments);
        int lit = 0;
        for (int i = 0; i < GateLayout::meterSegments; ++i)
            lit += reading.isSegmentLit (i) ? 1 : 0;
        EXPECT_EQ (lit, c.paintedPanelLit);
    }

    struct Reduction
    {
        float gain, reductionDb;
    };
    // The reduction is -20 * log10 (gain): 0.1 gives 20 dB and 0.01 gives 40. A gain of 0 would be
    // infinite and is held at 60.
    for (const auto& r : { Reduction { 1.0f, 0.0f }, Reduction { 0.1f, 20.0f }, Reduction { 0.01f, 40.0f }, Reduction { 0.0f, 60.0f } })
    {
        const GateMeterReading reading { -40.0f, -40.0f, r.gain };
        EXPECT_NEAR (reading.gainReductionDb(), r.reductionDb, 1.0e-4f) << r.gain;
        // Negating log10 (1) gives -0.0, which equals 0 in the comparison above and is told apart
        // only by its sign bit.
        EXPECT_FALSE (std::signbit (reading.gainReductionDb())) << "prints as \"--0.0\"";
    }

    // The limit is exclusive: -79.5 still counts as no threshold and -79.4 is the first that does.
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_FALSE ((GateMeterReading { -40.0f, -79.5f, 1.0f }.hasThreshold()));
    EXPECT_FALSE ((GateMeterReading { -40.0f, -90.0f, 1.0f }.hasThreshold()));
    EXPECT_TRUE ((GateMeterReading { -40.0f, -79.4f, 1.0f }.hasThreshold()));

    // Whatever the audio thread publishes, the drawer reads something it can draw.
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // NaN compares false with everything, so a plain range check could let it through into the
    // drawing.
    publishMeter (nan, nan, nan);
    drawer->timerCallback();
    EXPECT_EQ (gate().meter().levelDb, -120.0f);
    EXPECT_EQ (gate().meter().thresholdDb, -80.0f);
    EXPECT_EQ (gate().meter().gain, 1.0f);
    EXPECT_EQ (gate().heldReductionDb(), 0.0f);
}

TEST_F (GateDrawerTest, HeldReductionFallsPerTickHoweverOftenItIsPainted)
{
    // A gain of 0.1 is 20 dB of reduction, the height from which the readout falls below.
    publishMeter (-50.0f, -40.0f, 0.1f);
    drawer->timerCallback();
    EXPECT_NEAR (gate().heldReductionDb(), 20.0f, 1.0e-4f);

    // The gate opens: the readout falls 1.5 dB a tick, and paints in between change nothing.
    publishMeter (-30.0f, -40.0f, 1.0f);
    // The five ticks must read 18.5, 17, 15.5, 14 and 12.5.
    for (int tick = 1; tick <= 5; ++tick)
    {
        drawer->timerCallback();
        // Paints once more per tick than the time before. If painting also moved the readout, the
        // values would drift away from the straight line.
        for (int paint = 0; paint < tick; ++paint)
            drawer->createComponentSnapshot (drawer->getLocalBounds());
        EXPECT_NEAR (gate().heldReductionDb(), 20.0f - 1.5f * (float) tick, 1.0e-4f);
    }

    // A deeper reduction shows at once; dropping the threshold clears the readout.
    publishMeter (-70.0f, -40.0f, 0.001f);
    // Up from 12.5 to 60 in a single tick: only the fall is slowed, the rise is not.
    drawer->timerCallback();
    EXPECT_NEAR (gate().heldReductionDb(), 60.0f, 1.0e-4f);
    // A threshold of -80 counts as none. The readout must go straight to 0 and not through 58.5,
    // the next step of a normal fall.
    publishMeter (-70.0f, -80.0f, 1.0f);
    drawer->timerCallback();
    EXPECT_EQ (gate().heldReductionDb(), 0.0f);

    // A hidden drawer's timer does nothing.
    publishMeter (-50.0f, -40.0f, 0.1f);
    // Hidden after publishing a gain that would read as 20 dB, so the 0 below shows that the tick
    // did not take it up.
    drawer->setVisible (false);
    drawer->timerCallback();
    EXPECT_EQ (gate().heldReductionDb(), 0.0f);
}

TEST_F (GateDrawerTest, TimerRepaintsOnlyWhatChanged)
{
    RepaintRecorder window (*drawer);
    // The first tick may repaint while the drawer catches up with the parameters. Painting and
    // then forgetting that gives a quiet state to measure from.
    drawer->timerCallback();
    window.paintPending();
    window.forgetRepaints();

    drawer->timerCallback();
    EXPECT_EQ (window.repaintRequests, 0);

    publishMeter (-33.0f, -40.0f, 1.0f);
    drawer->timerCallback();
    // An exact match and not a containment: a new level may repaint the meter's area, (489, 160)
    // in the drawer and 365 x 161 in size, and nothing beyond it.
    EXPECT_EQ (window.dirty.getBounds(), onPanel ({ 469, 106, 365, 161 }));
    window.forgetRepaints();

    setPlain ("gateDelayEnable", 1.0f);
    window.forgetRepaints(); // the lamp button repaints itself; the lamp area around it comes from the timer
    drawer->timerCallback();
    EXPECT_TRUE (window.dirty.containsRectangle (onPanel ({ 700, 334, 145, 56 })));
    // The meter has not changed, and its area ends at 267, well above the lamp area's top at 334,
    // so it must stay untouched.
    EXPECT_FALSE (window.dirty.intersectsRectangle (onPanel ({ 469, 106, 365, 161 })));
    window.forgetRepaints();

    setPlain ("gateDelayMix", 55.0f);
    window.forgetRepaints();
    drawer->timerCallback();
    // The strip from 493 to 513 runs across the echo row and encloses the value boxes, which reach
    // from 496 to 510.
    EXPECT_TRUE (window.dirty.containsRectangle (onPanel ({ 44, 493, 782, 20 })));
    window.forgetRepaints();

    // A routing into Dual Mono lays the row out again and repaints the whole drawer.
    setPlain ("gateDelayRouting", 2.0f);
    window.forgetRepaints();
    drawer->timerCallback();
    EXPECT_TRUE (window.dirty.containsRectangle (drawer->getLocalBounds()));
}

TEST_F (GateDrawerTest, TempoTextsAreCutAfterAWholeWord)
{
    const auto font = monoFont (9.5f, juce::Font::bold);
    // Leaves 2 units free at each side of the box.
    const auto room = GateLayout::valueBoxWidth - 4.0f;
    // Text that fits is returned as it is, neither cut nor squeezed.
    EXPECT_EQ (GatePainters::fitValueText ("350", font, room).text, "350");
    EXPECT_EQ (GatePainters::fitValueText ("350", font, room).horizontalScale, 1.0f);
    // An @ ends a word just as a space does, so the tempo goes and the time stays whole. In the
    // next case the cut falls at the space before N/A.
    EXPECT_EQ (GatePainters::fitValueText ("1/8 250ms@120", font, room).text, "1/8 250ms");
    EXPECT_EQ (GatePainters::fitValueText ("1/8 TEMPO N/A", font, room).text, "1/8 TEMPO");

    for (const auto* text : { "1/16T 83ms@120", "1/4D 750ms@90.5", "20000" })
    {
        const auto fitted = GatePainters::fitValueText (text, font, room);
        // What is left must be the beginning of the text. Abbreviating or dropping something from
        // the middle would show a different value.
        EXPECT_TRUE (juce::String (text).startsWith (fitted.text)) << text;
        // Measured after the horizontal squeeze, with a small allowance for floating-point
        // rounding.
        EXPECT_LE (font.getStringWidthFloat (fitted.text) * fitted.horizontalScale, room + 0.01f) << text;
    }
}

TEST_F (GateDrawerTest, WithoutTheRenderingEveryKnobAndValueIsPainted)
{
    // Empty artwork has no rendering, which makes the drawer paint the panel and the knobs itself.
    makeDrawer ({});
    ASSERT_FALSE (gate().hasRendering());
    setPlain ("gateDelayLink", 0.0f); // R TIME at full brightness, so its value text counts as bright
    for (const auto routing : { 0.0f, 2.0f })
    {
        setPlain ("gateDelayRouting", routing);
        drawer->timerCallback();

        for (const auto scale : { 0.5f, 1.0f, 2.0f })
        {
            SCOPED_TRACE (juce::String ("routing ") + juce::String (routing) + " at scale " + juce::String (scale));
            // Values are painted by the drawer and not by the knobs, so they are looked for in a
            // picture of the whole drawer. The pixels of the faces come from a picture of each
            // knob alone.
            const auto whole = drawer->createComponentSnapshot (drawer->getLocalBounds(), true, scale);
            for (auto* knob : gate().visibleKnobs())
            {
                SCOPED_TRACE (knob->captionLabel.getText());

                // The knob alone: a face fills the middle of its slider, with a bright pointer on it.
                const auto image = knob->createComponentSnapshot (knob->getLocalBounds(), true, scale);
                // From the drawer's coordinates to the knob's own, then to pixels: (33, 40) in a
                // knob 66 wide, which is (66, 80) at scale 2.
                const auto middle = (faceCentre (*knob) - knob->getPosition().toFloat()) * scale;
                constexpr float halfSquare = 15.0f; // well inside the face, whose radius is about 26
                const auto face = juce::Rectangle<float> (2.0f * halfSquare * scale, 2.0f * halfSquare * scale).withCentre (middle).toNearestInt();
                const auto pixels = countPixels (image, face);
                // Not one pixel of the square may be clear. At scale 1 that is 30 x 30 = 900 of
                // them.
                EXPECT_EQ (pixels.opaque, face.getWidth() * face.getHeight());
                EXPECT_GT (pixels.bright, 0);

                // Its value box under it, in the drawer.
                const auto valueTop = knob->getY() < 200 + panelOrigin.y ? 195 : (knob->getY() < 300 + panelOrigin.y ? 299 : 496);
                const auto box = (juce::Rectangle<float> ((float) knob->getBounds().getCentreX() - 28.0f, (float) (valueTop + panelOrigin.y), 56.0f, 14.0f) * scale).toNearestInt();
                // The inset of 2 units, never less than one pixel, keeps the edge of the box out
                // of the count, so bright pixels have to come from the text.
                EXPECT_GT (countPixels (whole, box.reduced (juce::jmax (1, juce::roundToInt (2.0f * scale)))).bright, 0) << "no value text";
            }
        }
    }
}

TEST_F (GateDrawerTest, KnobFacesTurnWithTheirValues)
{
    // The look keeps each knob's drawn face until the knob turns: a new value must show at once.
    for (const auto withRendering : { true, false })
    {
        SCOPED_TRACE (withRendering ? "rendering" : "painted panel");
        makeDrawer (withRendering ? GateArtwork::embedded() : GateArtwork {});
        // Taken after makeDrawer, as the knob belongs to the drawer of this pass.
        auto& knob = gate().knob ("HOLD");
        const auto snapshot = [&knob] { return knob.createComponentSnapshot (knob.getLocalBounds(), true, 2.0f); };
        // Expects images of equal size, which holds here since they are pictures of one knob at
        // one scale.
        const auto sameImages = [] (const juce::Image& a, const juce::Image& b)
        {
            for (int y = 0; y < a.getHeight(); ++y)
                for (int x = 0; x < a.getWidth(); ++x)
                    if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                        return false;
            return true;
        };

        setPlain ("gateHold", 0.0f);
        const auto atZero = snapshot();
        // Two pictures of the same value must agree first. Otherwise the difference found after
        // the change would prove nothing.
        EXPECT_TRUE (sameImages (atZero, snapshot()));
        setPlain ("gateHold", 400.0f);
        // No tick comes between the change and the picture, so the knob itself must notice that
        // its kept face is out of date.
        EXPECT_FALSE (sameImages (atZero, snapshot()));
        setPlain ("gateHold", 0.0f);
        // Back at the old value the face must be the old one to the pixel: it depends on the value
        // and not on how the knob got there.
        EXPECT_TRUE (sameImages (atZero, snapshot()));
    }
}

TEST_F (GateDrawerTest, PaintedPanelIsBuiltOnceAndTheSameEveryTime)
{
    makeDrawer ({});
    // Painting comes before the image is asked for, since it is a paint that is meant to build the
    // panel.
    drawer->createComponentSnapshot (drawer->getLocalBounds());
    const auto first = gate().fallbackImage();
    ASSERT_TRUE (first.isValid());
    drawer->createComponentSnapshot (drawer->getLocalBounds());
    // JUCE images compare by the pixel data they share, not by its contents, so an identical panel
    // drawn anew would still fail.
    EXPECT_TRUE (gate().fallbackImage() == first); // the same image object, not built again

    // A second drawer on the same processor builds its own panel. It can stay invisible, because a
    // snapshot paints it directly.
    GateDrawer other (processor, {});
    other.setBounds (drawer->getBounds());
    other.createComponentSnapshot (other.getLocalBounds());
    const auto second = GateDrawerTestAccess (other).fallbackImage();
    // Ends the test if the sizes differ, as the loop reads both images at the same positions.
    ASSERT_EQ (second.getBounds(), first.getBounds());
    const juce::Image::BitmapData a (first, juce::Image::BitmapData::readOnly), b (second, juce::Image::BitmapData::readOnly);
    // Looks at one pixel in 35. The strides of 7 and 5 keep the test quick and still spread the
    // samples over the whole panel.
    for (int y = 0; y < first.getHeight(); y += 7)
        for (int x = 0; x < first.getWidth(); x += 5)
            ASSERT_EQ (a.getPixelColour (x, y), b.getPixelColour (x, y)) << x << ", " << y;
}

TEST_F (GateDrawerTest, GateTabOpensTheDrawerAndCloseReturnsToTheSampler)
{
    openEditor();
    auto& editorDrawer = access().gateDrawer();
    access().selectDrawer ("GATE/DELAY");
    EXPECT_TRUE (editorDrawer.isVisible());
    EXPECT_EQ (access().selectedTab(), "GATE/DELAY");

    RepaintRecorder window (*editor);
    // The button's bounds are relative to the drawer and are used unconverted as window
    // coordinates. That relies on the editor being at its unscaled size with the drawer at its top
    // left corner.
    window.click (GateDrawerTestAccess (editorDrawer).closeButton().getBounds().getCentre().toFloat());
    EXPECT_FALSE (editorDrawer.isVisible());
    // Closing must also move the tab selection, so that the tabs do not go on naming a drawer that
    // is no longer shown.
    EXPECT_EQ (access().selectedTab(), "SAMPLER");
}
