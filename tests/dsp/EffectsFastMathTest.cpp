#include "dsp/BitCrusher.h"
#include "dsp/ModFx.h"
#include "dsp/PlateReverb.h"
#include "dsp/StereoDelay.h"

#include "SignalTestSupport.h"
#include "support/StereoResidual.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

// The master effects play with the fast functions when the voice does; the standard library stays
// their reference. Each effect and mode, and the whole chain in the processor's order, renders
// the same noise both ways: the fast output differs from the reference by a residual far below
// the signal.

namespace
{
using namespace kestrix::dsp;
using namespace kestrix::dsp::signaltest;

// The processor's chain, every unit off until a case switches it on.
struct Chain
{
    explicit Chain (double sampleRate)
    {
        modFxLeft.prepare (sampleRate);
        modFxRight.prepare (sampleRate);
        modFxRight.phaseOffset = 1.5707964f;
        delay.prepare (sampleRate);
        reverb.prepare (sampleRate);
        crusher.reset (sampleRate);
    }

    template <typename Math>
    void process (float& left, float& right) noexcept
    {
        left = modFxLeft.process<Math> (left);
        right = modFxRight.process<Math> (right);
        delay.process<Math> (left, right);
        reverb.process<Math> (left, right);
        crusher.process (left, right);
    }

    ModFx modFxLeft, modFxRight;
    StereoDelay delay;
    PlateReverb reverb;
    BitCrusher crusher;
};

using Setup = std::function<void (Chain&)>;

Setup modFx (int mode, float rate, float depth, float feedback)
{
    return [=] (Chain& chain)
    {
        for (auto* unit : { &chain.modFxLeft, &chain.modFxRight })
        {
            unit->enabled = true;
            unit->mode = mode;
            unit->rate = rate;
            unit->depth = depth;
            unit->feedback = feedback;
            unit->mix = 0.5f;
        }
    };
}

void deepDelay (Chain& chain)
{
    chain.delay.enabled = true;
    chain.delay.pingPong = true;
    chain.delay.setDelayTime (0.05);
    chain.delay.feedback = 0.95f;
    chain.delay.mix = 0.5f;
}

void longReverb (Chain& chain)
{
    chain.reverb.enabled = true;
    chain.reverb.setDecay (0.95f);
    chain.reverb.setDamping (0.1f);
    chain.reverb.mix = 0.5f;
}

void everything (Chain& chain)
{
    modFx (ModFx::phaser, 0.6f, 0.7f, 0.5f) (chain);
    deepDelay (chain);
    longReverb (chain);
    chain.crusher.enabled = true;
    chain.crusher.bits = 12.0f;
    chain.crusher.rate = 11025.0f;
    chain.crusher.mix = 0.5f;
}

template <typename Math>
Stereo renderChain (double sampleRate, const Setup& setup, const Stereo& input)
{
    Chain chain (sampleRate);
    setup (chain);
    Stereo output = input;
    for (size_t i = 0; i < output.left.size(); ++i)
        chain.process<Math> (output.left[i], output.right[i]);
    return output;
}

struct PrecisionCase
{
    const char* name;
    Setup setup;
    double boundDecibels;
};

// Two seconds of noise at the lowest and highest rates, each mode at its deepest settings. Noise is
// the hardest signal for the swept lines of the chorus and the flanger: the LFOs' differences
// (the reference rounds its phase to a float, 2.4e-7 near 2 pi) move their read point by a few
// ten-thousandths of a sample, which on full-band noise, fed back at 0.95, leaves a residual near
// -81 dB; the smooth paths stay far below, and the reverb's phasor LFO matches the standard sine
// to well within a float. The crusher's steps can turn a last-bit difference into a whole step
// now and then.
TEST (EffectsFastMath, FastOutputMatchesTheReference)
{
    const PrecisionCase cases[] = {
        { "chorus", modFx (ModFx::chorus, 8.0f, 1.0f, 0.0f), -82.0 },
        { "flanger, full feedback", modFx (ModFx::flanger, 8.0f, 1.0f, 0.95f), -76.0 },
        { "phaser, slow", modFx (ModFx::phaser, 0.05f, 1.0f, 0.0f), -130.0 },
        { "phaser, full feedback", modFx (ModFx::phaser, 8.0f, 1.0f, 0.95f), -105.0 },
        { "stereo delay, full feedback", deepDelay, -120.0 },
        { "plate reverb, longest decay", longReverb, -200.0 },
        { "whole chain", everything, -80.0 },
    };

    for (double sampleRate : { 44100.0, 192000.0 })
    {
        const auto input = stereoNoise ((int) (2.0 * sampleRate), 11, 0.5f);
        for (const auto& c : cases)
        {
            const auto residual = kestrix::test::stereoResidualDecibels (renderChain<FastMath> (sampleRate, c.setup, input),
                                                    renderChain<ExactMath> (sampleRate, c.setup, input));
            std::printf ("%-28s %6.0f Hz  residual %7.1f dB (bound %.0f)\n", c.name, sampleRate, residual, c.boundDecibels);
            EXPECT_LT (residual, c.boundDecibels) << c.name << " at " << sampleRate << " Hz";
        }
    }
}

// The engine writes the rate on every sample and may move it on every sample: the fast LFO
// leaves its phasor where the rate moves and takes it up again where the rate holds, and stays
// on the reference's phase throughout.
TEST (EffectsFastMath, ModulationEffectFollowsARateThatMovesEverySampleOrHolds)
{
    constexpr double sampleRate = 48000.0;
    const auto input = stereoNoise ((int) sampleRate * 2, 12, 0.5f);
    const auto rateAt = [] (size_t i)
    {
        const auto swept = 4.0 + 3.5 * std::sin ((double) i * 0.0007); // moves every sample
        const auto held = 0.5 + (double) ((i / 2000) % 5);             // holds for 2000 samples
        return (float) ((i / 24000) % 2 == 0 ? swept : held);
    };

    for (int mode : { ModFx::chorus, ModFx::flanger, ModFx::phaser })
    {
        Chain fast (sampleRate), exact (sampleRate);
        modFx (mode, 1.0f, 1.0f, 0.9f) (fast);
        modFx (mode, 1.0f, 1.0f, 0.9f) (exact);
        auto fastOut = input;
        auto exactOut = input;
        for (size_t i = 0; i < input.left.size(); ++i)
        {
            for (auto* chain : { &fast, &exact })
                chain->modFxLeft.rate = chain->modFxRight.rate = rateAt (i);
            fast.process<FastMath> (fastOut.left[i], fastOut.right[i]);
            exact.process<ExactMath> (exactOut.left[i], exactOut.right[i]);
        }
        const auto residual = kestrix::test::stereoResidualDecibels (fastOut, exactOut);
        std::printf ("mode %d, moving rate  residual %7.1f dB (bound -80)\n", mode, residual);
        EXPECT_LT (residual, -80.0) << "mode " << mode;
    }
}

} // namespace
