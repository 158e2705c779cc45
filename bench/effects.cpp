// Cost of the master effects chain. First on its own: stereo noise through the modulation-effect
// pair, the stereo delay, the plate reverb and the bit crusher, in 256-sample blocks as the
// processor runs them on its default (fast) precision, each effect timed alone against the chain
// with everything off. Then in the processor behind a held note of the init patch, so each
// effect's cost can be set against the voice's own, with a verdict on the goal that every effect
// on costs no more than the voice. Figures are realtime factors (seconds of audio per second of
// one core) and costs in percent of a core. Each table's rows render in turn, a quarter second
// each, round after round, and each row keeps its fastest round, so that load from elsewhere on
// the machine weighs alike on a row and the one it is set against.

#include "dsp/BitCrusher.h"
#include "dsp/ModFx.h"
#include "dsp/PlateReverb.h"
#include "dsp/StereoDelay.h"
#include "processor/KestrixAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace kestrix::dsp;

constexpr int kBlockSize = 256;

// Seconds of audio per run, runs per figure (each row renders seconds x runs in all) and the one
// row to measure (all when empty); the command line may narrow them, for a profiler.
double audioSeconds = 10.0;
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
        ModFx::processPair<FastMath> (modFxLeft, modFxRight, left, right, numSamples);
        delay.process<FastMath> (left, right, numSamples);
        reverb.process<FastMath> (left, right, numSamples);
        crusher.process (left, right, numSamples);
    }

    ModFx modFxLeft, modFxRight;
    StereoDelay delay;
    PlateReverb reverb;
    BitCrusher crusher;
};

// Times each contender on the same stretch of audio in turn, round after round, and keeps each
// one's fastest round: a burst of load from elsewhere slows whichever ran during it, so the best
// round is the figure least touched by it, and contenders measured side by side see the same
// machine. Returns realtime factors (seconds of audio per second of processing), in order.
std::vector<double> bestRealtimeFactors (const std::vector<std::function<void()>>& renderRound, double roundSeconds)
{
    const int rounds = runsPerFigure * std::max (1, (int) std::lround (audioSeconds / roundSeconds));
    std::vector<double> bestSeconds (renderRound.size(), std::numeric_limits<double>::max());
    for (int round = 0; round < rounds; ++round)
    {
        for (size_t i = 0; i < renderRound.size(); ++i)
        {
            renderRound[i](); // untimed: brings the contender's memory back into the caches
            const auto start = std::chrono::steady_clock::now();
            renderRound[i]();
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
            bestSeconds[i] = std::min (bestSeconds[i], elapsed.count());
        }
    }
    std::vector<double> factors;
    for (double seconds : bestSeconds)
        factors.push_back (roundSeconds / seconds);
    return factors;
}

// Percent of a core that the second figure adds to the first. The best rounds still carry a
// little noise; a cost below it reads as zero rather than as a gain.
double addedCost (double baseFactor, double withFactor)
{
    return std::max (0.0, 100.0 * (1.0 / withFactor - 1.0 / baseFactor));
}

constexpr double kRoundSeconds = 0.25;

// The chain on stereo noise, one chain per effect, rendered a round at a time.
std::vector<double> chainRealtimeFactors (double sampleRate, const std::vector<Effect>& effects)
{
    std::mt19937 generator (1);
    std::uniform_real_distribution<float> distribution (-0.5f, 0.5f);
    std::vector<float> source ((size_t) kBlockSize * 2);
    for (auto& s : source)
        s = distribution (generator);

    std::vector<std::unique_ptr<Chain>> chains;
    for (auto effect : effects)
        chains.push_back (std::make_unique<Chain> (sampleRate, effect));

    const auto samplesPerRound = (int) (kRoundSeconds * sampleRate);
    std::vector<float> left (kBlockSize), right (kBlockSize);
    std::vector<std::function<void()>> renderRound;
    for (auto& chain : chains)
        renderRound.emplace_back ([&, c = chain.get()]
                                  {
                                      for (int done = 0; done < samplesPerRound; done += kBlockSize)
                                      {
                                          // Fresh noise each block, so the chain never settles on its own output.
                                          std::copy (source.begin(), source.begin() + kBlockSize, left.begin());
                                          std::copy (source.begin() + kBlockSize, source.end(), right.begin());
                                          c->process (left.data(), right.data(), kBlockSize);
                                      } });
    return bestRealtimeFactors (renderRound, kRoundSeconds);
}

