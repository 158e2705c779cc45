#pragma once

#include "SmoothedDestinations.h"

#include <array>

namespace kestrix::dsp
{

// The render loop's view of the 58 smoothed values. A value moves only while it ramps, and a
// ramp starts only with new targets at a chunk's start (or at a note-on, between chunks). So
// once per chunk the values that stand still are copied out, and reading one of them per host
// sample costs an array access instead of a call; a ramping value is advanced as before. The
// values read are exactly those the smoothed values themselves would give.
class SmoothedValueReader
{
public:
    explicit SmoothedValueReader (SmoothedDestinations& smoothedValues) noexcept
        : values (smoothedValues)
    {
    }

    // After the chunk's targets are set.
    void beginChunk() noexcept
    {
        for (size_t i = 0; i < ramping.size(); ++i)
        {
            const auto destination = static_cast<SmoothedDestination> (i);
            ramping[i] = values.isRamping (destination);
            steady[i] = values.current (destination);
        }
    }

    // The value for this host sample; advances it when it ramps.
    [[nodiscard]] float next (SmoothedDestination destination) noexcept
    {
        const auto index = static_cast<size_t> (destination);
        return ramping[index] ? values.next (destination) : steady[index];
    }

private:
    SmoothedDestinations& values;
    std::array<bool, numSmoothedDestinations> ramping{};
    std::array<float, numSmoothedDestinations> steady{};
};

} // namespace kestrix::dsp
