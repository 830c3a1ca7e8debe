// The briefing: its settings file (seen flags kept per user, shared by instances, never made worse), the
// paged overlay, and the editor that shows it until the user has paged through it or skipped it.

#include "EditorTestSupport.h"
#include "GateDrawerTestAccess.h"
#include "RepaintRecorder.h"
#include "platform/PlatformServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace tharnly;
using namespace tharnly::testing;

namespace
{
    juce::File settingsFile() { return makeBriefingSettingsOptions().getDefaultFile(); }

    /** A settings file as the maker's plug-ins write it, holding the given values. */
    juce::String settingsWith (std::initializer_list<std::pair<const char*, const char*>> values)
    {
        juce::XmlElement root ("PROPERTIES");
        for (const auto& [name, value] : values)
        {
            auto* element = root.createNewChildElement ("VALUE");
            element->setAttribute ("name", name);
            element->setAttribute ("val", value);
        }
        return root.toString();
    }

    void writeSettings (const juce::String& text)
    {
        ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (settingsFile().replaceWithText (text));
    }

    /** Everything in the settings folder but the settings file itself: a failed write leaves nothing behind. */
    juce::StringArray strayFiles()
    {
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator (settingsFile().getParentDirectory(), false, "*", juce::File::findFilesAndDirectories))
            if (entry.getFile() != settingsFile())
                names.add (entry.getFile().getFileName());
        return names;
    }

    /** A file's bytes (none for a missing file or a folder), as a string so that two empty ones compare
        equal without juce::MemoryBlock comparing two null pointers. */
    std::string bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes.isEmpty() ? std::string() : std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
    }

    juce::Point<float> centreOf (juce::Component& child, juce::Component& window)
    {
        return window.getLocalArea (&child, child.getLocalBounds()).getCentre().toFloat();
    }

    std::vector<CaseFileOverlay::Page> pagesNamed (std::initializer_list<const char*> titles)
    {
        std::vector<CaseFileOverlay::Page> pages;
        for (const auto* title : titles)
            pages.push_back ({ title, "Body of " + juce::String (title) });
        return pages;
    }

    bool isRoot() { return ::geteuid() == 0; }
} // namespace

//==============================================================================
class BriefingSettings : public VaultSandbox
{
};

TEST_F (BriefingSettings, SeenOnlyOnceMarkedAndOtherSettingsAreKept)
{
    const auto options = makeBriefingSettingsOptions();
    EXPECT_EQ (options.applicationName, "QuellanPlugins");
    EXPECT_EQ (options.filenameSuffix, ".settings");
    EXPECT_FALSE (options.commonToAllUsers);
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_EQ (settingsFile(), folder.getChildFile (".QuellanPlugins/QuellanPlugins.settings"));

    EXPECT_TRUE (isBriefingUnseen ("QLN-001"));

    // Another plug-in's settings, and a stored "0", which counts as unseen.
    writeSettings (settingsWith ({ { "windowSize", "640 480" }, { "seen_QLN-001", "0" }, { "seen_QLN-002", "1" } }));
    EXPECT_TRUE (isBriefingUnseen ("QLN-001"));
    EXPECT_FALSE (isBriefingUnseen ("QLN-002"));
    EXPECT_TRUE (isBriefingUnseen ("qln-002")); // keys keep their case

    ASSERT_TRUE (markBriefingSeen ("QLN-001"));
    EXPECT_FALSE (isBriefingUnseen ("QLN-001"));
    EXPECT_TRUE (isBriefingUnseen ("QLN-003"));

    const auto written = juce::parseXMLIfTagMatches (settingsFile(), "PROPERTIES");
    ASSERT_NE (written, nullptr);
    std::map<juce::String, juce::String> stored;
    for (auto* value : written->getChildWithTagNameIterator ("VALUE"))
        stored[value->getStringAttribute ("name")] = value->getStringAttribute ("val");
    EXPECT_EQ (stored, (std::map<juce::String, juce::String> { { "windowSize", "640 480" }, { "seen_QLN-001", "1" }, { "seen_QLN-002", "1" } }));
    EXPECT_TRUE (strayFiles().isEmpty()) << strayFiles().joinIntoString (", ");
}

