#include "EngineTestSupport.h"
#include "PresetPhraseSupport.h"
#include "presets/Catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <stdexcept>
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

struct PatternRun
{
    float peak = -1.0f;            // of both channels over the whole run; -1 when the run failed
    std::vector<float> leftAtLoad; // the left channel of the block that follows the load's moment
};

// Note 60 from the start until noteOffBlock, and again from 0.30 s to 0.60 s, in 1 s of blocks;
// loadNext, when given, runs between blocks at 0.11 s.
PatternRun playPattern (const juce::String& first, const Load& loadNext, int noteOffBlock)
{
    PatternRun run;
    KestrixAudioProcessor processor;
    if (!applyFactory (processor, first))
        return run;
    processor.prepareToPlay (sampleRate, blockSize);

    float peak = 0.0f;
    for (int block = 0; block < totalBlocks; ++block)
    {
        if (block == blocksBeforeLoad && loadNext != nullptr && !loadNext (processor))
            return run;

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
                peak = std::isfinite (x) ? std::max (peak, std::abs (x)) : 1.0e9f;
            }
        if (block == blocksBeforeLoad)
            run.leftAtLoad.assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }
    run.peak = peak;
    return run;
}

float peakOfPattern (const juce::String& first, const Load& loadNext, int noteOffBlock)
{
    return playPattern (first, loadNext, noteOffBlock).peak;
}

double rmsBetween (const std::vector<float>& signal, size_t from, size_t to)
{
    double sum = 0.0;
    for (auto i = from; i < to; ++i)
        sum += (double) signal[i] * signal[i];
    return to > from ? std::sqrt (sum / (double) (to - from)) : 0.0;
}

// A load over a sound that still rings fades that sound out over 5 ms: from the load on, the
// output is the old sound (the same notes rendered without the load), its level falling from
// full to nothing. Over each quarter of the fade the level relative to the old sound must lie
// between the fade's gains at the quarter's two ends, whatever the sound does meanwhile.
// Returns false, checking nothing, when the old sound was already silent there.
bool expectTheOldSoundFadesOut (const std::vector<float>& oldSound, const std::vector<float>& loaded)
{
    const auto fadeLength = (size_t) std::lround (0.005 * sampleRate);
    if (oldSound.size() < fadeLength || loaded.size() < fadeLength || rmsBetween (oldSound, 0, fadeLength / 4) < 1.0e-5)
        return false;

    for (size_t quarter = 0; quarter < 4; ++quarter)
    {
        const auto from = quarter * fadeLength / 4, to = (quarter + 1) * fadeLength / 4;
        const double old = rmsBetween (oldSound, from, to);
        if (old < 1.0e-6)
            continue;
        const double relative = rmsBetween (loaded, from, to) / old;
        const double gainAtStart = 1.0 - (double) from / (double) fadeLength, gainAtEnd = 1.0 - (double) to / (double) fadeLength;
        EXPECT_GE (relative, gainAtEnd - 0.01) << "quarter " << quarter << " of the fade: the old sound is cut, not faded";
        EXPECT_LE (relative, gainAtStart + 0.01) << "quarter " << quarter << " of the fade: louder than the old sound";
    }
    return true;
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

TEST (PresetLoadCut, ALoadOverARingingSoundFadesItOutAndPeaksNoHigherThanEitherPresetAlone)
{
    double worstExcess = -100.0;
    int fadesHeard = 0;
    const auto pairs = loadPairs();
    for (const auto& pair : pairs)
    {
        SCOPED_TRACE ((pair.from + " -> " + pair.to + ", note off at block " + juce::String (pair.noteOffBlock)).toStdString());
        const auto firstRun = playPattern (pair.from, {}, pair.noteOffBlock);
        const auto loadedRun = playPattern (pair.from, presetLoad (pair.to), pair.noteOffBlock);
        const float first = firstRun.peak;
        const float second = peakOfPattern (pair.to, {}, pair.noteOffBlock);
        const float loaded = loadedRun.peak;
        ASSERT_GE (first, 0.0f);
        ASSERT_GE (second, 0.0f);
        ASSERT_GE (loaded, 0.0f);
        fadesHeard += expectTheOldSoundFadesOut (firstRun.leftAtLoad, loadedRun.leftAtLoad) ? 1 : 0;

        const double louderAlone = decibels (std::max (first, second));
        worstExcess = std::max (worstExcess, decibels (loaded) - louderAlone);
        EXPECT_LE (decibels (loaded), louderAlone + 1.0)
            << "alone " << decibels (first) << " and " << decibels (second) << " dBFS, with the load " << decibels (loaded);
    }
    std::printf ("worst peak over the louder preset alone: %+.1f dB; %d of %d loads faded a ringing sound out\n",
                 worstExcess, fadesHeard, (int) pairs.size());
    EXPECT_GT (fadesHeard, (int) pairs.size() / 2) << "the loads must fall on sounds that still ring";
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

struct BlocksPlayed
{
    float peak = 0.0f; // of both channels
    std::vector<float> left;
};

// `blocks` blocks of `size`, with note 62 struck at the start of the first when strikeKey is set.
BlocksPlayed playBlocks (KestrixAudioProcessor& processor, int size, int blocks, bool strikeKey = true)
{
    BlocksPlayed played;
    for (int block = 0; block < blocks; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0 && strikeKey)
            midi.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 0);
        const auto buffer = renderBlock (processor, size, midi);
        played.peak = std::max ({ played.peak, buffer.getMagnitude (0, 0, size), buffer.getMagnitude (1, 0, size) });
        played.left.insert (played.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + size);
    }
    return played;
}

