#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tharnly
{
    /**
        The per-user settings file the maker's plug-ins share ("QuellanPlugins.settings", JUCE's XML
        properties format). The briefing keeps one flag in it per case: "seen_" + the case id.

        Every call opens the file afresh and closes it before it returns. A file that cannot be trusted
        (not a plain file, larger than any settings file, unreadable, or not in a settings format) reads as
        empty and is never rewritten, nor is one the user made read-only: what it holds stays as it was.
    */
    juce::PropertiesFile::Options makeBriefingSettingsOptions();

    /** True until the user has paged through or skipped this briefing: no true "seen_" flag in the user's
        file, nor (for a key the user's file lacks) in the all-users file. */
    bool isBriefingUnseen (const juce::String& caseId);

    /** Records that this briefing has been seen. The shared file is re-read and replaced whole under a lock
        private to the user, so instances writing at once keep each other's flags. False when it could not
        be written; the briefing then simply shows again next time. */
    bool markBriefingSeen (const juce::String& caseId);
} // namespace tharnly
