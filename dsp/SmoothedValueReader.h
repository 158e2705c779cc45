#pragma once

#include "SmoothedDestinations.h"

#include <array>
#include <cstdint>
#include <initializer_list>

namespace kestrix::dsp
{

// A set of smoothed destinations, one bit each.
using SmoothedDestinationSet = std::uint64_t;
static_assert (numSmoothedDestinations <= 64);

[[nodiscard]] constexpr SmoothedDestinationSet smoothedSet (std::initializer_list<SmoothedDestination> destinations) noexcept
{
    SmoothedDestinationSet set = 0;
    for (const auto destination : destinations)
        set |= SmoothedDestinationSet { 1 } << static_cast<int> (destination);
    return set;
}

// The render loop's view of the 58 smoothed values. A value moves only while it ramps, and a
// ramp starts only with new targets at a chunk's start (or at a note-on, between chunks). So
// once per chunk the values that stand still are copied out, and reading one of them per host
// sample costs an array access instead of a call; a ramping value is advanced as before, and is
// copied out as soon as its ramp ends. The values read are exactly those the smoothed values
// themselves would give.
class SmoothedValueReader
{
public:
    explicit SmoothedValueReader (SmoothedDestinations& smoothedValues) noexcept
        : values (smoothedValues)
    {
    }

    // After the chunk's targets are set.
    void beginChunk() noexcept { values.readAll (steady, ramping); }

    // The value for this host sample; advances it when it ramps.
    [[nodiscard]] float next (SmoothedDestination destination) noexcept
    {
        const auto index = static_cast<size_t> (destination);
        if ((ramping & bitOf (destination)) == 0)
            return steady[index];

        const auto value = values.next (destination);
        if (!values.isRamping (destination))
        {
            ramping &= ~bitOf (destination);
            steady[index] = value;
        }
        return value;
    }

    // The destinations that may still move.
    [[nodiscard]] SmoothedDestinationSet rampingSet() const noexcept { return ramping; }

    // Whether any of these destinations may still move: a value whose last ramp step has been
    // read reads the same from then on.
    [[nodiscard]] bool anyRamping (SmoothedDestinationSet destinations) const noexcept
    {
        return (ramping & destinations) != 0;
    }

private:
    static constexpr SmoothedDestinationSet bitOf (SmoothedDestination destination) noexcept
    {
        return SmoothedDestinationSet { 1 } << static_cast<int> (destination);
    }

    SmoothedDestinations& values;
    SmoothedDestinationSet ramping = 0;
    std::array<float, numSmoothedDestinations> steady {};
};

} // namespace kestrix::dsp
