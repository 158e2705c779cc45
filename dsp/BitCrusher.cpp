#include "dsp/BitCrusher.h"

#include <algorithm>
#include <cmath>

namespace kestrix::dsp
{
namespace
{
constexpr double kFallbackSampleRate = 44100.0;
constexpr float kJitterSpread = 1.5f; // full jitter varies the hold rate by +-75 %

// std::round (halves away from zero) without the library call it takes below SSE4.1, and the
// same for every float: v minus its truncation is exact below 2^23, and from 2^23 up every float
// is whole already (as are infinities; a NaN stays a NaN).
float roundHalfAwayFromZero (float v) noexcept
{
    if (!(std::abs (v) < 8388608.0f))
        return v;
    const auto truncated = (float) (int) v;
    // A step of 0 or 1 away from zero, taken without a branch: audio sends it either way at random.
    const auto awayFromZero = (float) (std::abs (v - truncated) >= 0.5f);
    return std::copysign (truncated + std::copysign (awayFromZero, v), v);
}
} // namespace

void BitCrusher::reset (double newSampleRate) noexcept
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : kFallbackSampleRate;
    hold = {};
    previousDitherLeft = previousDitherRight = 0.0f;
    randomState = kSeed;
    rateOfStep = bitsOfLevels = -1.0f;
}

void BitCrusher::followSettings() noexcept
{
    if (rate != rateOfStep)
    {
        rateOfStep = rate;
        holdStep = (float) (rate / sampleRate);
    }
    if (bits != bitsOfLevels)
    {
        bitsOfLevels = bits;
        levels = std::exp2 (bits - 1.0f);
    }
}

void BitCrusher::process (float& left, float& right) noexcept
{
    if (!enabled || mix <= 0.0f)
        return;

    followSettings();
    crush (left, right, hold);
}

void BitCrusher::process (float* left, float* right, int numSamples) noexcept
{
    if (!enabled || mix <= 0.0f)
        return;

    followSettings();
    // A copy, as the stores to the samples could otherwise be taken to change it.
    auto held = hold;
    for (int i = 0; i < numSamples; ++i)
        crush (left[i], right[i], held);
    hold = held;
}

inline void BitCrusher::crush (float& left, float& right, Hold& held) noexcept
{
    float speed = 1.0f;
    if (jitter > 0.0f)
        speed = (nextRandomUnit() - 0.5f) * kJitterSpread * jitter + 1.0f;

    held.phase += holdStep * speed;
    if (held.phase >= 1.0f)
    {
        held.phase -= std::floor (held.phase);
        held.left = quantiseAtLevels (left, previousDitherLeft);
        held.right = quantiseAtLevels (right, previousDitherRight);
    }

    left += (held.left - left) * mix;
    right += (held.right - right) * mix;
}

float BitCrusher::quantise (float x, float& previousDither) noexcept
{
    followSettings();
    return quantiseAtLevels (x, previousDither);
}

inline float BitCrusher::quantiseAtLevels (float x, float& previousDither) noexcept
{
    if (levels < 1.0f)
        return 0.0f;
    const float step = 1.0f / levels;

    if (dither)
    {
        const float u1 = nextRandomUnit();
        const float u2 = nextRandomUnit();
        const float d = (u1 + u2 - 1.0f) * step * 0.5f;
        x += d - previousDither;
        previousDither = d;
    }

    return std::clamp (roundHalfAwayFromZero (x / step) * step, -1.0f, 1.0f);
}

float BitCrusher::nextRandomUnit() noexcept
{
    randomState ^= randomState << 13;
    randomState ^= randomState >> 17;
    randomState ^= randomState << 5;
    return (float) (randomState & 0xFFFFFFu) / 16777216.0f;
}

} // namespace kestrix::dsp
