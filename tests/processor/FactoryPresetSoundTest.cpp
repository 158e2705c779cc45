/*
 * Loads each factory preset in the catalogue into a fresh processor, plays the shared phrase
 * through it and checks three things: every sample is finite, none exceeds full scale, and the
 * level while the notes are held is above -40 dB. The figures for each preset are also printed, so
 * level changes across the presets can be read from the log.
 */
#include "PresetPhraseSupport.h"
#include "presets/Catalogue.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace kestrix::test;

// What a listener hears when a factory preset plays the phrase with each note held 0.4 s, then a
// second of release.
struct PhraseMeasure
{
    // Stays false once any sample is NaN or infinite.
    bool finite = true;
    float peak = 0.0f;
    float rmsWhileHeldDb = -200.0f;
};

PhraseMeasure measurePhrase (KestrixAudioProcessor& processor, double sampleRate)
{
    const int noteLength = (int) (0.4 * sampleRate);
    // Three note lengths: at 48 kHz, 19200 samples per note and 57600 held, with 48000 more for
    // the release.
    const int heldLength = noteLength * 3;

    PhraseMeasure measure;
    double heldEnergy = 0.0;
    playPhrase (processor, 256, noteLength, heldLength + (int) sampleRate, [&] (int sample, float x)
                {
                    measure.finite = measure.finite && std::isfinite (x);
                    measure.peak = std::max (measure.peak, std::abs (x));
                    if (sample < heldLength)
                        heldEnergy += (double) x * x; });
    // The energy is averaged over twice the held length, and 1e-30 keeps a silent result at -300
    // dB instead of the log of zero.
    measure.rmsWhileHeldDb = (float) (10.0 * std::log10 (heldEnergy / (2.0 * heldLength) + 1e-30));
    return measure;
}

TEST (FactoryPresetSound, EveryPresetPlaysAudiblyWithoutClipping)
{
    const kestrix::presets::Catalogue catalogue;
    // The count is fixed, so adding or removing a factory preset means changing it here.
    ASSERT_EQ (catalogue.totalCount(), 68);

    for (const auto* entry : catalogue.allEntries())
    {
        SCOPED_TRACE (entry->xml);
        KestrixAudioProcessor processor;
        // An ASSERT ends the whole test at the first preset that fails to load, so later presets
        // go unchecked.
        ASSERT_TRUE (applyFactoryPreset (processor, entry->xml.toRawUTF8(), 48000.0, 256));

        const auto measure = measurePhrase (processor, 48000.0);
        EXPECT_TRUE (measure.finite);
        EXPECT_GT (measure.rmsWhileHeldDb, -40.0f);
        EXPECT_LE (measure.peak, 1.0f);
        std::printf ("%-28s rms %6.1f dBFS  peak %6.1f dBFS\n", entry->xml.toRawUTF8(),
                     measure.rmsWhileHeldDb, 20.0f * std::log10 (measure.peak + 1e-30f));
    }
}
} // namespace
