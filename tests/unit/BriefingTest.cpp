// The briefing: its settings file (seen flags kept per user, shared by instances, never made worse), the
// paged overlay, and the editor that shows it until the user has paged through it or skipped it.

#include "EditorTestSupport.h"
#include "editor/BriefingSettings.h"
#include "platform/PlatformServices.h"

#include <gtest/gtest.h>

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

    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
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
        { "truncated", [] { writeSettings ("<?xml version=\"1.0\"?>\n<PROPERTIES>\n  <VALUE name=\"seen_QLN-001\" val=\"1\"/"); }, false },
        { "not a settings document", [] { writeSettings ("<SOMETHING><VALUE name=\"seen_QLN-001\" val=\"1\"/></SOMETHING>"); }, false },
        { "binary noise", [] { writeSettings (juce::String::repeatedString ("\x01\x7f garbage ", 100)); }, false },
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
    if (isRoot())
        GTEST_SKIP() << "permissions do not stop root from reading";

    writeSettings (settingsWith ({ { "seen_QLN-001", "1" }, { "other", "kept" } }));
    ASSERT_EQ (::chmod (settingsFile().getFullPathName().toRawUTF8(), 0200), 0); // writable, not readable
    EXPECT_TRUE (isBriefingUnseen ("QLN-001"));
    EXPECT_FALSE (markBriefingSeen ("QLN-001"));
    ::chmod (settingsFile().getFullPathName().toRawUTF8(), 0600);
    EXPECT_EQ (settingsFile().loadFileAsString(), settingsWith ({ { "seen_QLN-001", "1" }, { "other", "kept" } }));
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

    // While another instance writes, marking waits, then gives up without touching the file.
    writeSettings (settingsWith ({ { "other", "kept" } }));
    {
        platform::UserLock other ("QuellanPlugins.settings");
        ASSERT_TRUE (other.enter (0));
        EXPECT_FALSE (markBriefingSeen ("QLN-001"));
        EXPECT_TRUE (isBriefingUnseen ("QLN-001"));
    }
    EXPECT_TRUE (lockFile.existsAsFile());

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

    EXPECT_EQ (failures.load(), 0);
    for (int t = 0; t < instances; ++t)
        for (int i = 0; i < casesEach; ++i)
            EXPECT_FALSE (isBriefingUnseen ("CASE-" + juce::String (t) + "-" + juce::String (i))) << t << " " << i;
    EXPECT_TRUE (isBriefingUnseen ("QLN-001"));
    EXPECT_EQ (juce::PropertiesFile (settingsFile(), makeBriefingSettingsOptions()).getValue ("other"), "kept");
}
