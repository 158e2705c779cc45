/*
 * Tests Catalogue, which builds ordered categories of preset entries from a manifest, either the
 * embedded one through the default constructor or text passed as a byte pointer and length. The
 * tests check category order and counts, entry fields, display names, flagship flags, lookup by
 * file name, and what the catalogue logs and keeps when the manifest is broken. CapturedLog makes
 * itself the current juce::Logger for its lifetime, so a test must create it before the Catalogue
 * whose messages it checks. manifestWith and pairs build small manifests in which only the part
 * under test varies.
 */
#include "presets/Catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrix::presets
{
namespace
{
// Built from the code points U+00B7 and U+2014, and used to assemble the expected category names,
// descriptions and log lines.
const juce::String middleDot = juce::String::charToString (0x00B7);
const juce::String emDash = juce::String::charToString (0x2014);

// Collects what the catalogue writes to juce::Logger while it lives.
class CapturedLog : private juce::Logger
{
public:
    // Each test keeps at most one CapturedLog alive at a time, because the destructor resets the
    // logger to nullptr rather than restoring any earlier one.
    CapturedLog() { juce::Logger::setCurrentLogger (this); }
    // Clearing the logger here means a destroyed CapturedLog is never left installed for later log
    // calls.
    ~CapturedLog() override { juce::Logger::setCurrentLogger (nullptr); }

    // Messages are stored in arrival order, and the tests compare them index by index.
    juce::StringArray lines;

private:
    void logMessage (const juce::String& message) override { lines.add (message); }
};

// The length is the UTF-8 byte count, not the character count, so each middle dot in the text adds
// two bytes.
Catalogue catalogueFromText (const juce::String& text)
{
    return Catalogue (text.toRawUTF8(), static_cast<int> (text.getNumBytesAsUTF8()));
}

struct ExpectedCategory
{
    const char* id;
    juce::String name;
    int count;
};

TEST (Catalogue, EmbeddedManifestHasElevenCategoriesInOrder)
{
    // The order must match the manifest. The counts add up to 68: 4+3+4+4+4+2+12+10+13+4+8.
    const std::vector<ExpectedCategory> expected{
        { "init", "INIT", 4 },
        { "bass-reese", "BASS " + middleDot + " REESE", 3 },
        { "bass-sub", "BASS " + middleDot + " SUB", 4 },
        { "bass-mid", "BASS " + middleDot + " MID", 4 },
        { "bass-motion", "BASS " + middleDot + " MOTION", 4 },
        { "bass-resonant", "BASS " + middleDot + " RESONANT", 2 },
        { "leads", "LEADS", 12 },
        { "plucks", "PLUCKS", 10 },
        { "textures", "TEXTURES " + middleDot + " PADS", 13 },
        { "percussion", "PERCUSSION", 4 },
        { "fx", "FX", 8 },
    };

    // The logger is installed before the catalogue is built, so an empty log shows that the
    // embedded manifest loaded without any complaint.
    CapturedLog log;
    const Catalogue catalogue;
    EXPECT_TRUE (log.lines.isEmpty()) << log.lines.joinIntoString ("\n");

    // This is ASSERT rather than EXPECT, so the index loop below never reads past either vector.
    ASSERT_EQ (catalogue.categories.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& category = catalogue.categories[i];
        EXPECT_EQ (category.id, expected[i].id);
        EXPECT_EQ (category.name, expected[i].name) << expected[i].id;
        // displayCount is read as written, not counted (see ReadsEntryFieldsAndIgnoresOtherTags),
        // so checking it against presets.size() checks that the manifest states its own counts
        // correctly.
        EXPECT_EQ (category.displayCount, expected[i].count) << expected[i].id;
        EXPECT_EQ (static_cast<int> (category.presets.size()), expected[i].count) << expected[i].id;
    }
    // 68 is the sum of the per-category counts above.
    EXPECT_EQ (catalogue.totalCount(), 68);
}

TEST (Catalogue, EmbeddedEntriesAreAvailableAndDescribed)
{
    const Catalogue catalogue;
    const auto entries = catalogue.allEntries();
    ASSERT_EQ (entries.size(), 68u);

    EXPECT_EQ (entries.front()->xml, "init_clean.xml");
    // allEntries flattens the categories in order. init holds entries 0–3, so index 4 is the first
    // entry of bass-reese.
    EXPECT_EQ (entries[4]->xml, "reese_classic.xml");
    EXPECT_EQ (entries.back()->xml, "whoosh_transition.xml");

    for (const auto* entry : entries)
    {
        EXPECT_TRUE (entry->available) << entry->xml;
        // Embedded entries carry no signature pairs, which is one of the two sizes the catalogue
        // accepts without logging (0 or 6).
        EXPECT_TRUE (entry->signature.empty()) << entry->xml;
        EXPECT_TRUE (entry->previewSrc.isEmpty()) << entry->xml;
        // One line: what the sound is, a middle dot, how the voice makes it.
        EXPECT_TRUE (entry->description.contains (" " + middleDot + " ")) << entry->xml;
        EXPECT_FALSE (entry->description.containsChar ('\n')) << entry->xml;
        // Every listed file must resolve to parsed embedded XML, not just exist as a name.
        EXPECT_EQ (getEmbeddedPresetXml (entry->xml.toRawUTF8()) != nullptr, true) << entry->xml;
    }
}

TEST (Catalogue, FlagshipsAndDisplayNames)
{
    // Compared as a whole vector below, so both the members and their order in allEntries must
    // match.
    const std::vector<std::string> flagships{ "reese_classic.xml", "dub_glacier.xml", "hoover_classic.xml",
                                              "wobble_lfo.xml", "acid_diode_squelch.xml", "widescreen_lead.xml",
                                              "pd_resonant.xml", "tine_ep.xml", "bell_cosmic.xml", "tape_warble.xml",
                                              "pure_drone.xml", "snare_pd.xml", "bass_impact.xml" };
    // Only entries whose manifest displayName differs from the rule derived from the file name are
    // listed here.
    const std::vector<std::pair<std::string, std::string>> overrides{
        { "mallet_low.xml", "low mallet" },
        { "bell_cosmic.xml", "cosmic bell" },
        { "sustain_acid_pad.xml", "sustained acid pad" },
        { "dissonant_minor_pad.xml", "dissonant minor" },
        { "wind_atmos.xml", "wind atmosphere" },
    };

    const Catalogue catalogue;
    std::vector<std::string> foundFlagships;
    for (const auto* entry : catalogue.allEntries())
    {
        if (entry->flagship)
            foundFlagships.push_back (entry->xml.toStdString());

        // The default name drops ".xml" and turns underscores into spaces, e.g. "init_clean.xml"
        // becomes "init clean". An override replaces it, e.g. "bell_cosmic.xml" becomes "cosmic
        // bell" instead of "bell cosmic".
        auto expectedName = entry->xml.dropLastCharacters (4).replaceCharacter ('_', ' ').toStdString();
        for (const auto& [xml, name] : overrides)
            if (entry->xml == juce::String (xml))
                expectedName = name;
        EXPECT_EQ (entry->displayName.toStdString(), expectedName);
    }
    EXPECT_EQ (foundFlagships, flagships);
}

TEST (Catalogue, FindByXmlMatchesTheFileNameExactly)
{
    const Catalogue catalogue;
    // findByXml returns a pointer into the catalogue itself, which the check against
    // allEntries().front() confirms by address.
    const auto* init = catalogue.findByXml ("init_clean.xml");
    ASSERT_NE (init, nullptr);
    EXPECT_EQ (init->displayName, "init clean");
    EXPECT_EQ (init, catalogue.allEntries().front());

    const auto* bell = catalogue.findByXml ("bell_cosmic.xml");
    ASSERT_NE (bell, nullptr);
    EXPECT_EQ (bell->displayName, "cosmic bell");

    // Each miss differs from a real file name in one way (empty, no extension, case, an underscore
    // for the dot, or the display name), so matching is exact and case-sensitive on the xml name
    // alone.
    for (const char* miss : { "", "init_clean", "INIT_CLEAN.xml", "init_clean_xml", "init clean" })
        EXPECT_EQ (catalogue.findByXml (miss), nullptr) << miss;
}

// One broken-manifest case: its input text, the exact log lines expected in order, and how many
// categories and entries must survive.
struct BrokenManifest
{
    const char* label;
    juce::String text;
    std::vector<juce::String> log;
    int categories;
    int entries;
};

// Supplies the declaration and the correct root, so each case varies only the category markup.
juce::String manifestWith (const juce::String& categories)
{
    return "<?xml version='1.0' encoding='UTF-8'?><presetManifest version=\"1\">" + categories + "</presetManifest>";
}

// pairs(2) yields "<signature><pair label="l0" value="v0"/><pair label="l1"
// value="v1"/></signature>".
juce::String pairs (int count)
{
    juce::String text;
    for (int i = 0; i < count; ++i)
        text << "<pair label=\"l" << i << "\" value=\"v" << i << "\"/>";
    return "<signature>" + text + "</signature>";
}

TEST (Catalogue, BrokenManifestsLogAndKeepWhatTheyCan)
{
    // Shared prefix of the "not available" message. When the xml attribute is missing or empty,
    // the quoted name is empty, which gives "xml '' not available".
    const juce::String unavailable = "preset manifest: referenced xml '";
    // Parse failures and a wrong root leave no categories. A category lacking an id or name is
    // still kept. An entry lacking xml is kept, marked unavailable and logged twice. A missing
    // displayName or a signature size other than 0 or 6 is logged but kept. A duplicated category
    // id keeps both categories and logs nothing.
    const std::vector<BrokenManifest> cases{
        { "missing", {}, { "preset manifest: manifest_xml not embedded in BinaryData" }, 0, 0 },
        { "not XML", "this is not a manifest", { "preset manifest: failed to parse embedded manifest_xml" }, 0, 0 },
        { "unclosed element", "<presetManifest><category id=\"a\" name=\"A\">", { "preset manifest: failed to parse embedded manifest_xml" }, 0, 0 },
        { "wrong root", "<presets><category id=\"a\" name=\"A\"/></presets>", { "preset manifest: root element is 'presets', expected 'presetManifest'" }, 0, 0 },
        { "category without id and name", manifestWith ("<category/>"), { "preset manifest: category missing id", "preset manifest: category '' missing name" }, 1, 0 },
        { "category without name", manifestWith ("<category id=\"bass\" displayCount=\"7\"/>"), { "preset manifest: category 'bass' missing name" }, 1, 0 },
        { "entry without xml attribute",
          manifestWith ("<category id=\"a\" name=\"A\"><preset displayName=\"lost\"/></category>"),
          { "preset manifest: entry 'lost' missing xml attribute",
            unavailable + "' not available " + emDash + " entry 'lost' marked unavailable" },
          1,
          1 },
        { "empty xml attribute",
          manifestWith ("<category id=\"a\" name=\"A\"><preset xml=\"\" displayName=\"blank\"/></category>"),
          { "preset manifest: entry 'blank' missing xml attribute",
            unavailable + "' not available " + emDash + " entry 'blank' marked unavailable" },
          1,
          1 },
        { "entry without displayName",
          manifestWith ("<category id=\"a\" name=\"A\"><preset xml=\"init_clean.xml\"/></category>"),
          { "preset manifest: entry with xml='init_clean.xml' missing displayName attribute" },
          1,
          1 },
        { "file not embedded",
          manifestWith ("<category id=\"a\" name=\"A\"><preset xml=\"gone.xml\" displayName=\"gone\"/></category>"),
          { unavailable + "gone.xml' not available " + emDash + " entry 'gone' marked unavailable" },
          1,
          1 },
        { "three signature pairs",
          manifestWith ("<category id=\"a\" name=\"A\"><preset xml=\"init_clean.xml\" displayName=\"odd\">" + pairs (3) + "</preset></category>"),
          { "preset manifest: 'odd' has 3 signature pairs (expected 0 or 6)" },
          1,
          1 },
        { "seven signature pairs",
          manifestWith ("<category id=\"a\" name=\"A\"><preset xml=\"init_clean.xml\" displayName=\"many\">" + pairs (7) + "</preset></category>"),
          { "preset manifest: 'many' has 7 signature pairs (expected 0 or 6)" },
          1,
          1 },
        { "six signature pairs",
          manifestWith ("<category id=\"a\" name=\"A\"><preset xml=\"init_clean.xml\" displayName=\"six\">" + pairs (6) + "</preset></category>"),
          {},
          1,
          1 },
        { "two categories with one id",
          manifestWith ("<category id=\"a\" name=\"A\"/><category id=\"a\" name=\"B\"/>"),
          {},
          2,
          0 },
    };

    for (const auto& c : cases)
    {
        CapturedLog log;
        // An empty text stands for a manifest that is not embedded: the catalogue gets a null
        // pointer and a length of zero.
        const auto catalogue = c.text.isEmpty() ? Catalogue (nullptr, 0) : catalogueFromText (c.text);

        // The count is checked first. The loop below stops at the shorter list, so a count
        // mismatch cannot index past the captured lines.
        EXPECT_EQ (log.lines.size(), static_cast<int> (c.log.size())) << c.label << ":\n"
                                                                      << log.lines.joinIntoString ("\n");
        for (size_t i = 0; i < c.log.size() && static_cast<int> (i) < log.lines.size(); ++i)
            EXPECT_EQ (log.lines[static_cast<int> (i)], c.log[i]) << c.label;

        EXPECT_EQ (static_cast<int> (catalogue.categories.size()), c.categories) << c.label;
        EXPECT_EQ (catalogue.totalCount(), c.entries) << c.label;
        // Unavailable entries still count, so totalCount and allEntries must agree with the
        // expected entry count.
        EXPECT_EQ (static_cast<int> (catalogue.allEntries().size()), c.entries) << c.label;
    }
}

TEST (Catalogue, BytesThatAreNotUtf8AreNotParsed)
{
    // 0xFF and 0xFE never occur in valid UTF-8. Subtracting 1 from sizeof drops the literal's
    // terminating NUL, so the catalogue sees exactly these bytes.
    const char bytes[] = "<presetManifest>\xff\xfe</presetManifest>";
    CapturedLog log;
    const Catalogue catalogue (bytes, static_cast<int> (sizeof (bytes) - 1));
    EXPECT_TRUE (catalogue.categories.empty());
    // Invalid encoding is reported with the same message as text that is not XML at all.
    EXPECT_EQ (log.lines, juce::StringArray{ "preset manifest: failed to parse embedded manifest_xml" });
}

TEST (Catalogue, ReadsEntryFieldsAndIgnoresOtherTags)
{
    // Unknown tags appear at every level (note, comment, other), along with a second description
    // and a second preview. Only the first description and the first preview may be used.
    const auto text = manifestWith (
        "<note/>"
        "<category id=\"lead\" name=\"LEADS\" displayCount=\"9\">"
        "  <comment>ignored</comment>"
        "  <preset xml=\"pd_resonant.xml\" displayName=\"pd resonant\" flagship=\"true\">"
        "    <description>\n   first  <b>bold</b> text \n</description>"
        "    <description>second</description>"
        "    <signature><pair label=\"osc\" value=\"ressaw\"/><other/></signature>"
        "    <preview src=\"pd_resonant.png\"/><preview src=\"second.png\"/>"
        "  </preset>"
        "  <preset xml=\"init_clean.xml\" displayName=\"plain\"/>"
        "</category>");

    CapturedLog log;
    const auto catalogue = catalogueFromText (text);
    ASSERT_EQ (catalogue.categories.size(), 1u);

    const auto& category = catalogue.categories.front();
    EXPECT_EQ (category.displayCount, 9); // taken as written, not counted
    ASSERT_EQ (category.presets.size(), 2u);

    const auto& entry = category.presets.front();
    EXPECT_TRUE (entry.flagship);
    // The description is trimmed at both ends and keeps inner runs of spaces, and nested tags
    // contribute their text: "\n   first  <b>bold</b> text \n" becomes "first  bold text".
    EXPECT_EQ (entry.description, "first  bold text");
    // <other/> inside the signature is not counted as a pair.
    ASSERT_EQ (entry.signature.size(), 1u);
    EXPECT_EQ (entry.signature.front().first, "osc");
    EXPECT_EQ (entry.signature.front().second, "ressaw");
    EXPECT_EQ (entry.previewSrc, "pd_resonant.png");
    EXPECT_TRUE (entry.available);

    const auto& plain = category.presets.back();
    EXPECT_FALSE (plain.flagship);
    EXPECT_TRUE (plain.description.isEmpty());
    // The match is the second preset in the category, found by address.
    EXPECT_EQ (catalogue.findByXml ("init_clean.xml"), &plain);
    // One pair is neither 0 nor 6, so it is logged, yet the entry keeps that pair (checked above).
    EXPECT_EQ (log.lines, juce::StringArray{ "preset manifest: 'pd resonant' has 1 signature pairs (expected 0 or 6)" });
}

TEST (Catalogue, EmbeddedPresetXmlByFileName)
{
    const auto init = getEmbeddedPresetXml ("init_clean.xml");
    ASSERT_NE (init, nullptr);
    EXPECT_TRUE (init->hasTagName ("PARAMS"));
    EXPECT_EQ (init->getNumChildElements(), 76);

    // Every dot becomes an underscore, not just the last one: "a.b.c" becomes "a_b_c".
    EXPECT_EQ (presetResourceName ("init_clean.xml"), "init_clean_xml");
    EXPECT_EQ (presetResourceName ("a.b.c"), "a_b_c");

    // A binary resource asked for as a preset fails cleanly instead of reaching the XML parser.
    for (const char* name : { static_cast<const char*> (nullptr), "", "missing.xml", "init_clean", "icon_1024.png" })
        EXPECT_EQ (getEmbeddedPresetXml (name), nullptr) << (name != nullptr ? name : "(null)");
}

} // namespace
} // namespace kestrix::presets
