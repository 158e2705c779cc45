#include "dsp/FastMathLanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace kestrix::dsp
{
namespace
{
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (a)) == 0;
}

// The lanes must give each lane's scalar result to the bit, so that the fast engine sounds the
// same whichever form a stage uses.
TEST (FastMathLanes, PrewarpTangentMatchesTheScalarFormToTheBitOverItsAngles)
{
    constexpr float pi = 3.14159265f;
    constexpr int steps = 400000;
    for (int i = 0; i <= steps; i += 4)
    {
        alignas (16) std::array<float, 4> x {}, lanes {};
        for (int lane = 0; lane < 4; ++lane)
            x[(size_t) lane] = 0.45f * pi * ((float) std::min (i + lane, steps) / (float) steps);
        _mm_store_ps (lanes.data(), fastmathlanes::tanOfPrewarpAngle (_mm_load_ps (x.data())));

        for (size_t lane = 0; lane < 4; ++lane)
            ASSERT_TRUE (sameBits (lanes[lane], fastmath::tanOfRadians (x[lane]))) << "x = " << x[lane];
    }
}
} // namespace
} // namespace kestrix::dsp
