#include "ProcessorTestSupport.h"
#include "presets/Catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

// Presets browsed on the message thread while the audio thread plays a looping pattern: every
// block renders with one whole preset, and the output stays within full scale.

namespace
{
using namespace kestrix::test;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

struct FactoryPreset
{
    std::unique_ptr<juce::XmlElement> xml;
    std::vector<float> values; // every parameter once the preset is applied, in parameter order
};

std::vector<FactoryPreset> factoryPresets()
{
    std::vector<FactoryPreset> presets;
    KestrixAudioProcessor reference;
    const kestrix::presets::Catalogue catalogue;
    for (const auto* entry : catalogue.allEntries())
    {
        FactoryPreset preset { kestrix::presets::getEmbeddedPresetXml (entry->xml.toRawUTF8()), {} };
        if (preset.xml == nullptr || !reference.applyPresetXml (*preset.xml))
            continue;
        for (auto* parameter : reference.getParameters())
        {
            const auto& id = dynamic_cast<juce::RangedAudioParameter&> (*parameter).getParameterID();
            preset.values.push_back (reference.parameters.getRawParameterValue (id)->load());
        }
        presets.push_back (std::move (preset));
    }
    return presets;
}

// Notes of a looping bass pattern: a new note every 60 ms, held for 45 ms.
juce::MidiBuffer patternEventsIn (int64_t blockStart)
{
    static constexpr int notes[] = { 36, 48, 43, 55, 41, 53, 38, 50 };
    const auto step = (int64_t) (0.060 * sampleRate), held = (int64_t) (0.045 * sampleRate);
    juce::MidiBuffer midi;
    for (auto n = blockStart / step; n * step < blockStart + blockSize; ++n)
    {
        const auto note = notes[n % 8];
        if (n * step >= blockStart)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), (int) (n * step - blockStart));
        if (n * step + held >= blockStart && n * step + held < blockStart + blockSize)
            midi.addEvent (juce::MidiMessage::noteOff (1, note), (int) (n * step + held - blockStart));
    }
    return midi;
}

// A skewed range rounds a value through its normalised form a little differently after different
// earlier values: a millionth of the value is the same value.
bool sameValue (float a, float b)
{
    return std::abs (a - b) <= 1.0e-6f * std::max (1.0f, std::abs (b));
}

// Which preset of the list the last block rendered with, or -1 when its values are no one preset's.
int presetRenderedWith (const KestrixAudioProcessor& processor, const std::vector<FactoryPreset>& presets)
{
    for (size_t p = 0; p < presets.size(); ++p)
    {
        const auto& values = presets[p].values;
        bool same = true;
        for (size_t i = 0; same && i < values.size(); ++i)
            same = sameValue (processor.getRenderedParameterValue ((int) i), values[i]);
        if (same)
            return (int) p;
    }
    return -1;
}

TEST (PresetLoadConcurrency, EveryBlockRendersWithOneWholePresetWhileAnotherThreadLoads)
{
    const auto presets = factoryPresets();
    ASSERT_GE (presets.size(), 60u);

    KestrixAudioProcessor processor;
    ASSERT_TRUE (processor.applyPresetXml (*presets.front().xml));
    processor.prepareToPlay (sampleRate, blockSize);

    // Loads are numbered from 1; load k installs presets[k % size]. Load 0 is the one above.
    std::atomic<int64_t> loadsStarted { 0 };
    std::atomic<bool> stop { false };

    std::atomic<int> mixedBlocks { 0 }, blocksOutOfOrder { 0 };
    std::atomic<int64_t> blocksRendered { 0 };
    std::atomic<float> peak { 0.0f };
    std::atomic<bool> finite { true };

    std::thread audio ([&]
                       {
                           int64_t lastLoad = 0;
                           juce::AudioBuffer<float> buffer (2, blockSize);
                           for (int64_t block = 0; ! stop.load(); ++block)
                           {
                               auto midi = patternEventsIn (block * blockSize);
                               buffer.clear();
                               processor.processBlock (buffer, midi);
                               const auto started = loadsStarted.load();

                               float blockPeak = 0.0f;
                               for (int channel = 0; channel < 2; ++channel)
                                   for (int i = 0; i < blockSize; ++i)
                                   {
                                       const float x = buffer.getSample (channel, i);
                                       finite = finite && std::isfinite (x);
                                       blockPeak = std::max (blockPeak, std::abs (x));
                                   }
                               peak = std::max (peak.load(), blockPeak);

                               const int rendered = presetRenderedWith (processor, presets);
                               if (rendered < 0)
                               {
                                   ++mixedBlocks;
                                   continue;
                               }
                               // The earliest load at or after the last one heard that installs this preset.
                               auto load = lastLoad;
                               while (load <= started && (size_t) (load % (int64_t) presets.size()) != (size_t) rendered)
                                   ++load;
                               if (load > started)
                                   ++blocksOutOfOrder;
                               else
                                   lastLoad = load;
                               ++blocksRendered;
                           } });

    // Browsing: a preset every 15 ms, for three seconds of the test's own clock.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (3);
    for (int64_t load = 1; std::chrono::steady_clock::now() < end; ++load)
    {
        loadsStarted.store (load);
        processor.applyPresetXml (*presets[(size_t) (load % (int64_t) presets.size())].xml);
        std::this_thread::sleep_for (std::chrono::milliseconds (15));
    }
    stop = true;
    audio.join();

    std::printf ("%lld loads over %lld blocks, peak %.1f dBFS\n", (long long) loadsStarted.load(),
                 (long long) blocksRendered.load(), 20.0 * std::log10 (std::max (peak.load(), 1.0e-10f)));
    EXPECT_GT (loadsStarted.load(), 20);
    EXPECT_GT (blocksRendered.load(), 100);
    EXPECT_EQ (mixedBlocks.load(), 0) << "blocks that rendered with values of two presets";
    EXPECT_EQ (blocksOutOfOrder.load(), 0) << "blocks that went back to an earlier preset";
    EXPECT_TRUE (finite.load());
    EXPECT_LE (peak.load(), 1.0f);
}
} // namespace
