/*
 * Tests that a KestrixAudioProcessor's saved state carries every parameter, MIDI learn binding and
 * UI field, and that restoring it gives them back. The other tests feed it damaged, foreign and
 * hostile blocks, and values that are out of range or not numbers, and check what the processor
 * keeps, mends or refuses. Each test works on the fixture's prepared processor through the helpers
 * saveState, restoreState, renderBlock, setAsUser and rawValue. After odd input, the processor
 * must still render finite audio.
 */
#include "ProcessorTestSupport.h"

#include "support/HostileXml.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace kestrix::test;

class PluginStateTest : public ::testing::Test
{
protected:
    // Prepares at 48 kHz with 512-sample blocks before every test, so renderBlock can process
    // audio on the fixture's processor straight away.
    void SetUp() override { processor.prepareToPlay (48000.0, 512); }

    // Reads each parameter's raw value from the tree by its ID, which is in real units rather than
    // 0 to 1, and checks it is finite and lies between the normalisable range's start and end.
    void expectEveryParameterInRangeAndFinite (KestrixAudioProcessor& p) const
    {
        for (auto* parameter : p.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            const float raw = p.parameters.getRawParameterValue (ranged->getParameterID())->load();
            const auto& range = ranged->getNormalisableRange();
            EXPECT_TRUE (std::isfinite (raw)) << ranged->getParameterID();
            EXPECT_GE (raw, range.start) << ranged->getParameterID();
            EXPECT_LE (raw, range.end) << ranged->getParameterID();
        }
    }

    KestrixAudioProcessor processor;
};

TEST_F (PluginStateTest, AFreshProcessorSavesTheInitPresetCleanWithoutBindings)
{
    // JUCE's binary XML wrapper is undone first. A fresh processor has learned nothing, so no
    // MIDILEARN child may appear under the PARAMS root.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saveState (processor).getData(), (int) saveState (processor).getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PARAMS"));
    EXPECT_EQ (xml->getChildByName ("MIDILEARN"), nullptr);

    // The UI fields are stored as string attributes, so the dirty flag and view index are compared
    // as "0" rather than as numbers.
    const auto* ui = xml->getChildByName ("UISTATE");
    ASSERT_NE (ui, nullptr);
    EXPECT_EQ (ui->getStringAttribute ("presetName"), "init clean");
    EXPECT_EQ (ui->getStringAttribute ("presetSource"), "factory:init_clean.xml");
    EXPECT_EQ (ui->getStringAttribute ("presetDirty"), "0");
    EXPECT_EQ (ui->getStringAttribute ("activeView"), "0");
}

