/*
 * Loads states into a hosted, prepared plug-in the way a host does, and checks what sticks. A
 * saved state carries its parameters into a fresh instance. Garbage, truncated, hostile or badly
 * encoded XML and damaged framework trailers leave the parameters as they were and the output
 * finite. Private data written by the framework sets the host's bypass, and a controller binding
 * stored in the state moves its parameter.
 */
#include "host/PluginStateSupport.h"

#include "support/HostileXml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using kestrix::test::editPluginState;
using kestrix::test::HostedPlugin;
using kestrix::test::setComponentState;

class HostedPluginStateTest : public kestrix::test::PreparedPluginTest
{
protected:
    // A missing name fails the test, but the fatal assertion returns only from this helper, not
    // from the test.
    static void setNormalised (HostedPlugin& plugin, const char* name, float value)
    {
        auto* parameter = plugin.findParameter (name);
        ASSERT_NE (parameter, nullptr) << name;
        parameter->setValueNotifyingHost (value);
    }

    // Returns -1 for an unknown name, which is outside the normalised range, so an EXPECT_NEAR
    // against any real value fails rather than crashing.
    static float normalised (HostedPlugin& plugin, const char* name)
    {
        auto* parameter = plugin.findParameter (name);
        return parameter != nullptr ? parameter->getValue() : -1.0f;
    }

    // Renders one 512-sample block that starts with a note, so the voice path runs after whatever
    // state was just loaded; the assertion stops at the first NaN or infinite sample.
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
    // Runs the message loop for 100 ms, so anything the load leaves to the message thread has
    // happened before the values are read.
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

