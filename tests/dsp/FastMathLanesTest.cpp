#include "dsp/FastMath.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        fastmath::FloatLanes x {};
        for (int lane = 0; lane < 4; ++lane)
            x[lane] = 0.45f * pi * ((float) std::min (i + lane, steps) / (float) steps);
        const auto lanes = fastmath::tanOfRadiansLanes (x);

        for (int lane = 0; lane < 4; ++lane)
            ASSERT_TRUE (sameBits (lanes[lane], fastmath::tanOfRadians (x[lane]))) << "x = " << x[lane];
    }
}
} // namespace
} // namespace kestrix::dsp