TEST_F (PluginStateTest, EveryParameterBindingAndUiStateSurvivesARoundTrip)
{
    // Move every parameter to a value of its own that differs from its default.
    for (auto* parameter : processor.getParameters())
    {
        // Adding 0.37 and wrapping with fmod keeps the target in [0, 1) and away from the default.
        // For example, a default of 0.8 gives 1.17, which wraps to 0.17.
        const float target = std::fmod (parameter->getDefaultValue() + 0.37f, 1.0f);
        parameter->setValueNotifyingHost (target);
    }
    // Arming learn and then sending CC 74 in a block binds CC 74 to filterCutoff. The second pair
    // binds CC 21 to octave.
    processor.beginMidiLearn ("filterCutoff");
    renderBlock (processor, 64, controllerAt (74, 127));
    processor.beginMidiLearn ("octave");
    renderBlock (processor, 64, controllerAt (21, 64));
    processor.setPresetNameAndSource ("my patch", "user:/tmp/my patch.xml");
    processor.setActiveView (3);
    // This user edit comes after the preset name is set, so the preset is dirty when saved, and
    // the restored processors must report it dirty too.
    setAsUser (processor, "drive", 7.0f);

    const auto saved = saveState (processor);
    KestrixAudioProcessor restored;
    restoreState (restored, saved);

    // Parameters are matched by ID, so each restored raw value is compared with the same
    // parameter's value in the source processor.
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        EXPECT_FLOAT_EQ (rawValue (restored, ranged->getParameterID().toRawUTF8()),
                         rawValue (processor, ranged->getParameterID().toRawUTF8()))
            << ranged->getParameterID();
    }
    EXPECT_EQ (restored.getMidiLearnBinding (74), restored.findParameterIndex ("filterCutoff"));
    EXPECT_EQ (restored.getMidiLearnBinding (21), restored.findParameterIndex ("octave"));
    // CC 1 was never learned, and an unbound controller reads back as -1.
    EXPECT_EQ (restored.getMidiLearnBinding (1), -1);
    EXPECT_EQ (restored.getPresetName(), "my patch");
    EXPECT_EQ (restored.getPresetSource(), "user:/tmp/my patch.xml");
    EXPECT_TRUE (restored.presetDirty.load());
    EXPECT_EQ (restored.getActiveView(), 3);

    // Saving the restored processor and restoring again gives the same again.
    KestrixAudioProcessor again;
    // A second round trip checks that a restored processor saves its bindings, name and dirty flag
    // again.
    restoreState (again, saveState (restored));
    EXPECT_EQ (again.getMidiLearnBinding (74), again.findParameterIndex ("filterCutoff"));
    EXPECT_EQ (again.getPresetName(), "my patch");
    EXPECT_TRUE (again.presetDirty.load());
}

// Once a parameter has been edited, a controller move whose normalised round trip is exact leaves
// the tree adapter nothing to notice: the processor itself must carry it into states and copies.
TEST_F (PluginStateTest, AValueMovedOnlyByALearnedControllerIsSavedAndMarksThePresetDirty)
{
    // One parameter to learn: its ID, the controller to bind, the controller value to send, and
    // the raw value the parameter should then hold.
    struct Case
    {
        const char* id;
        int controller;
        int value;
        float expected;
    };
    // The values sent are 127 or 0. For example, octave is expected at 4.0 after CC 21 sends 127,
    // and osc1Semitone at -12.0 after CC 23 sends 0.
    const Case cases[] {
        { "filterReso", 20, 127, 1.0f },
        { "octave", 21, 127, 4.0f },
        { "legato", 22, 127, 1.0f },
        { "osc1Semitone", 23, 0, -12.0f },
    };

    // Each parameter is first edited by the user to the middle of its range, via convertFrom0to1
    // (0.5). This makes it an edited parameter, and the controller move later changes it.
    for (const auto& c : cases)
        setAsUser (processor, c.id, processor.parameters.getParameter (c.id)->convertFrom0to1 (0.5f));
    juce::ignoreUnused (processor.parameters.copyState()); // brings those edits into the tree
    // Setting the name and source leaves the preset clean, so any later dirty flag can only come
    // from the controller moves.
    processor.setPresetNameAndSource ("clean", "user:/clean.xml");

    for (const auto& c : cases)
    {
        processor.beginMidiLearn (c.id);
        renderBlock (processor, 64, controllerAt (c.controller, c.value));
        // ASSERT stops the test here if a move did not reach the raw value, since the save checks
        // below would mean nothing.
        ASSERT_FLOAT_EQ (rawValue (processor, c.id), c.expected) << c.id;
    }
    ASSERT_FALSE (processor.presetDirty.load()) << "the audio thread never marks the preset itself";

    // Gives the message thread 150 ms to run whatever marks the preset dirty after the audio
    // thread's moves.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (150);
    EXPECT_TRUE (processor.presetDirty.load());

    // The moved values are checked in two places: in a full save restored into a fresh processor,
    // and in the PARAM children of copyStateXml, found by their id attribute.
    KestrixAudioProcessor fresh;
    restoreState (fresh, saveState (processor));
    const auto copied = processor.copyStateXml();
    ASSERT_NE (copied, nullptr);

    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (rawValue (fresh, c.id), c.expected) << c.id;

        const auto* child = copied->getChildByAttribute ("id", c.id);
        ASSERT_NE (child, nullptr) << c.id;
        EXPECT_FLOAT_EQ ((float) child->getDoubleAttribute ("value"), c.expected) << c.id;
    }
}

