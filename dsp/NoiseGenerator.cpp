#include "NoiseGenerator.h"

#include <algorithm>

namespace kestrix::dsp
{

void NoiseGenerator::prepare (double hostSampleRate, std::uint32_t seed) noexcept
{
    brownCoefficient = brownnoise::coefficientFor (hostSampleRate);
    state = seed;
    pinkPoles = PinkLanes {};
    pinkPolesFast = PinkLanes {};
    b6 = 0.0f;
    brownState = 0.0f;
}

float NoiseGenerator::brownOrSilence (float white) noexcept
{
    return colour == static_cast<int> (Colour::brown) ? brown (white) : 0.0f;
}

// A one-pole low-pass at 16 Hz plus a little white: -6 dB per octave above the corner.
float NoiseGenerator::brown (float w) noexcept
{
    brownState = std::clamp (brownState + (w - brownState) * brownCoefficient + brownnoise::whiteShare * w, -1.0f, 1.0f);
    return brownState;
}

} // namespace kestrix::dsp
