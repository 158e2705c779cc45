#pragma once

#include <juce_core/juce_core.h>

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

// One 32-bit draw shifted right by 8 bits times 2^-24: [0, 1) on a grid of 2^-24.
[[nodiscard]] float unitDraw (std::mt19937& random);

// An index from 0 to count - 1 without modulo bias (draws again below the threshold); 0 and no
// draw when count is 1 or less.
[[nodiscard]] int choiceDraw (std::mt19937& random, int count);

} // namespace kestrix::ui::workflow
