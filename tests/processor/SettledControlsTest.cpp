#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

// The control path computes a group of settings again only when one of its inputs may have
// moved; at the start of every render chunk it computes all of them. Rendered one sample per
// block, every sample is a chunk's start, so that run computes everything every sample: a phrase
// whose settings stand still for long stretches and then move must come out bit for bit the
// same in large blocks.

namespace
{
using namespace kestrix::test;

// 512 samples: the steps below fall on block boundaries of both runs.
constexpr int step = 512;

// One event of the phrase, then the number of steps rendered after it.
struct PhraseStep
{
    std::function<void (EngineRig&)> event;
    int steps;
};

void setting (EngineRig& rig, const char* id, float value)
{
    rig.set (id, value);
}

// Long settled stretches between changes of every kind the control path follows.
const std::vector<PhraseStep> phrase {
    { [] (EngineRig& rig)
      { rig.noteOn (45); },
      40 },
    { [] (EngineRig& rig)
      { setting (rig, "filterCutoff", 2000.0f); },
      20 },
    { [] (EngineRig& rig)
      { setting (rig, "osc1DcwDepth", 0.5f); },
      20 },
    { [] (EngineRig& rig)
      { setting (rig, "outputGain", -6.0f); },
      20 },
    { [] (EngineRig& rig)
      { rig.midi (juce::MidiMessage::controllerEvent (1, 1, 90)); },
      20 },
    { [] (EngineRig& rig)
      {
          setting (rig, "mod1Source", 3.0f); // mod wheel
          setting (rig, "mod1Dest", 1.0f);   // cutoff
          setting (rig, "mod1Amount", 0.3f);
      },
      20 },
    { [] (EngineRig& rig)
      { rig.midi (juce::MidiMessage::controllerEvent (1, 1, 20)); },
      20 },
    { [] (EngineRig& rig)
      {
          setting (rig, "mod3Source", 3.0f); // mod wheel
          setting (rig, "mod3Dest", 14.0f);  // resonance, beside the cutoff's slot
          setting (rig, "mod3Amount", 0.6f);
      },
      20 },
    { [] (EngineRig& rig)
      { rig.midi (juce::MidiMessage::controllerEvent (1, 1, 110)); },
      20 },
    { [] (EngineRig& rig)
      { rig.midi (juce::MidiMessage::pitchWheel (1, 12000)); },
      20 },
    { [] (EngineRig& rig)
      { setting (rig, "drive", 9.0f); },
      20 },
    { [] (EngineRig& rig)
      { setting (rig, "mbdEnable", 1.0f); },
      10 },
    { [] (EngineRig& rig)
      { setting (rig, "mbdMidAmount", 8.0f); },
      20 },
    { [] (EngineRig& rig)
      { setting (rig, "postEqEnable", 1.0f); },
      10 },
    { [] (EngineRig& rig)
      { setting (rig, "postEqTilt", 4.0f); },
      20 },
    { [] (EngineRig& rig)
      { setting (rig, "modFxEnable", 1.0f); },
      20 },
    { [] (EngineRig& rig)
      { setting (rig, "feedbackAmount", 0.3f); },
      20 },
    { [] (EngineRig& rig)
      { setting (rig, "noiseLevel", -30.0f); },
      20 },
    { [] (EngineRig& rig)
      { setting (rig, "noiseLevel", -120.0f); },
      20 },
    { [] (EngineRig& rig)
      {
          setting (rig, "lfo1Depth", 0.5f);
          setting (rig, "mod2Source", 5.0f); // LFO
          setting (rig, "mod2Dest", 7.0f);   // pitch
          setting (rig, "mod2Amount", 0.01f);
      },
      20 },
    { [] (EngineRig& rig)
      { setting (rig, "lfo1Depth", 0.0f); },
      20 },
    { [] (EngineRig& rig)
      { setting (rig, "oscDrift", 0.4f); },
      20 },
    { [] (EngineRig& rig)
      { setting (rig, "oscDrift", 0.0f); },
      20 },
    { [] (EngineRig& rig)
      { setting (rig, "reeseSpread", 0.4f); },
      20 },
    { [] (EngineRig& rig)
      { setting (rig, "subLevel", -6.0f); },
      20 },
    { [] (EngineRig& rig)
      { setting (rig, "subRouting", 1.0f); },
      20 },
    { [] (EngineRig& rig)
      { setting (rig, "subDriveSend", 0.5f); },
      20 },
    { [] (EngineRig& rig)
      { setting (rig, "subRouting", 0.0f); },
      20 },
    { [] (EngineRig& rig)
      { setting (rig, "monoLowFreq", 250.0f); },
      20 },
    { [] (EngineRig& rig)
      { setting (rig, "monoLowEnabled", 0.0f); },
      20 },
    { [] (EngineRig& rig)
      { setting (rig, "glideTime", 0.05f); },
      1 },
    { [] (EngineRig& rig)
      { rig.noteOn (52); },
      1 },
    { [] (EngineRig& rig)
      { rig.noteOff (45); },
      40 },
    { [] (EngineRig& rig)
      { setting (rig, "ampRelease", 0.5f); },
      1 },
    { [] (EngineRig& rig)
      { rig.noteOff (52); },
      10 },
    { [] (EngineRig& rig)
      { rig.noteOn (48, 60); },
      40 },
    { [] (EngineRig& rig)
      { rig.noteOff (48); },
      60 },
};

std::pair<std::vector<float>, std::vector<float>> playPhrase (double sampleRate, int blockSize)
{
    EngineRig rig (sampleRate, blockSize);
    rig.set ("ampSustain", 0.7f);
    for (const auto& [event, steps] : phrase)
    {
        event (rig);
        rig.render (steps * step);
    }
    return { rig.left, rig.right };
}

// The first sample at which the two signals differ, or their length.
size_t firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return i;
}

