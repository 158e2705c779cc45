/*
 * Runs one stereo noise through two identically set chains (a ModFx per side, StereoDelay,
 * PlateReverb, BitCrusher), one a sample at a time and one in blocks of cycling lengths, and
 * expects the same output under ExactMath and under FastMath. Units prepares a chain at a given
 * rate, and a Setup then sets the same parameters on both copies before any processing. Both loops
 * call the units in the same order and feed each unit's in-place output to the next, so any gap
 * between the two paths shows up at the end of the chain.
 */
#include "dsp/BitCrusher.h"
#include "dsp/ModFx.h"
#include "dsp/PlateReverb.h"
#include "dsp/StereoDelay.h"

#include "SignalTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>

// The master effects run over a block at a time in the processor and one sample at a time where
// a test or the engine drives them: both forms must render the same samples, bit for bit, on
// either precision, whatever the block lengths.

namespace
{
using namespace kestrix::dsp;
using namespace kestrix::dsp::signaltest;

// These lengths add up to 416 and include 1 and odd sizes, so block edges land at many different
// points in the signal.
constexpr int kBlockLengths[] = { 1, 7, 64, 3, 128, 200, 13 };

struct Units
{
    explicit Units (double sampleRate)
    {
        modFxLeft.prepare (sampleRate);
        modFxRight.prepare (sampleRate);
        // pi / 2 as a float sets the right modulator a quarter cycle apart from the left.
        modFxRight.phaseOffset = 1.5707964f;
        // Setting the time before prepare gives the delay its 10 ms from the first sample.
        delay.setDelayTime (0.01);
        delay.prepare (sampleRate);
        reverb.prepare (sampleRate);
        crusher.reset (sampleRate);
    }

    ModFx modFxLeft, modFxRight;
    StereoDelay delay;
    PlateReverb reverb;
    BitCrusher crusher;
};

template <typename Math>
void processSampleBySample (Units& units, Stereo& signal)
{
    for (size_t i = 0; i < signal.left.size(); ++i)
    {
        auto& l = signal.left[i];
        auto& r = signal.right[i];
        l = units.modFxLeft.process<Math> (l);
        r = units.modFxRight.process<Math> (r);
        units.delay.process<Math> (l, r);
        units.reverb.process<Math> (l, r);
        units.crusher.process (l, r);
    }
}

template <typename Math>
void processInBlocks (Units& units, Stereo& signal)
{
    const auto total = (int) signal.left.size();
    for (int start = 0, k = 0; start < total; ++k)
    {
        // The last block is cut to the samples left, so every length from the cycle can end short.
        const auto length = std::min (kBlockLengths[(size_t) k % std::size (kBlockLengths)], total - start);
        auto* l = signal.left.data() + start;
        auto* r = signal.right.data() + start;
        units.modFxLeft.process<Math> (l, length);
        units.modFxRight.process<Math> (r, length);
        units.delay.process<Math> (l, r, length);
        units.reverb.process<Math> (l, r, length);
        units.crusher.process (l, r, length);
        start += length;
    }
}

using Setup = std::function<void (Units&)>;

Setup modFx (int mode)
{
    return [mode] (Units& units)
    {
        for (auto* unit : { &units.modFxLeft, &units.modFxRight })
        {
            unit->enabled = true;
            unit->mode = mode;
            unit->rate = 3.0f;
            unit->depth = 0.9f;
            unit->feedback = 0.7f;
            unit->mix = 0.6f;
        }
    };
}

void allOn (Units& units)
{
    modFx (ModFx::flanger) (units);
    units.delay.enabled = true;
    units.delay.pingPong = true;
    units.delay.feedback = 0.8f;
    units.delay.mix = 0.4f;
    units.delay.setDelayTime (0.003); // glides from 10 ms during the test
    units.reverb.enabled = true;
    units.reverb.mix = 0.4f;
    units.crusher.enabled = true;
    units.crusher.bits = 6.5f;
    units.crusher.rate = 9000.0f;
    units.crusher.jitter = 0.5f;
    units.crusher.dither = true;
    units.crusher.mix = 0.7f;
}

// The delay alone at a time that holds from the start, a fraction of a sample past a whole one.
Setup heldDelay (bool pingPong)
{
    return [pingPong] (Units& units)
    {
        // 0.0104137 s at 48 kHz is 499.86 samples; the prepare that follows, as in the Units
        // constructor, makes this the starting time, so it holds rather than gliding as it does in
        // allOn.
        units.delay.setDelayTime (0.0104137);
        units.delay.prepare (48000.0);
        units.delay.enabled = true;
        units.delay.pingPong = pingPong;
        units.delay.feedback = 0.9f;
        units.delay.mix = 0.5f;
    };
}

struct BlockCase
{
    const char* name;
    Setup setup;
};

template <typename Math>
void expectBlocksMatchSamples (const BlockCase& c)
{
    // 6000 samples run the length cycle about 14 times; each copy of the input is processed in
    // place.
    const auto input = stereoNoise (6000, 21, 0.8f);
    Units bySample (48000.0), inBlocks (48000.0);
    c.setup (bySample);
    c.setup (inBlocks);
    auto expected = input;
    auto actual = input;
    processSampleBySample<Math> (bySample, expected);
    processInBlocks<Math> (inBlocks, actual);
    expectSameSignal (actual, expected);
}

TEST (EffectsBlockProcessing, BlocksRenderWhatSamplesRender)
{
    const BlockCase cases[] = {
        { "chorus", modFx (ModFx::chorus) },
        { "flanger", modFx (ModFx::flanger) },
        { "phaser", modFx (ModFx::phaser) },
        { "unknown mode", modFx (7) },
        { "every unit on", allOn },
        { "delay at a held time", heldDelay (false) },
        { "ping-pong delay at a held time", heldDelay (true) },
        { "every unit off", [] (Units&) {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case runs under both precisions on fresh Units, so no state carries over from one
        // run to the next.
        expectBlocksMatchSamples<ExactMath> (c);
        expectBlocksMatchSamples<FastMath> (c);
    }
}

} // namespace
