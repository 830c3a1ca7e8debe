#include "VaultTestSupport.h"

#include "editor/ManualPage.h"
#include "platform/PlatformServices.h"

#include <cerrno>
#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace tharnly::testing
{
    namespace
    {
        /** A step of a move that the file system lacks: it fails with the given error. */
        template <int error>
        int lacking (const char*, const char*)
        {
            errno = error;
            return -1;
        }

        int stepCalls = 0;

        /** Counts the calls, then fails as a refused move (not a lacking one) does. */
        int countedRefusal (const char*, const char*)
        {
            ++stepCalls;
            errno = EACCES;
            return -1;
        }
    } // namespace

    using PlatformServices = VaultSandbox;

    TEST_F (PlatformServices, MusicFolderFollowsHome)
    {
        EXPECT_EQ (platform::getUserMusicFolder(), folder.getChildFile ("Music"));
    }

    TEST_F (PlatformServices, TrashKeepsWhatTheDesktopNeedsToRestore)
    {
        const auto dir = folder.getChildFile ("docs");
        ASSERT_TRUE (dir.createDirectory().wasOk());
        const auto trash = platform::getTrashFolder();
        ASSERT_TRUE (trash.isAChildOf (folder));

        const auto name = juce::String ("my take 100%.wav");
        for (int round = 0; round < 2; ++round)
        {
            const auto file = dir.getChildFile (name);
            ASSERT_TRUE (file.replaceWithText ("round " + juce::String (round)));
            ASSERT_TRUE (platform::moveToTrash (file));
            EXPECT_FALSE (file.exists());
        }

        const auto trashed = trash.getChildFile ("files").findChildFiles (juce::File::findFiles, false, "*");
        const auto infos = trash.getChildFile ("info").findChildFiles (juce::File::findFiles, false, "*.trashinfo");
        ASSERT_EQ (trashed.size(), 2);
        ASSERT_EQ (infos.size(), 2);
        for (const auto& trashedFile : trashed)
        {
            const auto info = trash.getChildFile ("info").getChildFile (trashedFile.getFileName() + ".trashinfo");
            ASSERT_TRUE (info.existsAsFile()) << trashedFile.getFileName();
            juce::StringArray lines;
            lines.addLines (info.loadFileAsString());
            EXPECT_EQ (lines[0], "[Trash Info]");
            ASSERT_TRUE (lines[1].startsWith ("Path="));
            EXPECT_EQ (juce::URL::removeEscapeChars (lines[1].fromFirstOccurrenceOf ("=", false, false)), dir.getChildFile (name).getFullPathName());
            EXPECT_FALSE (lines[1].containsChar (' '));
            EXPECT_TRUE (lines[2].startsWith ("DeletionDate="));
            EXPECT_EQ (lines[2].length(), juce::String ("DeletionDate=2026-01-05T07:08:09").length());
        }

        EXPECT_FALSE (platform::moveToTrash (dir.getChildFile ("not there.wav")));
    }

    // FAT and exFAT drives have no hard links, and some network mounts no rename that refuses to replace:
    // each missing step falls through to the next, and no step ever replaces a file.
    TEST_F (PlatformServices, MoveFallsBackWhereTheFileSystemLacksAStepAndNeverReplaces)
    {
        const auto real = platform::systemMoveSteps();
        struct Case
        {
            const char* what;
            platform::MoveSteps steps;
        };
        const Case cases[] = {
            { "every step available", real },
            { "no rename without replacing (EINVAL)", { lacking<EINVAL>, real.hardLink } },
            { "no renameat2 (ENOSYS)", { lacking<ENOSYS>, real.hardLink } },
            { "no hard links (EPERM), as on FAT", { lacking<EINVAL>, lacking<EPERM> } },
            { "neither step (ENOSYS)", { lacking<ENOSYS>, lacking<ENOSYS> } },
            { "neither step (EOPNOTSUPP)", { lacking<EOPNOTSUPP>, lacking<EOPNOTSUPP> } },
        };

        const auto dir = folder.getChildFile ("moves");
        ASSERT_TRUE (dir.createDirectory().wasOk());
        const auto taken = dir.getChildFile ("taken.wav");
        ASSERT_TRUE (taken.replaceWithText ("someone else's"));

        for (const auto& c : cases)
        {
            const auto source = dir.getChildFile ("take.wav");
            ASSERT_TRUE (source.replaceWithText (c.what));

            EXPECT_FALSE (platform::moveFileWithoutReplacing (source, taken, c.steps)) << c.what;
            EXPECT_EQ (taken.loadFileAsString(), "someone else's") << c.what;
            EXPECT_EQ (source.loadFileAsString(), c.what) << c.what;

            const auto target = dir.getChildFile ("renamed.wav");
            ASSERT_TRUE (platform::moveFileWithoutReplacing (source, target, c.steps)) << c.what;
            EXPECT_FALSE (source.exists()) << c.what;
            EXPECT_EQ (target.loadFileAsString(), c.what) << c.what;
            ASSERT_TRUE (target.deleteFile());
            EXPECT_EQ (dir.findChildFiles (juce::File::findFiles, false, "*").size(), 1) << c.what;
        }

        // A move the file system refuses outright (not one it lacks) tries nothing else.
        const auto source = dir.getChildFile ("take.wav");
        ASSERT_TRUE (source.replaceWithText ("refused"));
        stepCalls = 0;
        EXPECT_FALSE (platform::moveFileWithoutReplacing (source, dir.getChildFile ("free.wav"), { countedRefusal, countedRefusal }));
        EXPECT_EQ (stepCalls, 1);
        EXPECT_FALSE (dir.getChildFile ("free.wav").exists());
        EXPECT_EQ (source.loadFileAsString(), "refused");
    }

    TEST_F (PlatformServices, UserLockIsPrivateExclusiveAndFollowsNoLinks)
    {
        const auto lockFile = platform::UserLock::getLockFile ("TestLock");
        ASSERT_TRUE (lockFile.isAChildOf (folder));

        platform::UserLock first ("TestLock");
        platform::UserLock second ("TestLock");
        ASSERT_TRUE (first.enter (0));
        EXPECT_FALSE (second.enter (20)); // the same process, still excluded
        struct stat info {};
        ASSERT_EQ (::stat (lockFile.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 0777, 0600u);
        first.exit();
        EXPECT_TRUE (second.enter (0));
        second.exit();

        // A link planted at the lock's place is refused and its target never created.
        const auto linked = platform::UserLock::getLockFile ("Planted");
        const auto target = folder.getChildFile ("target-of-link");
        ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), linked.getFullPathName().toRawUTF8()), 0);
        platform::UserLock planted ("Planted");
        EXPECT_FALSE (planted.enter (0));
        EXPECT_FALSE (target.exists());
    }

    TEST_F (PlatformServices, ProgramsStartWithAnArgumentVectorNeverAShell)
    {
        // Run from the sandbox, so a shell, had one been used, would have made its files here.
        const auto previousDirectory = juce::File::getCurrentWorkingDirectory();
        ASSERT_TRUE (folder.setAsCurrentWorkingDirectory());
        const auto hostile = folder.getChildFile ("odd $(touch ran-1) `touch ran-2` \"q\" 'x'");

        const auto command = platform::openFolderCommand (hostile);
        ASSERT_EQ (command.size(), 2);
        EXPECT_EQ (command[0], "xdg-open");
        EXPECT_EQ (command[1], hostile.getFullPathName());
        EXPECT_EQ (platform::revealFileCommand (hostile.getChildFile ("a.wav"))[1], hostile.getFullPathName());

        // touch makes exactly the file named by its one argument; a shell would have run the commands.
        ASSERT_TRUE (platform::launchDetached ({ "touch", hostile.getFullPathName() }));
        for (int i = 0; i < 1000 && ! hostile.exists(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        EXPECT_TRUE (hostile.existsAsFile());
        EXPECT_FALSE (folder.getChildFile ("ran-1").exists());
        EXPECT_FALSE (folder.getChildFile ("ran-2").exists());

        EXPECT_TRUE (previousDirectory.setAsCurrentWorkingDirectory());
        EXPECT_FALSE (platform::launchDetached ({}));
        EXPECT_FALSE (platform::openFolder (folder.getChildFile ("missing")));
    }

    TEST_F (PlatformServices, TheManualOpensFromItsBundleByAnEscapedFileUriUnlessTheBuildNamesAnAddress)
    {
        // An installed bundle in a folder whose name a shell would run and a URI would misread.
        const auto bundle = folder.getChildFile ("odd $(touch ran) \"q\" #1 100% 'x'").getChildFile ("Tharnly.vst3");
        const auto module = bundle.getChildFile ("Contents/x86_64-linux/Tharnly.so");
        const auto page = manual::pageInBundle (module);
        EXPECT_EQ (page, bundle.getChildFile ("Contents/Resources/manual/index.html"));

        // No page in the bundle, or a folder in its place: nothing to open.
        EXPECT_TRUE (manual::openCommand ({}, module).isEmpty());
        ASSERT_TRUE (page.createDirectory().wasOk());
        EXPECT_TRUE (manual::openCommand ({}, module).isEmpty());
        ASSERT_TRUE (page.deleteRecursively());
        ASSERT_TRUE (page.replaceWithText ("<html></html>"));

        const auto command = manual::openCommand ({}, module);
        ASSERT_EQ (command.size(), 2);
        EXPECT_EQ (command[0], "xdg-open");
        EXPECT_TRUE (command[1].startsWith ("file:///"));
        EXPECT_FALSE (command[1].containsAnyOf (" $()`\"'#"));
        EXPECT_EQ (juce::URL::removeEscapeChars (command[1].fromFirstOccurrenceOf ("file://", false, false)), page.getFullPathName());

        // The build's web address wins over the page; an address that is not a web page opens nothing.
        EXPECT_EQ (manual::openCommand ("https://example.org/tharnly/manual", module), juce::StringArray ({ "xdg-open", "https://example.org/tharnly/manual" }));
        EXPECT_TRUE (manual::openCommand ("file:///etc/passwd", module).isEmpty());
    }
} // namespace tharnly::testing
