#include "processor/FactoryPresets.h"

namespace tharnly
{
    std::vector<FactoryPreset> buildFactoryPresets()
    {
        return {
            { "Classic 12/26" },
            { "Classic Speed Down" },
            { "Pitch Drop Throw" },
            { "Stretched But Tuned" },
            { "Fast Crunch Tuned Down" },
            { "Drum Machine Fall" },
            { "Vocal Case Drop" },
            { "Breakbeat Tightener" },
            { "Full Mix Vell" },
            { "Destroyed Loop" },
            { "Machine Alive" },
            { "Old Sampler Bus" },
            { "Wide Vell" },
            { "Abused Circuit" },
            { "Full Mix Ghost" },
        };
    }
} // namespace tharnly
