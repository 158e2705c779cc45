/*
 * Checks the embedded factory presets against the real parameter layout. Each catalogue entry must
 * be a UTF-8 XML file whose PARAMS children name distinct parameters, or ids in migratedIds, with
 * finite values inside each parameter's range. The fixture builds a ParameterHostProcessor from
 * createParameterLayout. appliedValues models what loading a preset yields, including deriving
 * stereoWidth from stereoMode, so tests can compare whole patches. The tests pin the catalogue at
 * 68 presets, the presets relying on that derivation at 28, the exact content of init_clean.xml,
 * and a minimum of eight differing values between any two presets.
 */
#include "presets/Catalogue.h"
#include "presets/EmbeddedResources.h"
#include "processor/ParameterLayout.h"
#include "support/ParameterHostProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace kestrix::presets
{
namespace
{
// Ids that presets may store without a matching parameter in the layout; the validity test accepts
// these and skips their range checks.
const juce::StringArray migratedIds{ "stereoMode", "driveEnabled" };

// Presets store plain values, while getDefaultValue is normalised 0..1, so the default is mapped
// back through the range (and its skew) before any comparison.
float defaultInUnits (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getDefaultValue());
}

// Reads the resource bytes unparsed, so the XML declaration line itself can be checked; a null
// pointer gives an empty string, which then fails the startsWith check.
juce::String rawPresetText (const juce::String& xmlFileName)
{
    int size = 0;
    const char* data = getNamedResource (presetResourceName (xmlFileName).toRawUTF8(), size);
    return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
}

// Values of a preset by id, as stored.
std::map<juce::String, float> storedValues (const juce::XmlElement& preset)
{
    // A repeated id keeps its last value, and a missing value attribute reads as 0; duplicates are
    // caught separately in the validity test.
    std::map<juce::String, float> values;
    for (auto* child : preset.getChildIterator())
        values[child->getStringAttribute ("id")] = static_cast<float> (child->getDoubleAttribute ("value"));
    return values;
}

// Each test gets the real layout and the catalogue; parameter() returns null for an id the layout
// lacks, and the validity test relies on that to spot migrated ids.
class FactoryPresets : public ::testing::Test
{
protected:
    juce::RangedAudioParameter* parameter (const juce::String& id) const { return layout.state.getParameter (id); }

    // Every parameter's value once the preset is applied: stored ones as stored, the rest at default,
    // "stereoWidth" derived from "stereoMode" when the preset lacks it.
    std::map<juce::String, float> appliedValues (const juce::XmlElement& preset) const
    {
        auto stored = storedValues (preset);
        // Only when width is absent: stereoMode below 0.5 gives width 1, and 0.5 or above gives 0,
        // so a stored 1.0 yields width 0.
        if (stored.count ("stereoWidth") == 0 && stored.count ("stereoMode") != 0)
            stored["stereoWidth"] = stored["stereoMode"] < 0.5f ? 1.0f : 0.0f;

        std::map<juce::String, float> applied;
        for (auto* p : layout.getParameters())
        {
            // Relies on every parameter in the layout being a RangedAudioParameter.
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            const auto found = stored.find (ranged->getParameterID());
            // Keys come from the layout, so stored ids without a parameter drop out and every map
            // has exactly one entry per parameter; the nudge test's .at depends on that.
            applied[ranged->getParameterID()] = found != stored.end() ? found->second : defaultInUnits (*ranged);
        }
        return applied;
    }

    // Holds the real parameter layout in a value tree state, so presets can be checked against it.
    testsupport::ParameterHostProcessor layout{ createParameterLayout() };
    // Constructed anew for each test; the tests only read it.
    const Catalogue catalogue;
};

TEST_F (FactoryPresets, EveryPresetIsAValidParameterSet)
{
    // The exact count pins the catalogue: adding or removing a preset must change this number too.
    ASSERT_EQ (catalogue.totalCount(), 68);
    for (const auto* entry : catalogue.allEntries())
    {
        SCOPED_TRACE (entry->xml);
        const auto text = rawPresetText (entry->xml);
        // The declaration is checked on the raw text because it does not appear in the parsed
        // element tree.
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

        const auto preset = getEmbeddedPresetXml (entry->xml.toRawUTF8());
        ASSERT_NE (preset, nullptr);
        EXPECT_TRUE (preset->hasTagName ("PARAMS"));

        const int count = preset->getNumChildElements();
        // init_clean stores 76 children, the lower bound; the upper bound leaves room for presets
        // that store a few more ids.
        EXPECT_GE (count, 76);
        EXPECT_LE (count, 81);

        std::set<juce::String> seen;
        for (auto* child : preset->getChildIterator())
        {
            EXPECT_TRUE (child->hasTagName ("PARAM"));
            const auto id = child->getStringAttribute ("id");
            // insert returns false for an id already seen; this catches duplicates that
            // storedValues would collapse into one entry.
            EXPECT_TRUE (seen.insert (id).second) << "twice: " << id;

            const auto valueText = child->getStringAttribute ("value");
            // Allows only plain decimal or exponent digits, so forms like "inf", "nan" or a
            // leading '+' are refused before getDoubleValue reads them; ASSERT ends the test here.
            ASSERT_TRUE (valueText.containsOnly ("-0123456789.e")) << id << " = " << valueText;
            EXPECT_TRUE (std::isfinite (valueText.getDoubleValue())) << id;
            const auto value = static_cast<float> (valueText.getDoubleValue()); // as the parameter reads it

            auto* p = parameter (id);
            if (p == nullptr)
            {
                EXPECT_TRUE (migratedIds.contains (id)) << "not a parameter: " << id;
                continue;
            }
            const auto& range = p->getNormalisableRange();
            // Compared after the cast to float, as the parameter will hold it.
            EXPECT_GE (value, range.start) << id;
            EXPECT_LE (value, range.end) << id;
            if (range.interval >= 1.0f) // choices, switches, semitones and fine tune take whole numbers
                EXPECT_EQ (value, std::round (value)) << id;
        }
    }
}

// Counts presets that need the stereoMode-to-width derivation in appliedValues; the dereference
// assumes every entry loads, which the validity test asserts.
TEST_F (FactoryPresets, TwentyEightPresetsCarryStereoModeWithoutWidth)
{
    int legacy = 0;
    for (const auto* entry : catalogue.allEntries())
    {
        const auto stored = storedValues (*getEmbeddedPresetXml (entry->xml.toRawUTF8()));
        legacy += stored.count ("stereoMode") != 0 && stored.count ("stereoWidth") == 0 ? 1 : 0;
    }
    EXPECT_EQ (legacy, 28);
}

TEST_F (FactoryPresets, InitPresetNamesTheCoreControlsAtTheirDefaults)
{
    // Together with the prefixes below, these must be exactly the parameters init_clean leaves
    // out, so the remaining ids in layout order equal the file's ids in file order.
    const juce::StringArray omitted{ "osc1Semitone", "osc1Fine", "osc2Semitone", "osc2Fine", "subOctave", "subSemitone",
                                     "subFine", "subDriveSend", "subRouting", "driveMix", "drivePosition",
                                     "feedbackAmount", "feedbackTone", "feedbackPosition", "filterEnabled", "phaseMix",
                                     "phaseStereo", "phaseNotch", "stereoWidth", "reeseBeat", "reeseSpread", "reeseLock",
                                     "pdMorphAmount", "monoLowEnabled", "monoLowFreq", "lfoSyncBpm", "lfo1Retrig" };
    const juce::StringArray omittedPrefixes{ "mbd", "modFx", "postEq", "delay", "reverb", "crush", "mod5", "mod6",
                                             "mod7", "mod8", "matrix5", "matrix6", "matrix7", "matrix8" };
    // The only two values allowed to differ from the parameter defaults, in parameter units.
    const std::map<juce::String, float> changed{ { "ampRelease", 0.18f }, { "mod1Amount", 0.4f } };

    juce::StringArray expectedIds;
    for (auto* p : layout.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (p)->getParameterID();
        bool skip = omitted.contains (id);
        // A prefix excludes any id beginning with it; "mod5", for instance, skips every id that
        // starts with "mod5".
        for (const auto& prefix : omittedPrefixes)
            skip = skip || id.startsWith (prefix);
        if (!skip)
            expectedIds.add (id);
    }
    // 76 is also the lower bound on child count in the validity test.
    ASSERT_EQ (expectedIds.size(), 76);

    const auto init = getEmbeddedPresetXml ("init_clean.xml");
    ASSERT_NE (init, nullptr);
    juce::StringArray storedIds;
    for (auto* child : init->getChildIterator())
        storedIds.add (child->getStringAttribute ("id"));
    // StringArray equality compares order as well as content.
    EXPECT_EQ (storedIds, expectedIds); // same ids, layout order, "osc1Wave" to "matrix4Curve"

    // Omitted ids are filled with defaults, so this checks every parameter; stereoWidth, derived
    // as 0 from stereoMode 1, must therefore also equal its default.
    for (const auto& [id, value] : appliedValues (*init))
    {
        const auto found = changed.find (id);
        const float expected = found != changed.end() ? found->second : defaultInUnits (*parameter (id));
        EXPECT_NEAR (value, expected, 1.0e-6f) << id;
    }
    EXPECT_EQ (storedValues (*init).at ("stereoMode"), 1.0f); // "mono": the migration gives width 0
}

TEST_F (FactoryPresets, NoTwoPresetsAreOnePatchWithAValueNudged)
{
    // Each preset is turned into its full applied patch first, so omitted values compare as
    // defaults rather than as missing.
    std::vector<std::pair<juce::String, std::map<juce::String, float>>> patches;
    for (const auto* entry : catalogue.allEntries())
        patches.emplace_back (entry->xml, appliedValues (*getEmbeddedPresetXml (entry->xml.toRawUTF8())));

    // Each unordered pair is compared once; 68 presets make 68 × 67 / 2 = 2278 pairs.
    for (size_t a = 0; a < patches.size(); ++a)
        for (size_t b = a + 1; b < patches.size(); ++b)
        {
            // Float values are compared exactly, so any difference counts, however small; both
            // maps share one key set, so at() always finds the id.
            int differing = 0;
            for (const auto& [id, value] : patches[a].second)
                differing += value != patches[b].second.at (id) ? 1 : 0;
            // Fewer than eight differing parameters marks the two presets as one patch with a
            // value nudged.
            EXPECT_GE (differing, 8) << patches[a].first << " vs " << patches[b].first;
        }
}

} // namespace
} // namespace kestrix::presets
