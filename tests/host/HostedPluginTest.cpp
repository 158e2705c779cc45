/*
 * Checks the built VST3 as JUCE's hosting loads it: its description, its buses and MIDI, its
 * parameter list and defaults, and that it renders silence when no notes are played. Each test
 * runs on the shared fixture, which loads the bundle and prepares it at 48 kHz in blocks of 512
 * before the test body runs.
 */
#include "host/PluginHost.h"

#include <gtest/gtest.h>

namespace
{
using HostedPluginTest = kestrix::test::PreparedPluginTest;

TEST_F (HostedPluginTest, DescribesItselfAsTheKestrixInstrument)
{
    const auto& d = host.description;
    EXPECT_EQ (d.name, "Kestrix");
    EXPECT_EQ (d.manufacturerName, "Ambrel Vexmor");
    EXPECT_EQ (d.version, "0.2.43");
    EXPECT_EQ (d.category, "Instrument|Synth");
    EXPECT_TRUE (d.isInstrument);
    EXPECT_EQ (d.pluginFormatName, "VST3");
}

TEST_F (HostedPluginTest, HasOneOutputBusMidiInAndNoMidiOut)
{
    auto& plugin = *host.instance;
    EXPECT_EQ (plugin.getBusCount (true), 0);
    ASSERT_EQ (plugin.getBusCount (false), 1);
    EXPECT_EQ (plugin.getBus (false, 0)->getName(), "Out");
    EXPECT_EQ (plugin.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (plugin.acceptsMidi());
    EXPECT_FALSE (plugin.producesMidi());
}

TEST_F (HostedPluginTest, ShowsAllItsParametersBesideTheWrappersOwn)
{
    int automatable = 0, bypass = 0;
    for (auto* parameter : host.instance->getParameters())
    {
        const auto name = parameter->getName (64);
        // The wrapper adds a bypass and "MIDI CC" parameters of its own. The MIDI CC ones must not
        // be automatable and stay out of the count.
        if (name == "Bypass")
            ++bypass;
        else if (name.startsWith ("MIDI CC"))
            EXPECT_FALSE (parameter->isAutomatable()) << name;
        else if (parameter->isAutomatable())
            ++automatable;
    }
    EXPECT_EQ (automatable, 157);
    EXPECT_EQ (bypass, 1);
}

TEST_F (HostedPluginTest, SpotParametersHaveTheirNormalisedDefaults)
{
    struct Case { const char* name; float normalised; };
    for (const auto& c : { Case { "osc 1 wave", 0.0f }, Case { "cutoff", 1.0f }, Case { "octave", 0.5f },
                           Case { "legato", 0.0f }, Case { "filter enabled", 1.0f }, Case { "mod 1 amt", 0.75f } })
    {
        auto* parameter = host.findParameter (c.name);
        ASSERT_NE (parameter, nullptr) << c.name;
        // Defaults are normalised to 0..1, so "cutoff" at 1.0 is the top of its range.
        EXPECT_NEAR (parameter->getDefaultValue(), c.normalised, 1e-4) << c.name;
    }
}

TEST_F (HostedPluginTest, RendersSilenceWithoutNotes)
{
    // The buffer is cleared before processBlock and gets no MIDI, so any non-zero magnitude comes
    // from the plug-in itself.
    const auto block = host.render (512);
    for (int channel = 0; channel < block.getNumChannels(); ++channel)
        EXPECT_EQ (block.getMagnitude (channel, 0, block.getNumSamples()), 0.0f) << "channel " << channel;
}
} // namespace
