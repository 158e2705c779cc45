/*
 * Lists the parameters a randomiser may change for each named group, and turns raw 32-bit draws
 * into a unit float or an unbiased index below a count. choice builds an entry with the flag set
 * and zero scale and offset; ranged clears the flag and keeps the given scale and offset.
 */
#include "editor/workflow/Randomiser.h"

namespace kestrix::ui::workflow
{
namespace
{
RandomTarget choice (const char* id)
{
    return { id, true, 0.0f, 0.0f };
}

RandomTarget ranged (const char* id, float scale, float offset = 0.0f)
{
    return { id, false, scale, offset };
}

std::vector<RandomTarget> oscillatorGroup()
{
    return { choice ("osc1Wave"), choice ("osc2Wave"), ranged ("osc1DcwDepth", 0.9f), ranged ("osc2DcwDepth", 0.9f),
             ranged ("osc2Detune", 36.0f, -18.0f), ranged ("reeseBeat", 8.0f), ranged ("reeseSpread", 0.65f),
             ranged ("pdMorphAmount", 0.6f) };
}

std::vector<RandomTarget> filterGroup()
{
    return { choice ("filterModel"), ranged ("filterCutoff", 11880.0f, 120.0f), ranged ("filterReso", 0.72f),
             ranged ("filterEnvAmount", 50.0f, -18.0f) };
}

std::vector<RandomTarget> driveGroup()
{
    return { choice ("driveMode"), ranged ("drive", 18.0f), ranged ("driveMix", 0.55f, 0.45f),
             ranged ("feedbackAmount", 0.35f), ranged ("feedbackTone", 8820.0f, 180.0f) };
}

std::vector<RandomTarget> movementGroup()
{
    // Seven more entries follow, mod2Amount to mod8Amount, each with scale 1 and offset -0.5.
    std::vector<RandomTarget> targets { choice ("lfo1Shape"), ranged ("lfo1Rate", 11.88f, 0.12f), ranged ("lfo1Depth", 1.0f) };

    // Slot 1 carries the patch's main routing and keeps its amount.
    for (int slot = 2; slot <= 8; ++slot)
        targets.push_back ({ "mod" + juce::String (slot) + "Amount", false, 1.0f, -0.5f });

    return targets;
}
} // namespace

std::vector<RandomTarget> randomiserTargets (const juce::String& groupId)
{
    if (groupId == "osc")
        return oscillatorGroup();
    if (groupId == "filter")
        return filterGroup();
    if (groupId == "drive")
        return driveGroup();
    if (groupId == "movement")
        return movementGroup();

    // An unknown id gives an empty list. "full" joins the four groups in the order osc, filter,
    // drive, movement, 27 entries in all.
    if (groupId != "full")
        return {};

    std::vector<RandomTarget> all;
    for (auto group : { oscillatorGroup(), filterGroup(), driveGroup(), movementGroup() })
        all.insert (all.end(), group.begin(), group.end());
    return all;
}

float unitFromDraw (uint32_t draw) noexcept
{
    // Keeps the top 24 bits, which a float holds exactly, and scales them by 2^-24, so results run
    // from 0 to (2^24 - 1) / 2^24 and never reach 1.
    return static_cast<float> (draw >> 8) * (1.0f / 16777216.0f);
}

float unitDraw (std::mt19937& random)
{
    return unitFromDraw (static_cast<uint32_t> (random()));
}

int choiceFromDraws (int count, const std::function<uint32_t()>& draw)
{
    if (count <= 1)
        return 0;

    const auto bound = static_cast<uint32_t> (count);
    // Unsigned wrap makes this 2^32 mod bound. Rejecting draws below it leaves a multiple of bound
    // values, so each index is equally likely. For a count of 3 the threshold is 1, and only a
    // draw of 0 is drawn again.
    const auto threshold = (0u - bound) % bound;

    for (;;)
    {
        const auto value = draw();
        if (value >= threshold)
            return static_cast<int> (value % bound);
    }
}

int choiceDraw (std::mt19937& random, int count)
{
    return choiceFromDraws (count, [&random]
                            { return static_cast<uint32_t> (random()); });
}

} // namespace kestrix::ui::workflow
