#include "host/PluginHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using kestrix::test::HostedPlugin;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Both channels of a run of blocks, with the MIDI given landing on the first one.
struct Played
{
    std::vector<float> left, right;

    void play (HostedPlugin& host, int numBlocks, juce::MidiBuffer midi = {})
    {
        for (int i = 0; i < numBlocks; ++i)
        {
            const auto block = host.render (blockSize, i == 0 ? midi : juce::MidiBuffer{});
            left.insert (left.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
            right.insert (right.end(), block.getReadPointer (1), block.getReadPointer (1) + blockSize);
        }
    }
};

// From the rising zero crossings, linearly interpolated.
double frequencyOf (const std::vector<float>& signal, size_t from, size_t to)
{
    double first = -1.0, last = -1.0;
    int periods = -1;
    for (auto i = from + 1; i < to; ++i)
        if (signal[i - 1] < 0.0f && signal[i] >= 0.0f)
        {
            last = (double) (i - 1) + signal[i - 1] / (signal[i - 1] - signal[i]);
            first = first < 0.0 ? last : first;
            ++periods;
        }
    return periods > 0 ? periods * sampleRate / (last - first) : 0.0;
}

float peakOf (const std::vector<float>& signal, size_t from, size_t to)
{
    float peak = 0.0f;
    for (auto i = from; i < to; ++i)
        peak = std::max (peak, std::abs (signal[i]));
    return peak;
}

} // namespace

// The init preset plays a pure cosine at -6 dB; at full velocity its velocity-to-amp slot is
// wide open, so the tone peaks at 0.501 on both sides.
TEST (HostedPluginSound, NoteOnPlaysTheToneAndNoteOffDecaysToExactSilence)
{
    HostedPlugin host (sampleRate, blockSize);
    ASSERT_NE (host.instance, nullptr) << host.error;
    host.instance->prepareToPlay (sampleRate, blockSize);

    Played played;
    juce::MidiBuffer noteOn;
    noteOn.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127), 0);
    played.play (host, 47, noteOn);
    const auto held = played.left.size();

    EXPECT_NEAR (frequencyOf (played.left, 4800, held), 440.0, 0.05);
    EXPECT_NEAR (peakOf (played.left, 4800, held), 0.501f, 0.01f);
    EXPECT_NEAR (peakOf (played.right, 4800, held), 0.501f, 0.01f);

    juce::MidiBuffer noteOff;
    noteOff.addEvent (juce::MidiMessage::noteOff (1, 69), 0);
    played.play (host, 40, noteOff);

    // The init preset releases over 0.18 s; a quarter of a second on, not a bit is left.
    const auto silentFrom = held + (size_t) (0.25 * sampleRate);
    EXPECT_GT (peakOf (played.left, held, held + 2400), 0.1f);
    EXPECT_EQ (peakOf (played.left, silentFrom, played.left.size()), 0.0f);
    EXPECT_EQ (peakOf (played.right, silentFrom, played.right.size()), 0.0f);
}
