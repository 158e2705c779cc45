/*
 * Checks that a HeldDivisor, once given a divisor through setDivisor, returns from quotientOf
 * exactly the float that a double division rounded to float gives. Every check goes through one
 * helper that compares bits. The numerators are random values of both signs, values placed on and
 * beside halfway points between floats, and edge values: signed zeros, subnormal, overflowing,
 * infinite and NaN numerators and divisors.
 */
#include <dsp/HeldDivisor.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace
{
using kestrix::dsp::HeldDivisor;

// Copies the float's bits out with memcpy, so the comparison also tells -0 from +0, which == on
// floats treats as equal.
std::uint32_t bitsOf (float value)
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof (float));
    return bits;
}

// The float a division gives; a NaN compares by being a NaN.
void expectSameFloatAsDivision (const HeldDivisor& held, double divisor, double numerator)
{
    // The reference divides in double and then rounds once to float, and quotientOf must land on
    // that same float; only a NaN result may differ in its bits.
    const auto expected = static_cast<float> (numerator / divisor);
    const auto actual = held.quotientOf (numerator);
    if (std::isnan (expected))
        EXPECT_TRUE (std::isnan (actual)) << numerator << " / " << divisor;
    else
        EXPECT_EQ (bitsOf (expected), bitsOf (actual)) << numerator << " / " << divisor;
}

class HeldDivisorQuotient : public ::testing::TestWithParam<double>
{
};

// Beat frequencies (differences of two float pitches) over the rates the voice runs at, and
// divisors whose reciprocals round far from exact.
TEST_P (HeldDivisorQuotient, GivesTheDivisionsFloatForRandomNumerators)
{
    const auto divisor = GetParam();
    HeldDivisor held;
    held.setDivisor (divisor);

    std::mt19937 random (1234);
    std::uniform_real_distribution<float> mantissa (1.0f, 2.0f);
    // Mantissas in [1, 2) times 2 to the power -30..20 give numerators from about 1e-9 to about
    // 2e6, and each one is tried with both signs.
    std::uniform_int_distribution<int> exponent (-30, 20);
    for (int i = 0; i < 200000; ++i)
    {
        const auto numerator = std::ldexp (mantissa (random), exponent (random));
        expectSameFloatAsDivision (held, divisor, static_cast<double> (numerator));
        expectSameFloatAsDivision (held, divisor, -static_cast<double> (numerator));
    }
}

// Numerators whose quotient falls exactly on, or a hair beside, a halfway point between two
// floats: where a product's rounding error could tip the float.
TEST_P (HeldDivisorQuotient, GivesTheDivisionsFloatBesideHalfwayPoints)
{
    const auto divisor = GetParam();
    HeldDivisor held;
    held.setDivisor (divisor);

    std::mt19937 random (99);
    std::uniform_real_distribution<float> quotients (1.0e-6f, 1.0e3f);
    for (int i = 0; i < 20000; ++i)
    {
        const auto below = quotients (random);
        const auto above = std::nextafter (below, std::numeric_limits<float>::infinity());
        // The midpoint of two neighbouring floats is exact in double. It and its double neighbours
        // on either side are the quotients whose rounding to float is hardest to match.
        const auto halfway = 0.5 * (static_cast<double> (below) + static_cast<double> (above));
        for (const auto quotient : { halfway, std::nextafter (halfway, 0.0), std::nextafter (halfway, 2.0 * halfway) })
        {
            const auto numerator = quotient * divisor;
            // The product quotient × divisor rounds in double, so the numerator is tried along
            // with its double neighbours on either side.
            for (const auto nearby : { std::nextafter (numerator, 0.0), numerator, std::nextafter (numerator, 2.0 * numerator) })
                expectSameFloatAsDivision (held, divisor, nearby);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Divisors, HeldDivisorQuotient, ::testing::Values (44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 12.0, 1200.0, 3.0, 0.1));

TEST (HeldDivisor, GivesTheDivisionsFloatAtTheEdges)
{
    constexpr auto infinity = std::numeric_limits<double>::infinity();
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double divisor, numerator;
    };
    // For example, 1.0e45 / 48000 is about 2.1e40, beyond the float range, so infinity is
    // expected. A divisor of 1.0e-300 makes 1 / 1.0e-300 = 1e300, also infinite as a float. A
    // divisor of 0 with a numerator of 0 gives NaN.
    const Case cases[] = {
        { 48000.0, 0.0 },
        { 48000.0, -0.0 },
        { 48000.0, 1.0e-40 },
        { 48000.0, 1.0e45 },
        { 48000.0, 1.0e-300 },
        { 48000.0, infinity },
        { 48000.0, -infinity },
        { 48000.0, nan },
        { 0.0, 1.0 },
        { 0.0, 0.0 },
        { -0.0, 1.0 },
        { infinity, 5.0 },
        { nan, 5.0 },
        { 1.0e-300, 1.0 },
        { -48000.0, 700.0 },
    };
    for (const auto& c : cases)
    {
        HeldDivisor held;
        held.setDivisor (c.divisor);
        expectSameFloatAsDivision (held, c.divisor, c.numerator);
    }
}
} // namespace
