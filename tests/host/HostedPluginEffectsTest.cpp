/*
 * Hosts two instances, one plain and one with the delay switched fully wet, plays each the same
 * short note, and compares where sound first appears in each. The wet onset must sit exactly one
 * default delay time after the dry one.
 */
#include "host/PluginHost.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using kestrix::test::HostedPlugin;

// Plays a 50 ms note from the first sample and returns the left channel of a whole second.
std::vector<float> playShortNote (HostedPlugin& host)
{
    constexpr int blockSize = 512;
    constexpr int total = 48000;
    std::vector<float> left;
    // 94 blocks of 512 give 48128 samples, just over the second at 48 kHz.
    for (int start = 0; start < total; start += blockSize)
    {
        juce::MidiBuffer midi;
        if (start == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);
        // Picks the block holding sample 2400 (50 ms at 48 kHz); that block runs from 2048 to
        // 2559, so the note off lands at offset 352.
        if (start <= 2400 && 2400 < start + blockSize)
            midi.addEvent (juce::MidiMessage::noteOff (1, 69), 2400 - start);
        const auto block = host.render (blockSize, midi);
        left.insert (left.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
    }
    return left;
}

// Returns -1 when no sample rises above 1e-4.
int firstAudibleSample (const std::vector<float>& samples)
{
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::abs (samples[i]) > 1.0e-4f)
            return (int) i;
    return -1;
}

TEST (HostedPluginEffects, TheDelayRepeatsANoteAfterItsTime)
{
    HostedPlugin dry, wet;
    ASSERT_NE (dry.instance, nullptr) << dry.error;
    ASSERT_NE (wet.instance, nullptr) << wet.error;

    // These are normalised values, set before preparing; they are the only difference between the
    // wet instance and the dry one.
    for (auto [name, value] : { std::pair { "delay on", 1.0f }, { "delay mix", 1.0f }, { "delay fdbk", 0.0f } })
    {
        auto* parameter = wet.findParameter (name);
        ASSERT_NE (parameter, nullptr) << name;
        parameter->setValueNotifyingHost (value);
    }
    dry.instance->prepareToPlay (48000.0, 512);
    wet.instance->prepareToPlay (48000.0, 512);

    const auto direct = playShortNote (dry);
    const auto echoed = playShortNote (wet);
    const int onset = firstAudibleSample (direct);
    ASSERT_GE (onset, 0);

    // The default delay time is 250 ms: 12000 samples at 48 kHz, and mix 1 leaves no dry note.
    EXPECT_EQ (firstAudibleSample (echoed), onset + 12000);
}
} // namespace
