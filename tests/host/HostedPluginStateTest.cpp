#include "host/PluginHost.h"

#include "support/HostileXml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using kestrix::test::HostedPlugin;

class HostedPluginStateTest : public kestrix::test::PreparedPluginTest
{
protected:
    static void setNormalised (HostedPlugin& plugin, const char* name, float value)
    {
        auto* parameter = plugin.findParameter (name);
        ASSERT_NE (parameter, nullptr) << name;
        parameter->setValueNotifyingHost (value);
    }

    static float normalised (HostedPlugin& plugin, const char* name)
    {
        auto* parameter = plugin.findParameter (name);
        return parameter != nullptr ? parameter->getValue() : -1.0f;
    }

    static void expectFiniteOutput (HostedPlugin& plugin)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        const auto block = plugin.render (512, midi);
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            for (int i = 0; i < block.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (block.getSample (channel, i)));
    }
};

TEST_F (HostedPluginStateTest, StateRoundTripsIntoAFreshInstance)
{
    setNormalised (host, "cutoff", 0.25f);
    setNormalised (host, "octave", 1.0f);
    setNormalised (host, "reverb on", 1.0f);
    host.render (64);

    juce::MemoryBlock state;
    host.instance->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    HostedPlugin fresh;
    ASSERT_NE (fresh.instance, nullptr) << fresh.error;
    fresh.instance->setStateInformation (state.getData(), (int) state.getSize());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    EXPECT_NEAR (normalised (fresh, "cutoff"), 0.25f, 1e-4);
    EXPECT_NEAR (normalised (fresh, "octave"), 1.0f, 1e-4);
    EXPECT_NEAR (normalised (fresh, "reverb on"), 1.0f, 1e-4);
}

TEST_F (HostedPluginStateTest, GarbageAndTruncatedStatesLeaveItRunning)
{
    setNormalised (host, "drive", 0.5f);
    juce::MemoryBlock good;
    host.instance->getStateInformation (good);

    const char garbage[] = "\x13\x37 definitely not a plug-in state";
    const juce::MemoryBlock cases[] {
        juce::MemoryBlock (garbage, sizeof (garbage)),
        juce::MemoryBlock (good.getData(), good.getSize() / 3),
        juce::MemoryBlock(),
    };

    for (const auto& block : cases)
    {
        host.instance->setStateInformation (block.getData(), (int) block.getSize());
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_NEAR (normalised (host, "drive"), 0.5f, 1e-4);
        expectFiniteOutput (host);
    }
}

// Hands the plug-in these bytes as its own state, inside the host's wrapping, as a project does.
void setComponentState (HostedPlugin& plugin, const juce::MemoryBlock& componentState)
{
    juce::MemoryBlock hostState;
    plugin.instance->getStateInformation (hostState);
    auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    ASSERT_NE (hostXml, nullptr);
    auto* component = hostXml->getChildByName ("IComponent");
    ASSERT_NE (component, nullptr);

    component->deleteAllTextElements();
    component->addTextElement (componentState.toBase64Encoding());
    juce::AudioProcessor::copyXmlToBinary (*hostXml, hostState);
    plugin.instance->setStateInformation (hostState.getData(), (int) hostState.getSize());
}

// The host wraps the plug-in's own state in its own XML; this edits the plug-in's part.
void editPluginState (HostedPlugin& plugin, const std::function<void (juce::XmlElement&)>& edit)
{
    juce::MemoryBlock hostState;
    plugin.instance->getStateInformation (hostState);
    auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    ASSERT_NE (hostXml, nullptr);
    auto* component = hostXml->getChildByName ("IComponent");
    ASSERT_NE (component, nullptr);

    juce::MemoryBlock componentState;
    ASSERT_TRUE (componentState.fromBase64Encoding (component->getAllSubText()));
    auto ownXml = juce::AudioProcessor::getXmlFromBinary (componentState.getData(), (int) componentState.getSize());
    ASSERT_NE (ownXml, nullptr);
    ASSERT_TRUE (ownXml->hasTagName ("PARAMS"));

    edit (*ownXml);

    juce::AudioProcessor::copyXmlToBinary (*ownXml, componentState);
    setComponentState (plugin, componentState);
}

// A project shared by someone else, whose 340-byte state declares an entity that names itself, or
// whose state ends in half a character: the plug-in refuses it, the host lives and the sound stays
// as it was.
TEST_F (HostedPluginStateTest, AStateWithADeclarationOrBrokenTextLeavesTheHostRunningAndTheSoundAsItWas)
{
    setNormalised (host, "drive", 0.5f);
    setNormalised (host, "cutoff", 0.25f);

    const juce::String sharedProject ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                      "<!DOCTYPE PARAMS [<!ENTITY a \"x&a;\">]>\n"
                                      "<PARAMS><!-- shared project, 340 bytes with the block's header and its final NUL ----->"
                                      "<PARAM id=\"filterCutoff\" value=\"1000.0\"/><PARAM id=\"ampAttack\" value=\"0.01\"/>"
                                      "<UISTATE presetName=\"&a;\" presetSource=\"user:x\" presetDirty=\"0\" activeView=\"0\"/></PARAMS>");
    std::vector<juce::MemoryBlock> states { testsupport::xmlStateBlock (sharedProject) };
    ASSERT_EQ (states.front().getSize(), 340u);
    for (const auto& document : testsupport::hostileXmlDocuments ("PARAMS", "UISTATE", "presetName"))
        states.push_back (testsupport::xmlStateBlock (document.bytes));
    for (const auto& document : testsupport::brokenEncodingDocuments ("PARAMS", "UISTATE", "presetName"))
        states.push_back (testsupport::xmlStateBlock (document.bytes));
    states.push_back (testsupport::xmlStateBlock (testsupport::utf16LittleEndian ("<PARAMS><UISTATE presetName=\"a\"/></PARAMS>", { 0xff, 0xfe })));
    states.push_back (testsupport::xmlStateBlock (juce::String ("<PARAMS><PARAM id=\"drive\" value=\"1\"/><?edited?>text</PARAMS>")));

    for (const auto& state : states)
    {
        setComponentState (host, state);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_NEAR (normalised (host, "drive"), 0.5f, 1e-4);
        EXPECT_NEAR (normalised (host, "cutoff"), 0.25f, 1e-4);
        expectFiniteOutput (host);
    }
}

TEST_F (HostedPluginStateTest, ALearnedControllerDrivesItsParameter)
{
    // Bind controller 74 to the cutoff through the state, as a saved project would.
    editPluginState (host, [] (juce::XmlElement& state)
                     {
        auto* map = state.createNewChildElement ("MIDILEARN")->createNewChildElement ("MAP");
        map->setAttribute ("cc", 74);
        map->setAttribute ("param", "filterCutoff"); });

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 0), 0);
    host.render (512, midi);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    host.render (512);

    EXPECT_NEAR (normalised (host, "cutoff"), 0.0f, 1e-4);
}
} // namespace
