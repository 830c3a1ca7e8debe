#include "platform/PlatformServices.h"

namespace tharnly::platform
{
    juce::String percentEncodedPath (const juce::String& path)
    {
        juce::String result;
        for (const auto* p = path.toRawUTF8(); *p != 0; ++p)
        {
            const auto c = (unsigned char) *p;
            const auto plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                            || c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
            if (plain)
                result << (char) c;
            else
                result << "%" << juce::String::toHexString ((int) c).paddedLeft ('0', 2).toUpperCase();
        }
        return result;
    }

    juce::String fileDragUri (const juce::File& file)
    {
        // A string that already looks like a URI is passed on by JUCE's file drag as it is; a bare path
        // would be sent raw, and the target would read "%20" or "#" in a name as escapes or a fragment.
        return "file://" + percentEncodedPath (file.getFullPathName());
    }
} // namespace tharnly::platform