TEST_F (BriefingSettings, UntrustworthyFilesReadAsUnseenAndAreNeverRewritten)
{
    struct Case
    {
        const char* what;
        std::function<void()> make;
        bool seenAlready; // the file holds the flag and can be read
    };

    const auto valid = settingsWith ({ { "other", "kept" } });
    const Case cases[] = {
        { "huge", [&]
          {
              writeSettings (valid);
              juce::FileOutputStream grow (settingsFile()); // appends: still a valid document, only far too large
              grow.writeRepeatedByte (' ', 5 * 1024 * 1024);
          },
          false },
        { "a folder in its place", [] { ASSERT_TRUE (settingsFile().createDirectory().wasOk()); }, false },
        { "read-only", [&]
          {
              writeSettings (valid);
              ASSERT_TRUE (settingsFile().setReadOnly (true));
          },
          false },
        { "read-only, flag already set", []
          {
              writeSettings (settingsWith ({ { "seen_QLN-001", "1" } }));
              ASSERT_TRUE (settingsFile().setReadOnly (true));
          },
          true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.make();
        const auto bytesBefore = bytesOf (settingsFile());
        const auto isFile = settingsFile().existsAsFile();

        EXPECT_EQ (isBriefingUnseen ("QLN-001"), ! c.seenAlready);
        EXPECT_FALSE (markBriefingSeen ("QLN-001"));
        EXPECT_EQ (isBriefingUnseen ("QLN-001"), ! c.seenAlready);
        EXPECT_EQ (settingsFile().existsAsFile(), isFile);
        EXPECT_TRUE (bytesOf (settingsFile()) == bytesBefore);
        EXPECT_TRUE (strayFiles().isEmpty()) << strayFiles().joinIntoString (", ");

        settingsFile().setReadOnly (false);
        settingsFile().deleteRecursively();
    }

    // An empty file holds nothing worth keeping: it reads as unseen and takes the flag.
    writeSettings ({});
    EXPECT_TRUE (isBriefingUnseen ("QLN-001"));
    EXPECT_TRUE (markBriefingSeen ("QLN-001"));
    EXPECT_FALSE (isBriefingUnseen ("QLN-001"));
}

TEST_F (BriefingSettings, AFileThatCannotBeReadIsLeftAlone)
{
    const auto held = settingsWith ({ { "seen_QLN-001", "1" }, { "other", "kept" } });
    const auto expectLeftAlone = [&]
    {
        EXPECT_TRUE (isBriefingUnseen ("QLN-001"));
        EXPECT_FALSE (markBriefingSeen ("QLN-001"));
        EXPECT_TRUE (isBriefingUnseen ("QLN-001"));
    };
    writeSettings (held);

    // A read refused as it is for want of rights (permission bits do not stop root, so the refusal is played).
    {
        setBriefingSettingsReader ([] (const juce::File&, juce::int64, juce::MemoryBlock&) { return platform::FileAccess::failed; });
        const juce::ScopeGuard restoreReader { [] { setBriefingSettingsReader (nullptr); } };
        expectLeftAlone();
    }
    EXPECT_EQ (settingsFile().loadFileAsString(), held);
    EXPECT_TRUE (strayFiles().isEmpty()) << strayFiles().joinIntoString (", ");

    // The same through the file's own permission bits, where they apply.
    if (! isRoot())
    {
        ASSERT_EQ (::chmod (settingsFile().getFullPathName().toRawUTF8(), 0200), 0); // writable, not readable
        expectLeftAlone();
        ::chmod (settingsFile().getFullPathName().toRawUTF8(), 0600);
        EXPECT_EQ (settingsFile().loadFileAsString(), held);
        EXPECT_TRUE (strayFiles().isEmpty()) << strayFiles().joinIntoString (", ");
    }
}

TEST_F (BriefingSettings, AWriteThatFailsLeavesTheOldFileWhole)
{
    const auto before = settingsWith ({ { "other", juce::String::repeatedString ("x", 300).toRawUTF8() } });
    writeSettings (before);
    {
        // Room for less than the new file: as on a full disk.
        ScopedFileSizeLimit limit (200);
        ASSERT_TRUE (limit.isActive());
        EXPECT_FALSE (markBriefingSeen ("QLN-001"));
    }
    EXPECT_EQ (settingsFile().loadFileAsString(), before);
    EXPECT_TRUE (strayFiles().isEmpty()) << strayFiles().joinIntoString (", ");
    EXPECT_TRUE (isBriefingUnseen ("QLN-001"));
}

TEST_F (BriefingSettings, InstancesMarkingAtOnceKeepEachOthersFlags)
{
    // The lock is the user's own, in the user's own folders.
    const auto lockFile = platform::UserLock::getLockFile ("QuellanPlugins.settings");
    EXPECT_TRUE (lockFile.isAChildOf (folder));

    // While another instance writes, marking does not wait: the mark is kept (this process already counts it
    // as seen) and written once the other lets go, however long that takes.
    writeSettings (settingsWith ({ { "other", "kept" } }));
    const auto before = bytesOf (settingsFile());
    {
        platform::UserLock other ("QuellanPlugins.settings");
        ASSERT_TRUE (other.enter (0));
        EXPECT_TRUE (markBriefingSeen ("QLN-001"));
        EXPECT_FALSE (isBriefingUnseen ("QLN-001"));
        EXPECT_TRUE (bytesOf (settingsFile()) == before);
    }
    waitForBriefingMarks();
    EXPECT_TRUE (lockFile.existsAsFile());
    EXPECT_EQ (juce::PropertiesFile (settingsFile(), makeBriefingSettingsOptions()).getValue ("seen_QLN-001"), "1");
    EXPECT_EQ (juce::PropertiesFile (settingsFile(), makeBriefingSettingsOptions()).getValue ("other"), "kept");

    // Four instances each marking their own cases at the same time: no flag is lost.
    constexpr int instances = 4, casesEach = 12;
    std::vector<std::thread> threads;
    std::atomic<int> failures { 0 };
    for (int t = 0; t < instances; ++t)
        threads.emplace_back ([t, &failures]
                              {
                                  for (int i = 0; i < casesEach; ++i)
                                      if (! markBriefingSeen ("CASE-" + juce::String (t) + "-" + juce::String (i)))
                                          ++failures;
                              });
    for (auto& thread : threads)
        thread.join();
    waitForBriefingMarks();

    // Every flag is in the file itself, whichever instance found the lock busy.
    EXPECT_EQ (failures.load(), 0);
    const juce::PropertiesFile written (settingsFile(), makeBriefingSettingsOptions());
    for (int t = 0; t < instances; ++t)
        for (int i = 0; i < casesEach; ++i)
            EXPECT_EQ (written.getValue ("seen_CASE-" + juce::String (t) + "-" + juce::String (i)), "1") << t << " " << i;
    EXPECT_EQ (written.getValue ("seen_QLN-001"), "1");
    EXPECT_EQ (written.getValue ("other"), "kept");
}

//==============================================================================
class CaseFileOverlayTest : public VaultSandbox
{
protected:
    /** An overlay in a parent, as the editor holds it. */
    void makeOverlay (const std::vector<CaseFileOverlay::Page>& pages, int width = 900, int height = 652)
    {
        overlay = std::make_unique<CaseFileOverlay> ("QLN-001", "THARNLY", pages);
        parent.setSize (width, height);
        parent.addAndMakeVisible (*overlay);
        overlay->setBounds (parent.getLocalBounds());
    }

    juce::Component parent;
    std::unique_ptr<CaseFileOverlay> overlay;
};

TEST_F (CaseFileOverlayTest, NextTurnsThePagesAndCloses)
{
    makeOverlay (pagesNamed ({ "ONE", "TWO", "THREE", "FOUR", "FIVE" }));
    RepaintRecorder window (parent);
    auto& next = overlay->getNextButton();
    EXPECT_EQ (next.getButtonText(), "NEXT  >");
    EXPECT_EQ (overlay->getSkipButton().getButtonText(), "SKIP BRIEFING");

    for (int page = 1; page < 5; ++page)
    {
        window.forgetRepaints();
        window.click (centreOf (next, window));
        EXPECT_EQ (overlay->getCurrentPage(), page);
        EXPECT_GT (window.repaintRequests, 0);
        EXPECT_TRUE (isBriefingUnseen ("QLN-001"));
    }
    EXPECT_EQ (next.getButtonText(), "CASE CLOSED");

    window.click (centreOf (next, window));
    EXPECT_FALSE (overlay->isVisible());
    EXPECT_EQ (overlay->getParentComponent(), nullptr);
    EXPECT_FALSE (isBriefingUnseen ("QLN-001"));
}

TEST_F (CaseFileOverlayTest, SkipClosesFromAnyPageAndASinglePageClosesOnNext)
{
    makeOverlay (pagesNamed ({ "ONE", "TWO", "THREE" }));
    overlay->onNext();
    {
        RepaintRecorder window (parent);
        window.click (centreOf (overlay->getSkipButton(), window));
    }
    EXPECT_FALSE (overlay->isVisible());
    EXPECT_EQ (overlay->getParentComponent(), nullptr);
    EXPECT_FALSE (isBriefingUnseen ("QLN-001"));

    settingsFile().deleteFile();
    makeOverlay (pagesNamed ({ "ONLY" }));
    EXPECT_EQ (overlay->getNextButton().getButtonText(), "NEXT  >");
    overlay->onNext();
    EXPECT_EQ (overlay->getParentComponent(), nullptr);
    EXPECT_FALSE (isBriefingUnseen ("QLN-001"));
}

TEST_F (CaseFileOverlayTest, CardAndButtonsFollowTheComponentSize)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> card, next, skip;
    };
    const Case cases[] = {
        { 900, 652, { 170, 126, 560, 400 }, { 600, 480, 116, 28 }, { 180, 480, 130, 28 } },
        { 500, 400, { 30, 30, 440, 340 }, { 340, 324, 116, 28 }, { 40, 324, 130, 28 } },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (CaseFileOverlay::cardBounds (c.width, c.height), c.card);
        makeOverlay (pagesNamed ({ "ONE" }), c.width, c.height);
        EXPECT_EQ (overlay->getNextButton().getBounds(), c.next);
        EXPECT_EQ (overlay->getSkipButton().getBounds(), c.skip);
    }

    // However small, and with no pages at all, it paints without complaint.
    EXPECT_TRUE (CaseFileOverlay::cardBounds (40, 20).isEmpty());
    for (const auto& pages : { pagesNamed ({ "ONE" }), pagesNamed ({}) })
        for (const auto& size : { juce::Point<int> (900, 652), juce::Point<int> (90, 70), juce::Point<int> (40, 20) })
        {
            makeOverlay (pages, size.x, size.y);
            const auto image = overlay->createComponentSnapshot (overlay->getLocalBounds());
            EXPECT_EQ (image.getWidth(), size.x);
        }
}

