#include "platform/PlatformServices.h"

#if JUCE_LINUX

#include <cerrno>
#include <csignal>
#include <cstdio> // renameat2
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace tharnly::platform
{
    namespace
    {
        /** Owner read and write only. */
        constexpr mode_t ownerOnlyFile = 0600;

        /** New captures and exports: readable by everyone, written by the owner, like any saved file. */
        constexpr mode_t ordinaryFile = 0644;

        /** Owner-only folders for the trash, as the freedesktop trash asks. */
        constexpr mode_t ownerOnlyFolder = 0700;

        /** How long a lock attempt sleeps between tries, in milliseconds. */
        constexpr int lockPollMilliseconds = 2;

        /** Names tried in the trash before giving up on a free one. */
        constexpr int maximumTrashNameAttempts = 10000;

        bool makeFolder (const juce::File& folder, mode_t mode)
        {
            if (folder.isDirectory())
                return true;
            if (! makeFolder (folder.getParentDirectory(), mode) && ! folder.getParentDirectory().isDirectory())
                return false;
            return ::mkdir (folder.getFullPathName().toRawUTF8(), mode) == 0 || folder.isDirectory();
        }

        juce::String localDeletionDate()
        {
            const auto now = std::time (nullptr);
            std::tm local {};
            localtime_r (&now, &local);
            char text[32] = {};
            std::strftime (text, sizeof (text), "%Y-%m-%dT%H:%M:%S", &local);
            return text;
        }

        /** Errors by which a file system or kernel says it lacks a way of moving, not that the move is refused. */
        bool isUnsupportedStep (int error) noexcept
        {
            return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EPERM;
        }

        bool writeWhole (int fd, const char* data, size_t size)
        {
            while (size > 0)
            {
                const auto written = ::write (fd, data, size);
                if (written < 0 && errno == EINTR)
                    continue;
                if (written <= 0)
                    return false;
                data += written;
                size -= (size_t) written;
            }
            return true;
        }

        /** A folder's real path, every link resolved; an empty File when it cannot be resolved. */
        juce::File realFolder (const juce::File& folder)
        {
            auto* resolved = ::realpath (folder.getFullPathName().toRawUTF8(), nullptr);
            if (resolved == nullptr)
                return {};
            const juce::File result { juce::String (juce::CharPointer_UTF8 (resolved)) };
            std::free (resolved);
            return result;
        }

        /** The folder itself, or its nearest parent that exists (a trash not made yet lies on its parent's drive). */
        juce::File nearestExistingFolder (juce::File folder)
        {
            while (! folder.isDirectory() && folder.getParentDirectory() != folder)
                folder = folder.getParentDirectory();
            return realFolder (folder);
        }

        /** The top of the file system that holds an existing folder: the last parent on the same device. */
        juce::File mountFolderOf (const juce::File& folder)
        {
            auto current = realFolder (folder);
            struct stat info {};
            if (current == juce::File() || ::stat (current.getFullPathName().toRawUTF8(), &info) != 0)
                return {};
            for (;;)
            {
                const auto parent = current.getParentDirectory();
                struct stat above {};
                if (parent == current || ::stat (parent.getFullPathName().toRawUTF8(), &above) != 0 || above.st_dev != info.st_dev)
                    return current;
                current = parent;
            }
        }

        /** A folder of the current user's that is not a link, made (owner only) when missing. */
        bool makeOwnFolder (const juce::File& folder)
        {
            const auto* path = folder.getFullPathName().toRawUTF8();
            if (::mkdir (path, ownerOnlyFolder) != 0 && errno != EEXIST)
                return false;
            struct stat info {};
            return ::lstat (path, &info) == 0 && S_ISDIR (info.st_mode) && info.st_uid == ::getuid();
        }

        /**
            Moves a file into a trash folder's files/ under a free name, with its .trashinfo in info/ naming
            the path it came from; false, with the file where it was, when the trash cannot take it.
        */
        bool trashInto (const juce::File& trash, const juce::File& file, const juce::String& originalPath, const TrashSteps& steps)
        {
            const auto filesFolder = trash.getChildFile ("files");
            const auto infoFolder = trash.getChildFile ("info");
            if (! makeFolder (filesFolder, ownerOnlyFolder) || ! makeFolder (infoFolder, ownerOnlyFolder))
                return false;

            const auto info = "[Trash Info]\nPath=" + percentEncodedPath (originalPath) + "\nDeletionDate=" + localDeletionDate() + "\n";
            const auto stem = file.getFileNameWithoutExtension();
            const auto extension = file.getFileExtension();

            for (int attempt = 1; attempt <= maximumTrashNameAttempts; ++attempt)
            {
                const auto name = attempt == 1 ? file.getFileName() : stem + "." + juce::String (attempt) + extension;
                const auto infoFile = infoFolder.getChildFile (name + ".trashinfo");
                const auto target = filesFolder.getChildFile (name);

                // The info file claims the name; another process moving a file of the same name takes the next.
                const auto fd = ::open (infoFile.getFullPathName().toRawUTF8(),
                                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                        ownerOnlyFile);
                if (fd < 0)
                {
                    if (errno == EEXIST)
                        continue;
                    return false;
                }

                const auto written = writeWhole (fd, info.toRawUTF8(), info.getNumBytesAsUTF8());
                const auto closed = ::close (fd) == 0;
                if (! written || ! closed || target.exists())
                {
                    infoFile.deleteFile();
                    if (written && closed)
                        continue;
                    return false;
                }

                // A rename keeps the file whole; across file systems it fails and the file stays where it was.
                if (steps.rename (file.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
                {
                    infoFile.deleteFile();
                    return false;
                }
                return true;
            }
            return false;
        }
    } // namespace

    //==============================================================================
    juce::File getUserMusicFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    }

    juce::File getTrashFolder()
    {
        if (const auto* dataHome = std::getenv ("XDG_DATA_HOME"); dataHome != nullptr && juce::File::isAbsolutePath (dataHome))
            return juce::File (juce::CharPointer_UTF8 (dataHome)).getChildFile ("Trash");
        return juce::File ("~/.local/share/Trash");
    }

    TrashSteps systemTrashSteps()
    {
        return { mountFolderOf, [] (const char* source, const char* target) { return ::rename (source, target); } };
    }

    bool moveToTrash (const juce::File& file)
    {
        return moveToTrash (file, systemTrashSteps());
    }

    bool moveToTrash (const juce::File& file, const TrashSteps& steps)
    {
        if (! file.exists())
            return false;

        const auto folder = realFolder (file.getParentDirectory());
        const auto mount = folder != juce::File() ? steps.mountFolderOf (folder) : juce::File();
        if (mount == juce::File())
            return false;

        // On the home's own file system the home trash takes it, and only that trash.
        const auto home = getTrashFolder();
        if (mount == steps.mountFolderOf (nearestExistingFolder (home)))
            return trashInto (home, file, file.getFullPathName(), steps);

        // Another drive: its own trash, so the move stays a rename. The path is kept relative to the
        // drive, so the desktop can restore it wherever the drive is mounted next time.
        const auto pathOnDrive = folder.getChildFile (file.getFileName()).getRelativePathFrom (mount);
        const auto user = juce::String ((juce::int64) ::getuid());
        const auto shared = mount.getChildFile (".Trash");
        struct stat info {};
        if (::lstat (shared.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode) && (info.st_mode & S_ISVTX) != 0)
        {
            const auto mine = shared.getChildFile (user);
            if (makeOwnFolder (mine) && trashInto (mine, file, pathOnDrive, steps))
                return true;
        }

        const auto own = mount.getChildFile (".Trash-" + user);
        return makeOwnFolder (own) && trashInto (own, file, pathOnDrive, steps);
    }

    bool createFileExclusively (const juce::File& file)
    {
        const auto fd = ::open (file.getFullPathName().toRawUTF8(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                ordinaryFile);
        if (fd < 0)
            return false;
        ::close (fd);
        return true;
    }

    MoveSteps systemMoveSteps()
    {
        return { [] (const char* source, const char* target) { return ::renameat2 (AT_FDCWD, source, AT_FDCWD, target, RENAME_NOREPLACE); },
                 [] (const char* source, const char* target) { return ::link (source, target); } };
    }

    bool moveFileWithoutReplacing (const juce::File& source, const juce::File& target)
    {
        return moveFileWithoutReplacing (source, target, systemMoveSteps());
    }

    bool moveFileWithoutReplacing (const juce::File& source, const juce::File& target, const MoveSteps& steps)
    {
        const auto* from = source.getFullPathName().toRawUTF8();
        const auto* to = target.getFullPathName().toRawUTF8();

        // A rename that refuses a taken name: one step, and nothing is ever replaced.
        if (steps.renameWithoutReplacing (from, to) == 0)
            return true;
        if (! isUnsupportedStep (errno))
            return false; // the name is taken (EEXIST), or the move itself is refused

        // A hard link also fails when the name is taken.
        if (steps.hardLink (from, to) == 0)
        {
            if (::unlink (from) == 0)
                return true;
            ::unlink (to);
            return false;
        }
        if (! isUnsupportedStep (errno))
            return false;

        // FAT, exFAT and some network mounts: the exclusive create claims the name (it fails when anything
        // has it, in any case on a case-insensitive drive), then the rename replaces only that empty file.
        if (! createFileExclusively (target))
            return false;
        if (::rename (from, to) != 0)
        {
            ::unlink (to);
            return false;
        }
        return true;
    }

    //==============================================================================
    bool launchDetached (const juce::StringArray& arguments)
    {
        if (arguments.isEmpty() || arguments[0].isEmpty())
            return false;

        // Everything the child needs is built before forking: only async-signal-safe calls follow.
        std::vector<std::string> storage;
        for (const auto& argument : arguments)
            storage.emplace_back (argument.toStdString());
        std::vector<char*> argv;
        for (auto& argument : storage)
            argv.push_back (argument.data());
        argv.push_back (nullptr);

        const auto child = ::fork();
        if (child < 0)
            return false;

        if (child == 0)
        {
            // The middle process exits at once, so the program is adopted by init and never left a zombie.
            ::setsid();
            const auto grandchild = ::fork();
            if (grandchild != 0)
                ::_exit (grandchild < 0 ? 1 : 0);

            const auto devNull = ::open ("/dev/null", O_RDWR);
            if (devNull >= 0)
            {
                ::dup2 (devNull, STDIN_FILENO);
                ::dup2 (devNull, STDOUT_FILENO);
                ::dup2 (devNull, STDERR_FILENO);
            }
            ::execvp (argv[0], argv.data());
            ::_exit (127);
        }

        int status = 0;
        while (::waitpid (child, &status, 0) < 0 && errno == EINTR)
        {
        }
        return WIFEXITED (status) && WEXITSTATUS (status) == 0;
    }

    juce::StringArray openFolderCommand (const juce::File& folder)
    {
        return { "xdg-open", folder.getFullPathName() };
    }

    juce::StringArray revealFileCommand (const juce::File& file)
    {
        // Linux file managers have no common way to select a file, so its folder is opened.
        return openFolderCommand (file.getParentDirectory());
    }

    bool openFolder (const juce::File& folder)
    {
        return folder.isDirectory() && launchDetached (openFolderCommand (folder));
    }

    bool revealFile (const juce::File& file)
    {
        return file.exists() && launchDetached (revealFileCommand (file));
    }

    juce::StringArray openWebPageCommand (const juce::URL& address)
    {
        // Only web addresses: anything else handed to xdg-open could open a local file or program.
        const auto text = address.toString (true);
        if (! (text.startsWithIgnoreCase ("https://") || text.startsWithIgnoreCase ("http://")))
            return {};
        return { "xdg-open", text };
    }

    bool openWebPage (const juce::URL& address)
    {
        const auto command = openWebPageCommand (address);
        return ! command.isEmpty() && launchDetached (command);
    }

    juce::StringArray openLocalPageCommand (const juce::File& page)
    {
        // Escaped, so a name with spaces, quotes or "$(...)" reaches the browser as the same path.
        if (! RegularFileInputStream (page).openedOk())
            return {};
        return { "xdg-open", fileDragUri (page) };
    }

    bool openLocalPage (const juce::File& page)
    {
        const auto command = openLocalPageCommand (page);
        return ! command.isEmpty() && launchDetached (command);
    }

    //==============================================================================
    UserLock::UserLock (const juce::String& name)
        : lockName (juce::File::createLegalFileName (name))
    {
    }

    UserLock::~UserLock()
    {
        exit();
    }

    juce::File UserLock::getLockFile (const juce::String& name)
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("QuellanPlugins")
            .getChildFile ("." + juce::File::createLegalFileName (name) + ".lock");
    }

    bool UserLock::enter (int timeoutMilliseconds)
    {
        busy = false;
        if (handle >= 0)
            return true;

        const auto file = getLockFile (lockName);
        if (! makeFolder (file.getParentDirectory(), ownerOnlyFolder))
            return false;

        // No link is followed and only the owner may read it; a file that is not ours is refused.
        const auto fd = ::open (file.getFullPathName().toRawUTF8(),
                                O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                                ownerOnlyFile);
        if (fd < 0)
            return false;

        struct stat info {};
        if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode) || info.st_uid != ::getuid())
        {
            ::close (fd);
            return false;
        }
        if ((info.st_mode & 0777) != ownerOnlyFile)
            ::fchmod (fd, ownerOnlyFile);

        // flock belongs to the open file, so two locks in one process also exclude each other.
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMilliseconds);
        for (;;)
        {
            if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
            {
                handle = fd;
                return true;
            }
            if (errno != EWOULDBLOCK && errno != EINTR)
                break;
            if (juce::Time::getMillisecondCounter() >= deadline)
            {
                busy = true;
                break;
            }
            juce::Thread::sleep (lockPollMilliseconds);
        }
        ::close (fd);
        return false;
    }

    void UserLock::exit()
    {
        if (handle < 0)
            return;
        ::flock (handle, LOCK_UN);
        ::close (handle);
        handle = -1;
    }
} // namespace tharnly::platform

#endif
