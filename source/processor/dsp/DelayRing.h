#pragma once

#include <vector>

namespace tharnly
{
    /** A single-channel ring of past samples read a whole number of samples behind the write position. */
    class DelayRing
    {
    public:
        void setSize (int length)
        {
            samples.assign ((size_t) (length > 0 ? length : 1), 0.0f);
            writeIndex = 0;
        }

        void clear() noexcept
        {
            std::fill (samples.begin(), samples.end(), 0.0f);
            writeIndex = 0;
        }

        /** Writes x and returns the sample written `delay` samples earlier (delay < length). */
        float pushAndRead (float x, int delay) noexcept
        {
            const auto length = (int) samples.size();
            samples[(size_t) writeIndex] = x;
            auto readIndex = writeIndex - delay;
            if (readIndex < 0)
                readIndex += length;
            writeIndex = writeIndex + 1 == length ? 0 : writeIndex + 1;
            return samples[(size_t) readIndex];
        }

        int getLength() const noexcept { return (int) samples.size(); }

    private:
        std::vector<float> samples { 0.0f };
        int writeIndex = 0;
    };
} // namespace tharnly
