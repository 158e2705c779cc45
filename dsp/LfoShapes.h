#pragma once

#include <cmath>

namespace kestrix::dsp
{

// The LFO's periodic shapes at a position x in its cycle (0 <= x < 1), in -1..1. The LFO plays
// them and the editor's preview draws them, so the picture is the shape heard.
enum LfoPeriodicShape : int
{
    lfoSineShape = 0,
    lfoTriangleShape,
    lfoSquareShape
};

[[nodiscard]] inline float lfoSine (float x) noexcept
{
    return std::sin (6.2831855f * x);
}

// Rises from -1 at the cycle's start to +1 halfway, in step with the sine's first half.
[[nodiscard]] inline float lfoTriangle (float x) noexcept
{
    return x < 0.5f ? 4.0f * x - 1.0f : 3.0f - 4.0f * x;
}

[[nodiscard]] inline float lfoSquare (float x) noexcept
{
    return x < 0.5f ? 1.0f : -1.0f;
}

// Triangle and square by their index; any other index gives the sine.
[[nodiscard]] inline float lfoPeriodicValue (int shape, float x) noexcept
{
    switch (shape)
    {
        case lfoTriangleShape: return lfoTriangle (x);
        case lfoSquareShape: return lfoSquare (x);
        default: return lfoSine (x);
    }
}

} // namespace kestrix::dsp
