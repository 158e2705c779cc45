#include "EngineTestSupport.h"
#include "PresetPhraseSupport.h"
#include "presets/Catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

// A preset loaded while the voice or the effects still ring: the sound fades out with the old
// values, and the new preset starts from silence, never a mix of the two.

namespace
{
using namespace kestrix::test;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480;         // 10 ms, so the load falls between two blocks
constexpr int blocksBeforeLoad = 11;   // the load at 0.11 s
constexpr int totalBlocks = 100;       // 1 s
constexpr int secondNoteOnBlock = 30;  // 0.30 s
constexpr int secondNoteOffBlock = 60; // 0.60 s

double decibels (float peak)
{
    return 20.0 * std::log10 (std::max (peak, 1.0e-10f));
}

juce::String factoryPresetName (int index)
{
    static const kestrix::presets::Catalogue catalogue;
    const auto entries = catalogue.allEntries();
    return entries[(size_t) index % entries.size()]->xml;
}

int factoryPresetCount()
{
    return (int) kestrix::presets::Catalogue().allEntries().size();
}

bool applyFactory (KestrixAudioProcessor& processor, const juce::String& fileName)
{
    const auto preset = kestrix::presets::getEmbeddedPresetXml (fileName.toRawUTF8());
    return preset != nullptr && processor.applyPresetXml (*preset);
}

using Load = std::function<bool (KestrixAudioProcessor&)>;

Load presetLoad (const juce::String& fileName)
{
    return [fileName] (KestrixAudioProcessor& processor)
    { return applyFactory (processor, fileName); };
}

// The whole state of a processor with the preset, restored as a host restores a project.
Load stateRestore (const juce::String& fileName)
{
    KestrixAudioProcessor source;
    if (!applyFactory (source, fileName))
        return {};
    const auto state = saveState (source);
    return [state] (KestrixAudioProcessor& processor)
    {
        restoreState (processor, state);
        return true;
    };
}

// Note 60 from the start until noteOffBlock, and again from 0.30 s to 0.60 s, in 1 s of blocks;
// loadNext, when given, runs between blocks at 0.11 s. Returns the peak of both channels.
float peakOfPattern (const juce::String& first, const Load& loadNext, int noteOffBlock)
{
    KestrixAudioProcessor processor;
    if (!applyFactory (processor, first))
        return -1.0f;
    processor.prepareToPlay (sampleRate, blockSize);

    float peak = 0.0f;
    for (int block = 0; block < totalBlocks; ++block)
    {
        if (block == blocksBeforeLoad && loadNext != nullptr && !loadNext (processor))
            return -1.0f;

        juce::MidiBuffer midi;
        if (block == 0 || block == secondNoteOnBlock)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        if (block == noteOffBlock || block == secondNoteOffBlock)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);

        const auto buffer = renderBlock (processor, blockSize, midi);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
            {
                const float x = buffer.getSample (channel, i);
                if (!std::isfinite (x))
                    return 1.0e9f;
                peak = std::max (peak, std::abs (x));
            }
    }
    return peak;
}

struct LoadPair
{
    juce::String from, to;
    int noteOffBlock; // before the load: a ringing tail; after it: a held note
};

std::vector<LoadPair> loadPairs()
{
    // Every factory preset is loaded once over a released tail and once over a held note, each
    // time after a different preset; the first row is the pair that a musician reported.
    std::vector<LoadPair> pairs { { "bell_cosmic.xml", "marimba_wood.xml", 5 } };
    const int count = factoryPresetCount();
    for (int i = 0; i < count; ++i)
    {
        pairs.push_back ({ factoryPresetName (i + 5), factoryPresetName (i), 10 });
        pairs.push_back ({ factoryPresetName (i + 11), factoryPresetName (i), 20 });
    }
    return pairs;
}

TEST (PresetLoadCut, ALoadOverARingingSoundPeaksNoHigherThanEitherPresetAlone)
{
    double worstExcess = -100.0;
    for (const auto& pair : loadPairs())
    {
        SCOPED_TRACE ((pair.from + " -> " + pair.to + ", note off at block " + juce::String (pair.noteOffBlock)).toStdString());
        const float first = peakOfPattern (pair.from, {}, pair.noteOffBlock);
        const float second = peakOfPattern (pair.to, {}, pair.noteOffBlock);
        const float loaded = peakOfPattern (pair.from, presetLoad (pair.to), pair.noteOffBlock);
        ASSERT_GE (first, 0.0f);
        ASSERT_GE (second, 0.0f);
        ASSERT_GE (loaded, 0.0f);

        const double louderAlone = decibels (std::max (first, second));
        worstExcess = std::max (worstExcess, decibels (loaded) - louderAlone);
        EXPECT_LE (decibels (loaded), louderAlone + 1.0)
            << "alone " << decibels (first) << " and " << decibels (second) << " dBFS, with the load " << decibels (loaded);
    }
    std::printf ("worst peak over the louder preset alone: %+.1f dB\n", worstExcess);
}

