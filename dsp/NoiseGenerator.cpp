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
    pinkPoles = PinkLanes {};
    pinkPolesFast = PinkLanes {};
    b6 = 0.0f;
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
// 44.1 kHz), scaled by 0.11 to about the level of the white noise. Its six one-pole sections
// b0..b5 run side by side, four and two to a vector; the sum keeps its order.
float NoiseGenerator::pink (float w) noexcept
{
    constexpr PinkLanes slowFeedback { 0.99886f, 0.99332f, 0.969f, 0.8665f };
    constexpr PinkLanes slowInput { 0.0555179f, 0.0750759f, 0.153852f, 0.3104856f };
    constexpr PinkLanes fastFeedback { 0.55f, -0.7616f, 0.0f, 0.0f };
    constexpr PinkLanes fastInput { 0.5329522f, -0.016898f, 0.0f, 0.0f };
    pinkPoles = slowFeedback * pinkPoles + slowInput * w;
    pinkPolesFast = fastFeedback * pinkPolesFast + fastInput * w;

    const auto& b = pinkPoles;
    const auto& c = pinkPolesFast;
    const auto out = (b[0] + b[1] + b[2] + b[3] + c[0] + c[1] + b6 + 0.5362f * w) * 0.11f;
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
