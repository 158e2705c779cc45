// Renders a fixed phrase through the processor and prints, per case, how many seconds of audio
// one core renders per second of its time (the realtime factor) and the cost per host sample.
//
//   kestrix_bench_engine [seconds of audio per case, default 8] [only the cases whose name holds this]

#include "HeavyPatch.h"
#include "processor/KestrixAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

namespace
{

using Patch = std::vector<std::pair<const char*, float>>;

struct Case
{
    const char* name;
    const Patch* patch;
    double sampleRate;
    int blockSize;
};

double threadSeconds()
{
    timespec now{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

void setParameter (KestrixAudioProcessor& processor, const char* id, float value)
{
    if (auto* parameter = processor.parameters.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// A bass line of overlapping eighth notes at 120 BPM, each held for most of a beat, so the voice
// sounds throughout with a new note every 250 ms.
juce::MidiBuffer phraseEventsIn (int64_t blockStart, int blockSize, double sampleRate)
{
    static constexpr int notes[] = { 36, 43, 48, 46, 41, 36, 39, 43 };
    const auto step = (int64_t) (0.25 * sampleRate);
    const auto held = (int64_t) (0.22 * sampleRate);

    juce::MidiBuffer events;
    for (auto n = blockStart / step; n * step < blockStart + blockSize; ++n)
    {
        const auto note = notes[n % 8];
        for (const auto& [time, message] : { std::make_pair (n * step, juce::MidiMessage::noteOn (1, note, (juce::uint8) 100)),
                                             std::make_pair (n * step + held, juce::MidiMessage::noteOff (1, note)) })
            if (time >= blockStart && time < blockStart + blockSize)
                events.addEvent (message, (int) (time - blockStart));
    }
    return events;
}

struct Figures
{
    double realtimeFactor, nanosecondsPerSample;
};

Figures run (const Case& c, double seconds)
{
    KestrixAudioProcessor processor;
    for (const auto& [id, value] : *c.patch)
        setParameter (processor, id, value);
    processor.prepareToPlay (c.sampleRate, c.blockSize);

    juce::AudioBuffer<float> buffer (2, c.blockSize);
    const auto totalSamples = (int64_t) (seconds * c.sampleRate);
    double busy = 0.0;

    for (int64_t done = 0; done < totalSamples; done += c.blockSize)
    {
        auto midi = phraseEventsIn (done, c.blockSize, c.sampleRate);
        const auto start = threadSeconds();
        processor.processBlock (buffer, midi);
        busy += threadSeconds() - start;
    }

    return { seconds / busy, 1.0e9 * busy / (double) totalSamples };
}

} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto seconds = argc > 1 ? std::max (1.0, std::atof (argv[1])) : 8.0;
    const juce::String only = argc > 2 ? argv[2] : "";
    const Patch initPatch;

    const Case cases[] = {
        { "init preset", &initPatch, 48000.0, 64 },
        { "init preset", &initPatch, 48000.0, 512 },
        { "init preset", &initPatch, 96000.0, 64 },
        { "init preset", &initPatch, 96000.0, 512 },
        { "heavy patch", &kestrix::bench::heavyPatch, 48000.0, 64 },
        { "heavy patch", &kestrix::bench::heavyPatch, 48000.0, 512 },
        { "heavy patch", &kestrix::bench::heavyPatch, 96000.0, 64 },
        { "heavy patch", &kestrix::bench::heavyPatch, 96000.0, 512 },
    };

    std::printf ("%-12s %9s %6s %16s %16s\n", "case", "rate Hz", "block", "realtime factor", "ns per sample");
    for (const auto& c : cases)
    {
        if (!juce::String (c.name).contains (only))
            continue;

        // The fastest of three runs: the others only measure what else the machine was doing.
        auto figures = run (c, seconds);
        for (int repeat = 1; repeat < 3; ++repeat)
            if (const auto again = run (c, seconds); again.realtimeFactor > figures.realtimeFactor)
                figures = again;

        std::printf ("%-12s %9.0f %6d %16.1f %16.1f\n", c.name, c.sampleRate, c.blockSize, figures.realtimeFactor,
                     figures.nanosecondsPerSample);
    }
    return 0;
}
