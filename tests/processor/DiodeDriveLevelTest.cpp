#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using namespace kestrix::test;

// A held saw through the drive alone, at full drive, full make-up and the auto make-up on.
float peakOfFullyDrivenNote (float driveMode)
{
    EngineRig rig;
    rig.set ("drive", 24.0f);
    rig.set ("driveGain", 24.0f);
    rig.set ("driveAutoMakeup", 1.0f);
    rig.set ("driveMode", driveMode);
    rig.noteOn (45);
    rig.renderSeconds (0.5);

    auto peak = 0.0f;
    for (size_t i = 0; i < rig.position(); ++i)
        peak = std::max ({ peak, std::abs (rig.left[i]), std::abs (rig.right[i]) });
    return peak;
}

TEST (DiodeDriveLevel, FullyDrivenDiodePeaksNoHigherThanTheFolder)
{
    constexpr float soft = 0.0f, diode = 1.0f, fold = 2.0f;
    const auto diodePeak = peakOfFullyDrivenNote (diode);
    const auto foldPeak = peakOfFullyDrivenNote (fold);
    EXPECT_TRUE (std::isfinite (diodePeak));
    EXPECT_GT (diodePeak, 0.01f) << "the diode still sounds";
    EXPECT_LE (diodePeak, foldPeak);
    EXPECT_LE (diodePeak, peakOfFullyDrivenNote (soft)) << "and saturates at least as hard as the soft curve";
}
} // namespace
