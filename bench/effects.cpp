// Cost of the master effects chain. First on its own: stereo noise through the modulation-effect
// pair, the stereo delay, the plate reverb and the bit crusher, in 256-sample blocks as the
// processor runs them on its default (fast) precision, each effect timed alone against the chain
// with everything off. Then in the processor behind a held note of the init patch, so each
// effect's cost can be set against the voice's own, with a verdict on the goal that every effect
// on costs no more than the voice. Figures are realtime factors (seconds of audio per second of
// one core) and costs in percent of a core.

#include "dsp/BitCrusher.h"
#include "dsp/ModFx.h"
#include "dsp/PlateReverb.h"
#include "dsp/StereoDelay.h"
#include "processor/KestrixAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace kestrix::dsp;

constexpr int kBlockSize = 256;

// Seconds of audio per run, runs per figure and the one row to measure (all when empty); the
// command line may narrow them, for a profiler.
double audioSeconds = 20.0;
int runsPerFigure = 3;
std::string onlyRow;

bool isMeasured (const char* rowName)
{
    return onlyRow.empty() || onlyRow == rowName;
}

enum class Effect
{
    none,
    chorus,
    flanger,
    phaser,
    delay,
    reverb,
    crusher,
    all
};

struct Chain
{
    Chain (double sampleRate, Effect effect)
    {
        const bool all = effect == Effect::all;
        for (auto* unit : { &modFxLeft, &modFxRight })
        {
            unit->prepare (sampleRate);
            unit->enabled = all || effect == Effect::chorus || effect == Effect::flanger || effect == Effect::phaser;
            unit->mode = effect == Effect::flanger ? ModFx::flanger : effect == Effect::phaser || all ? ModFx::phaser
                                                                                                      : ModFx::chorus;
            unit->rate = 0.6f;
            unit->depth = 0.7f;
            unit->feedback = 0.5f;
            unit->mix = 0.5f;
        }
        modFxRight.phaseOffset = 1.5707964f;

        delay.setDelayTime (0.25);
        delay.setTone (6000.0f);
        delay.prepare (sampleRate);
        delay.enabled = all || effect == Effect::delay;
        delay.pingPong = true;
        delay.feedback = 0.6f;
        delay.mix = 0.3f;

        reverb.setPredelay (0.01);
        reverb.setBandwidth (0.7f);
        reverb.setDecay (0.8f);
        reverb.setDamping (0.4f);
        reverb.prepare (sampleRate);
        reverb.enabled = all || effect == Effect::reverb;
        reverb.mix = 0.3f;

        crusher.reset (sampleRate);
        crusher.enabled = all || effect == Effect::crusher;
        crusher.bits = 8.0f;
        crusher.rate = 11025.0f;
        crusher.jitter = 0.3f;
        crusher.dither = true;
        crusher.mix = 0.5f;
    }

    void process (float* left, float* right, int numSamples) noexcept
    {
        modFxLeft.process<FastMath> (left, numSamples);
        modFxRight.process<FastMath> (right, numSamples);
        delay.process<FastMath> (left, right, numSamples);
        reverb.process<FastMath> (left, right, numSamples);
        crusher.process (left, right, numSamples);
    }

    ModFx modFxLeft, modFxRight;
    StereoDelay delay;
    PlateReverb reverb;
    BitCrusher crusher;
};