TEST_F (CaseFileOverlayTest, PaintsTheDimmedSurroundAndTheTiltedPaperCard)
{
    makeOverlay (briefing::makePages());
    const auto image = overlay->createComponentSnapshot (overlay->getLocalBounds());

    // Outside the card: the dimming over nothing. On the card, below the ruled area: the paper.
    const auto dimmed = image.getPixelAt (40, 600);
    EXPECT_EQ (dimmed.getAlpha(), 0xcc);
    EXPECT_LT (dimmed.getRed() + dimmed.getGreen() + dimmed.getBlue(), 16);
    const auto paper = image.getPixelAt (450, 470);
    EXPECT_GT (paper.getRed(), 0xb0);
    EXPECT_GT (paper.getRed(), paper.getBlue());
    // The header band across the card's top.
    EXPECT_LT (image.getPixelAt (300, 150).getRed(), 0x40);
    // The lit first page dot, the unlit second one.
    EXPECT_EQ (image.getPixelAt (422, 503).getARGB(), juce::Colour (0xffd09020).getARGB());
    EXPECT_EQ (image.getPixelAt (436, 503).getARGB(), juce::Colour (0xff9a8040).getARGB());
}

//==============================================================================
class Briefing : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        forgetBriefing();
        processor.apvts.state.setProperty ("guiScaleUI", 1.0, nullptr);
    }
};

