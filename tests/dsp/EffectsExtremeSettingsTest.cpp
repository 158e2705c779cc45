/*
 * Builds the master effects chain with every setting pinned at one end of its range, and checks
 * that loud noise through it neither blows up nor goes silent. The constructor sets all four
 * stages from one `fastest` flag, `setModes` then picks the modulation mode for both sides, and
 * `process` runs a stereo sample through the stages in order.
 */
#include "dsp/BitCrusher.h"
#include "dsp/ModFx.h"
#include "dsp/PlateReverb.h"
#include "dsp/StereoDelay.h"

#include "SignalTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace kestrix::dsp;
using namespace kestrix::dsp::signaltest;

// The master chain's four stages in their order, every one on at the ends of its ranges.
struct Chain
{
    Chain (double sampleRate, bool fastest)
    {
        for (auto* unit : { &modFxLeft, &modFxRight })
        {
            unit->prepare (sampleRate);
            unit->enabled = true;
            unit->rate = fastest ? 8.0f : 0.05f;
            unit->depth = 1.0f;
            unit->feedback = 0.95f;
            unit->mix = 1.0f;
        }
        // Offsets the right unit's phase by pi/2 so the two sides do not modulate alike.
        modFxRight.phaseOffset = 1.5707964f;

        // Time and tone are set before `prepare`, as the reverb's settings are below.
        delay.setDelayTime (fastest ? 0.001 : 1.5);
        delay.setTone (fastest ? 20000.0f : 200.0f);
        delay.prepare (sampleRate);
        delay.enabled = true;
        delay.pingPong = fastest;
        delay.feedback = 0.95f;
        delay.mix = 1.0f;

        reverb.setPredelay (fastest ? 0.0 : 0.2);
        reverb.setBandwidth (fastest ? 1.0f : 0.0f);
        reverb.setDecay (0.95f);
        reverb.setDamping (fastest ? 0.0f : 1.0f);
        reverb.prepare (sampleRate);
        reverb.enabled = true;
        reverb.mix = 1.0f;

        crusher.reset (sampleRate);
        crusher.enabled = true;
        crusher.bits = 4.0f;
        crusher.rate = fastest ? 96000.0f : 100.0f;
        crusher.jitter = 1.0f;
        crusher.dither = true;
        crusher.mix = 1.0f;
    }

    void setModes (int mode)
    {
        // Runs after construction, so the mode chosen here replaces whatever the units started
        // with.
        modFxLeft.mode = modFxRight.mode = mode;
    }

    void process (float& left, float& right) noexcept
    {
        // The modulation units are mono, one per side; the later stages take both sides in place.
        left = modFxLeft.process (left);
        right = modFxRight.process (right);
        delay.process (left, right);
        reverb.process (left, right);
        crusher.process (left, right);
    }

    ModFx modFxLeft, modFxRight;
    StereoDelay delay;
    PlateReverb reverb;
    BitCrusher crusher;
};

TEST (EffectsChain, ExtremeSettingsRenderFinite)
{
    // Two rates times two extremes times three modes gives twelve runs, each with a fresh chain.
    for (double sampleRate : { 22050.0, 192000.0 })
        for (bool fastest : { false, true })
            for (int mode : { ModFx::chorus, ModFx::flanger, ModFx::phaser })
            {
                SCOPED_TRACE (std::to_string (sampleRate) + (fastest ? " fastest" : " slowest") + ", mode " + std::to_string (mode));
                Chain chain (sampleRate, fastest);
                chain.setModes (mode);

                // Three seconds of samples at each rate, for example 66150 at 22050 Hz.
                const auto peak = peakOfNoiseThrough (chain, (int) sampleRate * 3, 23, 2.0f);
                // The crusher ends the chain and clamps to -1..1 (plus the rounding of its blend with
                // a loud dry signal).
                EXPECT_LE (peak, 1.0001f);
                // A peak above zero shows the chain still passes signal at full mix everywhere.
                EXPECT_GT (peak, 0.0f);
            }
}

} // namespace
