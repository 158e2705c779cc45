/*
 * Checks the processor's buses: one stereo output named Out and no input by default, MIDI taken in
 * but not produced, and one program that has a name. isBusesLayoutSupported must accept only mono
 * and stereo outputs, a stereo input must not turn a mono output away, and a layout without any
 * output bus must be refused.
 */
#include "processor/KestrixAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
struct LayoutCase
{
    const char* name;
    juce::AudioChannelSet input;
    juce::AudioChannelSet output;
    bool accepted;
};

TEST (BusLayout, AcceptsMonoAndStereoOutputsWhateverTheInput)
{
    const LayoutCase cases[] {
        { "stereo out", {}, juce::AudioChannelSet::stereo(), true },
        { "mono out", {}, juce::AudioChannelSet::mono(), true },
        { "mono out, stereo in", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), true },
        { "5.1 out", {}, juce::AudioChannelSet::create5point1(), false },
        { "disabled out", {}, juce::AudioChannelSet::disabled(), false },
        { "quad out", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::quadraphonic(), false },
    };

    KestrixAudioProcessor processor;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        // A disabled input set stands for no input bus at all, so those cases pass a layout
        // holding only the output bus.
        if (! c.input.isDisabled())
            layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.accepted) << c.name;
    }

    // A default BusesLayout holds no buses, so the single-output check refuses it.
    juce::AudioProcessor::BusesLayout noOutput;
    EXPECT_FALSE (processor.isBusesLayoutSupported (noOutput));
}

TEST (BusLayout, StartsWithOneStereoOutputNamedOutAndNoInput)
{
    KestrixAudioProcessor processor;
    EXPECT_EQ (processor.getBusCount (true), 0);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Out");
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_FALSE (processor.getProgramName (0).isEmpty());
}
} // namespace