TEST_F (Briefing, ShowsOnEveryOpenUntilSkippedOverEverythingButItsOwnButtons)
{
    openEditor();
    auto* overlay = access().briefing();
    ASSERT_NE (overlay, nullptr);
    EXPECT_TRUE (overlay->isVisible());
    EXPECT_EQ (overlay->getParentComponent(), &access().canvas());
    EXPECT_EQ (access().canvas().getChildren().getLast(), overlay); // above every control
    EXPECT_EQ (overlay->getBounds(), juce::Rectangle<int> (0, 0, 900, 652));
    EXPECT_EQ (overlay->getCaseId(), "QLN-001");
    EXPECT_EQ (overlay->getNumPages(), 5);

    // Closing the window part-way records nothing: the next editor starts again at the first page.
    overlay->onNext();
    overlay->onNext();
    openEditor();
    ASSERT_NE (access().briefing(), nullptr);
    EXPECT_EQ (access().briefing()->getCurrentPage(), 0);

    {
        RepaintRecorder window (*editor);
        // Clicks beside its buttons reach nothing beneath: a tab, a switch, the header's menu.
        window.click ({ 130.0f, 104.0f });
        window.click ({ 230.0f, 560.0f });
        window.click ({ 40.0f, 30.0f }, true);
        EXPECT_EQ (access().selectedTab(), "SAMPLER");
        EXPECT_EQ (plain ("gateNoiseSC"), 0.0f);

        window.click (centreOf (access().briefing()->getSkipButton(), window));
        EXPECT_FALSE (access().briefing()->isVisible());
        EXPECT_EQ (access().briefing()->getParentComponent(), nullptr);

        // With the briefing gone the panel answers again.
        window.click ({ 230.0f, 560.0f });
        EXPECT_EQ (plain ("gateNoiseSC"), 1.0f);
    }

    openEditor();
    EXPECT_EQ (access().briefing(), nullptr);
}