// Seconds of audio per second of processing, the best of a few runs.
double realtimeFactor (double sampleRate, Effect effect)
{
    const auto totalSamples = (int) (audioSeconds * sampleRate);
    std::mt19937 generator (1);
    std::uniform_real_distribution<float> distribution (-0.5f, 0.5f);
    std::vector<float> source ((size_t) kBlockSize * 2);
    for (auto& s : source)
        s = distribution (generator);

    double best = 0.0;
    for (int repeat = 0; repeat < runsPerFigure; ++repeat)
    {
        Chain chain (sampleRate, effect);
        std::vector<float> left (source.begin(), source.begin() + kBlockSize);
        std::vector<float> right (source.begin() + kBlockSize, source.end());

        const auto start = std::chrono::steady_clock::now();
        for (int done = 0; done < totalSamples; done += kBlockSize)
        {
            // Fresh noise each block, so the chain never settles on its own output.
            std::copy (source.begin(), source.begin() + kBlockSize, left.begin());
            std::copy (source.begin() + kBlockSize, source.end(), right.begin());
            chain.process (left.data(), right.data(), kBlockSize);
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::max (best, audioSeconds / elapsed.count());
    }
    return best;
}

struct Row
{
    const char* name;
    Effect effect;
};

void printChainOnItsOwn()
{
    const Row rows[] = { { "chorus", Effect::chorus }, { "flanger", Effect::flanger }, { "phaser", Effect::phaser }, { "stereo delay", Effect::delay }, { "plate reverb", Effect::reverb }, { "bit crusher", Effect::crusher }, { "all on", Effect::all } };

    for (double sampleRate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        const double off = realtimeFactor (sampleRate, Effect::none);
        std::printf ("%.0f Hz, %d-sample blocks: everything off %.0fx realtime\n", sampleRate, kBlockSize, off);
        std::printf ("  %-14s %14s %16s %14s\n", "effect", "realtime (x)", "minus off (x)", "cost (% core)");
        for (const auto& row : rows)
        {
            if (!isMeasured (row.name))
                continue;
            const double on = realtimeFactor (sampleRate, row.effect);
            std::printf ("  %-14s %14.0f %16.0f %14.3f\n", row.name, on, on - off, 100.0 * (1.0 / on - 1.0 / off));
        }
    }
}

//==============================================================================
using Settings = std::vector<std::pair<const char*, float>>;

void setParameter (KestrixAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Realtime factor of the processor rendering a held note, the best of a few runs.
double processorRealtimeFactor (double sampleRate, const Settings& settings)
{
    const auto totalSamples = (int) (audioSeconds * sampleRate);
    double best = 0.0;
    for (int repeat = 0; repeat < runsPerFigure; ++repeat)
    {
        KestrixAudioProcessor processor;
        for (const auto& [id, value] : settings)
            setParameter (processor, id, value);
        processor.prepareToPlay (sampleRate, kBlockSize);

        juce::AudioBuffer<float> buffer (2, kBlockSize);
        juce::MidiBuffer noteOn;
        noteOn.addEvent (juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100), 0);
        juce::MidiBuffer none;

        const auto start = std::chrono::steady_clock::now();
        for (int done = 0; done < totalSamples; done += kBlockSize)
            processor.processBlock (buffer, done == 0 ? noteOn : none);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::max (best, audioSeconds / elapsed.count());
    }
    return best;
}

// The goal the chain is held to: every effect on costs no more than the voice it follows.
void printVerdict (double effectsCost, double voiceCost)
{
    std::printf ("  => all effects on: %.3f %% core against the voice's %.3f %%: %s\n", effectsCost, voiceCost,
                 effectsCost <= voiceCost ? "no more than the voice (goal met)" : "MORE than the voice (goal not met)");
}

void printChainBehindTheVoice()
{
    const std::pair<const char*, Settings> rows[] = {
        { "chorus", { { "modFxEnable", 1.0f }, { "modFxMode", 0.0f } } },
        { "phaser", { { "modFxEnable", 1.0f }, { "modFxMode", 2.0f } } },
        { "stereo delay", { { "delayEnable", 1.0f } } },
        { "plate reverb", { { "reverbEnable", 1.0f } } },
        { "bit crusher", { { "crushEnable", 1.0f } } },
        { "all on", { { "modFxEnable", 1.0f }, { "delayEnable", 1.0f }, { "reverbEnable", 1.0f }, { "crushEnable", 1.0f } } },
    };

    for (double sampleRate : { 48000.0, 96000.0 })
    {
        const double voice = processorRealtimeFactor (sampleRate, {});
        std::printf ("%.0f Hz, processor, held note of the init patch: voice alone %.0fx realtime, %.3f %% core\n",
                     sampleRate, voice, 100.0 / voice);
        std::printf ("  %-14s %14s %16s %14s\n", "effect added", "realtime (x)", "minus voice (x)", "cost (% core)");
        for (const auto& [name, settings] : rows)
        {
            if (!isMeasured (name))
                continue;
            const double on = processorRealtimeFactor (sampleRate, settings);
            const double cost = 100.0 * (1.0 / on - 1.0 / voice);
            std::printf ("  %-14s %14.0f %16.0f %14.3f\n", name, on, on - voice, cost);
            if (std::string (name) == "all on")
                printVerdict (cost, 100.0 / voice);
        }
    }
}
} // namespace

// kestrix_bench_effects [seconds of audio per run [runs per figure [row]]]
int main (int argc, char* argv[])
{
    if (argc > 1)
        audioSeconds = std::max (0.1, std::atof (argv[1]));
    if (argc > 2)
        runsPerFigure = std::max (1, std::atoi (argv[2]));
    if (argc > 3)
        onlyRow = argv[3];

    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::ScopedNoDenormals noDenormals;
    printChainOnItsOwn();
    printChainBehindTheVoice();
    return 0;
}
