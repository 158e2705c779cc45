#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace kestrix::test;

namespace
{

// Every stage of the voice that keeps state or draws random numbers: both oscillators with sync
// and morph, sub, pink noise both before and after the filter, drift, LFO and smooth random
// through the matrix, drive with feedback, three-band drive, post equaliser and mod effects.
const std::vector<std::pair<const char*, float>> busyPatch{
    { "osc1DcwDepth", 0.7f },
    { "pdMorphAmount", 0.3f },
    { "osc2Wave", 5.0f },
    { "osc2Level", -3.0f },
    { "osc2DcwDepth", 0.6f },
    { "syncOsc2", 1.0f },
    { "osc2Detune", 12.0f },
    { "reeseSpread", 0.5f },
    { "reeseBeat", 1.5f },
    { "oscDrift", 0.5f },
    { "subLevel", -6.0f },
    { "subMode", 1.0f },
    { "noiseLevel", -24.0f },
    { "noiseColour", 1.0f },
    { "noiseRouting", 0.5f },
    { "drive", 9.0f },
    { "driveMode", 1.0f },
    { "driveGain", 12.0f },
    { "feedbackAmount", 0.5f },
    { "filterCutoff", 1200.0f },
    { "filterReso", 0.4f },
    { "filterEnvAmount", 24.0f },
    { "mbdEnable", 1.0f },
    { "mbdLowAmount", 6.0f },
    { "mbdHighAmount", 9.0f },
    { "postEqEnable", 1.0f },
    { "postEqTilt", 3.0f },
    { "postEqNotchDepth", 0.5f },
    { "modFxEnable", 1.0f },
    { "lfo1Depth", 0.5f },
    { "lfo1Rate", 3.0f },
    { "glideTime", 0.05f },
    { "phaseMode", 1.0f },
    { "mod2Source", 5.0f },
    { "mod2Dest", 1.0f },
    { "mod2Amount", 0.3f },
    { "mod3Source", 11.0f },
    { "mod3Dest", 7.0f },
    { "mod3Amount", 0.02f },
    { "mod4Source", 5.0f },
    { "mod4Dest", 34.0f },
    { "mod4Amount", 0.2f },
    { "mod5Source", 10.0f },
    { "mod5Dest", 22.0f },
    { "mod5Amount", 0.5f },
};

// Two overlapping notes that glide, a release to silence, and a note from silence.
std::pair<std::vector<float>, std::vector<float>> playPhrase (EngineRig& rig)
{
    rig.noteOn (45);
    rig.renderSeconds (0.25);
    rig.noteOn (52);
    rig.renderSeconds (0.05);
    rig.noteOff (45);
    rig.renderSeconds (0.3);
    rig.noteOff (52);
    rig.renderSeconds (0.5);
    rig.noteOn (57, 64);
    rig.renderSeconds (0.3);
    rig.noteOff (57);
    rig.renderSeconds (0.5);
    return { rig.left, rig.right };
}

std::pair<std::vector<float>, std::vector<float>> playBusyPhrase (int blockSize)
{
    EngineRig rig (48000.0, blockSize);
    for (const auto& [id, value] : busyPatch)
        rig.set (id, value);
    return playPhrase (rig);
}

float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    float largest = a.size() == b.size() ? 0.0f : 1.0f;
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        largest = std::max (largest, std::abs (a[i] - b[i]));
    return largest;
}

} // namespace

TEST (EngineDeterminism, OutputDoesNotDependOnTheBlockSize)
{
    const auto reference = playBusyPhrase (64);
    ASSERT_GT (peakOf (reference.first, 0, reference.first.size()), 0.05f);

    for (const auto blockSize : { 1, 512, 4096 })
    {
        SCOPED_TRACE (blockSize);
        const auto output = playBusyPhrase (blockSize);
        EXPECT_LE (largestDifference (output.first, reference.first), 1.0e-6f);
        EXPECT_LE (largestDifference (output.second, reference.second), 1.0e-6f);
    }
}

TEST (EngineDeterminism, FreshlyPreparedProcessorsRenderBitIdenticalOutput)
{
    const auto first = playBusyPhrase (512);
    const auto second = playBusyPhrase (512);
    EXPECT_TRUE (first == second);
}

// Nothing advances while the voice is silent: the LFO, the random sources and the oscillators'
// free-running phases take up where they stopped, however long the pause.
TEST (EngineDeterminism, SilenceFreezesTheVoice)
{
    auto secondNoteAfterPause = [] (double pauseSeconds)
    {
        EngineRig rig;
        rig.set ("phaseMode", 0.0f);
        rig.set ("lfo1Depth", 1.0f);
        rig.set ("mod2Source", 5.0f);
        rig.set ("mod2Dest", 7.0f);
        rig.set ("mod2Amount", 0.05f);
        rig.set ("oscDrift", 1.0f);
        rig.set ("noiseLevel", -20.0f);
        rig.noteOn (60);
        rig.renderSeconds (0.2);
        rig.noteOff (60);
        rig.renderSeconds (pauseSeconds);
        const auto start = rig.position();
        rig.noteOn (64);
        rig.renderSeconds (0.3);
        return std::vector<float> (rig.left.begin() + (long) start, rig.left.end());
    };

    EXPECT_TRUE (secondNoteAfterPause (0.5) == secondNoteAfterPause (2.0));
}
