/*
 * Renders note 33 through a resonant cutoff of 150 with 18 dB of drive three times: drive before
 * the filter, after it, and switched from before to after at 0.3045 s, then prints the samples
 * around the switch.
 */
#include "EngineTestSupport.h"
#include <gtest/gtest.h>
using namespace kestrix::test;
static std::vector<float> playIt (float from, const float* to)
{
    EngineRig rig;
    for (auto [id, v] : std::vector<std::pair<const char*, float>> { { "osc1DcwDepth", 1.0f }, { "osc1DcwSustain", 1.0f }, { "filterCutoff", 150.0f },
                           { "filterReso", 0.9f }, { "outputGain", 0.0f }, { "drive", 18.0f } })
        rig.set (id, v);
    rig.set ("drivePosition", from);
    rig.noteOn (33);
    rig.renderSeconds (0.3045);
    // A null target keeps the starting position for the whole render.
    if (to) rig.set ("drivePosition", *to);
    rig.renderSeconds (0.1);
    return rig.left;
}
TEST (EngineScratch, Print)
{
    float one = 1.0f;
    auto a = playIt (0, nullptr), b = playIt (1, nullptr), s = playIt (0, &one);
    // 14616 is 0.3045 s at 48 kHz, the switch sample; a row prints for each of the first four
    // samples after it and for any later step in the switched signal above 0.012.
    size_t at = 14616;
    for (size_t i = at - 4; i < at + 600; i += 1)
    {
        float ds = s[i] - s[i - 1];
        if (std::abs (ds) > 0.012f || i < at + 4)
            printf ("%zu a %.4f b %.4f s %.4f  da %.4f db %.4f ds %.4f\n", i, a[i], b[i], s[i], a[i] - a[i-1], b[i] - b[i-1], ds);
    }
}