struct MalformedState
{
    const char* name;
    juce::MemoryBlock block;
    bool changesState;
};

// Wraps a C string without its terminating zero, since the size comes from strlen. Text with an
// embedded zero byte would be cut short there.
juce::MemoryBlock bytes (const char* text)
{
    return juce::MemoryBlock (text, std::strlen (text));
}

TEST_F (PluginStateTest, UndecodableOrForeignStatesChangeNothing)
{
    setAsUser (processor, "drive", 9.0f);
    processor.setPresetNameAndSource ("kept", "user:/kept.xml");
    const auto before = saveState (processor);
    // Keeps only the first half of a valid state, so it starts like one but cannot be decoded
    // whole.
    const auto truncated = juce::MemoryBlock (before.getData(), before.getSize() / 2);

    // Holds a PARAM child named like one of ours, so only the root tag shows the state is not this
    // processor's.
    juce::XmlElement foreign ("SOMETHING");
    foreign.createNewChildElement ("PARAM")->setAttribute ("id", "drive");

    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases {
        { "garbage", bytes ("\x01\x02garbage bytes that are no state at all") },
        { "truncated", truncated },
        { "empty", juce::MemoryBlock() },
        { "foreign root", encodeState (foreign) },
    };

    // After each bad block, drive and the preset name must be unchanged, and a block must still
    // render.
    for (const auto& [name, block] : cases)
    {
        restoreState (processor, block);
        EXPECT_FLOAT_EQ (rawValue (processor, "drive"), 9.0f) << name;
        EXPECT_EQ (processor.getPresetName(), "kept") << name;
        renderBlock (processor, 64);
    }
    expectEveryParameterInRangeAndFinite (processor);
}

// A project or settings file from someone else: a declared entity that names itself, elements
// nested by the hundred thousand, or text cut off in the middle of a character once overflowed
// the stack in the parser or read past the end of the text. Each such state is refused whole, and
// the sound stays as it was.
TEST_F (PluginStateTest, StatesWithADeclarationDeepNestingOrBrokenTextAreRefusedAndChangeNothing)
{
    setAsUser (processor, "drive", 9.0f);
    setAsUser (processor, "filterCutoff", 1234.0f);
    processor.setPresetNameAndSource ("kept", "user:/kept.xml");
    // Later restores are compared with this saved block byte for byte, which covers every
    // parameter, binding and UI field at once.
    const auto before = saveState (processor);

    // The hostile documents use this processor's root tag, UISTATE element and presetName
    // attribute, so they can only be refused for their structure or encoding.
    auto documents = testsupport::hostileXmlDocuments ("PARAMS", "UISTATE", "presetName");
    for (auto& broken : testsupport::brokenEncodingDocuments ("PARAMS", "UISTATE", "presetName"))
        documents.push_back (std::move (broken));
    documents.push_back ({ "elements nested 300000 deep", testsupport::utf8Bytes (testsupport::deeplyNestedXml ("PARAMS")) });
    // The bytes 0xff 0xfe are the UTF-16 little-endian byte-order mark.
    documents.push_back ({ "UTF-16 text with a byte-order mark", testsupport::utf16LittleEndian ("<PARAMS><UISTATE presetName=\"a\"/></PARAMS>", { 0xff, 0xfe }) });
    documents.push_back ({ "text after an instruction, which the parser never finishes", testsupport::utf8Bytes ("<PARAMS><UISTATE presetName=\"a\"/><?x?>t</PARAMS>") });
    for (const auto& document : documents)
    {
        SCOPED_TRACE (document.name);
        // Wraps the raw document bytes as a state block, the way a host hands one over.
        restoreState (processor, testsupport::xmlStateBlock (document.bytes));

        EXPECT_EQ (processor.getPresetName(), "kept");
        EXPECT_EQ (processor.getPresetSource(), "user:/kept.xml");
        EXPECT_TRUE (saveState (processor) == before);
        // A note starting at sample 0 and ending at sample 400 of a 512-sample block exercises the
        // voice path. Every output sample must be finite.
        juce::MidiBuffer note;
        note.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        note.addEvent (juce::MidiMessage::noteOff (1, 60), 400);
        const auto block = renderBlock (processor, 512, note);
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            for (int i = 0; i < block.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (block.getSample (channel, i)));
    }
    expectEveryParameterInRangeAndFinite (processor);
}

