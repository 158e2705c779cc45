#include "dsp/FastMathTanhLanes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
using namespace kestrix::dsp::fastmath;

FloatLanes lanesOfBits (std::uint32_t first, std::uint32_t step)
{
    const std::uint32_t bits[4] = { first, first + step, first + 2 * step, first + 3 * step };
    FloatLanes lanes;
    std::memcpy (&lanes, bits, sizeof (lanes));
    return lanes;
}

bool sameBits (FloatLanes a, FloatLanes b)
{
    return std::memcmp (&a, &b, sizeof (a)) == 0;
}

// Without the clamp the lanes give tanhLanes' bits for every float: a spread of bit patterns over
// both signs, denormals, infinities and NaNs, and the levels where its branches meet.
TEST (FastMathTanhLanes, GivesTheBitsOfTanhLanes)
{
    constexpr std::uint32_t spread = 1021; // odd, so the patterns reach every low bit
    for (std::uint64_t first = 0; first < (std::uint64_t { 1 } << 32); first += 4 * spread * 61)
    {
        const auto x = lanesOfBits ((std::uint32_t) first, spread);
        ASSERT_TRUE (sameBits (tanhLanesWithoutExpClamp (x), tanhLanes (x))) << "from bits " << first;
    }

    constexpr float inf = std::numeric_limits<float>::infinity();
    const FloatLanes edges[] = { { 0.0f, -0.0f, 0.0625f, -0.0625f }, { 9.0f, -9.0f, 9.0001f, -9.0001f }, { 43.9f, 44.0f, 44.1f, -88.5f }, { inf, -inf, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::max() } };
    for (const auto& x : edges)
        EXPECT_TRUE (sameBits (tanhLanesWithoutExpClamp (x), tanhLanes (x))) << x[0] << " " << x[1] << " " << x[2] << " " << x[3];
}
} // namespace
