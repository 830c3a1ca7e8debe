#include "platform/PlatformServices.h"

#include <algorithm>

namespace tharnly::platform
{
    namespace
    {
        /** Numbered names tried within one second before giving up. */
        constexpr int mostAsidesPerSecond = 100000;

        const char* const unreadableInfix = ".unreadable-";
    } // namespace

    bool setAsideUnreadableFile (const juce::File& file, int keptAsides)
    {
        const auto folder = file.getParentDirectory();
        const auto prefix = file.getFileName() + unreadableInfix;
        const auto time = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");

        // Named by the time and a number after it (none counts as 1): the newest sorts first by both.
        const auto keyOf = [&] (const juce::File& aside)
        {
            const auto rest = aside.getFileName().substring (prefix.length());
            return std::make_pair (rest.substring (0, time.length()), juce::jmax (1, rest.substring (time.length() + 1).getIntValue()));
        };
        const auto newestFirst = [&]
        {
            auto asides = folder.findChildFiles (juce::File::findFilesAndDirectories, false, prefix + "*");
            std::sort (asides.begin(), asides.end(), [&] (const juce::File& a, const juce::File& b) { return keyOf (a) > keyOf (b); });
            return asides;
        };

        // After every earlier one of the same second, so a name freed by pruning never goes to a newer file.
        auto number = 1;
        for (const auto& aside : newestFirst())
            if (keyOf (aside).first == time)
                number = juce::jmax (number, keyOf (aside).second + 1);

        for (;; ++number)
        {
            if (number > mostAsidesPerSecond)
                return false;
            const auto aside = folder.getChildFile (prefix + time + (number == 1 ? juce::String() : "-" + juce::String (number)));
            if (moveFileWithoutReplacing (file, aside))
                break;
            if (! aside.exists() && ! aside.isSymbolicLink())
                return false; // not a name clash: the folder refuses the move
        }

        const auto asides = newestFirst();
        for (int i = keptAsides; i < asides.size(); ++i)
            asides[i].deleteFile();
        return true;
    }
} // namespace tharnly::platform
