/*
 * Plays one held note through the processor twice with the same settings, once on the fast engine
 * precision and once on the exact one, and compares the two stereo renders. This is done for the
 * voice alone and for delay and reverb with each of three modulation effects, at 48 kHz and at 96
 * kHz. Each case fails unless its residual is below -100 dB.
 */
#include "ProcessorTestSupport.h"
#include "processor/KestrixAudioProcessor.h"
#include "support/StereoResidual.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

// The master effects chain renders with the functions the voice renders with. A held note through
// every effect (the modulation effect at full depth and feedback), on the fast engine, stays
// within -100 dB of the reference engine, as the voice alone does (near -130 dB; the phaser,
// the loosest, near -111 dB).

namespace
{
using kestrix::test::renderBlock;
using kestrix::test::setAsUser;
using Precision = kestrix::dsp::SynthEngine::Precision;
using Settings = std::vector<std::pair<const char*, float>>;

struct Stereo
{
    std::vector<float> left, right;
};

// Note 45 at velocity 100 starts at sample 0 and is never released, so the whole render is the
// sustained note. The settings and the precision are applied before prepareToPlay.
Stereo playHeldNote (const Settings& settings, Precision precision, double sampleRate)
{
    constexpr int blockSize = 512;
    KestrixAudioProcessor processor;
    for (const auto& [id, value] : settings)
        setAsUser (processor, id, value);
    processor.engine.setPrecision (precision);
    processor.prepareToPlay (sampleRate, blockSize);

    Stereo out;
    // Whole blocks are kept: at 48 kHz, 96000 samples is 187.5 blocks, so the loop renders 188
    // blocks, which is 96256 samples per channel. At 96 kHz, 192000 samples is exactly 375 blocks.
    const auto total = (int) (2.0 * sampleRate);
    for (int start = 0; start < total; start += blockSize)
    {
        juce::MidiBuffer midi;
        if (start == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100), 0);
        const auto block = renderBlock (processor, blockSize, midi);
        out.left.insert (out.left.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
        out.right.insert (out.right.end(), block.getReadPointer (1), block.getReadPointer (1) + blockSize);
    }
    return out;
}

// Each render uses a new processor, so the two precisions start from the same state.
double residualDecibels (const Settings& settings, double sampleRate)
{
    const auto fast = playHeldNote (settings, Precision::fast, sampleRate);
    const auto exact = playHeldNote (settings, Precision::exact, sampleRate);
    return kestrix::test::stereoResidualDecibels (fast, exact);
}

struct ChainCase
{
    const char* name;
    Settings settings;
};

TEST (FxChainPrecision, EveryEffectOnTheFastEngineMatchesTheReference)
{
    const Settings delayAndReverb { { "delayEnable", 1.0f }, { "delayFeedback", 0.9f }, { "reverbEnable", 1.0f }, { "reverbDecay", 0.9f } };
    // Each case copies the delay and reverb settings, which have high feedback and decay, then
    // adds the modulation effect with full depth, 0.9 feedback and rate 5. Modes 0, 1 and 2 are
    // the chorus, flanger and phaser, as the case names say.
    const auto withModFx = [&delayAndReverb] (float mode)
    {
        auto settings = delayAndReverb;
        settings.insert (settings.end(), { { "modFxEnable", 1.0f }, { "modFxMode", mode }, { "modFxDepth", 1.0f }, { "modFxFeedback", 0.9f }, { "modFxRate", 5.0f } });
        return settings;
    };
    // The empty settings leave the init defaults, which gives the voice on its own as a baseline.
    const ChainCase cases[] = {
        { "voice alone", {} },
        { "chorus, delay, reverb", withModFx (0.0f) },
        { "flanger, delay, reverb", withModFx (1.0f) },
        { "phaser, delay, reverb", withModFx (2.0f) },
    };

    // Four cases at two rates make eight comparisons, which is sixteen renders of two seconds
    // each.
    for (double sampleRate : { 48000.0, 96000.0 })
        for (const auto& c : cases)
        {
            const auto residual = residualDecibels (c.settings, sampleRate);
            std::printf ("%-24s %6.0f Hz  residual %7.1f dB\n", c.name, sampleRate, residual);
            EXPECT_LT (residual, -100.0) << c.name << " at " << sampleRate << " Hz";
        }
}
} // namespace
