#include "ProcessorTestSupport.h"
#include "presets/Catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

// Presets browsed on the message thread while the audio thread plays a looping pattern: every
// block renders with one whole preset, heard in the output as well as read from the values the
// block took, and the output stays within full scale.

namespace
{
using namespace kestrix::test;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

struct Preset
{
    std::unique_ptr<juce::XmlElement> xml;
    std::vector<float> values; // every parameter once the preset is applied, in parameter order
};

Preset presetFrom (std::unique_ptr<juce::XmlElement> xml)
{
    Preset preset { std::move (xml), {} };
    KestrixAudioProcessor reference;
    if (preset.xml == nullptr || !reference.applyPresetXml (*preset.xml))
        return {};
    for (auto* parameter : reference.getParameters())
    {
        const auto& id = dynamic_cast<juce::RangedAudioParameter&> (*parameter).getParameterID();
        preset.values.push_back (reference.parameters.getRawParameterValue (id)->load());
    }
    return preset;
}

std::vector<Preset> factoryPresets()
{
    std::vector<Preset> presets;
    const kestrix::presets::Catalogue catalogue;
    for (const auto* entry : catalogue.allEntries())
        if (auto preset = presetFrom (kestrix::presets::getEmbeddedPresetXml (entry->xml.toRawUTF8())); preset.xml != nullptr)
            presets.push_back (std::move (preset));
    return presets;
}

// The clean sine of the init preset at four pitches an octave or more apart, each also with
// settings of its own that are not heard (the effects they belong to are off): a block that took
// values of two presets, or sounds other than the preset it took, is told by its pitch.
std::vector<Preset> pitchedPresets()
{
    struct Pitch
    {
        float octave, semitone;
    };
    static constexpr Pitch pitches[] { { 1.0f, 0.0f }, { 3.0f, 12.0f }, { 1.0f, 12.0f }, { 3.0f, 0.0f } };
    std::vector<Preset> presets;
    for (size_t k = 0; k < std::size (pitches); ++k)
    {
        KestrixAudioProcessor source;
        setAsUser (source, "octave", pitches[k].octave);
        setAsUser (source, "osc1Semitone", pitches[k].semitone);
        setAsUser (source, "delayTimeMs", 100.0f * (float) (k + 1));
        setAsUser (source, "reverbDecay", 0.2f * (float) (k + 1));
        presets.push_back (presetFrom (source.copyStateXml()));
    }
    return presets;
}

// Note 84 struck every 60 ms and held for 45 ms: 523 Hz to 4186 Hz with the presets above, two
// cycles or more in every block.
juce::MidiBuffer patternEventsIn (int64_t blockStart)
{
    const auto step = (int64_t) (0.060 * sampleRate), held = (int64_t) (0.045 * sampleRate);
    juce::MidiBuffer midi;
    for (auto n = blockStart / step; n * step < blockStart + blockSize; ++n)
    {
        if (n * step >= blockStart)
            midi.addEvent (juce::MidiMessage::noteOn (1, 84, (juce::uint8) 110), (int) (n * step - blockStart));
        if (n * step + held >= blockStart && n * step + held < blockStart + blockSize)
            midi.addEvent (juce::MidiMessage::noteOff (1, 84), (int) (n * step + held - blockStart));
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
int presetRenderedWith (const KestrixAudioProcessor& processor, const std::vector<Preset>& presets)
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

// The pitch of a block, as log2 of the energy of its sample-to-sample differences over its
// energy: for a sine of frequency f, 4 sin^2 (pi f / rate), so an octave moves it by about two.
// Silent samples add nothing to either sum. Only for a block whose sound runs on from the block
// before (a note struck from silence starts with a part of a cycle, too short to tell), none for a
// block that is almost silent.
std::optional<double> pitchMeasureOf (const juce::AudioBuffer<float>& buffer)
{
    if (buffer.getSample (0, 0) == 0.0f || buffer.getMagnitude (0, 0, buffer.getNumSamples()) < 1.0e-3f)
        return std::nullopt;
    const auto* x = buffer.getReadPointer (0);
    double energy = 0.0, differences = 0.0;
    for (int i = 1; i < buffer.getNumSamples(); ++i)
    {
        energy += (double) x[i] * x[i];
        differences += (double) (x[i] - x[i - 1]) * (x[i] - x[i - 1]);
    }
    return std::log2 (differences / energy);
}

struct Browsing
{
    int64_t loads = 0, blocks = 0;
    int mixedBlocks = 0, blocksOutOfOrder = 0;
    float peak = 0.0f;
    bool finite = true;
};

enum class AudioClock
{
    asFastAsItGoes, // the most blocks beside each load
    realTime        // a block every 5.3 ms, as a host's audio device asks: a load mostly falls
                    // between two blocks, and is often complete by the next
};

// Plays the pattern on the audio thread while the message thread loads a preset every 15 ms for
// three seconds, load k installing presets[k % size]; each block goes to judge with the preset
// its values are (-1 for none).
Browsing browse (const std::vector<Preset>& presets, AudioClock clock,
                 const std::function<void (const juce::AudioBuffer<float>&, int preset)>& judge = {})
{
    KestrixAudioProcessor processor;
    EXPECT_TRUE (processor.applyPresetXml (*presets.front().xml));
    processor.prepareToPlay (sampleRate, blockSize);

    // Load 0 is the one above.
    std::atomic<int64_t> loadsStarted { 0 };
    std::atomic<bool> stop { false };
    Browsing result;

    std::thread audio ([&]
                       {
                           int64_t lastLoad = 0;
                           juce::AudioBuffer<float> buffer (2, blockSize);
                           const auto start = std::chrono::steady_clock::now();
                           const std::chrono::duration<double> blockDuration (blockSize / sampleRate);
                           for (int64_t block = 0; ! stop.load(); ++block)
                           {
                               if (clock == AudioClock::realTime)
                                   std::this_thread::sleep_until (start + std::chrono::duration_cast<std::chrono::steady_clock::duration> ((double) block * blockDuration));
                               auto midi = patternEventsIn (block * blockSize);
                               buffer.clear();
                               processor.processBlock (buffer, midi);
                               const auto started = loadsStarted.load();

                               for (int channel = 0; channel < 2; ++channel)
                                   for (int i = 0; i < blockSize; ++i)
                                   {
                                       const float x = buffer.getSample (channel, i);
                                       result.finite = result.finite && std::isfinite (x);
                                       result.peak = std::max (result.peak, std::abs (x));
                                   }

                               const int rendered = presetRenderedWith (processor, presets);
                               if (judge != nullptr)
                                   judge (buffer, rendered);
                               if (rendered < 0)
                               {
                                   ++result.mixedBlocks;
                                   continue;
                               }
                               // The earliest load at or after the last one heard that installs this preset.
                               auto load = lastLoad;
                               while (load <= started && (size_t) (load % (int64_t) presets.size()) != (size_t) rendered)
                                   ++load;
                               if (load > started)
                                   ++result.blocksOutOfOrder;
                               else
                                   lastLoad = load;
                               ++result.blocks;
                           } });

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (3);
    for (int64_t load = 1; std::chrono::steady_clock::now() < end; ++load)
    {
        loadsStarted.store (load);
        processor.applyPresetXml (*presets[(size_t) (load % (int64_t) presets.size())].xml);
        std::this_thread::sleep_for (std::chrono::milliseconds (15));
    }
    stop = true;
    audio.join();
    result.loads = loadsStarted.load();
    return result;
}

void expectEveryBlockTookOneWholePreset (const Browsing& browsing)
{
    std::printf ("%lld loads over %lld blocks, peak %.1f dBFS\n", (long long) browsing.loads, (long long) browsing.blocks,
                 20.0 * std::log10 (std::max (browsing.peak, 1.0e-10f)));
    EXPECT_GT (browsing.loads, 20);
    EXPECT_GT (browsing.blocks, 100);
    EXPECT_EQ (browsing.mixedBlocks, 0) << "blocks that rendered with values of two presets";
    EXPECT_EQ (browsing.blocksOutOfOrder, 0) << "blocks that went back to an earlier preset";
    EXPECT_TRUE (browsing.finite);
    EXPECT_LE (browsing.peak, 1.0f);
}

TEST (PresetLoadConcurrency, EveryBlockTakesOneWholeFactoryPresetWhileAnotherThreadLoads)
{
    const auto presets = factoryPresets();
    ASSERT_GE (presets.size(), 60u);
    expectEveryBlockTookOneWholePreset (browse (presets, AudioClock::asFastAsItGoes));
}

// What each block sounds like is judged against the preset whose values it took: its pitch lies
// within the range that preset's blocks show when it plays alone. A block rendered with values
// that are not the ones it took (the old preset's fade read from the new values, or half of each)
// sounds at another pitch.
TEST (PresetLoadConcurrency, EveryBlockSoundsLikeTheOneWholePresetItTookWhileAnotherThreadLoads)
{
    const auto presets = pitchedPresets();
    std::vector<std::pair<double, double>> pitchRanges;
    for (const auto& preset : presets)
    {
        KestrixAudioProcessor alone;
        ASSERT_TRUE (alone.applyPresetXml (*preset.xml));
        alone.prepareToPlay (sampleRate, blockSize);
        std::pair<double, double> range { 100.0, -100.0 };
        for (int64_t block = 0; block < 400; ++block)
            if (const auto pitch = pitchMeasureOf (renderBlock (alone, blockSize, patternEventsIn (block * blockSize))))
                range = { std::min (range.first, *pitch), std::max (range.second, *pitch) };
        pitchRanges.push_back (range);
    }
    for (size_t a = 0; a < presets.size(); ++a)
        for (size_t b = a + 1; b < presets.size(); ++b)
            ASSERT_TRUE (pitchRanges[a].second + 0.5 < pitchRanges[b].first || pitchRanges[b].second + 0.5 < pitchRanges[a].first)
                << "presets " << a << " and " << b << " must sound apart";

    std::atomic<int> blocksJudged { 0 }, blocksOffPitch { 0 };
    const auto browsing = browse (presets, AudioClock::realTime, [&] (const juce::AudioBuffer<float>& block, int preset)
                                  {
                                      const auto pitch = pitchMeasureOf (block);
                                      if (preset < 0 || ! pitch.has_value())
                                          return;
                                      ++blocksJudged;
                                      const auto& range = pitchRanges[(size_t) preset];
                                      if (*pitch < range.first - 0.25 || *pitch > range.second + 0.25)
                                          ++blocksOffPitch; });

    expectEveryBlockTookOneWholePreset (browsing);
    std::printf ("%d blocks judged by their pitch\n", blocksJudged.load());
    EXPECT_GT (blocksJudged.load(), 30);
    EXPECT_EQ (blocksOffPitch.load(), 0) << "blocks that sound other than the preset whose values they took";
}
} // namespace
