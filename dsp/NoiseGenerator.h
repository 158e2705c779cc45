#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace kestrix::dsp
{

// Paul Kellet's refined pink filter (within 0.05 dB of -3 dB per octave above 9.2 Hz at
// 44.1 kHz): six one-pole sections b0..b5 (feedback and weight of the white draw), the draw's
// direct share and the share it adds one sample later (b6), and a scale of 0.11 to about the
// level of the white noise.
namespace kelletpink
{
inline constexpr std::array<float, 6> feedback { 0.99886f, 0.99332f, 0.969f, 0.8665f, 0.55f, -0.7616f };
inline constexpr std::array<float, 6> input { 0.0555179f, 0.0750759f, 0.153852f, 0.3104856f, 0.5329522f, -0.016898f };
inline constexpr float direct = 0.5362f;
inline constexpr float delayed = 0.115926f;
inline constexpr float scale = 0.11f;
} // namespace kelletpink

// The brown filter: a one-pole low-pass at 16 Hz (2 pi x 16 in radians per second) plus this
// share of the white draw.
namespace brownnoise
{
inline constexpr double cornerRadiansPerSecond = 100.53096491487338;
inline constexpr float whiteShare = 0.02f;

// The one-pole's coefficient at this rate.
[[nodiscard]] inline float coefficientFor (double hostSampleRate) noexcept
{
    return static_cast<float> (std::clamp (cornerRadiansPerSecond / std::max (hostSampleRate, 1.0), 0.0, 1.0));
}
} // namespace brownnoise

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
    // octave above 16 Hz and held to -1..1. Inline, pink too: the voice draws several per sample.
    [[nodiscard]] float next() noexcept
    {
        const auto white = nextWhite();
        if (colour == static_cast<int> (Colour::white))
            return white;
        return colour == static_cast<int> (Colour::pink) ? pink (white) : brownOrSilence (white);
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

    // Kellet's pink filter. Its six one-pole sections b0..b5 run side by side, four and two to a
    // vector; the sum keeps its order.
    [[nodiscard]] float pink (float w) noexcept
    {
        using namespace kelletpink;
        constexpr PinkLanes slowFeedback { feedback[0], feedback[1], feedback[2], feedback[3] };
        constexpr PinkLanes slowInput { input[0], input[1], input[2], input[3] };
        constexpr PinkLanes fastFeedback { feedback[4], feedback[5], 0.0f, 0.0f };
        constexpr PinkLanes fastInput { input[4], input[5], 0.0f, 0.0f };
        pinkPoles = slowFeedback * pinkPoles + slowInput * w;
        pinkPolesFast = fastFeedback * pinkPolesFast + fastInput * w;

        const auto& b = pinkPoles;
        const auto& c = pinkPolesFast;
        const auto out = (b[0] + b[1] + b[2] + b[3] + c[0] + c[1] + b6 + direct * w) * scale;
        b6 = delayed * w; // a one-sample delay, taken after the sum
        return out;
    }

    // Brown or silence from this draw.
    [[nodiscard]] float brownOrSilence (float white) noexcept;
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