// A held note, settled for a second; then, in one of the two runs, a setting changes.
std::pair<std::vector<float>, std::vector<float>> settledNoteWithAndWithout (const char* id, float value, size_t& changeAt)
{
    auto play = [&] (bool change)
    {
        EngineRig rig;
        rig.set ("ampSustain", 0.7f);
        rig.noteOn (45);
        rig.render (94 * step);
        changeAt = rig.position();
        if (change)
            rig.set (id, value);
        rig.render (4 * step);
        return rig.left;
    };
    return { play (false), play (true) };
}
} // namespace

TEST (SettledControls, LargeBlocksRenderExactlyWhatComputingEverySampleRenders)
{
    for (const auto sampleRate : { 48000.0, 96000.0 })
    {
        SCOPED_TRACE (sampleRate);
        const auto everySample = playPhrase (sampleRate, 1);
        const auto largeBlocks = playPhrase (sampleRate, 4096);
        ASSERT_GT (peakOf (everySample.first, 0, everySample.first.size()), 0.05f);

        const auto leftAt = firstDifference (everySample.first, largeBlocks.first);
        const auto rightAt = firstDifference (everySample.second, largeBlocks.second);
        EXPECT_EQ (leftAt, everySample.first.size()) << "left parts at sample " << leftAt;
        EXPECT_EQ (rightAt, everySample.second.size()) << "right parts at sample " << rightAt;
    }
}

// After a long stretch with nothing moving, a change is heard from its first sample on and
// ramps over the 5 ms smoothing: a gain of -12 dB reaches a quarter of the level only at the
// ramp's end (the init preset's output gain is -6 dB; the 10 Hz DC blocker still settles).
TEST (SettledControls, AChangeAfterALongSettledStretchRampsFromItsFirstSample)
{
    size_t changeAt = 0;
    const auto [steady, changed] = settledNoteWithAndWithout ("outputGain", -18.0f, changeAt);
    ASSERT_GT (peakOf (steady, changeAt, steady.size()), 0.05f);

    EXPECT_EQ (firstDifference (steady, changed), changeAt);

    constexpr size_t rampSamples = 240; // 5 ms at 48 kHz
    const auto ratioAt = [&] (size_t i)
    { return std::abs (changed[i]) / std::abs (steady[i]); };
    auto sampleAwayFromZero = [&] (size_t from)
    {
        while (std::abs (steady[from]) < 0.01f)
            ++from;
        return from;
    };
    const auto early = sampleAwayFromZero (changeAt + rampSamples / 8);
    const auto middle = sampleAwayFromZero (changeAt + rampSamples / 2);
    EXPECT_GT (ratioAt (early), 0.8f);
    EXPECT_LT (ratioAt (early), 0.99f);
    EXPECT_NEAR (ratioAt (middle), 0.625f, 0.05f);
    const auto afterRamp = changeAt + 2 * rampSamples;
    EXPECT_NEAR (peakOf (changed, afterRamp, changed.size()) / peakOf (steady, afterRamp, steady.size()), 0.2512f, 0.015f);
}

// An envelope leaving its sustain after a long settled stretch: the release starts at once.
TEST (SettledControls, AReleaseAfterALongSustainFallsFromItsFirstSample)
{
    auto play = [] (bool release)
    {
        EngineRig rig;
        rig.set ("ampSustain", 0.7f);
        rig.set ("ampRelease", 0.1f);
        rig.noteOn (45);
        rig.render (94 * step);
        if (release)
            rig.noteOff (45);
        rig.render (4 * step);
        return rig.left;
    };
    const auto held = play (false);
    const auto released = play (true);
    const auto releaseAt = static_cast<size_t> (94 * step);

    EXPECT_EQ (firstDifference (held, released), releaseAt);
    EXPECT_LT (peakOf (released, releaseAt + 960, releaseAt + 1200), 0.85f * peakOf (held, releaseAt + 960, releaseAt + 1200));
}

// While the noise is at its floor its generators stand still; raised after a long silent
// stretch, it is heard from the first sample of the change, at its level once the ramp is over,
// and the same every time.
TEST (SettledControls, NoiseRaisedFromItsFloorAfterASilentStretchComesInAtOnceAndRepeatably)
{
    size_t changeAt = 0;
    const auto [steady, withNoise] = settledNoteWithAndWithout ("noiseLevel", -12.0f, changeAt);
    const auto again = settledNoteWithAndWithout ("noiseLevel", -12.0f, changeAt).second;

    EXPECT_EQ (firstDifference (steady, withNoise), changeAt);
    EXPECT_EQ (firstDifference (withNoise, again), withNoise.size());

    std::vector<float> added (withNoise.size());
    for (size_t i = 0; i < added.size(); ++i)
        added[i] = withNoise[i] - steady[i];
    const auto afterRamp = changeAt + 480;
    EXPECT_GT (rmsOf (added, afterRamp, added.size()), 0.01);
}
