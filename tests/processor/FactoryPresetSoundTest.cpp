#include "ProcessorTestSupport.h"
#include "presets/Catalogue.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace kestrix::test;

// What a listener hears when a factory preset plays a short phrase: C3, G3, C4 at velocity 100,
// each held 0.4 s, then a second of release.
struct PhraseMeasure
{
    bool finite = true;
    float peak = 0.0f;
    float rmsWhileHeldDb = -200.0f;
};

PhraseMeasure playPhrase (KestrixAudioProcessor& processor, double sampleRate)
{
    constexpr int blockSize = 256;
    const int noteLength = (int) (0.4 * sampleRate);
    const int notes[] { 48, 55, 60 };
    const int heldLength = noteLength * 3;
    const int total = heldLength + (int) sampleRate;

    PhraseMeasure measure;
    double heldEnergy = 0.0;
    for (int start = 0; start < total; start += blockSize)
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
            {
                const float x = block.getSample (channel, i);
                measure.finite = measure.finite && std::isfinite (x);
                measure.peak = std::max (measure.peak, std::abs (x));
                if (start + i < heldLength)
                    heldEnergy += (double) x * x;
            }
    }
    measure.rmsWhileHeldDb = (float) (10.0 * std::log10 (heldEnergy / (2.0 * heldLength) + 1e-30));
    return measure;
}

TEST (FactoryPresetSound, EveryPresetPlaysAudiblyWithoutClipping)
{
    const kestrix::presets::Catalogue catalogue;
    ASSERT_EQ (catalogue.totalCount(), 68);

    for (const auto* entry : catalogue.allEntries())
    {
        SCOPED_TRACE (entry->xml);
        KestrixAudioProcessor processor;
        const auto preset = kestrix::presets::getEmbeddedPresetXml (entry->xml.toRawUTF8());
        ASSERT_NE (preset, nullptr);
        ASSERT_TRUE (processor.applyPresetXml (*preset));
        processor.prepareToPlay (48000.0, 256);

        const auto measure = playPhrase (processor, 48000.0);
        EXPECT_TRUE (measure.finite);
        EXPECT_GT (measure.rmsWhileHeldDb, -40.0f);
        EXPECT_LE (measure.peak, 1.0f);
        std::printf ("%-28s rms %6.1f dBFS  peak %6.1f dBFS\n", entry->xml.toRawUTF8(),
                     measure.rmsWhileHeldDb, 20.0f * std::log10 (measure.peak + 1e-30f));
    }
}
} // namespace
