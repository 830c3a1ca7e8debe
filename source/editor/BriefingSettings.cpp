#include "editor/BriefingSettings.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace tharnly
{
    namespace
    {
        /** A settings file larger than this is not a settings file: it is neither read nor rewritten. */
        constexpr juce::int64 largestSettingsFile = 4 * 1024 * 1024;

        /** Garbled settings files kept beside the new one, newest first, for recovery by hand. */
        constexpr int keptUnreadableSettingsFiles = 3;

        /** How long the marking thread waits for the lock at a time before it looks whether it should stop. */
        constexpr int markLockSliceMs = 50;

        /** How long a mark still kept when the plug-in is unloaded may wait for the lock, so unloading never hangs. */
        constexpr int lastMarkLockWaitMs = 2000;

        const juce::String settingsLockName { "QuellanPlugins.settings" };

        std::atomic<SettingsFileReader> settingsReader { &platform::readRegularFile };

        juce::String seenKey (const juce::String& caseId)
        {
            return "seen_" + caseId;
        }

        /** No write permission for anyone: the user froze the file, even where the system would let us write. */
        bool isMarkedReadOnly (const juce::File& file)
        {
            struct stat info {};
            if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
                return false;
            return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
        }

        /** What a settings file holds, as far as it can be used. */
        struct LoadedSettings
        {
            std::unique_ptr<juce::PropertiesFile> settings; // null: nothing usable
            bool garbled = false; // readable, but no settings document: set it aside before writing
        };

        /** Empty settings for a missing or empty file; nothing for a file that is there but cannot be trusted
            or read, and nothing but the garbled flag for one that can be read but does not parse. The options
            are copied without the save delay: nothing is saved by a timer. */
        LoadedSettings loadSettings (const juce::File& file, juce::PropertiesFile::Options options)
        {
            options.millisecondsBeforeSaving = -1;

            // Read first through the regular-file reader: a FIFO or device is never opened by JUCE's reader, and
            // a file that cannot be read is told apart from one that does not parse.
            juce::MemoryBlock content;
            const auto access = settingsReader.load() (file, largestSettingsFile, content);
            if (access == platform::FileAccess::missing)
                return { std::make_unique<juce::PropertiesFile> (file, options) };
            if (access != platform::FileAccess::ok)
                return {};

            auto settings = std::make_unique<juce::PropertiesFile> (file, options);
            if (settings->isValidFile() || content.isEmpty())
                return { std::move (settings) };
            return { nullptr, true };
        }

        /** The document JUCE's properties files hold: one VALUE per key, a value that is XML kept as XML. */
        juce::XmlElement documentOf (const juce::StringPairArray& values)
        {
            juce::XmlElement document ("PROPERTIES");
            for (int i = 0; i < values.size(); ++i)
            {
                auto* element = document.createNewChildElement ("VALUE");
                element->setAttribute ("name", values.getAllKeys()[i]);
                if (auto asXml = juce::parseXML (values.getAllValues()[i]))
                    element->addChildElement (asXml.release());
                else
                    element->setAttribute ("val", values.getAllValues()[i]);
            }
            return document;
        }

        /** Writes a temporary file beside the target and renames it over the target only once it holds the
            whole text, so a reader never sees half a file and a full disk leaves the old one as it was.
            (JUCE's own properties writer misses a short write and would rename a truncated file into place.)
            A garbled target is first moved aside under a name of its own. */
        bool replaceWhole (const juce::File& target, const juce::String& text, bool setTargetAside)
        {
            if (! target.getParentDirectory().createDirectory().wasOk())
                return false;

            juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
            const auto size = text.getNumBytesAsUTF8();
            {
                juce::FileOutputStream stream (temporary.getFile());
                if (! stream.openedOk() || ! stream.write (text.toRawUTF8(), size))
                    return false;
                stream.flush();
                if (stream.getStatus().failed())
                    return false;
            }
            if (temporary.getFile().getSize() != (juce::int64) size)
                return false;
            if (setTargetAside && ! platform::setAsideUnreadableFile (target, keptUnreadableSettingsFiles))
                return false;
            return temporary.overwriteTargetFileWithTemporary();
        }

        /** Sets the flags under these keys to true in the file; the caller holds the settings lock. */
        bool writeMarks (const juce::File& file, const juce::StringArray& keys)
        {
            if (file.exists() && (! file.hasWriteAccess() || isMarkedReadOnly (file)))
                return false;

            const auto loaded = loadSettings (file, makeBriefingSettingsOptions());
            if (loaded.settings == nullptr && ! loaded.garbled)
                return false;

            // The settings object itself is never saved: JUCE's writer would be used.
            juce::StringPairArray values;
            if (loaded.settings != nullptr)
                values = loaded.settings->getAllProperties();
            for (const auto& key : keys)
                values.set (key, "1");
            return replaceWhole (file, documentOf (values).toString(), loaded.garbled);
        }

        /**
            Marks that found the settings lock busy. The message thread never waits for another instance, so
            these are handed to a thread of their own, which waits for the lock as long as it takes and then
            writes them all; until then this process counts them as seen.
        */
        class PendingMarks : private juce::Thread,
                             private juce::DeletedAtShutdown
        {
        public:
            PendingMarks()
                : juce::Thread ("Briefing marks")
            {
            }

            ~PendingMarks() override
            {
                signalThreadShouldExit();
                wake.signal();
                stopThread (-1); // it looks at the exit flag at least every lock slice

                // One last try for what is still kept, bounded so that unloading the plug-in never hangs.
                const auto left = takeSnapshot();
                if (! left.empty())
                {
                    platform::UserLock lock (settingsLockName);
                    const platform::ScopedUserLock scopedLock (lock, lastMarkLockWaitMs);
                    if (scopedLock.isLocked())
                        write (left);
                }
                {
                    const std::lock_guard<std::mutex> guard (mutex);
                    marks.clear();
                }
                written.notify_all();
                clearSingletonInstance();
            }

            void add (const juce::File& file, const juce::String& key)
            {
                {
                    const std::lock_guard<std::mutex> guard (mutex);
                    marks.push_back ({ file, key });
                }
                startThread();
                wake.signal();
            }

            bool contains (const juce::File& file, const juce::String& key)
            {
                const std::lock_guard<std::mutex> guard (mutex);
                return std::any_of (marks.begin(), marks.end(), [&] (const Mark& mark) { return mark.file == file && mark.key == key; });
            }

            void waitUntilWritten()
            {
                std::unique_lock<std::mutex> guard (mutex);
                written.wait (guard, [this] { return marks.empty(); });
            }

            JUCE_DECLARE_SINGLETON (PendingMarks, false)

        private:
            struct Mark
            {
                juce::File file;
                juce::String key;
            };

            void run() override
            {
                while (! threadShouldExit())
                {
                    writePending();
                    wake.wait (-1);
                }
            }

            std::vector<Mark> takeSnapshot()
            {
                const std::lock_guard<std::mutex> guard (mutex);
                return marks;
            }

            void writePending()
            {
                for (auto pending = takeSnapshot(); ! pending.empty(); pending = takeSnapshot())
                {
                    // No deadline: a busy lock is only ever held for one short write.
                    platform::UserLock lock (settingsLockName);
                    while (! lock.enter (markLockSliceMs))
                    {
                        if (threadShouldExit())
                            return;
                        if (! lock.wasBusy())
                            break; // no lock can be had at all: the marks cannot be written
                    }
                    if (lock.isLocked())
                        write (pending);
                    lock.exit();

                    // Written or not, these are done with: a write that fails for any other reason than a busy
                    // lock is not retried, as when marking writes directly.
                    const std::lock_guard<std::mutex> guard (mutex);
                    marks.erase (marks.begin(), marks.begin() + (std::ptrdiff_t) pending.size());
                    written.notify_all();
                }
            }

            /** Each file's keys in one write; the caller holds the lock. */
            static void write (const std::vector<Mark>& pending)
            {
                std::map<juce::String, juce::StringArray> keysByFile;
                for (const auto& mark : pending)
                    keysByFile[mark.file.getFullPathName()].add (mark.key);
                for (const auto& [path, keys] : keysByFile)
                    writeMarks (juce::File (path), keys);
            }

            std::mutex mutex;
            std::condition_variable written;
            std::vector<Mark> marks; // in the order they came: new ones are only ever appended
            juce::WaitableEvent wake;
        };

        JUCE_IMPLEMENT_SINGLETON (PendingMarks)
    } // namespace

    juce::PropertiesFile::Options makeBriefingSettingsOptions()
    {
        constexpr int saveDelayMs = 3000;

        juce::PropertiesFile::Options options;
        options.applicationName = "QuellanPlugins";
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        options.folderName = {};
        options.commonToAllUsers = false;
        options.ignoreCaseOfKeyNames = false;
        options.doNotSave = false;
        options.millisecondsBeforeSaving = saveDelayMs;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.processLock = nullptr;
        return options;
    }

    bool isBriefingUnseen (const juce::String& caseId)
    {
        const auto userOptions = makeBriefingSettingsOptions();
        auto commonOptions = userOptions;
        commonOptions.commonToAllUsers = true;

        const auto key = seenKey (caseId);
        if (auto* pending = PendingMarks::getInstanceWithoutCreating())
            if (pending->contains (userOptions.getDefaultFile(), key))
                return false;

        for (const auto& options : { userOptions, commonOptions })
        {
            // A file that cannot be trusted counts as empty, so the next one is asked.
            const auto loaded = loadSettings (options.getDefaultFile(), options);
            if (loaded.settings != nullptr && loaded.settings->containsKey (key))
                return ! loaded.settings->getBoolValue (key, false);
        }
        return true;
    }

    bool markBriefingSeen (const juce::String& caseId)
    {
        const auto file = makeBriefingSettingsOptions().getDefaultFile();
        const auto key = seenKey (caseId);

        // Every instance of every plug-in sharing the file re-reads and replaces it under this lock, so none
        // loses another's flags. Taken without waiting: while another holds it, the mark is kept for later.
        platform::UserLock lock (settingsLockName);
        const platform::ScopedUserLock scopedLock (lock, 0);
        if (scopedLock.isLocked())
            return writeMarks (file, { key });
        if (! lock.wasBusy())
            return false;

        PendingMarks::getInstance()->add (file, key);
        return true;
    }

    void waitForBriefingMarks()
    {
        if (auto* pending = PendingMarks::getInstanceWithoutCreating())
            pending->waitUntilWritten();
    }

    void setBriefingSettingsReader (SettingsFileReader reader)
    {
        settingsReader = reader != nullptr ? reader : &platform::readRegularFile;
    }
} // namespace tharnly
