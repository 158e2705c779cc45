#pragma once

#include <cstdint>
#include <cstring>

namespace kestrix::dsp
{

// A quotient rounded to float, for a divisor that holds while the numerator moves every sample:
// one multiplication by the divisor's reciprocal instead of a division, the same float.
//
// The product lies within two units in the last place (of a double) of the exact quotient. The
// float it rounds to differs from the quotient's only where a halfway point between two floats
// lies that close to the product; there, and wherever the quotient is not a normal float (zero,
// tiny, huge, infinite or NaN), the division itself gives the result.
class HeldDivisor
{
public:
    explicit HeldDivisor (double initialDivisor = 1.0) noexcept { setDivisor (initialDivisor); }

    void setDivisor (double newDivisor) noexcept
    {
        divisor = newDivisor;
        reciprocal = 1.0 / newDivisor;
    }

    [[nodiscard]] double getDivisor() const noexcept { return divisor; }

    // (float) (numerator / divisor), bit for bit.
    [[nodiscard]] float quotientOf (double numerator) const noexcept
    {
        const auto product = numerator * reciprocal;
        return roundsAsQuotient (product) ? static_cast<float> (product) : static_cast<float> (numerator / divisor);
    }

private:
    // Whether a value this near the quotient rounds to the quotient's float.
    [[nodiscard]] static bool roundsAsQuotient (double product) noexcept
    {
        std::uint64_t bits = 0;
        std::memcpy (&bits, &product, sizeof (double));

        // Exponents of normal floats, one binade kept clear at either end.
        constexpr std::uint64_t lowestExponent = 1023 - 125, numExponents = 252;
        const auto exponent = (bits >> 52) & 0x7ff;

        // The 29 mantissa bits a float drops, against their halfway pattern.
        constexpr std::uint64_t droppedBits = (std::uint64_t { 1 } << 29) - 1, halfway = std::uint64_t { 1 } << 28;
        constexpr std::uint64_t margin = 4;
        const auto dropped = bits & droppedBits;

        return exponent - lowestExponent < numExponents && dropped - (halfway - margin) > 2 * margin;
    }

    double divisor = 1.0;
    double reciprocal = 1.0;
};

} // namespace kestrix::dsp
