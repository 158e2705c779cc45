#include "NoiseGenerator.h"

#include <algorithm>

namespace kestrix::dsp
{

namespace
{
// 2 pi x 16 Hz: the brown filter's one-pole corner in radians per second.
constexpr double brownCornerRadiansPerSecond = 100.53096491487338;
} // namespace

void NoiseGenerator::prepare (double hostSampleRate, std::uint32_t seed) noexcept
{
    brownCoefficient = static_cast<float> (std::clamp (brownCornerRadiansPerSecond / std::max (hostSampleRate, 1.0), 0.0, 1.0));
    state = seed;
    b0 = b1 = b2 = b3 = b4 = b5 = b6 = 0.0f;
    brownState = 0.0f;
}

float NoiseGenerator::coloured (float white) noexcept
{
    switch (colour)
    {
        case static_cast<int> (Colour::pink):
            return pink (white);
        case static_cast<int> (Colour::brown):
            return brown (white);
        default:
            return 0.0f;
    }
}

// Paul Kellet's refined pink filter (within 0.05 dB of -3 dB per octave above 9.2 Hz at
// 44.1 kHz), scaled by 0.11 to about the level of the white noise.
float NoiseGenerator::pink (float w) noexcept
{
    b0 = 0.99886f * b0 + 0.0555179f * w;
    b1 = 0.99332f * b1 + 0.0750759f * w;
    b2 = 0.969f * b2 + 0.153852f * w;
    b3 = 0.8665f * b3 + 0.3104856f * w;
    b4 = 0.55f * b4 + 0.5329522f * w;
    b5 = -0.7616f * b5 - 0.016898f * w;
    const auto out = (b0 + b1 + b2 + b3 + b4 + b5 + b6 + 0.5362f * w) * 0.11f;
    b6 = 0.115926f * w; // a one-sample delay, taken after the sum
    return out;
}

// A one-pole low-pass at 16 Hz plus a little white: -6 dB per octave above the corner.
float NoiseGenerator::brown (float w) noexcept
{
    brownState = std::clamp (brownState + (w - brownState) * brownCoefficient + 0.02f * w, -1.0f, 1.0f);
    return brownState;
}

} // namespace kestrix::dsp
