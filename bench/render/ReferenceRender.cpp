// Renders the benchmark's test signal through one of its parameter sets and writes the output as raw
// interleaved 32-bit floats; given a reference file, compares instead and reports the largest
// difference in float ulps. Speed-ups must leave these renders identical or within a few ulps.
//
//   tharnly_render defaults|allEngaged <seconds> <output.raw> [reference.raw]
#include "../BenchSettings.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <vector>

namespace
{
    using namespace tharnly;

    std::vector<float> render (const bench::Settings& settings, double seconds)
    {
        OrvexProcessor processor;
        bench::applySettings (processor, settings);
        processor.prepareToPlay (bench::sampleRate, bench::blockSize);

        const auto blocks = (int) std::ceil (seconds * bench::sampleRate / bench::blockSize);
        std::vector<float> out;
        out.reserve ((size_t) blocks * bench::blockSize * 2);
        juce::AudioBuffer<float> buffer (2, bench::blockSize);
        juce::MidiBuffer midi;
        int64_t frame = 0;
        for (int b = 0; b < blocks; ++b)
        {
            bench::fillTestSignal (buffer, frame);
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
        std::cerr << "usage: tharnly_render defaults|allEngaged <seconds> <output.raw> [reference.raw]\n";
        return 2;
    }

    const std::string name = argv[1];
    const auto& settings = name == "allEngaged" ? bench::allEngagedSettings() : bench::defaultSettings();
    juce::ScopedJuceInitialiser_GUI juce;
    const auto out = render (settings, std::atof (argv[2]));

    std::ofstream (argv[3], std::ios::binary).write (reinterpret_cast<const char*> (out.data()), (std::streamsize) (out.size() * sizeof (float)));

    if (argc < 5)
        return 0;

    std::vector<float> reference (out.size());
    std::ifstream in (argv[4], std::ios::binary);
    in.read (reinterpret_cast<char*> (reference.data()), (std::streamsize) (reference.size() * sizeof (float)));
    if (in.gcount() != (std::streamsize) (reference.size() * sizeof (float)))
    {
        std::cerr << "reference is shorter than the render\n";
        return 1;
    }

    int64_t worstUlps = 0, differing = 0;
    double worstAbsolute = 0.0;
    for (size_t i = 0; i < out.size(); ++i)
    {
        if (out[i] == reference[i])
            continue;
        ++differing;
        worstUlps = std::max (worstUlps, ulpDistance (out[i], reference[i]));
        worstAbsolute = std::max (worstAbsolute, (double) std::abs (out[i] - reference[i]));
    }
    std::cout << name << ": " << out.size() << " samples, " << differing << " differ, worst " << worstUlps
              << " ulps, worst absolute " << worstAbsolute << (differing == 0 ? " (identical)" : "") << "\n";
    return differing == 0 ? 0 : 1;
}
