#include "editor/BriefingSettings.h"

#include "platform/PlatformServices.h"

#include <memory>
#include <sys/stat.h>

namespace tharnly
{
    namespace
    {
        /** A settings file larger than this is not a settings file: it is neither read nor rewritten. */
        constexpr juce::int64 largestSettingsFile = 4 * 1024 * 1024;

        /** How long marking waits for another instance that is writing the file. */
        constexpr int settingsLockTimeoutMs = 500;

        const juce::String settingsLockName { "QuellanPlugins.settings" };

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

        /** The settings a file holds: empty ones for a missing or empty file, null for a file that is there
            but cannot be trusted. The options are copied without the save delay: nothing is saved by a timer. */
        std::unique_ptr<juce::PropertiesFile> loadSettings (const juce::File& file, juce::PropertiesFile::Options options)
        {
            options.millisecondsBeforeSaving = -1;

            if (! file.exists())
                return std::make_unique<juce::PropertiesFile> (file, options);

            if (! file.existsAsFile() || file.getSize() > largestSettingsFile)
                return nullptr;

            const auto wasEmpty = file.getSize() == 0;
            auto settings = std::make_unique<juce::PropertiesFile> (file, options);
            if (! settings->isValidFile() && ! wasEmpty)
                return nullptr;
            return settings;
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
            (JUCE's own properties writer misses a short write and would rename a truncated file into place.) */
        bool replaceWhole (const juce::File& target, const juce::String& text)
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
            return temporary.getFile().getSize() == (juce::int64) size && temporary.overwriteTargetFileWithTemporary();
        }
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
        for (const auto& options : { userOptions, commonOptions })
        {
            // A file that cannot be trusted counts as empty, so the next one is asked.
            const auto settings = loadSettings (options.getDefaultFile(), options);
            if (settings != nullptr && settings->containsKey (key))
                return ! settings->getBoolValue (key, false);
        }
        return true;
    }

    bool markBriefingSeen (const juce::String& caseId)
    {
        const auto options = makeBriefingSettingsOptions();
        const auto file = options.getDefaultFile();

        // Every instance of every plug-in sharing the file re-reads and replaces it under this lock, so
        // none loses another's flags.
        platform::UserLock lock (settingsLockName);
        const platform::ScopedUserLock scopedLock (lock, settingsLockTimeoutMs);
        if (! scopedLock.isLocked())
            return false;

        if (file.exists() && (! file.hasWriteAccess() || isMarkedReadOnly (file)))
            return false;

        auto settings = loadSettings (file, options);
        if (settings == nullptr)
            return false;

        // The settings object itself is never saved: JUCE's writer would be used.
        auto values = settings->getAllProperties();
        values.set (seenKey (caseId), "1");
        return replaceWhole (file, documentOf (values).toString());
    }
} // namespace tharnly
