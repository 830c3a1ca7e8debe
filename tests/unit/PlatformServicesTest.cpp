#include "VaultTestSupport.h"

#include "editor/ManualPage.h"
#include "platform/PlatformServices.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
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

        /** A second drive played in a folder: the mount lookup names it for paths inside it, and a rename
            between it and the rest fails as across file systems. */
        juce::File playedDrive, playedHomeDrive;

        juce::File playedMountOf (const juce::File& path)
        {
            return path == playedDrive || path.isAChildOf (playedDrive) ? playedDrive : playedHomeDrive;
        }

        int playedRename (const char* source, const char* target)
        {
            const auto from = juce::File (juce::CharPointer_UTF8 (source)).getParentDirectory();
            const auto to = juce::File (juce::CharPointer_UTF8 (target)).getParentDirectory();
            if (playedMountOf (from) != playedMountOf (to))
            {
                errno = EXDEV;
                return -1;
            }
            return ::rename (source, target);
        }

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

    // A capture on another drive goes to that drive's own trash: a rename into the home trash would fail.
    TEST_F (PlatformServices, TrashOnAnotherDriveIsThatDrivesOwnAndNeverACopy)
    {
        // The trash works on real paths, links resolved: so does the played drive.
        auto* real = ::realpath (folder.getFullPathName().toRawUTF8(), nullptr);
        ASSERT_NE (real, nullptr);
        playedHomeDrive = juce::File (juce::CharPointer_UTF8 (real));
        std::free (real);
        playedDrive = playedHomeDrive.getChildFile ("drive");
        const platform::TrashSteps steps { playedMountOf, playedRename };
        const auto user = juce::String ((juce::int64) ::getuid());
        const auto sharedTrash = playedDrive.getChildFile (".Trash");
        const auto ownTrash = playedDrive.getChildFile (".Trash-" + user);

        struct Case
        {
            const char* what;
            std::function<void()> prepare; // lays out the drive's top folder
            juce::File expectedTrash;      // empty: no trash can take it
        };
        const auto stickyFolder = [] (const juce::File& f, mode_t mode)
        {
            ASSERT_TRUE (f.createDirectory().wasOk());
            ASSERT_EQ (::chmod (f.getFullPathName().toRawUTF8(), mode), 0);
        };
        const auto elsewhere = folder.getChildFile ("elsewhere");
        const Case cases[] = {
            { "no .Trash", [] {}, ownTrash },
            { "a sticky .Trash", [&] { stickyFolder (sharedTrash, 01777); }, sharedTrash.getChildFile (user) },
            { ".Trash not sticky", [&] { stickyFolder (sharedTrash, 0777); }, ownTrash },
            { ".Trash a link to a sticky folder", [&]
              {
                  stickyFolder (elsewhere, 01777);
                  ASSERT_TRUE (elsewhere.createSymbolicLink (sharedTrash, true));
              },
              ownTrash },
            { ".Trash a file", [&] { ASSERT_TRUE (sharedTrash.replaceWithText ("x")); }, ownTrash },
            { ".Trash-<uid> a file", [&] { ASSERT_TRUE (ownTrash.replaceWithText ("x")); }, {} },
            { ".Trash-<uid> a link to a folder", [&]
              {
                  ASSERT_TRUE (elsewhere.createDirectory().wasOk());
                  ASSERT_TRUE (elsewhere.createSymbolicLink (ownTrash, true));
              },
              {} },
        };

        for (const auto& c : cases)
        {
            ASSERT_TRUE (playedDrive.createDirectory().wasOk());
            c.prepare();
            const auto file = playedDrive.getChildFile ("Music/Vell Vault/Captures/take 1.wav");
            ASSERT_TRUE (file.create().wasOk());
            ASSERT_TRUE (file.replaceWithText (c.what));

            const auto moved = platform::moveToTrash (file, steps);
            EXPECT_EQ (moved, c.expectedTrash != juce::File()) << c.what;
            EXPECT_FALSE (platform::getTrashFolder().exists()) << c.what; // never the home trash
            if (c.expectedTrash == juce::File())
            {
                EXPECT_EQ (file.loadFileAsString(), c.what) << c.what;
            }
            else
            {
                EXPECT_FALSE (file.exists()) << c.what;
                EXPECT_EQ (c.expectedTrash.getChildFile ("files/take 1.wav").loadFileAsString(), c.what) << c.what;
                juce::StringArray lines;
                lines.addLines (c.expectedTrash.getChildFile ("info/take 1.wav.trashinfo").loadFileAsString());
                EXPECT_EQ (lines[0], "[Trash Info]") << c.what;
                // Relative to the drive, so the desktop restores it wherever the drive is mounted.
                EXPECT_EQ (lines[1], "Path=Music/Vell%20Vault/Captures/take%201.wav") << c.what;
                EXPECT_TRUE (lines[2].startsWith ("DeletionDate=")) << c.what;
                struct stat info {};
                ASSERT_EQ (::lstat (c.expectedTrash.getFullPathName().toRawUTF8(), &info), 0);
                EXPECT_EQ (info.st_mode & 0777, 0700u) << c.what;
            }
            EXPECT_FALSE (elsewhere.getChildFile (user).exists() || elsewhere.getChildFile ("files").exists()) << c.what; // nothing through a link
            ASSERT_TRUE (playedDrive.deleteRecursively());
            elsewhere.deleteRecursively();
        }

        // A file on the home's own drive goes to the home trash, whatever the drive holds.
        const auto home = folder.getChildFile ("at home.wav");
        ASSERT_TRUE (home.replaceWithText ("home"));
        ASSERT_TRUE (platform::moveToTrash (home, steps));
        EXPECT_EQ (platform::getTrashFolder().getChildFile ("files/at home.wav").loadFileAsString(), "home");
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
