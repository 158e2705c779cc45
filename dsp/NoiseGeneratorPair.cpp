/*
 * Prepares the paired noise generator and makes its brown noise lane by lane; brownOrSilence()
 * gives zeros for any colour but brown.
 */
#include "NoiseGeneratorPair.h"

namespace kestrix::dsp
{

void NoiseGeneratorPair::prepare (double hostSampleRate, std::uint32_t leftSeed, std::uint32_t rightSeed) noexcept
{
    brownCoefficient = brownnoise::coefficientFor (hostSampleRate);
    // Each seed fills two lanes, so lanes 0 and 1 hold the left and right sides that next()
    // returns.
    state = StateLanes { leftSeed, rightSeed, leftSeed, rightSeed };
    poles01 = poles23 = poles45 = delayedPink = Lanes {};
    brownState = Lanes {};
}

// As NoiseGenerator::brown, lane by lane, with std::clamp's comparisons.
NoiseGeneratorPair::Lanes NoiseGeneratorPair::brownOrSilence (Lanes w) noexcept
{
    if (colour != static_cast<int> (NoiseGenerator::Colour::brown))
        return Lanes {};

    constexpr Lanes lowest { -1.0f, -1.0f, -1.0f, -1.0f };
    constexpr Lanes highest { 1.0f, 1.0f, 1.0f, 1.0f };
    const auto moved = brownState + (w - brownState) * brownCoefficient + brownnoise::whiteShare * w;
    // A NaN in moved fails both comparisons and passes through, as with std::clamp.
    const auto belowHighest = highest < moved ? highest : moved;
    brownState = moved < lowest ? lowest : belowHighest;
    return brownState;
}

} // namespace kestrix::dsp
