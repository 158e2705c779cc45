#include "dsp/FastMathPairLanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

// The lane versions of the fast exp, tanh and fourth root give, in each lane, the very bits of the scalar
// function: the effects that take a stereo pair in lanes stay bit for bit what they were.

namespace
{
using namespace kestrix::dsp;

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

// Every 97th float pattern in [-range, range] (both signs, every exponent, the branch edges).
template <typename Check>
void sweep (float range, Check&& check)
{
    for (std::uint32_t bits = 0; bits < 0x7f800000u; bits += 97)
    {
        float magnitude;
        std::memcpy (&magnitude, &bits, sizeof (float));
        if (magnitude > range)
            break;
        check (magnitude, -magnitude);
    }
    for (float edge : { 0.0625f, std::nextafter (0.0625f, 0.0f), 9.0f, std::nextafter (9.0f, 10.0f), 87.0f, 88.0f })
        check (edge, -edge);
}

TEST (FastMathPairLanes, TanhLanesGiveTheScalarBits)
{
    int mismatches = 0;
    sweep (200.0f, [&] (float a, float b)
           {
               const auto lanes = fastmath::tanhLanes (fastmath::pairLanes (a, b));
               mismatches += !sameBits (lanes[0], fastmath::tanh (a)) + !sameBits (lanes[1], fastmath::tanh (b)); });
    EXPECT_EQ (mismatches, 0);
}

// Held to +-1 in every lane too, where the rounded fit reaches a float above 1 (x about 8 to 9).
TEST (FastMathPairLanes, RationalTanhLanesGiveTheScalarBits)
{
    int mismatches = 0, beyondOne = 0;
    sweep (200.0f, [&] (float a, float b)
           {
               const auto lanes = fastmath::rationalTanhLanes (fastmath::pairLanes (a, b));
               mismatches += !sameBits (lanes[0], fastmath::rationalTanh (a)) + !sameBits (lanes[1], fastmath::rationalTanh (b));
               beyondOne += (std::abs (lanes[0]) > 1.0f) + (std::abs (lanes[1]) > 1.0f); });
    EXPECT_EQ (mismatches, 0);
    EXPECT_EQ (beyondOne, 0);

    const auto notANumber = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE (std::isnan (fastmath::rationalTanh (notANumber)));
    EXPECT_TRUE (std::isnan (fastmath::rationalTanhLanes (fastmath::pairLanes (notANumber, 0.0f))[0]));
}

TEST (FastMathPairLanes, ExpLanesGiveTheScalarBits)
{
    int mismatches = 0;
    sweep (100.0f, [&] (float a, float b)
           {
               const auto lanes = fastmath::expLanes (fastmath::pairLanes (a, b));
               mismatches += !sameBits (lanes[0], fastmath::exp (a)) + !sameBits (lanes[1], fastmath::exp (b)); });
    EXPECT_EQ (mismatches, 0);
}

// The square shape's terms take the fourth root of four DCWs (0..1) at once.
TEST (FastMathPairLanes, FourthRootLanesGiveTheScalarBits)
{
    int mismatches = 0;
    sweep (1.0f, [&] (float a, float)
           {
               const auto lanes = fastmath::fourthRootLanes (fastmath::FloatLanes { a, 1.0f - a, 0.5f * a, 1.0f });
               mismatches += !sameBits (lanes[0], fastmath::fourthRoot (a)) + !sameBits (lanes[1], fastmath::fourthRoot (1.0f - a))
                             + !sameBits (lanes[2], fastmath::fourthRoot (0.5f * a)) + !sameBits (lanes[3], 1.0f); });
    EXPECT_EQ (mismatches, 0);
}
} // namespace
