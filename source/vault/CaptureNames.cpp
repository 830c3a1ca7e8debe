#include "vault/CaptureNames.h"

namespace tharnly::vault
{
    namespace
    {
        /** Bytes a name may take: file systems allow 255, and "(100000)" and ".wav" must still fit. */
        constexpr int longestNameBytes = 200;

        bool isControlCharacter (juce::juce_wchar c) noexcept
        {
            // C0 and C1 controls and DEL: invisible in a list, and a line feed would split a dragged URI list.
            return c < 0x20 || (c >= 0x7f && c <= 0x9f);
        }
    } // namespace

    juce::String legalCaptureName (const juce::String& text)
    {
        juce::String visible;
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            if (! isControlCharacter (*p))
                visible += *p;

        auto name = juce::File::createLegalFileName (visible).trim();
        while (name.startsWithChar ('.'))
            name = name.substring (1).trimStart();

        // Cut by whole characters until the UTF-8 form fits.
        while (name.getNumBytesAsUTF8() > (size_t) longestNameBytes)
            name = name.dropLastCharacters (1);
        return name.trimEnd();
    }
} // namespace tharnly::vault
