#include "VoiceFilterModels.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace kestrix::dsp
{

namespace
{
template <typename Container>
bool allFinite (const Container& values) noexcept
{
    return std::all_of (values.begin(), values.end(), [] (float v)
                        { return std::isfinite (v); });
}
} // namespace

//==============================================================================
void OnePoleCascade::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void OnePoleCascade::reset() noexcept
{
    stages = {};
}

bool OnePoleCascade::hasFiniteState() const noexcept
{
    return allFinite (stages);
}

//==============================================================================
void DiodeModel::prepare (double newSampleRate) noexcept
{
    OnePoleCascade::prepare (newSampleRate);
    // Forward-Euler one-pole at 30 Hz (2 pi x 30 = 188.49556) that takes some bass out of the output.
    lowCutCoefficient = (float) std::clamp (188.49556 / getSampleRate(), 0.0, 1.0);
    reset();
}

void DiodeModel::reset() noexcept
{
    OnePoleCascade::reset();
    lowCut = 0.0f;
}

bool DiodeModel::hasFiniteState() const noexcept
{
    return OnePoleCascade::hasFiniteState() && std::isfinite (lowCut);
}

//==============================================================================
void PhaseModel::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    halfPeriod = (float) (0.5 / sampleRate);
    highestCutoff = (float) (0.45 * sampleRate);
    halfPeriodLanes = _mm_set1_ps (halfPeriod);
    highestCutoffLanes = _mm_set1_ps (highestCutoff);
    exactStageRatio = ExactMath::pow (4.0f, 0.2f);
    fastStageRatio = FastMath::pow (4.0f, 0.2f);
    reset();
}

void PhaseModel::reset() noexcept
{
    states = {};
    lastOutput = 0.0f;
}

void PhaseModel::setSpread (float newSpread) noexcept
{
    // Recomputing six tangents is the cost: skip movements too small to hear.
    if (std::abs (newSpread - spread) < 1.0e-5f)
        return;

    spread = newSpread;
    spreadFactor = std::exp2 (spread);
    coefficientsStale = true;
}

// The ratio between neighbouring break frequencies, the fifth root of highest / lowest. With the
// lowest at 1 Hz or more, highest / lowest is exactly 4 in float (both are the same product
// scaled by a power of two), so the root is the one taken in prepare.
template <typename Math>
float PhaseModel::stageRatio (float lowest) const noexcept
{
    if (lowest >= 1.0f)
        return std::is_same_v<Math, FastMath> ? fastStageRatio : exactStageRatio;
    return stageRatioBelowOneHertz<Math> (lowest);
}

// Out of line: the cutoff never comes this low but for a spread far below the audible range.
template <typename Math>
[[gnu::noinline]] float PhaseModel::stageRatioBelowOneHertz (float lowest) const noexcept
{
    return Math::pow (2.0f * cutoff * spreadFactor / std::max (1.0f, lowest), 0.2f);
}

template <typename Math>
void PhaseModel::updateCoefficients() noexcept
{
    // Six break frequencies spaced geometrically from half to twice the cutoff, times 2^spread.
    std::array<float, numStages> frequencies;
    frequencies[0] = cutoff * 0.5f * spreadFactor;
    const auto ratio = stageRatio<Math> (frequencies[0]);
    // Unrolled, as the loops below: counting cost as much as the multiplications.
#pragma GCC unroll 5
    for (size_t stage = 1; stage < numStages; ++stage)
        frequencies[stage] = frequencies[stage - 1] * ratio;

    if constexpr (std::is_same_v<Math, FastMath>)
    {
        // The clamps, prewarp angles and all-pass coefficients four stages at a time. The registers
        // are built from the values themselves: loaded from memory written a float at a time, each
        // would wait for the stores to drain.
        const auto& k = voicefilter::allPassConstants();
        const auto coefficientsOf = [&] (__m128 frequency)
        { return (__m128) voicefilter::allPassCoefficients ((fastmath::FloatLanes) _mm_mul_ps (_mm_max_ps ((__m128) k.lowestHz, _mm_min_ps (highestCutoffLanes, frequency)), halfPeriodLanes)); };
        const auto& f = frequencies;
        _mm_store_ps (coefficients.data(), coefficientsOf (_mm_setr_ps (f[0], f[1], f[2], f[3])));
        _mm_storel_pi (reinterpret_cast<__m64*> (coefficients.data() + 4), coefficientsOf (_mm_setr_ps (f[4], f[5], 20.0f, 20.0f)));
    }
    else
    {
        for (size_t stage = 0; stage < numStages; ++stage)
        {
            const auto t = Math::tanOfRadians (voicefilter::pi * voicefilter::clampCutoff (frequencies[stage], sampleRate) / (float) sampleRate);
            coefficients[stage] = (1.0f - t) / (1.0f + t);
        }
    }
    updateInputGains();
}

// The products of -coefficients[0..i] are those of coefficients[0..i] with the sign of the odd
// counts, bit for bit: rounding does not depend on the sign. So the products run without the
// negations, and the signs are set in the two registers the gains are stored from.
void PhaseModel::updateInputGains() noexcept
{
    std::array<float, numStages> products;
    auto product = 1.0f;
#pragma GCC unroll 6
    for (size_t stage = 0; stage < numStages; ++stage)
        products[stage] = product *= coefficients[stage];

    const auto& p = products;
    _mm_store_ps (inputGains.data(), _mm_xor_ps (_mm_setr_ps (p[0], p[1], p[2], p[3]), _mm_setr_ps (-0.0f, 0.0f, -0.0f, 0.0f)));
    _mm_store_ps (inputGains.data() + 4, _mm_xor_ps (_mm_setr_ps (p[4], p[5], 0.0f, 0.0f), _mm_setr_ps (-0.0f, 0.0f, 0.0f, 0.0f)));
}

bool PhaseModel::hasFiniteState() const noexcept
{
    return allFinite (states) && std::isfinite (lastOutput);
}

bool PhaseModel::PairLanes::hasFiniteState() const noexcept
{
    alignas (16) std::array<float, 4> values;
    for (const auto lane : { states[0], states[1], states[2], lastOutputs })
    {
        _mm_store_ps (values.data(), lane);
        if (!allFinite (values))
            return false;
    }
    return true;
}

template void PhaseModel::updateCoefficients<ExactMath>() noexcept;
template void PhaseModel::updateCoefficients<FastMath>() noexcept;

} // namespace kestrix::dsp
