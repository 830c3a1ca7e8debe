// Renders the benchmark's test signal through one of its parameter sets and writes the output as raw
// interleaved 32-bit floats; given a reference file, compares instead and reports the largest
// difference in float ulps. Speed-ups must leave these renders identical or within a few ulps.
//
//   tharnly_render defaults|allEngaged <seconds> <output.raw> [reference.raw] [id=value[@seconds] ...]
//
// Each id=value changes one parameter (in its own units) before preparation, or from the first block that
// starts at or after the given second; `signal` is the test signal's level factor (signal=0@2 stops it).
#include "../BenchSettings.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace
{
    using namespace tharnly;

    /** One change of the command line: a parameter (or the signal's level) from a moment on. */
    struct Change
    {
        std::string id;
        float value = 0.0f;
        double seconds = -1.0; // negative: before preparation
    };

    std::optional<Change> parseChange (const std::string& text)
    {
        const auto equals = text.find ('=');
        if (equals == std::string::npos || equals == 0)
            return std::nullopt;
        Change change;
        change.id = text.substr (0, equals);
        const auto at = text.find ('@', equals);
        change.value = std::stof (text.substr (equals + 1, at == std::string::npos ? std::string::npos : at - equals - 1));
        if (at != std::string::npos)
            change.seconds = std::stod (text.substr (at + 1));
        return change;
    }

    std::vector<float> render (const bench::Settings& settings, double seconds, const std::vector<Change>& changes)
    {
        OrvexProcessor processor;
        bench::applySettings (processor, settings);

        float signalLevel = 1.0f;
        const auto apply = [&] (const Change& change)
        {
            if (change.id == "signal")
                signalLevel = change.value;
            else
                bench::applySettings (processor, { { change.id, change.value } });
        };
        for (const auto& change : changes)
            if (change.seconds < 0.0)
                apply (change);

        processor.prepareToPlay (bench::sampleRate, bench::blockSize);

        const auto blocks = (int) std::ceil (seconds * bench::sampleRate / bench::blockSize);
        std::vector<float> out;
        out.reserve ((size_t) blocks * bench::blockSize * 2);
        juce::AudioBuffer<float> buffer (2, bench::blockSize);
        juce::MidiBuffer midi;
        int64_t frame = 0;
        for (int b = 0; b < blocks; ++b)
        {
            const auto blockStart = (double) frame / bench::sampleRate;
            const auto blockEnd = (double) (frame + bench::blockSize) / bench::sampleRate;
            for (const auto& change : changes)
                if (change.seconds >= blockStart && change.seconds < blockEnd)
                    apply (change);

            bench::fillTestSignal (buffer, frame);
            buffer.applyGain (signalLevel);
            processor.processBlock (buffer, midi);
            for (int i = 0; i < bench::blockSize; ++i)
            {
                out.push_back (buffer.getSample (0, i));
                out.push_back (buffer.getSample (1, i));
            }
        }
        return out;
    }

    /** Distance in representable floats, so 1 means neighbouring values. */
    int64_t ulpDistance (float a, float b)
    {
        const auto ordered = [] (float f)
        {
            int32_t bits = 0;
            std::memcpy (&bits, &f, sizeof (bits));
            return bits < 0 ? (int64_t) INT32_MIN - bits : (int64_t) bits;
        };
        return std::llabs (ordered (a) - ordered (b));
    }
} // namespace

int main (int argc, char** argv)
{
    if (argc < 4)
    {
        std::cerr << "usage: tharnly_render defaults|allEngaged <seconds> <output.raw> [reference.raw] [id=value[@seconds] ...]\n";
        return 2;
    }

    const std::string name = argv[1];
    const auto& settings = name == "allEngaged" ? bench::allEngagedSettings() : bench::defaultSettings();

    std::string referencePath;
    std::vector<Change> changes;
    for (int i = 4; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument.find ('=') == std::string::npos)
        {
            referencePath = argument;
            continue;
        }
        const auto change = parseChange (argument);
        if (! change.has_value())
        {
            std::cerr << "not a change: " << argument << "\n";
            return 2;
        }
        changes.push_back (*change);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const auto out = render (settings, std::atof (argv[2]), changes);

    std::ofstream (argv[3], std::ios::binary).write (reinterpret_cast<const char*> (out.data()), (std::streamsize) (out.size() * sizeof (float)));

    if (referencePath.empty())
        return 0;

    std::vector<float> reference (out.size());
    std::ifstream in (referencePath, std::ios::binary);
    in.read (reinterpret_cast<char*> (reference.data()), (std::streamsize) (reference.size() * sizeof (float)));
    if (in.gcount() != (std::streamsize) (reference.size() * sizeof (float)))
    {
        std::cerr << "reference is shorter than the render\n";
        return 1;
    }

    int64_t worstUlps = 0, differing = 0;
    double worstAbsolute = 0.0;
    size_t firstDifference = 0;
    for (size_t i = 0; i < out.size(); ++i)
    {
        if (out[i] == reference[i])
            continue;
        if (differing == 0)
            firstDifference = i;
        ++differing;
        worstUlps = std::max (worstUlps, ulpDistance (out[i], reference[i]));
        worstAbsolute = std::max (worstAbsolute, (double) std::abs (out[i] - reference[i]));
    }
    std::cout << name << ": " << out.size() << " samples, " << differing << " differ, worst " << worstUlps
              << " ulps, worst absolute " << worstAbsolute;
    if (differing == 0)
        std::cout << " (identical)\n";
    else
        std::cout << ", first at " << (double) (firstDifference / 2) / bench::sampleRate << " s\n";
    return differing == 0 ? 0 : 1;
}
