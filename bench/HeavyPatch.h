#pragma once

#include <utility>
#include <vector>

namespace kestrix::bench
{

// The heavy patch the benchmark renders and the fast-against-exact test plays: every stage of the
// voice at work, as parameter ids and plain values. Both oscillators with sync and morph, sub,
// noise, drive before the filter with feedback, a moving cutoff, three-band drive, post
// equaliser, mono-low and the engine's modulation effects.
inline const std::vector<std::pair<const char*, float>> heavyPatch {
    { "osc1Wave", 5.0f },
    { "osc1DcwDepth", 0.8f },
    { "pdMorphAmount", 0.4f },
    { "syncOsc1", 1.0f },
    { "osc2Wave", 1.0f },
    { "osc2Level", -3.0f },
    { "osc2DcwDepth", 0.7f },
    { "osc2Detune", 14.0f },
    { "reeseSpread", 0.6f },
    { "reeseBeat", 1.0f },
    { "oscDrift", 0.3f },
    { "subLevel", -6.0f },
    { "subMode", 1.0f },
    { "subWave", 6.0f },
    { "subDcwDepth", 0.5f },
    { "noiseLevel", -24.0f },
    { "noiseColour", 1.0f },
    { "noiseRouting", 0.5f },
    { "drive", 12.0f },
    { "driveMode", 1.0f },
    { "drivePosition", 0.0f },
    { "driveAutoMakeup", 1.0f },
    { "feedbackAmount", 0.5f },
    { "filterModel", 3.0f },
    { "filterCutoff", 900.0f },
    { "filterReso", 0.5f },
    { "filterEnvAmount", 30.0f },
    { "mbdEnable", 1.0f },
    { "mbdLowAmount", 6.0f },
    { "mbdMidAmount", 4.0f },
    { "mbdHighAmount", 9.0f },
    { "postEqEnable", 1.0f },
    { "postEqTilt", 2.0f },
    { "postEqNotchDepth", 0.5f },
    { "monoLowEnabled", 1.0f },
    { "modFxEnable", 1.0f },
    { "modFxMode", 0.0f },
    { "lfo1Depth", 0.6f },
    { "lfo1Rate", 2.0f },
    { "mod2Source", 5.0f },
    { "mod2Dest", 1.0f },
    { "mod2Amount", 0.2f },
    { "glideTime", 0.03f },
};

} // namespace kestrix::bench
