// What the cut at a preset load costs a block in which no load happens: the audio thread's look
// at its copy of the parameter values when nothing moved, and the output fade at full level, each
// timed alone over many blocks, beside the time of a whole block that plays notes.
//
//   kestrix_bench_load_cut [blocks per case, default 200000]

#include "dsp/OutputFade.h"
#include "processor/KestrixAudioProcessor.h"
#include "processor/ParameterSnapshot.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace
{

double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

// The fastest of three runs of work over the given number of blocks, in nanoseconds per block:
// the others only measure what else the machine was doing.
template <typename Work>
double nanosecondsPerBlock (int blocks, Work&& work)
{
    double fastest = 1.0e30;
    for (int repeat = 0; repeat < 3; ++repeat)
    {
        const auto start = threadSeconds();
        for (int block = 0; block < blocks; ++block)
            work (block);
        fastest = std::min (fastest, (threadSeconds() - start) * 1.0e9 / blocks);
    }
    return fastest;
}

// Bound to the parameters' raw values and ids, as the processor binds its copy of them.
void bindToParameters (kestrix::ParameterSnapshot& snapshot, KestrixAudioProcessor& processor)
{
    std::vector<std::atomic<float>*> rawValues;
    juce::StringArray ids;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            ids.add (ranged->getParameterID());
            rawValues.push_back (processor.parameters.getRawParameterValue (ranged->getParameterID()));
        }
    snapshot.bind (rawValues, ids);
}

} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const int blocks = argc > 1 ? std::max (1000, std::atoi (argv[1])) : 200000;

    KestrixAudioProcessor processor;
    kestrix::ParameterSnapshot snapshot;
    bindToParameters (snapshot, processor);
    const double takeNs = nanosecondsPerBlock (blocks, [&] (int)
                                               { (void) snapshot.takeChanges(); });
    // For comparison: the copy in a block after a control moved.
    const double copyNs = nanosecondsPerBlock (blocks, [&] (int)
                                               {
                                                   snapshot.parameterChanged ("filterCutoff", 0.0f);
                                                   (void) snapshot.takeChanges(); });
    std::printf ("copy of the %d values in a block after a control moved: %.1f ns\n\n", (int) snapshot.size(), copyNs);

    std::printf ("%6s %22s %22s %22s %10s\n", "block", "values unmoved ns", "fade at full ns", "whole block ns", "share");
    for (const int blockSize : { 32, 64, 512 })
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        kestrix::dsp::OutputFade fade;
        fade.prepare (48000.0);
        const double fadeNs = nanosecondsPerBlock (blocks, [&] (int)
                                                   { fade.process (buffer); });

        processor.prepareToPlay (48000.0, blockSize);
        const int blocksPerNote = std::max (1, 12000 / blockSize);
        const double blockNs = nanosecondsPerBlock (blocks / 10, [&] (int block)
                                                    {
                                                        juce::MidiBuffer midi;
                                                        if (block % blocksPerNote == 0)
                                                            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + block / blocksPerNote % 12, (juce::uint8) 100), 0);
                                                        buffer.clear();
                                                        processor.processBlock (buffer, midi); });

        std::printf ("%6d %22.1f %22.1f %22.1f %9.2f%%\n", blockSize, takeNs, fadeNs, blockNs, 100.0 * (takeNs + fadeNs) / blockNs);
    }
    return 0;
}
