#pragma once

#include <juce_core/juce_core.h>

namespace tharnly::platform
{
    /** The user's music folder (not created). */
    juce::File getUserMusicFolder();

    /**
        What moving to the trash asks of the system, replaceable so that tests can play a second drive
        without mounting one.
    */
    struct TrashSteps
    {
        /** The folder a file system is mounted on, for an existing folder on it (its real path, no links). */
        juce::File (*mountFolderOf) (const juce::File& folder);
        /** rename (2): fails with EXDEV across file systems. Returns 0, or -1 with errno set. */
        int (*rename) (const char* source, const char* target);
    };

    /** The real system calls. */
    TrashSteps systemTrashSteps();

    /**
        Moves a file or folder to a trash the desktop can restore it from, writing its .trashinfo: the
        home trash for a file on the home's file system; for one on another drive, that drive's
        ".Trash/<uid>" when ".Trash" is a sticky folder and not a link, else its ".Trash-<uid>". Never
        copies: false, with the file where it was, when no trash on its own drive can take it.
    */
    bool moveToTrash (const juce::File& file);
    bool moveToTrash (const juce::File& file, const TrashSteps& steps);

    /** The home trash (it holds files/ and info/). */
    juce::File getTrashFolder();

    /** Creates a new empty file only if no file of that name exists; never opens an existing one. */
    bool createFileExclusively (const juce::File& file);

    /**
        The system calls a move without replacing tries first, replaceable so that tests can play a file
        system that lacks one. Each returns 0, or -1 with errno set, as the system call does.
    */
    struct MoveSteps
    {
        /** renameat2 with RENAME_NOREPLACE: missing on some network mounts and older kernels. */
        int (*renameWithoutReplacing) (const char* source, const char* target);
        /** A hard link: FAT and exFAT have none. */
        int (*hardLink) (const char* source, const char* target);
    };

    /** The real system calls. */
    MoveSteps systemMoveSteps();

    /**
        Moves a file to a new name only if nothing has that name; an existing file is never replaced.
        Uses a rename that refuses to replace, else a hard link and unlink, else (where the file
        system supports neither) claims the name with an exclusively created file and renames over it.
    */
    bool moveFileWithoutReplacing (const juce::File& source, const juce::File& target);
    bool moveFileWithoutReplacing (const juce::File& source, const juce::File& target, const MoveSteps& steps);

    /**
        Moves a file that exists but cannot be used out of the way, since it may hold what another program
        wrote: beside it, as "<name>.unreadable-<time>" ("-<n>" added after the first of the same second).
        Of such files only the newest keptAsides stay. False when it could not be moved.
    */
    bool setAsideUnreadableFile (const juce::File& file, int keptAsides);

    /** What opening or reading a file found. */
    enum class FileAccess
    {
        ok,
        missing,        // nothing of that name, or a link to nowhere
        notRegularFile, // a folder, FIFO, device or socket: never read
        tooLarge,
        failed          // no permission, or an error while reading
    };

    /**
        A file opened for reading only when it is a regular file. The check is made on the open
        descriptor, not on the name, and opening never waits: a FIFO or a device is refused, not read.
        Reads stop at the size the file had when it was opened.
    */
    class RegularFileInputStream : public juce::InputStream
    {
    public:
        explicit RegularFileInputStream (const juce::File& file);
        ~RegularFileInputStream() override;

        FileAccess getAccess() const noexcept { return access; }
        bool openedOk() const noexcept { return access == FileAccess::ok; }

        juce::int64 getTotalLength() override { return size; }
        bool isExhausted() override { return position >= size; }
        int read (void* destBuffer, int maxBytesToRead) override;
        juce::int64 getPosition() override { return position; }
        bool setPosition (juce::int64 newPosition) override;

    private:
        int handle = -1;
        juce::int64 size = 0, position = 0;
        FileAccess access = FileAccess::failed;

        JUCE_DECLARE_NON_COPYABLE (RegularFileInputStream)
    };

    /** Reads a whole regular file of at most maxBytes bytes into content (emptied first). */
    FileAccess readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& content);

    /** Starts a program with an argument vector, no shell in between, and does not wait for it. */
    bool launchDetached (const juce::StringArray& arguments);

    /** The argument vectors used to show a folder and to reveal a file in the desktop's file manager. */
    juce::StringArray openFolderCommand (const juce::File& folder);
    juce::StringArray revealFileCommand (const juce::File& file);

    /** Opens a folder in the desktop's file manager. */
    bool openFolder (const juce::File& folder);

    /** Shows the folder that holds a file. */
    bool revealFile (const juce::File& file);

    /** The argument vector that opens a web page in the default browser; empty for anything but http(s). */
    juce::StringArray openWebPageCommand (const juce::URL& address);

    /** Opens a web page in the default browser, without a shell in between. */
    bool openWebPage (const juce::URL& address);

    /** The argument vector that opens a local page (HTML) in the default browser, by its escaped "file://"
        URI; empty unless the page is a regular file. */
    juce::StringArray openLocalPageCommand (const juce::File& page);

    /** Opens a local page in the default browser, without a shell in between. */
    bool openLocalPage (const juce::File& page);

    /** A path with every byte of its UTF-8 form escaped as %XX, except letters, digits, "/-_.~". */
    juce::String percentEncodedPath (const juce::String& path);

    /**
        The "file://" URI of a file as a file drag hands it to the drop target (text/uri-list): escaped, so
        spaces, '%', '#', '+', line breaks and letters beyond ASCII reach the target as the same path.
    */
    juce::String fileDragUri (const juce::File& file);

    /**
        A lock shared by every process of the same user, kept in the user's own folders.

        The lock file is opened without following links and is readable only by its owner. Two
        objects of the same name exclude each other also inside one process.
    */
    class UserLock
    {
    public:
        explicit UserLock (const juce::String& name);
        ~UserLock();

        /** Tries to take the lock, waiting at most the given time; true when taken. */
        bool enter (int timeoutMilliseconds);
        void exit();
        bool isLocked() const noexcept { return handle >= 0; }

        /** The last enter failed only because another holder had the lock (not for want of a lock file). */
        bool wasBusy() const noexcept { return busy; }

        /** The file behind a lock of this name. */
        static juce::File getLockFile (const juce::String& name);

    private:
        juce::String lockName;
        int handle = -1;
        bool busy = false;

        JUCE_DECLARE_NON_COPYABLE (UserLock)
    };

    /** Holds a UserLock for a scope when it could be taken in time. */
    class ScopedUserLock
    {
    public:
        ScopedUserLock (UserLock& lockToUse, int timeoutMilliseconds)
            : lock (lockToUse), locked (lockToUse.enter (timeoutMilliseconds))
        {
        }

        ~ScopedUserLock()
        {
            if (locked)
                lock.exit();
        }

        bool isLocked() const noexcept { return locked; }

    private:
        UserLock& lock;
        bool locked;

        JUCE_DECLARE_NON_COPYABLE (ScopedUserLock)
    };
} // namespace tharnly::platform
