#pragma once

#include "ProcessorTestSupport.h"
#include "presets/Catalogue.h"

#include <cmath>

namespace kestrix::test
{

// A factory preset applied to the processor, which is then prepared at the rate; false when the
// preset is missing or does not apply.
inline bool applyFactoryPreset (KestrixAudioProcessor& processor, const char* fileName, double sampleRate, int blockSize)
{
    const auto preset = kestrix::presets::getEmbeddedPresetXml (fileName);
    if (preset == nullptr || !processor.applyPresetXml (*preset))
        return false;
    processor.prepareToPlay (sampleRate, blockSize);
    return true;
}

// A short phrase as a listener plays it: C3, G3 and C4 at velocity 100, each held for
// noteLength samples in turn, rendered in blocks until totalLength samples have begun. Every
// sample of both channels goes to take (sample index, value).
template <typename Take>
void playPhrase (KestrixAudioProcessor& processor, int blockSize, int noteLength, int totalLength, Take&& take)
{
    const int notes[] { 48, 55, 60 };
    for (int start = 0; start < totalLength; start += blockSize)
    {
        juce::MidiBuffer midi;
        for (int n = 0; n < 3; ++n)
        {
            const int on = n * noteLength, off = on + noteLength;
            if (on >= start && on < start + blockSize)
                midi.addEvent (juce::MidiMessage::noteOn (1, notes[n], (juce::uint8) 100), on - start);
            if (off >= start && off < start + blockSize)
                midi.addEvent (juce::MidiMessage::noteOff (1, notes[n]), off - start);
        }

        const auto block = renderBlock (processor, blockSize, midi);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                take (start + i, block.getSample (channel, i));
    }
}

// RMS in dBFS of both channels from one time to another of a phrase whose notes last
// noteSeconds each (a phrase of 0.8 s notes measured from 0.1 s to 2.5 s spans all three).
inline double phraseRmsDecibels (KestrixAudioProcessor& processor, double sampleRate, double noteSeconds, double fromSeconds, double toSeconds)
{
    constexpr int blockSize = 256;
    const auto from = (int) std::lround (fromSeconds * sampleRate), to = (int) std::lround (toSeconds * sampleRate);
    double energy = 0.0;
    playPhrase (processor, blockSize, (int) std::lround (noteSeconds * sampleRate), to, [&] (int sample, float x)
                {
                    if (sample >= from && sample < to)
                        energy += (double) x * x; });
    return 10.0 * std::log10 (energy / (2.0 * (to - from)) + 1e-30);
}

} // namespace kestrix::test
