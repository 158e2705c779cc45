#include "ProcessorTestSupport.h"
#include "bench/HeavyPatch.h"
#include "presets/Catalogue.h"
#include "support/StereoResidual.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

// The voice plays with fast approximations of the standard functions; the standard library stays
// available as the reference. Played through the whole processor, the two must sound the same:
// the fast engine's output differs from the reference's by a residual far below the signal.

namespace
{
using namespace kestrix::test;
using Precision = kestrix::dsp::SynthEngine::Precision;
using Configure = std::function<void (KestrixAudioProcessor&)>;

struct Stereo
{
    std::vector<float> left, right;
};

// A bass line of eight notes, 0.5 s apart and each held 0.4 s, ending in a release.
Stereo playPhrase (const Configure& configure, double sampleRate, Precision precision, double seconds)
{
    constexpr int blockSize = 512;
    static constexpr int notes[] = { 36, 43, 48, 55, 60, 48, 41, 45 };

    KestrixAudioProcessor processor;
    configure (processor);
    processor.engine.setPrecision (precision);
    processor.prepareToPlay (sampleRate, blockSize);

    const auto step = (int) (0.5 * sampleRate);
    const auto held = (int) (0.4 * sampleRate);
    const auto total = (int) (seconds * sampleRate);

    Stereo out;
    for (int start = 0; start < total; start += blockSize)
    {
        juce::MidiBuffer midi;
        for (int n = start / step; n * step < start + blockSize; ++n)
        {
            const auto note = notes[n % 8];
            if (n * step >= start)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), n * step - start);
            if (n * step + held >= start && n * step + held < start + blockSize)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), n * step + held - start);
        }

        const auto block = renderBlock (processor, blockSize, midi);
        out.left.insert (out.left.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
        out.right.insert (out.right.end(), block.getReadPointer (1), block.getReadPointer (1) + blockSize);
    }
    return out;
}

// The residual of the fast engine against the reference, in dB relative to the reference's RMS.
double residualDecibels (const Configure& configure, double sampleRate, double seconds)
{
    const auto fast = playPhrase (configure, sampleRate, Precision::fast, seconds);
    const auto exact = playPhrase (configure, sampleRate, Precision::exact, seconds);

    return kestrix::test::stereoResidualDecibels (fast, exact);
}

Configure withPreset (const juce::String& xml)
{
    return [xml] (KestrixAudioProcessor& processor)
    {
        const auto preset = kestrix::presets::getEmbeddedPresetXml (xml.toRawUTF8());
        ASSERT_NE (preset, nullptr);
        ASSERT_TRUE (processor.applyPresetXml (*preset));
    };
}

// Every stage of the voice at work: the engine benchmark's heavy patch.
void applyHeavyPatch (KestrixAudioProcessor& processor)
{
    for (const auto& [id, value] : kestrix::bench::heavyPatch)
        setAsUser (processor, id, value);
}

TEST (FastMathEngine, InitPresetsMatchTheReferenceBelowMinus90Decibels)
{
    for (const auto* xml : { "init_clean.xml", "init_reese.xml", "init_shape.xml", "init_sub.xml" })
        for (const auto rate : { 48000.0, 96000.0 })
        {
            const auto residual = residualDecibels (withPreset (xml), rate, 4.0);
            std::printf ("%-16s %6.0f Hz  residual %7.1f dB\n", xml, rate, residual);
            EXPECT_LT (residual, -90.0) << xml << " at " << rate << " Hz";
        }
}

// Levels in dB of the first 32 harmonics of a note held for two seconds, read over its last
// 1.5 s with a Hann window (the mid signal).
std::vector<double> harmonicLevels (const Configure& configure, double sampleRate, Precision precision)
{
    constexpr int note = 45;
    const auto fundamental = 440.0 * std::pow (2.0, (note - 69) / 12.0);

    KestrixAudioProcessor processor;
    configure (processor);
    processor.engine.setPrecision (precision);
    processor.prepareToPlay (sampleRate, 512);

    std::vector<double> mid;
    const auto total = (int) (2.0 * sampleRate);
    for (int start = 0; start < total; start += 512)
    {
        juce::MidiBuffer midi;
        if (start == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        const auto block = renderBlock (processor, 512, midi);
        for (int i = 0; i < 512; ++i)
            mid.push_back (0.5 * ((double) block.getSample (0, i) + block.getSample (1, i)));
    }

    const auto first = (size_t) (0.5 * sampleRate);
    const auto length = mid.size() - first;
    std::vector<double> levels;
    for (int harmonic = 1; harmonic <= 32; ++harmonic)
    {
        std::complex<double> sum;
        const auto step = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * harmonic * fundamental / sampleRate);
        auto rotation = std::complex<double> (1.0, 0.0);
        for (size_t i = 0; i < length; ++i)
        {
            const auto window = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * (double) i / (double) length);
            sum += window * mid[first + i] * rotation;
            rotation *= step;
        }
        levels.push_back (20.0 * std::log10 (std::abs (sum) / (0.25 * (double) length) + 1.0e-30));
    }
    return levels;
}

// The heavy patch runs the oscillators through two diode stages with feedback: there a change in
// the last bit of any function grows to about -86 dB (48 kHz) and -77 dB (96 kHz) of the signal,
// as it does with a correctly rounded cosine in place of the standard one. So its spectrum is
// compared instead: each of the first 32 harmonics within 0.1 dB.
TEST (FastMathEngine, HeavyPatchKeepsTheReferenceHarmonicLevels)
{
    for (const auto rate : { 48000.0, 96000.0 })
    {
        const auto fast = harmonicLevels (applyHeavyPatch, rate, Precision::fast);
        const auto exact = harmonicLevels (applyHeavyPatch, rate, Precision::exact);
        for (size_t k = 0; k < exact.size(); ++k)
            EXPECT_NEAR (fast[k], exact[k], 0.1) << "harmonic " << k + 1 << " at " << rate << " Hz, " << exact[k] << " dB";

        const auto residual = residualDecibels (applyHeavyPatch, rate, 4.0);
        std::printf ("heavy patch %6.0f Hz  residual %7.1f dB\n", rate, residual);
        EXPECT_LT (residual, -70.0) << "far below the signal all the same";
    }
}

TEST (FastMathEngine, EveryFactoryPresetMatchesTheReference)
{
    const kestrix::presets::Catalogue catalogue;
    for (const auto* entry : catalogue.allEntries())
    {
        const auto residual = residualDecibels (withPreset (entry->xml), 48000.0, 2.0);
        std::printf ("%-28s residual %7.1f dB\n", entry->xml.toRawUTF8(), residual);
        EXPECT_LT (residual, -60.0) << entry->xml;
    }
}
} // namespace