float peakOfKeyStruckAt (KestrixAudioProcessor& processor, int size, int blocks)
{
    return playBlocks (processor, size, blocks).peak;
}

// The bell's note, struck and let go in two blocks of `size`: its tail rings on.
void ringTheBell (KestrixAudioProcessor& processor, int size)
{
    ASSERT_TRUE (applyFactory (processor, "bell_cosmic.xml"));
    processor.prepareToPlay (sampleRate, size);
    renderBlock (processor, size, midiOfNote (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)));
    renderBlock (processor, size, midiOfNote (juce::MidiMessage::noteOff (1, 60)));
}

// A key struck in the block that fades the old sound out for a load waits through the fade, which
// carries the old sound alone, and sounds with the new preset once the cut is made, at any block
// size (the fade spans several blocks of 64).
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

        KestrixAudioProcessor bell;
        ringTheBell (bell, size);
        const auto bellTail = playBlocks (bell, size, blocks, false);

        KestrixAudioProcessor processor;
        ringTheBell (processor, size);
        ASSERT_TRUE (applyFactory (processor, "marimba_wood.xml"));
        const auto played = playBlocks (processor, size, blocks);
        const float loaded = played.peak;
        EXPECT_TRUE (expectTheOldSoundFadesOut (bellTail.left, played.left)) << "the bell's tail must still ring at the load";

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

namespace
{
using namespace kestrix::test;

// A parameter listener that fails while a preset installs its values: however the load ends, it
// ends, so the cut it began is made, the sound comes back and later edits count again.
TEST (PresetLoad, ALoadThatFailsHalfWayStillEndsItsCut)
{
    struct FailingListener : juce::AudioProcessorValueTreeState::Listener
    {
        void parameterChanged (const juce::String&, float) override { throw std::runtime_error ("a listener failed"); }
    } failing;

    EngineRig rig (48000.0, 480);
    rig.noteOn (60);
    rig.renderSeconds (0.1);
    auto preset = rig.processor.copyStateXml();
    ASSERT_NE (preset, nullptr);
    preset->getChildByAttribute ("id", "filterCutoff")->setAttribute ("value", 5000.0);

    rig.processor.parameters.addParameterListener ("filterCutoff", &failing);
    EXPECT_THROW (rig.processor.applyPresetXml (*preset), std::runtime_error);
    rig.processor.parameters.removeParameterListener ("filterCutoff", &failing);

    rig.renderSeconds (0.1);
    rig.noteOff (60);
    rig.noteOn (62);
    rig.renderSeconds (0.2);
    EXPECT_GT (peakOf (rig.left, rig.position() - (size_t) rig.samples (0.1), rig.position()), 0.01f) << "the output stays cut";
    EXPECT_NEAR (rig.processor.getRenderedParameterValue (rig.processor.findParameterIndex ("filterCutoff")), 5000.0f, 0.01f);

    rig.processor.setPresetNameAndSource ("after the failure", {});
    rig.set ("drive", 3.0f);
    EXPECT_TRUE (rig.processor.presetDirty.load()) << "an edit after the failed load must count";
}
} // namespace
