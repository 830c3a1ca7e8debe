#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <optional>

namespace tharnly::uiSettings
{
    // The editor's own keys in the plug-in state.
    inline const juce::Identifier guiScale { "guiScaleUI" };
    inline const juce::Identifier vaultOpen { "vaultOpenUI" };
    inline const juce::Identifier headerAnimation { "headerAnim" };
    inline const juce::Identifier processLoop { "vaultProcessLoop" };

    /** A switch as the editor stores it: a bool, or 1 or 0 as a number or as text (a loaded state holds
        text), or "true" / "false". Anything else (another number, not a number, other text) is no switch. */
    inline std::optional<bool> readSwitch (const juce::var& stored)
    {
        if (stored.isBool())
            return (bool) stored;

        if (stored.isInt() || stored.isInt64() || stored.isDouble())
        {
            const auto number = (double) stored;
            if (number == 0.0 || number == 1.0)
                return number == 1.0;
            return std::nullopt;
        }

        if (stored.isString())
        {
            const auto text = stored.toString().trim();
            if (text == "1" || text.equalsIgnoreCase ("true"))
                return true;
            if (text == "0" || text.equalsIgnoreCase ("false"))
                return false;
        }
        return std::nullopt;
    }
} // namespace tharnly::uiSettings
