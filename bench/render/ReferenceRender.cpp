// Renders the benchmark's test signal through one of its parameter sets and writes the output as raw
// interleaved 32-bit floats; given a reference file, compares instead and reports the largest
// difference in float ulps. Speed-ups must leave these renders identical or within a few ulps.
//
//   tharnly_render defaults|allEngaged <seconds> <output.raw> [reference.raw] [options] [id=value[@seconds] ...]
//
// Each id=value changes one parameter (in its own units) before preparation, or from the first block that
// starts at or after the given second; `signal` is the test signal's level factor (signal=0@2 stops it).
// Options: --rate=HZ (48000), --block=N or --block=varied (64; varied cycles through sizes from 1 to 512),
// --channels=N (2; a mono or wider buffer, written interleaved as it is).
#include "../BenchSettings.h"

#include <algorithm>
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

    /** The host side of a render: rate, block sizes and the buffer's channel count. */
    struct HostSetup
    {
        double rate = bench::sampleRate;
        std::vector<int> blockSizes { bench::blockSize }; // used in turn
        int channels = 2;
    };

    /** Applies one --option; false for an option it does not know or a value out of range. */
    bool parseOption (const std::string& text, HostSetup& setup)
    {
        const auto valueOf = [&] (const std::string& prefix) -> std::optional<std::string>
        {
            if (text.rfind (prefix, 0) != 0)
                return std::nullopt;
            return text.substr (prefix.size());
        };

        if (const auto rate = valueOf ("--rate="))
        {
            setup.rate = std::stod (*rate);
            return setup.rate >= 1000.0;
        }
        if (const auto block = valueOf ("--block="))
        {
            // Sizes that cross the chain's 32-sample control steps and the prefilter's 64-sample updates
            // at every offset.
            if (*block == "varied")
                setup.blockSizes = { 64, 1, 7, 128, 33, 512, 3, 256, 31, 65 };
            else
                setup.blockSizes = { std::stoi (*block) };
            return setup.blockSizes.front() >= 1;
        }
        if (const auto channels = valueOf ("--channels="))
        {
            setup.channels = std::stoi (*channels);
            return setup.channels >= 1 && setup.channels <= 8;
        }
        return false;
    }

    std::vector<float> render (const bench::Settings& settings, double seconds, const std::vector<Change>& changes,
                               const HostSetup& setup)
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

        const auto largestBlock = *std::max_element (setup.blockSizes.begin(), setup.blockSizes.end());
        processor.prepareToPlay (setup.rate, largestBlock);

        const auto frames = (int64_t) std::ceil (seconds * setup.rate);
        std::vector<float> out;
        out.reserve ((size_t) (frames + largestBlock) * (size_t) setup.channels);
        juce::AudioBuffer<float> buffer (setup.channels, largestBlock);
        juce::MidiBuffer midi;
        int64_t frame = 0;
        for (size_t b = 0; frame < frames; ++b)
        {
            const auto blockSize = setup.blockSizes[b % setup.blockSizes.size()];
            const auto blockStart = (double) frame / setup.rate;
            const auto blockEnd = (double) (frame + blockSize) / setup.rate;
            for (const auto& change : changes)
                if (change.seconds >= blockStart && change.seconds < blockEnd)
                    apply (change);

            buffer.setSize (setup.channels, blockSize, false, false, true);
            bench::fillTestSignal (buffer, frame, setup.rate);
            buffer.applyGain (signalLevel);
            processor.processBlock (buffer, midi);
            for (int i = 0; i < blockSize; ++i)
                for (int channel = 0; channel < setup.channels; ++channel)
                    out.push_back (buffer.getSample (channel, i));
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
        std::cerr << "usage: tharnly_render defaults|allEngaged <seconds> <output.raw> [reference.raw] [--rate=HZ]"
                     " [--block=N|varied] [--channels=N] [id=value[@seconds] ...]\n";
        return 2;
    }

    const std::string name = argv[1];
    const auto& settings = name == "allEngaged" ? bench::allEngagedSettings() : bench::defaultSettings();

    std::string referencePath;
    std::vector<Change> changes;
    HostSetup setup;
    for (int i = 4; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument.rfind ("--", 0) == 0)
        {
            if (! parseOption (argument, setup))
            {
                std::cerr << "not an option: " << argument << "\n";
                return 2;
            }
            continue;
        }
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
    const auto out = render (settings, std::atof (argv[2]), changes, setup);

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
    double worstAbsolute = 0.0, sumOfSquares = 0.0;
    size_t firstDifference = 0;
    for (size_t i = 0; i < out.size(); ++i)
    {
        if (out[i] == reference[i])
            continue;
        if (differing == 0)
            firstDifference = i;
        ++differing;
        worstUlps = std::max (worstUlps, ulpDistance (out[i], reference[i]));
        const auto difference = (double) out[i] - (double) reference[i];
        worstAbsolute = std::max (worstAbsolute, std::abs (difference));
        sumOfSquares += difference * difference;
    }
    std::cout << name << ": " << out.size() << " samples, " << differing << " differ, worst " << worstUlps
              << " ulps, worst absolute " << worstAbsolute;
    if (differing == 0)
    {
        std::cout << " (identical)\n";
    }
    else
    {
        // The difference's RMS over the whole render, in dB relative to full scale.
        const auto rmsDb = 10.0 * std::log10 (sumOfSquares / (double) out.size());
        std::cout << ", RMS " << rmsDb << " dB, first at "
                  << (double) (firstDifference / (size_t) setup.channels) / setup.rate << " s\n";
    }
    return differing == 0 ? 0 : 1;
}
