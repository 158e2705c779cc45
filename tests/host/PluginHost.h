#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace kestrix::test
{

// The built Kestrix.vst3 bundle, found from the plug-in binary inside it.
inline juce::File builtVst3Bundle()
{
    return juce::File (KESTRIX_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
}

// Loads the built plug-in through JUCE's own VST3 hosting, as a DAW does.
struct HostedPlugin
{
    juce::VST3PluginFormat format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error;

    explicit HostedPlugin (double sampleRate = 48000.0, int blockSize = 512)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, builtVst3Bundle().getFullPathName());
        if (found.isEmpty())
        {
            error = "no plug-in found in " + builtVst3Bundle().getFullPathName();
            return;
        }
        description = *found.getFirst();
        instance = format.createInstanceFromDescription (description, sampleRate, blockSize, error);
    }

    // A host knows the parameters by their display names (VST3 ids are numbers).
    [[nodiscard]] juce::AudioProcessorParameter* findParameter (const juce::String& name) const
    {
        for (auto* parameter : instance->getParameters())
            if (parameter->getName (128) == name)
                return parameter;
        return nullptr;
    }

    // Renders one block of the given MIDI into a fresh stereo buffer.
    juce::AudioBuffer<float> render (int numSamples, juce::MidiBuffer midi = {})
    {
        juce::AudioBuffer<float> buffer (juce::jmax (2, instance->getTotalNumOutputChannels()), numSamples);
        buffer.clear();
        instance->processBlock (buffer, midi);
        return buffer;
    }
};

// A fixture holding one loaded plug-in, prepared at 48 kHz in blocks of 512 as a host would.
class PreparedPluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (host.instance, nullptr) << host.error;
        host.instance->prepareToPlay (48000.0, 512);
    }

    void TearDown() override
    {
        if (host.instance != nullptr)
            host.instance->releaseResources();
    }

    HostedPlugin host;
};

} // namespace kestrix::test
