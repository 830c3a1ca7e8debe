#pragma once

#include <array>
#include <cstddef>

namespace tharnly
{
    /** One sample of each lane of the chain, left and right side by side. A mono block runs the first lane
        only; the second then stays unused. */
    using LanePair = std::array<float, 2>;

    /** Replaces each running lane's sample by step (lane, sample): the first lane, or both for `lanes` = 2. */
    template <int lanes, typename Step>
    inline void forEachLane (LanePair& x, Step&& step) noexcept
    {
        static_assert (lanes == 1 || lanes == 2);
        for (size_t c = 0; c < (size_t) lanes; ++c)
            x[c] = step ((int) c, x[c]);
    }
} // namespace tharnly
