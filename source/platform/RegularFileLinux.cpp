/*
 * Opens a file by name once, judges it on the descriptor and reads it at a position kept in the
 * object. The constructor settles the access result and the size, and the later calls rely on
 * both: a refused file keeps size 0, so it acts as an exhausted stream. readRegularFile takes this
 * whole path in one call.
 */
#include "platform/PlatformServices.h"

#if JUCE_LINUX

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace tharnly::platform
{
    RegularFileInputStream::RegularFileInputStream (const juce::File& file)
    {
        // Non-blocking, so opening a FIFO with no writer returns at once instead of waiting for one.
        const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
        {
            // ENOTDIR means that a parent in the path is not a folder, so nothing can have that
            // name.
            access = (errno == ENOENT || errno == ENOTDIR) ? FileAccess::missing : FileAccess::failed;
            return;
        }

        // Checked on the descriptor: the name may have been swapped for something else since any earlier look.
        struct stat info {};
        const auto statted = ::fstat (fd, &info) == 0;
        if (! statted || ! S_ISREG (info.st_mode))
        {
            // The handle is still -1 here, so the destructor would not close this descriptor.
            access = statted ? FileAccess::notRegularFile : FileAccess::failed;
            ::close (fd);
            return;
        }

        handle = fd;
        size = (juce::int64) info.st_size;
        access = FileAccess::ok;
    }

    RegularFileInputStream::~RegularFileInputStream()
    {
        if (handle >= 0)
            ::close (handle);
    }

    int RegularFileInputStream::read (void* destBuffer, int maxBytesToRead)
    {
        if (handle < 0 || maxBytesToRead <= 0 || position >= size)
            return 0;

        auto* dest = static_cast<char*> (destBuffer);
        // With size 100, position 90 and a request for 64 bytes, wanted is 10.
        const auto wanted = (size_t) juce::jmin ((juce::int64) maxBytesToRead, size - position);
        size_t done = 0;
        while (done < wanted)
        {
            // A read may return fewer bytes than asked for, so each pass continues at position +
            // done.
            const auto got = ::pread (handle, dest + done, wanted - done, (off_t) (position + (juce::int64) done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
            {
                // The file ended early or failed: it ends here, so no reader loops waiting for the rest.
                size = position + (juce::int64) done;
                break;
            }
            done += (size_t) got;
        }

        position += (juce::int64) done;
        return (int) done;
    }

    bool RegularFileInputStream::setPosition (juce::int64 newPosition)
    {
        // With size 100, a jump to 150 stops at 100 and returns false, though the position has
        // moved.
        position = juce::jlimit ((juce::int64) 0, size, newPosition);
        return position == newPosition;
    }

    FileAccess readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& content)
    {
        content.reset();
        RegularFileInputStream stream (file);
        if (! stream.openedOk())
            return stream.getAccess();

        const auto size = stream.getTotalLength();
        // Checked before allocating; the int limit holds whatever maxBytes is, since read counts
        // in int.
        if (size > maxBytes || size > (juce::int64) std::numeric_limits<int>::max())
            return FileAccess::tooLarge;

        content.setSize ((size_t) size);
        const auto got = stream.read (content.getData(), (int) size);
        // Cuts off the tail that was not filled when the file shrank after opening.
        content.setSize ((size_t) got);
        return FileAccess::ok;
    }
} // namespace tharnly::platform

#endif