    // Three inputs that must each be refused without touching drive: bytes that are no state at
    // all (sizeof keeps the terminating NUL), the first third of a real state, and an empty block.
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
    // This document sets drive to 1 before a processing instruction and stray text, yet drive must
    // still read 0.5, so the state is refused whole rather than applied up to the fault.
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

// The plug-in's own state as it stands, without the framework's private-data trailer.
juce::MemoryBlock ownState (HostedPlugin& plugin)
{
    juce::MemoryBlock own;
    editPluginState (plugin, [&own] (juce::XmlElement& state)
                     { juce::AudioProcessor::copyXmlToBinary (state, own); });
    return own;
}

// The framework's trailer after a state: the private data's declared size, then "JUCEPrivateData".
juce::MemoryBlock withTrailer (const juce::MemoryBlock& body, juce::uint64 declaredSize)
{
    // The trailer is 23 bytes: the size as a 64-bit integer, then the 15 characters of the
    // identifier with no terminator. That is why 26 zero bytes plus a trailer make the 49-byte row
    // below.
    juce::MemoryOutputStream out;
    out.write (body.getData(), body.getSize());
    out.writeInt64 ((juce::int64) declaredSize);
    out << "JUCEPrivateData";
    return out.getMemoryBlock();
}

juce::MemoryBlock zeros (size_t count)
{
    return juce::MemoryBlock (count, true);
}

// A state, the zero the framework writes before its private data, then that private data.
juce::MemoryBlock withPrivateData (const juce::MemoryBlock& own, const juce::MemoryBlock& privateData)
{
    juce::MemoryBlock state (own);
    state.append (zeros (8).getData(), 8);
    state.append (privateData.getData(), privateData.getSize());
    return state;
}

// Private data holding a binary value tree nested this deep, one child in each.
juce::MemoryBlock deepPrivateData (int depth)
{
    // Each level follows the framework's binary value-tree layout: the type name "a", a property
    // count of zero, then a child count of one, or zero at the deepest level, so the result is a
    // single chain nested depth levels deep.
    juce::MemoryOutputStream out;
    for (int level = 0; level < depth; ++level)
    {
        out.writeString ("a");
        out.writeCompressedInt (0);
        out.writeCompressedInt (level + 1 < depth ? 1 : 0);
    }
    return out.getMemoryBlock();
}

// A project whose state ends in a damaged trailer. The framework reads the trailer only when the
// size it declares fits inside the state (with the zero before the private data, its size and the
// identifier); otherwise it ignores the trailer and hands the plug-in the whole state, which it
// reads if its own state is there. The host lives through each.
TEST_F (HostedPluginStateTest, APrivateDataTrailerIsReadOnlyWhenItsDeclaredSizeFitsTheState)
{
    setNormalised (host, "cutoff", 0.25f);
    const auto own = ownState (host);
    const auto n = (juce::uint64) own.getSize();
    // Keeps the row that declares n - 8 from wrapping round as an unsigned value.
    ASSERT_GT (n, 8u);
    const auto deep = deepPrivateData (300000);

    struct Row
    {
        const char* name;
        juce::MemoryBlock state;
        bool ownStateRead;
    };
    // Worked case for own of n bytes. A trailer declaring n - 8 fits exactly: the last n - 8 bytes
    // become private data and the first 8 the leading zero, so the plug-in receives nothing of its
    // own and cutoff stays 0.75. Declaring n - 7 would need n + 1 bytes before the size, so the
    // trailer is ignored, the whole block is handed over, and cutoff returns to 0.25.
    const Row rows[] {
        { "49 bytes declaring 0x7fffffff", withTrailer (juce::MemoryBlock (26, true), 0x7fffffff), false },
        { "its own state and a trailer declaring 0x7fffffff", withTrailer (own, 0x7fffffff), true },
        { "a trailer declaring the largest size there is", withTrailer (own, ~(juce::uint64) 0), true },
        { "a trailer declaring exactly the bytes before it, less the leading zero", withTrailer (own, n - 8), false },
        { "a trailer declaring one byte more", withTrailer (own, n - 7), true },
        { "a trailer declaring every byte before its size", withTrailer (own, n), true },
        { "an empty trailer as the framework writes it", withTrailer (withPrivateData (own, {}), 0), true },
        { "a trailer declaring the one byte of private data it holds", withTrailer (withPrivateData (own, zeros (1)), 1), true },
        { "a trailer declaring 0xffffffff", withTrailer (own, 0xffffffffu), true },
        { "a trailer declaring 0x80000000, negative as 32 bits", withTrailer (own, 0x80000000u), true },
        { "only a trailer, as the framework writes it for an empty state", withTrailer (zeros (8), 0), false },
        { "only a trailer, declaring one byte more than it holds", withTrailer (zeros (8), 1), false },
        { "a size and the identifier with nothing before them", withTrailer ({}, 0), false },
        { "the identifier alone", juce::MemoryBlock ("JUCEPrivateData", 15), false },
        { "the identifier's end, shorter than the identifier", juce::MemoryBlock ("PrivateData", 11), false },
        { "private data nested 300000 deep", withTrailer (withPrivateData (own, deep), deep.getSize()), true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Cutoff moves to 0.75 before each row, away from the 0.25 saved in own, so the value read
        // afterwards tells whether the plug-in's own state was applied.
        setNormalised (host, "cutoff", 0.75f);
        setComponentState (host, row.state);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_NEAR (normalised (host, "cutoff"), row.ownStateRead ? 0.25f : 0.75f, 1e-4);
        expectFiniteOutput (host);
    }
}

// The framework keeps the host's bypass in its private data, and still reads it from there.
TEST_F (HostedPluginStateTest, PrivateDataAsTheFrameworkWritesItSetsTheHostsBypass)
{
    auto* bypass = host.instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    // Bypass starts off, so a value above 0.5 afterwards shows that the private data was read.
    bypass->setValueNotifyingHost (0.0f);

    juce::ValueTree privateData ("JUCEPrivateData");
    privateData.setProperty ("Bypass", true, nullptr);
    juce::MemoryOutputStream written;
    // The tree is written with the framework's own value-tree writer, and the trailer declares
    // exactly its size, so it fits and is read.
    privateData.writeToStream (written);

    setComponentState (host, withTrailer (withPrivateData (ownState (host), written.getMemoryBlock()), written.getDataSize()));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_GT (bypass->getValue(), 0.5f);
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
    // Controller 74 at 0, the bottom of its range, is expected to take the cutoff to normalised 0.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 0), 0);
    host.render (512, midi);
    // The cutoff is read only after a pass of the message loop and a second block, so a change
    // applied on either the audio or the message side has landed.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    host.render (512);

    EXPECT_NEAR (normalised (host, "cutoff"), 0.0f, 1e-4);
}
} // namespace
