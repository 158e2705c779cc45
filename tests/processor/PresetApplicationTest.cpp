/*
 * Tests how the processor applies preset XML, one fresh processor per test. A PARAMS element with
 * PARAM children (id and value attributes) is handed to applyPresetXml, and the checks read back
 * the raw parameter values, the preset name and source, the dirty flag, the undo history and the
 * live state tree. Applying a preset sets the named parameters and returns the rest to their
 * defaults. Older ids migrate, non-finite values take the default and out-of-range values are
 * clamped. Unknown or repeated ids are dropped, and an element with another root tag is refused
 * without any change.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using namespace kestrix::test;

// Values stay strings so that "nan", "inf" and out-of-range text reach the parser as written.
// Repeated ids in the list give repeated PARAM children, in list order.
std::unique_ptr<juce::XmlElement> presetWith (std::initializer_list<std::pair<const char*, const char*>> values,
                                               const char* tag = "PARAMS")
{
    auto xml = std::make_unique<juce::XmlElement> (tag);
    for (const auto& [id, value] : values)
    {
        auto* p = xml->createNewChildElement ("PARAM");
        p->setAttribute ("id", id);
        p->setAttribute ("value", value);
    }
    return xml;
}

class PresetApplicationTest : public ::testing::Test
{
protected:
    // Constructed afresh for each TEST_F, so every test starts from the init preset that the first
    // test checks.
    KestrixAudioProcessor processor;
};

TEST_F (PresetApplicationTest, ConstructionInstallsTheInitPreset)
{
    EXPECT_EQ (processor.getPresetName(), "init clean");
    EXPECT_EQ (processor.getPresetSource(), "factory:init_clean.xml");
    EXPECT_FALSE (processor.presetDirty.load());
    EXPECT_FLOAT_EQ (rawValue (processor, "osc2Level"), -60.0f) << "the init preset's -90 is held in range";
    EXPECT_FLOAT_EQ (rawValue (processor, "ampRelease"), 0.18f);
    EXPECT_FLOAT_EQ (rawValue (processor, "mod1Amount"), 0.4f);
    EXPECT_FLOAT_EQ (rawValue (processor, "stereoWidth"), 0.0f);
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (PresetApplicationTest, NamedParametersAreSetAndTheRestReturnToDefaults)
{
    // reverbMix is not in the preset below, so this edit must be undone by the load and not
    // carried over.
    setAsUser (processor, "reverbMix", 0.9f);
    ASSERT_TRUE (processor.applyPresetXml (*presetWith ({ { "drive", "12" }, { "filterCutoff", "800" } })));
    EXPECT_FLOAT_EQ (rawValue (processor, "drive"), 12.0f);
    EXPECT_NEAR (rawValue (processor, "filterCutoff"), 800.0f, 0.01f);
    EXPECT_FLOAT_EQ (rawValue (processor, "reverbMix"), 0.25f);
    EXPECT_FLOAT_EQ (rawValue (processor, "ampRelease"), 0.2f);
}

TEST_F (PresetApplicationTest, MigrationSeedsWidthAndDriveMixFromOlderIds)
{
    struct Case
    {
        const char* name;
        std::initializer_list<std::pair<const char*, const char*>> values;
        const char* id;
        float expected;
    };
    // All cases run on one processor in turn. Each load resets unnamed parameters to their
    // defaults, so an earlier case cannot leak into a later one. The 0.5 and 0.49 rows place the
    // driveEnabled threshold: 0.5 seeds a mix of 1, 0.49 a mix of 0.
    const Case cases[] {
        { "wide seeds full width", { { "stereoMode", "0" } }, "stereoWidth", 1.0f },
        { "mono seeds zero width", { { "stereoMode", "1" } }, "stereoWidth", 0.0f },
        { "an explicit width wins", { { "stereoMode", "0" }, { "stereoWidth", "0.3" } }, "stereoWidth", 0.3f },
        { "drive enabled at 0.5 seeds full mix", { { "driveEnabled", "0.5" } }, "driveMix", 1.0f },
        { "drive enabled at 0.49 seeds no mix", { { "driveEnabled", "0.49" } }, "driveMix", 0.0f },
        { "an explicit mix wins", { { "driveEnabled", "1" }, { "driveMix", "0.4" } }, "driveMix", 0.4f },
        { "nan takes the default", { { "filterCutoff", "nan" } }, "filterCutoff", 20000.0f },
        { "inf takes the default", { { "filterCutoff", "inf" } }, "filterCutoff", 20000.0f },
        { "too low is clamped", { { "osc2Level", "-90" } }, "osc2Level", -60.0f },
        { "too high is clamped", { { "crushBits", "40" } }, "crushBits", 16.0f },
    };

    for (const auto& c : cases)
    {
        // The case name goes into the failure message, since one loop covers every row.
        ASSERT_TRUE (processor.applyPresetXml (*presetWith (c.values))) << c.name;
        EXPECT_NEAR (rawValue (processor, c.id), c.expected, 1e-4) << c.name;
    }
}

TEST_F (PresetApplicationTest, LoadingLeavesTheFlagCleanAndNoUndoStep)
{
    setAsUser (processor, "drive", 5.0f);
    ASSERT_TRUE (processor.presetDirty.load());
    // The -200 is clamped on the way in, yet the load still leaves no edit behind.
    ASSERT_TRUE (processor.applyPresetXml (*presetWith ({ { "drive", "12" }, { "osc2Level", "-200" } })));
    EXPECT_FALSE (processor.presetDirty.load());
    EXPECT_FALSE (processor.undoManager.canUndo());

    // Renaming alone must not set the dirty flag; only the parameter edit that follows does.
    processor.setPresetName ("renamed");
    EXPECT_FALSE (processor.presetDirty.load()) << "renaming is not an edit";

    setAsUser (processor, "drive", 6.0f);
    EXPECT_TRUE (processor.presetDirty.load());
}

// Ids the layout does not know, and repeated ids, would ride along into every later state and
// preset file; whether a preset is applied or a state restored, the live tree keeps one child per
// parameter, and children without an id (the MIDI-learn map, the display state) stay.
TEST_F (PresetApplicationTest, UnknownAndRepeatedIdsAreDroppedOnLoading)
{
    // drive appears twice, and the first value (12) must survive. driveEnabled is an older id that
    // must seed driveMix before it is dropped.
    auto crowded = presetWith ({ { "drive", "12" }, { "driveEnabled", "1" }, { "drive", "3" } });
    for (int i = 0; i < 2000; ++i)
    {
        auto* p = crowded->createNewChildElement ("PARAM");
        p->setAttribute ("id", "unknown" + juce::String (i));
        p->setAttribute ("value", i);
    }

    // Counts only children that carry an id, so the MIDILEARN and UISTATE children added later are
    // not counted.
    const auto countIdChildren = [this]
    {
        std::map<juce::String, int> counts;
        for (const auto& child : processor.parameters.state)
            if (child.hasProperty ("id"))
                ++counts[child["id"].toString()];
        return counts;
    };
    const auto expectOneChildPerParameter = [&] (const char* when)
    {
        const auto counts = countIdChildren();
        EXPECT_EQ (counts.size(), processor.getParameters().size()) << when;
        for (const auto& [id, count] : counts)
        {
            EXPECT_NE (processor.parameters.getParameter (id), nullptr) << when << ": " << id;
            EXPECT_EQ (count, 1) << when << ": " << id;
        }
    };

    ASSERT_TRUE (processor.applyPresetXml (*crowded));
    expectOneChildPerParameter ("a preset");
    EXPECT_FLOAT_EQ (rawValue (processor, "drive"), 12.0f) << "the first of two children wins";
    EXPECT_FLOAT_EQ (rawValue (processor, "driveMix"), 1.0f) << "an older id still migrates before it goes";

    // Binds CC 7 to drive and stores a preset name, so the restore below must keep these id-less
    // children while pruning the parameter ones.
    crowded->createNewChildElement ("MIDILEARN")->createNewChildElement ("MAP")->setAttribute ("cc", 7);
    crowded->getChildByName ("MIDILEARN")->getChildByName ("MAP")->setAttribute ("param", "drive");
    crowded->createNewChildElement ("UISTATE")->setAttribute ("presetName", "crowded");
    restoreState (processor, encodeState (*crowded));
    expectOneChildPerParameter ("a restored state");
    EXPECT_EQ (processor.getMidiLearnBinding (7), processor.findParameterIndex ("drive"));
    EXPECT_EQ (processor.getPresetName(), "crowded");

    const auto block = saveState (processor);
    const auto saved = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (saved, nullptr);
    // The extra 2 are the MIDILEARN and UISTATE children, kept beside one child per parameter.
    EXPECT_EQ (saved->getNumChildElements(), (int) processor.getParameters().size() + 2);
}

TEST_F (PresetApplicationTest, AnElementThatIsNotAParameterSetChangesNothing)
{
    setAsUser (processor, "drive", 5.0f);
    processor.setPresetNameAndSource ("mine", "user:/mine.xml");
    // Edited again after naming, so the flag is set before the refused load and can be checked as
    // unchanged.
    setAsUser (processor, "drive", 6.0f);

    // A root tag other than PARAMS is refused. The checks below confirm nothing moved: not the
    // value, the name, the flag or the state type.
    EXPECT_FALSE (processor.applyPresetXml (*presetWith ({ { "drive", "12" } }, "SOMETHING")));
    EXPECT_FLOAT_EQ (rawValue (processor, "drive"), 6.0f);
    EXPECT_EQ (processor.getPresetName(), "mine");
    EXPECT_TRUE (processor.presetDirty.load());
    EXPECT_EQ (processor.parameters.state.getType().toString(), "PARAMS");
}
} // namespace
