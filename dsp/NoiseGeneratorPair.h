#pragma once

#include "NoiseGenerator.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace kestrix::dsp
{

// The voice's left and right noise generators drawn together: each side's stream is, bit for
// bit, the one a NoiseGenerator with that side's seed gives. Both sides share one colour.
//
// The two sides run in the lanes of one SSE2 register, each side twice (left, right, left,
// right): the xorshift, the conversion and every filter step are the scalar operations lane by
// lane. The pink filter's six sections sit two to a register (b0 and b1, b2 and b3, b4 and b5),
// and its sum swaps halves to add them in the scalar order.
class NoiseGeneratorPair
{
public:
    struct Sample
    {
        float left = 0.0f, right = 0.0f;
    };

    void prepare (double hostSampleRate, std::uint32_t leftSeed, std::uint32_t rightSeed) noexcept;

    // Colour choice index, as NoiseGenerator::setColour.
    void setColour (int colourIndex) noexcept { colour = colourIndex; }

    // The next sample of each side. Inline: the voice draws several per host sample.
    [[nodiscard]] Sample next() noexcept
    {
        const auto white = nextWhite();
        const auto out = colour == static_cast<int> (NoiseGenerator::Colour::white)  ? white
                         : colour == static_cast<int> (NoiseGenerator::Colour::pink) ? pink (white)
                                                                                     : brownOrSilence (white);
        return { out[0], out[1] };
    }

    // The next count samples of each side, as count calls of next() give them. Pink, the colour
    // the voice's noise mostly plays, is looked up once for the run and its filter stays in
    // registers through it; its loop is unrolled for the voice's runs of three.
    template <size_t count>
    [[nodiscard]] std::array<Sample, count> nextRun() noexcept
    {
        std::array<Sample, count> run;
        if (colour == static_cast<int> (NoiseGenerator::Colour::pink))
        {
#pragma GCC unroll 4
            for (auto& sample : run)
            {
                const auto out = pink (nextWhite());
                sample = { out[0], out[1] };
            }
        }
        else
        {
            nextRunOfOtherColour (run);
        }
        return run;
    }

private:
    // White, brown or silence, kept out of the pink run's way.
    template <size_t count>
    [[gnu::noinline]] void nextRunOfOtherColour (std::array<Sample, count>& run) noexcept
    {
        for (auto& sample : run)
            sample = next();
    }

    using Lanes = float __attribute__ ((vector_size (16)));
    using StateLanes = std::uint32_t __attribute__ ((vector_size (16)));
    using SignedLanes = std::int32_t __attribute__ ((vector_size (16)));

    [[nodiscard]] static constexpr Lanes splat (float value) noexcept
    {
        return Lanes { value, value, value, value };
    }

    [[nodiscard]] static constexpr Lanes sectionPair (const std::array<float, 6>& values, int first) noexcept
    {
        const auto a = values[static_cast<size_t> (first)];
        const auto b = values[static_cast<size_t> (first + 1)];
        return Lanes { a, a, b, b };
    }

    // Lanes 2 and 3 moved to 0 and 1: the second section of a pair under the first.
    [[nodiscard]] static Lanes upperHalf (Lanes v) noexcept
    {
        return __builtin_shufflevector (v, v, 2, 3, 0, 1);
    }

    [[nodiscard]] Lanes nextWhite() noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        constexpr auto signedToUnit = splat (1.0f / 2147483648.0f); // as NoiseGenerator's
        return __builtin_convertvector(reinterpret_cast<SignedLanes> (state), Lanes) * signedToUnit;
    }

    [[nodiscard]] Lanes pink (Lanes w) noexcept
    {
        using namespace kelletpink;
        constexpr auto feedback01 = sectionPair (feedback, 0), input01 = sectionPair (input, 0);
        constexpr auto feedback23 = sectionPair (feedback, 2), input23 = sectionPair (input, 2);
        constexpr auto feedback45 = sectionPair (feedback, 4), input45 = sectionPair (input, 4);
        poles01 = feedback01 * poles01 + input01 * w;
        poles23 = feedback23 * poles23 + input23 * w;
        poles45 = feedback45 * poles45 + input45 * w;

        auto sum = poles01 + upperHalf (poles01);
        sum = sum + poles23;
        sum = sum + upperHalf (poles23);
        sum = sum + poles45;
        sum = sum + upperHalf (poles45);
        constexpr auto directShare = splat (direct), delayedShare = splat (delayed), outputScale = splat (scale);
        const auto out = (sum + delayedPink + directShare * w) * outputScale;
        delayedPink = delayedShare * w;
        return out;
    }

    [[nodiscard]] Lanes brownOrSilence (Lanes white) noexcept;

    StateLanes state {};
    int colour = static_cast<int> (NoiseGenerator::Colour::white);
    Lanes poles01 {}, poles23 {}, poles45 {}, delayedPink {};
    Lanes brownState {};
    float brownCoefficient = 0.0f;
};

} // namespace kestrix::dsp