struct Row
{
    const char* name;
    Effect effect;
};

void printChainOnItsOwn()
{
    const Row allRows[] = { { "chorus", Effect::chorus }, { "flanger", Effect::flanger }, { "phaser", Effect::phaser }, { "stereo delay", Effect::delay }, { "plate reverb", Effect::reverb }, { "bit crusher", Effect::crusher }, { "all on", Effect::all } };
    std::vector<Row> rows;
    for (const auto& row : allRows)
        if (isMeasured (row.name))
            rows.push_back (row);

    std::vector<Effect> effects { Effect::none };
    for (const auto& row : rows)
        effects.push_back (row.effect);

    for (double sampleRate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        const auto factors = chainRealtimeFactors (sampleRate, effects);
        const double off = factors[0];
        std::printf ("%.0f Hz, %d-sample blocks: everything off %.0fx realtime\n", sampleRate, kBlockSize, off);
        std::printf ("  %-14s %14s %16s %14s\n", "effect", "realtime (x)", "minus off (x)", "cost (% core)");
        for (size_t i = 0; i < rows.size(); ++i)
        {
            const double on = factors[i + 1];
            std::printf ("  %-14s %14.0f %16.0f %14.3f\n", rows[i].name, on, on - off, addedCost (off, on));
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

// A processor holding a note of the init patch with the given settings, past its attack.
std::unique_ptr<KestrixAudioProcessor> makeHeldNote (double sampleRate, const Settings& settings)
{
    auto processor = std::make_unique<KestrixAudioProcessor>();
    for (const auto& [id, value] : settings)
        setParameter (*processor, id, value);
    processor->prepareToPlay (sampleRate, kBlockSize);

    juce::AudioBuffer<float> buffer (2, kBlockSize);
    juce::MidiBuffer noteOn;
    noteOn.addEvent (juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100), 0);
    processor->processBlock (buffer, noteOn);
    juce::MidiBuffer none;
    for (int done = kBlockSize; done < (int) sampleRate; done += kBlockSize)
        processor->processBlock (buffer, none);
    return processor;
}

// Realtime factors of held notes, one processor per settings, rendered a round at a time.
std::vector<double> processorRealtimeFactors (double sampleRate, const std::vector<Settings>& settings)
{
    std::vector<std::unique_ptr<KestrixAudioProcessor>> processors;
    for (const auto& s : settings)
        processors.push_back (makeHeldNote (sampleRate, s));

    const auto samplesPerRound = (int) (kRoundSeconds * sampleRate);
    juce::AudioBuffer<float> buffer (2, kBlockSize);
    juce::MidiBuffer none;
    std::vector<std::function<void()>> renderRound;
    for (auto& processor : processors)
        renderRound.emplace_back ([&, p = processor.get()]
                                  {
                                      for (int done = 0; done < samplesPerRound; done += kBlockSize)
                                          p->processBlock (buffer, none); });
    return bestRealtimeFactors (renderRound, kRoundSeconds);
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

    std::vector<const char*> names;
    std::vector<Settings> settings { {} };
    for (const auto& [name, rowSettings] : rows)
    {
        if (!isMeasured (name))
            continue;
        names.push_back (name);
        settings.push_back (rowSettings);
    }

    for (double sampleRate : { 48000.0, 96000.0 })
    {
        const auto factors = processorRealtimeFactors (sampleRate, settings);
        const double voice = factors[0];
        std::printf ("%.0f Hz, processor, held note of the init patch: voice alone %.0fx realtime, %.3f %% core\n",
                     sampleRate, voice, 100.0 / voice);
        std::printf ("  %-14s %14s %16s %14s\n", "effect added", "realtime (x)", "minus voice (x)", "cost (% core)");
        for (size_t i = 0; i < names.size(); ++i)
        {
            const double on = factors[i + 1];
            const double cost = addedCost (voice, on);
            std::printf ("  %-14s %14.0f %16.0f %14.3f\n", names[i], on, on - voice, cost);
            if (std::string (names[i]) == "all on")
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
