#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

// While both sides of the voice get the same input and settings, the engine renders the left side
// once and plays it on both; the first sample whose sides differ hands the left side's states to
// the right side. That must sound exactly as if both sides had run all along.

namespace
{
using namespace kestrix::test;

struct Phrase
{
    std::vector<float> left, right;
    size_t changeAt = 0;
};

// A held note; at 0.3 s one setting changes so that the sides part, then another 0.5 s.
Phrase play (const std::vector<std::pair<const char*, float>>& patch, const char* id, float value)
{
    EngineRig rig;
    for (const auto& [patchId, patchValue] : patch)
        rig.set (patchId, patchValue);
    rig.noteOn (40);
    rig.renderSeconds (0.3);
    const auto changeAt = rig.position();
    rig.set (id, value);
    rig.renderSeconds (0.5);
    return { rig.left, rig.right, changeAt };
}

float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    auto largest = 0.0f;
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        largest = std::max (largest, std::abs (a[i] - b[i]));
    return largest;
}

TEST (IdenticalSides, PartingSidesSoundAsIfBothHadRunAllAlong)
{
    // A resonant, driven voice with feedback, so that every stage carries state into the parting.
    const std::vector<std::pair<const char*, float>> voice {
        { "osc1DcwDepth", 0.6f },
        { "osc2Level", -6.0f },
        { "osc2Detune", 10.0f },
        { "subLevel", -12.0f },
        { "drive", 9.0f },
        { "feedbackAmount", 0.4f },
        { "filterCutoff", 900.0f },
        { "filterReso", 0.6f },
        { "mbdEnable", 1.0f },
    };

    // The phase spread moves only the phase model's notches: with the ladder it changes nothing
    // audible, but it keeps the sides apart from the first sample.
    auto apartFromTheStart = voice;
    apartFromTheStart.push_back ({ "phaseStereo", 0.5f });

    const auto parting = play (voice, "reeseSpread", 0.5f);
    const auto apart = play (apartFromTheStart, "reeseSpread", 0.5f);

    const std::vector<float> headLeft (parting.left.begin(), parting.left.begin() + (long) parting.changeAt);
    const std::vector<float> headRight (parting.right.begin(), parting.right.begin() + (long) parting.changeAt);
    EXPECT_TRUE (headLeft == headRight) << "one voice on both sides until the parting";
    const std::vector<float> tailLeft (parting.left.begin() + (long) parting.changeAt, parting.left.end());
    const std::vector<float> tailRight (parting.right.begin() + (long) parting.changeAt, parting.right.end());
    EXPECT_GT (largestDifference (tailLeft, tailRight), 1.0e-3f) << "the spread does part the sides";

    EXPECT_TRUE (parting.left == apart.left);
    EXPECT_TRUE (parting.right == apart.right);
}

TEST (IdenticalSides, ThePhaseModelTakesItsOwnSpreadWhenTheSidesPart)
{
    const std::vector<std::pair<const char*, float>> voice {
        { "osc1DcwDepth", 0.8f },
        { "filterModel", 3.0f },
        { "filterCutoff", 700.0f },
        { "filterReso", 0.5f },
        { "phaseMix", 1.0f },
        { "phaseNotch", 1.0f },
    };

    // A spread far below the smallest one the phase model acts on (1e-5 octaves) keeps the sides
    // apart from the start without moving a notch.
    auto apartFromTheStart = voice;
    apartFromTheStart.push_back ({ "phaseStereo", 1.0e-6f });

    const auto parting = play (voice, "phaseStereo", 0.8f);
    const auto apart = play (apartFromTheStart, "phaseStereo", 0.8f);

    const std::vector<float> tailLeft (parting.left.begin() + (long) parting.changeAt, parting.left.end());
    const std::vector<float> tailRight (parting.right.begin() + (long) parting.changeAt, parting.right.end());
    EXPECT_GT (largestDifference (tailLeft, tailRight), 1.0e-3f) << "the notches part left and right";

    // The two spreads ramp from 0 and from 1e-6 to 0.8: the notches differ by that much at most.
    EXPECT_LT (largestDifference (parting.left, apart.left), 1.0e-4f);
    EXPECT_LT (largestDifference (parting.right, apart.right), 1.0e-4f);
}
} // namespace
