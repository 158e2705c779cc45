#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace kestrix::ui::workflow
{

// One parameter of a randomiser group: a choice drawn uniformly, or scale x u + offset for a
// fresh unit draw u.
struct RandomTarget
{
    juce::String parameterId;
    bool isChoice = false;
    float scale = 0.0f;
    float offset = 0.0f;
};

// The parameters of "osc", "filter", "drive" or "movement" in the order they are drawn; "full"
// gives the four groups in that order; any other id gives nothing.
[[nodiscard]] std::vector<RandomTarget> randomiserTargets (const juce::String& groupId);

// The unit value of one 32-bit draw: the draw shifted right by 8 bits times 2^-24, which gives
// [0, 1) on a grid of 2^-24.
[[nodiscard]] float unitFromDraw (uint32_t draw) noexcept;
[[nodiscard]] float unitDraw (std::mt19937& random);

// An index from 0 to count - 1 without modulo bias: a draw below 2^32 mod count is drawn again,
// so that every index has the same number of draws. 0 and no draw when count is 1 or less.
[[nodiscard]] int choiceFromDraws (int count, const std::function<uint32_t()>& draw);
[[nodiscard]] int choiceDraw (std::mt19937& random, int count);

} // namespace kestrix::ui::workflow
