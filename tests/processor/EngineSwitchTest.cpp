#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace kestrix::test;

namespace
{

using Settings = std::vector<std::pair<const char*, float>>;

// A mode switch mid-note on a patch whose output is smooth in either mode (a low note behind a
// low cutoff), so that the only sharp step a listener could hear is the switch itself.
struct SwitchCase
{
    const char* name;
    Settings patch;
    const char* parameter;
    float from, to;
};

constexpr double switchSeconds = 0.3045;

std::vector<float> play (const SwitchCase& c, float initial, const float* switchTo)
{
    EngineRig rig;
    for (const auto& [id, value] : c.patch)
        rig.set (id, value);
    rig.set (c.parameter, initial);
    rig.noteOn (33);
    rig.renderSeconds (switchSeconds);
    if (switchTo != nullptr)
        rig.set (c.parameter, *switchTo);
    rig.renderSeconds (0.1);
    return rig.left;
}

const Settings smoothSaw{ { "osc1DcwDepth", 1.0f }, { "osc1DcwSustain", 1.0f }, { "filterCutoff", 150.0f }, { "filterReso", 0.5f }, { "outputGain", 0.0f } };

Settings with (Settings base, const Settings& more)
{
    base.insert (base.end(), more.begin(), more.end());
    return base;
}

} // namespace

TEST (EngineSwitch, ModeSwitchesMidNoteFadeInsteadOfClicking)
{
    const SwitchCase cases[] = {
        { "drive mode soft to fold", with (smoothSaw, { { "drive", 12.0f }, { "drivePosition", 0.0f } }), "driveMode", 0.0f, 2.0f },
        { "drive mode fold to diode", with (smoothSaw, { { "drive", 12.0f }, { "drivePosition", 0.0f } }), "driveMode", 2.0f, 1.0f },
        { "filter model ladder to state", smoothSaw, "filterModel", 0.0f, 2.0f },
        { "filter model diode to ladder", smoothSaw, "filterModel", 1.0f, 0.0f },
        { "drive before to after the filter", with (smoothSaw, { { "drive", 18.0f }, { "filterReso", 0.9f } }), "drivePosition", 0.0f, 1.0f },
        { "drive after to before the filter", with (smoothSaw, { { "drive", 18.0f }, { "filterReso", 0.9f } }), "drivePosition", 1.0f, 0.0f },
        { "sub from pre drive to post filter",
          { { "osc1Level", -60.0f }, { "subLevel", 0.0f }, { "subOctave", 2.0f }, { "filterCutoff", 60.0f }, { "filterReso", 0.8f }, { "outputGain", 0.0f } },
          "subRouting",
          0.0f,
          1.0f },
        { "sub from post filter to pre drive",
          { { "osc1Level", -60.0f }, { "subLevel", 0.0f }, { "subOctave", 2.0f }, { "filterCutoff", 60.0f }, { "filterReso", 0.8f }, { "outputGain", 0.0f } },
          "subRouting",
          1.0f,
          0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto before = play (c, c.from, nullptr);
        const auto after = play (c, c.to, nullptr);
        const auto switched = play (c, c.from, &c.to);

        const auto at = (size_t) std::lround (switchSeconds * 48000.0);
        const auto from = at - 480, to = at + 960;

        // The steepest the signal gets in either mode by itself, with room for the 3 dB that an
        // equal-power fade adds to two signals in phase and for the new stage starting from rest.
        const auto bound = 2.0f * std::max (largestStep (before, from, to), largestStep (after, from, to));

        // Switching without a fade anywhere in the next 5 ms would jump from one mode's signal to
        // the other's.
        float hardSwitchStep = 0.0f;
        for (auto n = at; n < at + 240; ++n)
            hardSwitchStep = std::max (hardSwitchStep, std::abs (after[n] - before[n - 1]));

        EXPECT_LE (largestStep (switched, from, to), bound);
        EXPECT_GT (hardSwitchStep, bound) << "the modes must differ enough for a switch to show";
    }
}
