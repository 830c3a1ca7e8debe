// Draws every picture the editor embeds and writes it under the folder given (normally resources/).
// The build never runs this: its output is committed. Every random source has a fixed seed, so a rerun on
// the same fonts reproduces the same pixels.
//   tharnly_artwork <folder> [file name ...]     all pictures, or only the named ones

#include "ArtworkRegistry.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace tharnly::artwork
{
    std::vector<Artwork>& registeredArtwork()
    {
        static std::vector<Artwork> artwork;
        return artwork;
    }

    namespace
    {
        bool writeImage (const juce::Image& image, const juce::File& file)
        {
            constexpr float jpegQuality = 0.92f;
            juce::PNGImageFormat png;
            juce::JPEGImageFormat jpeg;
            jpeg.setQuality (jpegQuality);
            juce::ImageFileFormat& format = file.hasFileExtension ("jpg") ? static_cast<juce::ImageFileFormat&> (jpeg) : png;

            file.deleteFile();
            juce::FileOutputStream stream (file);
            return stream.openedOk() && format.writeImageToStream (image, stream);
        }
    } // namespace
} // namespace tharnly::artwork

int main (int argc, char** argv)
{
    using namespace tharnly::artwork;

    if (argc < 2)
    {
        std::cerr << "usage: tharnly_artwork <folder> [file name ...]\n";
        for (const auto& artwork : registeredArtwork())
            std::cerr << "  " << artwork.fileName << "\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    juce::StringArray wanted;
    for (int i = 2; i < argc; ++i)
        wanted.add (argv[i]);

    int failures = 0;
    for (const auto& artwork : registeredArtwork())
    {
        if (! wanted.isEmpty() && ! wanted.contains (artwork.fileName))
            continue;

        const auto image = artwork.draw();
        const auto file = folder.getChildFile (artwork.fileName);
        const auto written = image.isValid() && writeImage (image, file);
        std::cout << (written ? "wrote " : "FAILED ") << file.getFullPathName() << " (" << image.getWidth() << " x "
                  << image.getHeight() << ")\n";
        failures += written ? 0 : 1;
    }

    return failures == 0 ? 0 : 1;
}
