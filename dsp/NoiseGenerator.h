#pragma once

#include <cstdint>

namespace kestrix::dsp
{

// White, pink or brown noise from a seeded xorshift32 generator: one draw per call, whatever
// the colour, so the sequence depends only on the seed and the number of draws.
class NoiseGenerator
{
public:
    // Choice indices of the noise colour parameter.
    enum class Colour
    {
        white = 0,
        pink,
        brown
    };

    // Fixed seeds of the voice's two generators, different so that left and right decorrelate.
    static constexpr std::uint32_t leftSeed = 0xA1B2C3D4u;
    static constexpr std::uint32_t rightSeed = 0xD4C3B2A1u;

    // The brown filter's corner is set for this rate; the colour filters start from rest, so a
    // generator prepared with the same seed repeats itself exactly. The seed must not be 0.
    void prepare (double hostSampleRate, std::uint32_t seed) noexcept;

    // Colour choice index; any value other than 0, 1 or 2 gives silence.
    void setColour (int colourIndex) noexcept { colour = colourIndex; }

    // The next sample: white in [-1, 1), pink about -10 dB per decade, brown about -6 dB per
    // octave above 16 Hz and held to -1..1. Inline: the voice draws several per sample, most of
    // them white.
    [[nodiscard]] float next() noexcept
    {
        const auto white = nextWhite();
        return colour == static_cast<int> (Colour::white) ? white : coloured (white);
    }

private:
    // 2^-31 maps a signed 32-bit value onto [-1, 1).
    static constexpr float signedToUnit = 1.0f / 2147483648.0f;

    [[nodiscard]] float nextWhite() noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float> (static_cast<std::int32_t> (state)) * signedToUnit;
    }

    // Pink, brown or silence from this draw.
    [[nodiscard]] float coloured (float white) noexcept;
    [[nodiscard]] float pink (float white) noexcept;
    [[nodiscard]] float brown (float white) noexcept;

    std::uint32_t state = leftSeed;
    int colour = static_cast<int> (Colour::white);
    // Four floats, one SSE2 register: the pink filter's sections b0..b3, and b4 and b5 (with two
    // unused lanes that stay 0).
    using PinkLanes = float __attribute__ ((vector_size (16)));
    PinkLanes pinkPoles {}, pinkPolesFast {};
    float b6 = 0.0f;
    float brownState = 0.0f;
    float brownCoefficient = 0.0f;
};

} // namespace kestrix::dsp
