#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace kestrix::dsp
{

// One tempo division of the synced LFO: its label and its length in beats (quarter notes).
struct LfoSyncDivision
{
    const char* label;
    float beats;
};

// The divisions the rate knob steps through in sync mode, longest first.
inline constexpr std::array<LfoSyncDivision, 10> lfoSyncDivisions{ {
    { "1/1", 4.0f },
    { "1/2", 2.0f },
    { "1/3", 4.0f / 3.0f },
    { "1/4", 1.0f },
    { "1/6", 2.0f / 3.0f },
    { "1/8", 0.5f },
    { "1/12", 1.0f / 3.0f },
    { "1/16", 0.25f },
    { "1/24", 1.0f / 6.0f },
    { "1/32", 0.125f },
} };

// The row of lfoSyncDivisions that a normalised rate-knob position (0..1) selects. The engine,
// the LFO card's rate text and the LFO preview all use this one rule, so the label shown is the
// division heard: ten equal steps, halves rounded away from zero (0.5 gives row 5, "1/8").
[[nodiscard]] inline int lfoSyncDivisionIndex (float normalisedRate) noexcept
{
    // Written so that a NaN position falls to row 0.
    const auto position = normalisedRate > 0.0f ? std::min (normalisedRate, 1.0f) : 0.0f;
    const auto row = static_cast<int> (std::round (position * 9.0f));
    return std::clamp (row, 0, static_cast<int> (lfoSyncDivisions.size()) - 1);
}

} // namespace kestrix::dsp