// A state the user picked (the standalone program's "Load a saved state...") is refused with the
// reason the user is told, after the file's name; a refusal is no restore.
TEST_F (PluginStateTest, ARefusedStateSaysWhyAndIsNoRestore)
{
    setAsUser (processor, "drive", 9.0f);
    processor.setPresetNameAndSource ("kept", "user:/kept.xml");
    const auto before = saveState (processor);
    juce::XmlElement foreign ("SOMETHING");
    juce::MemoryBlock latin1Text = testsupport::xmlStateBlock ("<PARAMS displayName=\"Cafe\"/>");
    // 24 is the index of the final 'e' of "Cafe" in the text, and the block holds 8 bytes before
    // the text. Writing 0xe9 there makes the text invalid UTF-8.
    static_cast<char*> (latin1Text.getData())[8 + 24] = '\xe9'; // "Caf\xe9", as a Latin-1 editor saves it

    struct Case
    {
        const char* label;
        juce::MemoryBlock block;
        const char* reason;
    };
    // Each case pairs a block with the exact message the user is told. The declaration case uses
    // the text of the first hostile document.
    const std::vector<Case> cases {
        { "bytes of another kind", bytes ("\x01\x02garbage bytes that are no state at all"), "is not a saved state" },
        { "an empty file", juce::MemoryBlock(), "is not a saved state" },
        { "another program's XML", encodeState (foreign), "is not a saved state" },
        { "cut in half", juce::MemoryBlock (before.getData(), before.getSize() / 2), "is damaged" },
        { "elements nested 300000 deep", testsupport::xmlStateBlock (testsupport::deeplyNestedXml ("PARAMS")), "nests elements too deeply" },
        { "text in Latin-1", latin1Text, "is not text in UTF-8" },
        { "a document type declaration", testsupport::xmlStateBlock (testsupport::hostileXmlDocuments ("PARAMS", "UISTATE", "presetName")[0].text()), "has a document type declaration" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A refused block must return a failed result with the reason and leave the restore count
        // and the saved state unchanged.
        const auto restoresBefore = processor.getRestoreCount();
        const auto restored = processor.restoreState (c.block.getData(), (int) c.block.getSize());

        EXPECT_TRUE (restored.failed());
        EXPECT_EQ (restored.getErrorMessage(), c.reason);
        EXPECT_EQ (processor.getRestoreCount(), restoresBefore);
        EXPECT_TRUE (saveState (processor) == before);
    }

    // The state itself is restored, and counted, every time, though it brings back the same name.
    for (int i = 1; i <= 2; ++i)
    {
        // Each restore of a valid state adds exactly one to the restore count, even though the
        // preset name it brings back is the same.
        const auto restoresBefore = processor.getRestoreCount();
        EXPECT_TRUE (processor.restoreState (before.getData(), (int) before.getSize()).wasOk());
        EXPECT_EQ (processor.getRestoreCount(), restoresBefore + 1);
        EXPECT_EQ (processor.getPresetName(), "kept");
    }
}

TEST_F (PluginStateTest, BadValuesAndBindingsInAPartlyValidStateAreMendedOrSkipped)
{
    juce::XmlElement state ("PARAMS");
    auto addParam = [&] (const char* id, const char* value)
    {
        auto* p = state.createNewChildElement ("PARAM");
        p->setAttribute ("id", id);
        p->setAttribute ("value", value);
    };
    // The values cover not-a-number, infinity, above range, below range, non-numeric text, one
    // valid value and an ID no parameter has.
    addParam ("filterCutoff", "nan");
    addParam ("drive", "inf");
    addParam ("filterReso", "7.5");
    addParam ("osc1Level", "-1000");
    addParam ("octave", "abc");
    addParam ("ampSustain", "0.25");
    addParam ("notAParameter", "3");

    auto* learn = state.createNewChildElement ("MIDILEARN");
    auto addMap = [&] (std::optional<int> cc, const char* param)
    {
        auto* map = learn->createNewChildElement ("MAP");
        if (cc)
            map->setAttribute ("cc", *cc);
        map->setAttribute ("param", param);
    };
    // The bindings cover controller 128 (outside 0..127), a missing cc attribute, an unknown
    // parameter, controller -1 and one valid binding on CC 7.
    addMap (128, "drive");
    addMap (std::nullopt, "drive");
    addMap (5, "noSuchParameter");
    addMap (-1, "drive");
    addMap (7, "filterCutoff");

    restoreState (processor, encodeState (state));

    // Non-finite values take the parameter's default, and out-of-range values are clamped to the
    // nearest end of the range.
    EXPECT_FLOAT_EQ (rawValue (processor, "filterCutoff"), 20000.0f) << "nan takes the default";
    EXPECT_FLOAT_EQ (rawValue (processor, "drive"), 0.0f) << "inf takes the default";
    EXPECT_FLOAT_EQ (rawValue (processor, "filterReso"), 1.0f) << "clamped into range";
    EXPECT_FLOAT_EQ (rawValue (processor, "osc1Level"), -60.0f) << "clamped into range";
    EXPECT_FLOAT_EQ (rawValue (processor, "ampSustain"), 0.25f);
    // stereoWidth does not appear in the state at all, so it takes its default.
    EXPECT_FLOAT_EQ (rawValue (processor, "stereoWidth"), 0.0f) << "missing parameters take their defaults";
    EXPECT_EQ (processor.getMidiLearnBinding (7), processor.findParameterIndex ("filterCutoff"));
    // Every malformed MAP is skipped, so CC 7 is the only bound controller among 0 to 127.
    for (int cc = 0; cc < 128; ++cc)
        if (cc != 7)
            EXPECT_EQ (processor.getMidiLearnBinding (cc), -1) << cc;

    // Without a UISTATE element, the name is empty, the preset is clean and the view is 0.
    EXPECT_EQ (processor.getPresetName(), "") << "no UISTATE: empty name";
    EXPECT_FALSE (processor.presetDirty.load());
    EXPECT_EQ (processor.getActiveView(), 0);
    expectEveryParameterInRangeAndFinite (processor);

    // Both output channels of a 256-sample block must stay finite after the mended values are
    // applied.
    const auto block = renderBlock (processor, 256);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < block.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (block.getSample (channel, i)));
}

TEST_F (PluginStateTest, ARestoreNeverMarksThePresetDirtyByItself)
{
    setAsUser (processor, "drive", 3.0f);
    processor.setPresetNameAndSource ("clean", "factory:x.xml");
    const auto saved = saveState (processor);

    KestrixAudioProcessor other;
    // The user edit makes other dirty first, so the test shows that the restore clears the flag
    // rather than leaving it as it was.
    setAsUser (other, "drive", 12.0f);
    ASSERT_TRUE (other.presetDirty.load());
    restoreState (other, saved);
    EXPECT_FALSE (other.presetDirty.load());
    EXPECT_FLOAT_EQ (rawValue (other, "drive"), 3.0f);
}
} // namespace
