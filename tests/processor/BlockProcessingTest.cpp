/*
 * Drives a KestrixAudioProcessor through renderBlock at 48 kHz to check what happens around
 * synthesis. The tests cover which host tempos are published and when late, zero-velocity and
 * editor-queued notes start or stop. They also check that refused sample rates silence the output
 * without leaving a note sounding, that MIDI messages which are not played change no sample, and
 * that the meter, CPU load and block counter update. FixedPlayHead supplies a chosen tempo or
 * none. Most tests let notes release over 200 blocks of 512 samples, about 2.1 s, before expecting
 * exact silence.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace kestrix::test;

// A play head that reports only a tempo; an empty optional leaves the tempo unset in the position
// it returns.
class FixedPlayHead : public juce::AudioPlayHead
{
public:
    explicit FixedPlayHead (std::optional<double> tempo) : bpm (tempo) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        if (bpm)
            info.setBpm (*bpm);
        return info;
    }

private:
    std::optional<double> bpm;
};

float peakOf (const juce::AudioBuffer<float>& buffer)
{
    // Reads channels 0 and 1, so the buffer must have at least two channels.
    return juce::jmax (buffer.getMagnitude (0, 0, buffer.getNumSamples()), buffer.getMagnitude (1, 0, buffer.getNumSamples()));
}

class BlockProcessingTest : public ::testing::Test
{
protected:
    // Each test in this fixture starts prepared at 48 kHz with blocks of 512 samples.
    void SetUp() override { processor.prepareToPlay (48000.0, 512); }

    KestrixAudioProcessor processor;
};

TEST_F (BlockProcessingTest, OnlyAFiniteTempoAboveZeroCountsAsTheHostsTempo)
{
    struct Case { const char* name; std::optional<double> bpm; float published; };
    const Case cases[] {
        { "ninety", 90.0, 90.0f },
        { "fast and unclamped", 300.0, 300.0f },
        { "no tempo", std::nullopt, 0.0f },
        { "zero", 0.0, 0.0f },
        { "negative", -120.0, 0.0f },
        { "not a number", std::numeric_limits<double>::quiet_NaN(), 0.0f },
        { "infinite", std::numeric_limits<double>::infinity(), 0.0f },
    };

    for (const auto& c : cases)
    {
        FixedPlayHead playHead (c.bpm);
        processor.setPlayHead (&playHead);
        // A block must be rendered for the processor to read the current play head; after the
        // loop, having no play head at all must publish 0.
        renderBlock (processor, 64);
        EXPECT_EQ (processor.getHostTempo(), c.published) << c.name;
    }
    processor.setPlayHead (nullptr);
    renderBlock (processor, 64);
    EXPECT_EQ (processor.getHostTempo(), 0.0f);
}

TEST_F (BlockProcessingTest, ANoteStampedBeyondTheBlockSoundsFromTheNextBlock)
{
    juce::MidiBuffer late;
    // Offset 4000 lies beyond the 512-sample block; the note is not dropped but sounds from the
    // next block.
    late.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 4000);
    EXPECT_EQ (peakOf (renderBlock (processor, 512, late)), 0.0f);
    EXPECT_GT (peakOf (renderBlock (processor, 512)), 0.01f);
}

TEST_F (BlockProcessingTest, VelocityZeroReleasesTheNoteToSilence)
{
    juce::MidiBuffer on;
    on.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    renderBlock (processor, 512, on);

    juce::MidiBuffer off;
    // A note-on with velocity 0 acts as a note-off.
    off.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0), 0);
    renderBlock (processor, 512, off);
    for (int block = 0; block < 200; ++block)
        renderBlock (processor, 512);
    EXPECT_EQ (peakOf (renderBlock (processor, 512)), 0.0f);
}

// While the host's rate is refused the blocks are silent and their MIDI is not played: a key let
// go then must not sound on once the host prepares a rate that can be played.
TEST_F (BlockProcessingTest, ANoteReleasedWhileTheRateIsRefusedIsSilentOnceAPlayableRateComes)
{
    // NaN, infinity, zero, a negative rate and 1 GHz are all refused.
    const double refusedRates[] { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 0.0, -48000.0, 1.0e9 };
    for (const auto rate : refusedRates)
    {
        SCOPED_TRACE (rate);
        juce::MidiBuffer on;
        on.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        ASSERT_GT (peakOf (renderBlock (processor, 512, on)), 0.01f);

        // Preparing at a refused rate silences the very next block, though the note is still held.
        processor.prepareToPlay (rate, 512);
        juce::MidiBuffer off;
        off.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
        EXPECT_EQ (peakOf (renderBlock (processor, 512, off)), 0.0f);
        EXPECT_EQ (peakOf (renderBlock (processor, 512)), 0.0f);

        // Back at a playable rate, 200 blocks give any release time to finish; exact silence shows
        // that no voice outlived the refused stretch.
        processor.prepareToPlay (48000.0, 512);
        for (int block = 0; block < 200; ++block)
            renderBlock (processor, 512);
        EXPECT_EQ (peakOf (renderBlock (processor, 512)), 0.0f);

        // And the next note plays as ever.
        EXPECT_GT (peakOf (renderBlock (processor, 512, on)), 0.01f);
        // Releasing here means each rate's round starts with no note held.
        juce::MidiBuffer release;
        release.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
        renderBlock (processor, 512, release);
        for (int block = 0; block < 200; ++block)
            renderBlock (processor, 512);
    }
}

TEST (BlockProcessing, MessagesThatAreNotPlayedChangeNothing)
{
    // A fresh processor for each run, so both start from the same state; block 0 starts a note on
    // channel 3 and block 20 ends it on channel 9.
    auto render = [] (bool withNoise) {
        KestrixAudioProcessor processor;
        processor.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> all (2, 256 * 40);
        for (int block = 0; block < 40; ++block)
        {
            juce::MidiBuffer midi;
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (3, 57, (juce::uint8) 90), 10);
            if (withNoise)
            {
                // Program change, aftertouch, sysex and clock arrive at fixed offsets in every
                // block of the noisy run.
                midi.addEvent (juce::MidiMessage::programChange (1, 5), 20);
                midi.addEvent (juce::MidiMessage::aftertouchChange (1, 57, 100), 30);
                const juce::uint8 sysex[] { 0x7e, 0x01, 0x02 };
                midi.addEvent (juce::MidiMessage::createSysExMessage (sysex, 3), 40);
                midi.addEvent (juce::MidiMessage::midiClock(), 50);
            }
            if (block == 20)
                midi.addEvent (juce::MidiMessage::noteOff (9, 57), 0);
            auto buffer = renderBlock (processor, 256, midi);
            for (int channel = 0; channel < 2; ++channel)
                all.copyFrom (channel, block * 256, buffer, channel, 0, 256);
        }
        return all;
    };

    const auto plain = render (false);
    const auto noisy = render (true);
    ASSERT_GT (peakOf (plain), 0.01f);
    // Exact sample-by-sample equality, so any audible effect of these messages fails the test.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < plain.getNumSamples(); ++i)
            ASSERT_EQ (plain.getSample (channel, i), noisy.getSample (channel, i)) << "sample " << i;
}

TEST_F (BlockProcessingTest, EditorEventsPlayFromTheNextBlock)
{
    // Values beyond MIDI's ranges, note 200 and velocity 1.5, must still sound from the next
    // block.
    processor.queueNoteOn (200, 1.5f);
    EXPECT_GT (peakOf (renderBlock (processor, 512)), 0.01f);

    processor.queueAllNotesOff();
    for (int block = 0; block < 200; ++block)
        renderBlock (processor, 512);
    EXPECT_EQ (peakOf (renderBlock (processor, 512)), 0.0f);
}

TEST_F (BlockProcessingTest, TheEditorsNotesEndWithoutASlotInTheQueueAfterWhatItQueued)
{
    ASSERT_TRUE (processor.queueNoteOn (60, 1.0f));
    EXPECT_GT (peakOf (renderBlock (processor, 512)), 0.01f);

    // The last note-on waits in a queue that then fills up: the all-notes-off is refused.
    ASSERT_TRUE (processor.queueNoteOn (64, 1.0f));
    // Queues mod-wheel events until one is refused, which leaves no free slot.
    while (processor.queueModWheel (0.0f))
    {
    }
    EXPECT_FALSE (processor.queueAllNotesOff());
    // endEditorNotes must stop the held notes without needing a slot in the queue.
    processor.endEditorNotes();

    for (int block = 0; block < 200; ++block)
        renderBlock (processor, 512);
    EXPECT_EQ (peakOf (renderBlock (processor, 512)), 0.0f);

    // Asked once, done once: the next note plays.
    ASSERT_TRUE (processor.queueNoteOn (67, 1.0f));
    EXPECT_GT (peakOf (renderBlock (processor, 512)), 0.01f);
}

TEST_F (BlockProcessingTest, TheMeterFollowsTheOutput)
{
    EXPECT_FLOAT_EQ (processor.outputLevelDb.load(), -120.0f);
    juce::MidiBuffer on;
    on.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
    const auto block = renderBlock (processor, 512, on);
    // The meter jumps to the block's peak in dB, just as nextMeterLevelDb rises at once.
    EXPECT_NEAR (processor.outputLevelDb.load(), 20.0f * std::log10 (peakOf (block)), 1e-3);
    EXPECT_GE (processor.cpuLoad.load(), 0.0f);
}
} // namespace

// A block of zero samples and a bypassed block each count as one processed block.
TEST_F (BlockProcessingTest, EveryBlockIsCountedBypassedOrNotEvenWithoutSamples)
{
    EXPECT_EQ (processor.processedBlocks.load(), 0u) << "nothing counted before the first block";

    renderBlock (processor, 512);
    renderBlock (processor, 0);
    EXPECT_EQ (processor.processedBlocks.load(), 2u);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    processor.processBlockBypassed (buffer, midi);
    EXPECT_EQ (processor.processedBlocks.load(), 3u) << "a bypassed block is audio running too";
}
