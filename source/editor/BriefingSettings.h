#pragma once

#include "platform/PlatformServices.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tharnly
{
    /**
        The per-user settings file the maker's plug-ins share ("QuellanPlugins.settings", JUCE's XML
        properties format). The briefing keeps one flag in it per case: "seen_" + the case id.

        Every call opens the file afresh and closes it before it returns. A file that cannot be trusted (not
        a plain file, larger than any settings file, or one the user may not read) reads as empty and is
        never rewritten, nor is one the user made read-only: what it holds stays as it was. A file that can
        be read but is no settings document (cut short, garbled) also reads as empty; marking sets it aside
        beside the new one, so nothing it held is lost and the mark is remembered.
    */
    juce::PropertiesFile::Options makeBriefingSettingsOptions();

    /** True until the user has paged through or skipped this briefing: no true "seen_" flag in the user's
        file, nor (for a key the user's file lacks) in the all-users file, nor a mark of this process still
        waiting to be written. */
    bool isBriefingUnseen (const juce::String& caseId);

    /**
        Records that this briefing has been seen. The shared file is re-read and replaced whole under a lock
        private to the user, so instances writing at once keep each other's flags.

        The caller never waits for the lock: while another instance holds it, the mark is kept and a thread
        of its own writes it as soon as the lock is free. True when the flag was written or is kept for
        writing; false when it could not be written (the briefing then simply shows again next time).
    */
    bool markBriefingSeen (const juce::String& caseId);

    /** Waits until every mark kept for a busy lock has been written (or could not be). */
    void waitForBriefingMarks();

    /** How the settings file's bytes are read: platform::readRegularFile, unless a test plays a file the
        user has no right to read (permission bits do not stop root). Null restores the real reader. */
    using SettingsFileReader = platform::FileAccess (*) (const juce::File&, juce::int64 maxBytes, juce::MemoryBlock& content);
    void setBriefingSettingsReader (SettingsFileReader reader);
} // namespace tharnly