TEST (PresetLoadCut, TheReportedPairStaysAtTheLevelOfItsPresetsLoadedEitherWay)
{
    const float bell = peakOfPattern ("bell_cosmic.xml", {}, 5);
    const float marimba = peakOfPattern ("marimba_wood.xml", {}, 5);
    const float loaded = peakOfPattern ("bell_cosmic.xml", presetLoad ("marimba_wood.xml"), 5);
    const float restored = peakOfPattern ("bell_cosmic.xml", stateRestore ("marimba_wood.xml"), 5);
    std::printf ("bell_cosmic %.1f dBFS, marimba_wood %.1f dBFS; marimba_wood over the bell's tail: loaded %.1f dBFS, "
                 "restored as a host state %.1f dBFS\n",
                 decibels (bell), decibels (marimba), decibels (loaded), decibels (restored));
    for (const float peak : { loaded, restored })
    {
        EXPECT_LE (decibels (peak), decibels (std::max (bell, marimba)) + 1.0);
        EXPECT_LT (peak, 1.0f);
    }
}
} // namespace

namespace
{
// Both channels of a block with note 60 struck at its start.
juce::AudioBuffer<float> strikeNote (KestrixAudioProcessor& processor)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    return renderBlock (processor, blockSize, midi);
}

juce::MidiBuffer midiOfNote (const juce::MidiMessage& message)
{
    juce::MidiBuffer midi;
    midi.addEvent (message, 0);
    return midi;
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            largest = std::max (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));
    return largest;
}

// The peak of both channels over `blocks` blocks of `size`, with note 62 struck at the start of the
// first.
float peakOfKeyStruckAt (KestrixAudioProcessor& processor, int size, int blocks)
{
    float peak = 0.0f;
    for (int block = 0; block < blocks; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 0);
        const auto buffer = renderBlock (processor, size, midi);
        peak = std::max ({ peak, buffer.getMagnitude (0, 0, size), buffer.getMagnitude (1, 0, size) });
    }
    return peak;
}

// A key struck in the block that fades the old sound out for a load sounds with the new preset
// once the cut is made, at any block size.
TEST (PresetLoadCut, AKeyStruckAsALoadFadesTheOldSoundOutSoundsAfterTheCut)
{
    for (const int size : { 64, 480, 4096 })
    {
        SCOPED_TRACE ("blocks of " + std::to_string (size));
        const int blocks = (int) (0.4 * sampleRate) / size + 3;

        KestrixAudioProcessor alone;
        ASSERT_TRUE (applyFactory (alone, "marimba_wood.xml"));
        alone.prepareToPlay (sampleRate, size);
        const float marimba = peakOfKeyStruckAt (alone, size, blocks);
        ASSERT_GT (marimba, 0.01f);

        KestrixAudioProcessor processor;
        ASSERT_TRUE (applyFactory (processor, "bell_cosmic.xml"));
        processor.prepareToPlay (sampleRate, size);
        renderBlock (processor, size, midiOfNote (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)));
        renderBlock (processor, size, midiOfNote (juce::MidiMessage::noteOff (1, 60)));
        ASSERT_TRUE (applyFactory (processor, "marimba_wood.xml"));
        const float loaded = peakOfKeyStruckAt (processor, size, blocks);

        EXPECT_EQ (processor.engine.getNoteNumber(), 62);
        // What fades out of the bell's tail stays far below the marimba's strike: only the new note
        // reaches its level.
        EXPECT_GT (decibels (loaded), decibels (marimba) - 3.0) << "the key struck at the load sounds at " << decibels (loaded) << " dBFS";
        EXPECT_LE (decibels (loaded), decibels (marimba) + 1.0);
    }
}

TEST (PresetLoadCut, ALoadInSilenceIsHeardFromTheNextBlockOnAsIfLoadedBeforehand)
{
    KestrixAudioProcessor silent;
    silent.prepareToPlay (sampleRate, blockSize);
    for (int block = 0; block < 5; ++block)
        renderBlock (silent, blockSize);
    ASSERT_TRUE (applyFactory (silent, "marimba_wood.xml"));
    const auto afterLoad = strikeNote (silent);

    KestrixAudioProcessor loadedBeforehand;
    ASSERT_TRUE (applyFactory (loadedBeforehand, "marimba_wood.xml"));
    loadedBeforehand.prepareToPlay (sampleRate, blockSize);
    const auto fresh = strikeNote (loadedBeforehand);

    EXPECT_GT (fresh.getMagnitude (0, 0, blockSize), 0.01f);
    EXPECT_LT (largestDifference (afterLoad, fresh), 1.0e-3f) << "no fade, no waiting block";
}