TEST_F (Briefing, PagingThroughInOneOfTwoOpenInstancesKeepsItAwayFromTheNext)
{
    openEditor();
    OrvexProcessor secondProcessor;
    OpenedEditor<> second (secondProcessor.createEditorIfNeeded());
    auto* secondBriefing = EditorTestAccess (dynamic_cast<OrvexEditor&> (*second)).briefing();
    ASSERT_NE (access().briefing(), nullptr);
    ASSERT_NE (secondBriefing, nullptr);

    {
        RepaintRecorder window (*editor);
        for (int click = 0; click < 5; ++click)
            window.click (centreOf (access().briefing()->getNextButton(), window));
    }
    EXPECT_FALSE (access().briefing()->isVisible());
    EXPECT_FALSE (isBriefingUnseen ("QLN-001"));

    // The other instance's briefing stays up until its user closes it; closing it again does no harm.
    EXPECT_TRUE (secondBriefing->isVisible());
    secondBriefing->onSkip();
    EXPECT_FALSE (isBriefingUnseen ("QLN-001"));

    OrvexProcessor thirdProcessor;
    OpenedEditor<> third (thirdProcessor.createEditorIfNeeded());
    EXPECT_EQ (EditorTestAccess (dynamic_cast<OrvexEditor&> (*third)).briefing(), nullptr);
}

TEST_F (Briefing, NamesTheDetectorChoiceAsTheGateDrawerListsIt)
{
    // "... set DETECTOR to <choice>." on the gate page must name an item the detector list really shows.
    const juce::String lead ("set DETECTOR to ");
    juce::StringArray named;
    for (const auto& [pageTitle, body] : briefing::makePages())
        if (body.contains (lead))
            named.add (body.fromFirstOccurrenceOf (lead, false, false).upToFirstOccurrenceOf (".", false, false));
    ASSERT_EQ (named.size(), 1);

    openEditor();
    auto& detectorBox = GateDrawerTestAccess (access().gateDrawer()).detectorBox();
    juce::StringArray listed;
    for (int i = 0; i < detectorBox.getNumItems(); ++i)
        listed.add (detectorBox.getItemText (i));
    EXPECT_TRUE (listed.contains (named[0])) << named[0] << " is not one of: " << listed.joinIntoString (", ");
}

TEST_F (Briefing, ASkipOverAGarbledSettingsFileIsRememberedAndTheFileKeptAside)
{
    const auto complete = settingsWith ({ { "windowSize", "640 480" }, { "seen_QLN-002", "1" } });
    struct Case
    {
        const char* what;
        juce::String text;
    };
    const Case cases[] = {
        { "truncated", complete.substring (0, complete.length() / 2) },
        { "cut inside its last value", complete.upToLastOccurrenceOf ("val=\"", true, false) },
        { "not a settings document", "<SOMETHING><VALUE name=\"seen_QLN-001\" val=\"1\"/></SOMETHING>" },
        { "binary noise", juce::String::repeatedString ("\x01\x7f garbage ", 100) },
    };

    const auto asides = [] { return settingsFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "QuellanPlugins.settings.unreadable-*"); };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeSettings (c.text);
        const auto garbled = bytesOf (settingsFile());

        // It reads as empty: the briefing shows, and a skip is written over it.
        openEditor();
        ASSERT_NE (access().briefing(), nullptr);
        {
            RepaintRecorder window (*editor);
            window.click (centreOf (access().briefing()->getSkipButton(), window));
        }
        openEditor();
        EXPECT_EQ (access().briefing(), nullptr);
        EXPECT_FALSE (isBriefingUnseen ("QLN-001"));

        // What the garbled file held is kept beside the new one, byte for byte.
        const auto keptAside = asides();
        EXPECT_TRUE (std::any_of (keptAside.begin(), keptAside.end(), [&] (const juce::File& f) { return bytesOf (f) == garbled; }));
        settingsFile().deleteFile();
    }
    // Only the newest few are kept.
    EXPECT_EQ (asides().size(), 3);
}
