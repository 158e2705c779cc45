/*
 * Checks the tags derived from a preset and the search that filters and sorts entries by a query.
 * Tags come from keywords found in the name, description and file name, listed in a fixed keyword
 * order, with duplicates dropped and at most four kept; a flagship preset gets FLAG first. Search
 * matches the trimmed query, in any case, against names, descriptions and those tags, then sorts
 * naturally or keeps catalogue order.
 */
#include "BrowserTestSupport.h"

#include "ui/browser/PresetTags.h"

namespace
{
using browsertest::Entry;
using kestrix::ui::views::filterAndSortEntries;
using kestrix::ui::views::presetTags;

Entry makeEntry (const juce::String& name, const juce::String& description, const juce::String& xml = "x.xml",
                 bool flagship = false)
{
    Entry entry;
    entry.xml = xml;
    entry.displayName = name;
    entry.description = description;
    entry.flagship = flagship;
    entry.available = true;
    return entry;
}

struct TagCase
{
    const char* name;
    const char* description;
    const char* xml;
    bool flagship;
    const char* expected;
};

TEST (PresetTags, FollowKeywordOrderDropDuplicatesAndKeepFour)
{
    // In the last case five keywords plus FLAG are found, so FOLD and WIDE fall beyond the four
    // kept.
    const TagCase cases[] = {
        { "plain", "nothing here", "plain.xml", false, "" },
        { "Reese Sub", "", "a.xml", false, "REESE SUB" },
        { "x", "DRIVE and diode", "a.xml", false, "DIRTY" }, // one tag for two keywords
        { "wide", "stereo field", "a.xml", false, "WIDE" },
        { "noise acid", "random glide", "a.xml", false, "GLIDE RAND ACID NOISE" }, // table order, not text order
        { "x", "lfo s&h pluck short drone", "a.xml", false, "MOVE STEP SHORT DRONE" },
        { "x", "sustain", "subtle.xml", false, "SUB SUSTAIN" }, // the id counts too
        { "reese", "clean fold", "a.xml", true, "FLAG REESE CLEAN FOLD" },
        { "reese sub clean fold wide", "", "a.xml", true, "FLAG REESE SUB CLEAN" },
    };

    for (const auto& c : cases)
    {
        const auto entry = makeEntry (c.name, c.description, c.xml, c.flagship);
        EXPECT_EQ (presetTags (entry).joinIntoString (" "), juce::String (c.expected)) << c.name << " / " << c.description;
    }
}

class PresetSearch : public ::testing::Test
{
protected:
    PresetSearch()
    {
        // The pointers are taken only after the vector is filled, and it is never resized again,
        // so they stay valid for the whole test.
        entries = { makeEntry ("Bass 10", "a warm bass"),
                    makeEntry ("bass 2", "with the drive up"),
                    makeEntry ("Lead", "lfo on the pitch", "lead.xml", true),
                    makeEntry ("Pad", "Slow Strings") };
        for (const auto& entry : entries)
            pointers.push_back (&entry);
    }

    // Joins the names with "|", so an empty result is an empty string and the order shows in the
    // text.
    juce::String namesFor (const juce::String& query, bool alphabetical = true) const
    {
        juce::StringArray names;
        for (const auto* entry : filterAndSortEntries (pointers, query, alphabetical))
            names.add (entry->displayName);
        return names.joinIntoString ("|");
    }

    std::vector<Entry> entries;
    std::vector<const Entry*> pointers;
};

TEST_F (PresetSearch, MatchesNameDescriptionAndTagsInAnyCaseAndTrimmed)
{
    const std::pair<const char*, const char*> cases[] = {
        { "", "bass 2|Bass 10|Lead|Pad" },
        { "   ", "bass 2|Bass 10|Lead|Pad" },
        { "bass", "bass 2|Bass 10" },
        { "  BASS  ", "bass 2|Bass 10" },
        { "strings", "Pad" },  // description
        { "dirty", "bass 2" }, // tag from "drive"
        { "move", "Lead" },    // tag from "lfo"
        { "FLAG", "Lead" },    // flagship tag
        { "zebra", "" },
    };

    for (const auto& [query, expected] : cases)
        EXPECT_EQ (namesFor (query), juce::String (expected)) << "query '" << query << "'";
}

TEST_F (PresetSearch, SortsNaturallyOrKeepsCatalogueOrder)
{
    // Natural order compares numbers as numbers and ignores case, putting "bass 2" before "Bass
    // 10"; without it the input order stands.
    EXPECT_EQ (namesFor ("", true), "bass 2|Bass 10|Lead|Pad");
    EXPECT_EQ (namesFor ("", false), "Bass 10|bass 2|Lead|Pad");
}

} // namespace
