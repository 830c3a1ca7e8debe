#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>

namespace tharnly
{
    /**
        The drawers' pictures, decoded once while any editor is open and shared by every drawer of every
        instance. Held through a juce::SharedResourcePointer, they go with the last holder. (JUCE's ImageCache
        would share them too, but its expiry timer may still run when a host unloads the plug-in, and JUCE's
        plug-in client then deletes the cache, timer and all, on the host's thread.)
    */
    class PanelPictures
    {
    public:
        /** The picture in this data, decoded on first use; an invalid image when it does not decode. */
        juce::Image get (const void* data, int size)
        {
            if (data == nullptr || size <= 0)
                return {};

            const juce::ScopedLock lock (decoding);
            auto& picture = decoded[data];
            if (! picture.isValid())
                picture = juce::ImageFileFormat::loadFrom (data, (size_t) size);
            return picture;
        }

    private:
        juce::CriticalSection decoding;
        std::map<const void*, juce::Image> decoded;
    };
} // namespace tharnly