TEST (PresetLoadCut, ASnapshotRecallCutsLikeALoadAndCountsAsAnEdit)
{
    KestrixAudioProcessor marimba;
    ASSERT_TRUE (applyFactory (marimba, "marimba_wood.xml"));
    const auto snapshot = marimba.parameters.copyState();

    const float bell = peakOfPattern ("bell_cosmic.xml", {}, 5);
    const float recalled = peakOfPattern (
        "bell_cosmic.xml", [&snapshot] (KestrixAudioProcessor& processor)
        {
                                              processor.replaceParameterState (snapshot.createCopy());
                                              return processor.presetDirty.load(); },
        5);
    const float marimbaAlone = peakOfPattern ("marimba_wood.xml", {}, 5);
    EXPECT_GE (recalled, 0.0f) << "the recall marks the preset dirty";
    EXPECT_LE (decibels (recalled), decibels (std::max (bell, marimbaAlone)) + 1.0);
}
} // namespace

namespace
{
juce::MidiBuffer midiOf (std::initializer_list<juce::MidiMessage> messages)
{
    juce::MidiBuffer midi;
    for (const auto& message : messages)
        midi.addEvent (message, 0);
    return midi;
}

// A preset load keeps the keys held (a later release falls back to the one still down); a host's
// state restore lets every key go.
TEST (PresetLoadCut, APresetKeepsTheHeldKeysAndAStateRestoreLetsThemGo)
{
    KestrixAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    renderBlock (processor, blockSize, midiOf ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100) }));

    ASSERT_TRUE (applyFactory (processor, "marimba_wood.xml"));
    for (int block = 0; block < 3; ++block)
        renderBlock (processor, blockSize);
    EXPECT_EQ (processor.engine.getNoteNumber(), -1) << "the cut leaves the voice silent";
    renderBlock (processor, blockSize, midiOf ({ juce::MidiMessage::noteOff (1, 64) }));
    EXPECT_EQ (processor.engine.getNoteNumber(), 60) << "the key still held is where a release falls back to";

    restoreState (processor, saveState (processor));
    renderBlock (processor, blockSize);
    renderBlock (processor, blockSize, midiOf ({ juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100), juce::MidiMessage::noteOff (1, 67) }));
    EXPECT_EQ (processor.engine.getNoteNumber(), -1) << "after a restore no key is held to fall back to";
}
} // namespace

namespace
{
using namespace kestrix::test;

// A block of no samples, as some hosts send, between the voice's end and a load: the effects' tail
// still rings, so the load fades it out instead of cutting it.
TEST (PresetLoad, AZeroLengthBlockBeforeALoadStillFadesTheEffectsTailOut)
{
    for (const char* tailPreset : { "dub_glacier.xml", "widescreen_lead.xml" })
    {
        SCOPED_TRACE (tailPreset);
        EngineRig rig (48000.0, 480);
        const auto ringing = kestrix::presets::getEmbeddedPresetXml (tailPreset);
        ASSERT_NE (ringing, nullptr);
        ASSERT_TRUE (rig.processor.applyPresetXml (*ringing));
        rig.noteOn (60);
        rig.renderSeconds (0.3);
        rig.noteOff (60);
        for (int tries = 0; tries < 100 && rig.processor.engine.isSounding(); ++tries)
            rig.renderSeconds (0.1);
        ASSERT_FALSE (rig.processor.engine.isSounding());
        const auto loadAt = rig.position();
        ASSERT_GT (peakOf (rig.left, loadAt - (size_t) rig.samples (0.05), loadAt), 1.0e-3f) << "the effects must still ring";

        juce::AudioBuffer<float> noSamples (2, 0);
        juce::MidiBuffer noEvents;
        rig.processor.processBlock (noSamples, noEvents);
        const auto init = kestrix::presets::getEmbeddedPresetXml ("init_clean.xml");
        ASSERT_TRUE (rig.processor.applyPresetXml (*init));
        rig.renderSeconds (0.05);

        const auto tailStep = largestStep (rig.left, loadAt - (size_t) rig.samples (0.05), loadAt);
        const auto stepAtLoad = largestStep (rig.left, loadAt - 1, loadAt + (size_t) rig.samples (0.01));
        EXPECT_LE (stepAtLoad, 2.0f * tailStep) << "the tail is cut: a step of " << stepAtLoad << " against " << tailStep;
    }
}
} // namespace
