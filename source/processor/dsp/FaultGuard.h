#pragma once

#include <atomic>
#include <cstdint>

namespace tharnly
{
    /** Fault bookkeeping: counts guard hits during a block and drives the mute after a fault. */
    struct FaultGuard
    {
        std::atomic<int> faultCounter { 0 };
        int stageCode = -1;
        int muteCountdown = 0;
        int64_t lastFaultSample = -1;
    };
} // namespace tharnly
