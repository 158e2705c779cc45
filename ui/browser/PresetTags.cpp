/*
 * Derives short tags for catalogue entries from keywords and builds the browser's list rows by
 * filtering on a query and optionally sorting by name. presetTags feeds both the row display and
 * the search in matchesQuery. Because tags are also taken from the entry's xml, a tag word such as
 * "dirty" can find an entry whose name and description never say it.
 */
#include "ui/browser/PresetTags.h"

#include <algorithm>

namespace kestrix::ui::views
{

namespace
{
struct TagKeyword
{
    const char* keyword;
    const char* tag;
};

// Scanned in this order. Several keywords may give one tag, and addIfNotAlreadyThere keeps a
// single copy, so "drive" and "diode" together give DIRTY once. Table order decides which tags
// survive the cap.
constexpr TagKeyword tagKeywords[] = {
    { "reese", "REESE" },
    { "sub", "SUB" },
    { "clean", "CLEAN" },
    { "drive", "DIRTY" },
    { "diode", "DIRTY" },
    { "fold", "FOLD" },
    { "wide", "WIDE" },
    { "stereo", "WIDE" },
    { "glide", "GLIDE" },
    { "lfo", "MOVE" },
    { "s&h", "STEP" },
    { "random", "RAND" },
    { "pluck", "SHORT" },
    { "short", "SHORT" },
    { "drone", "DRONE" },
    { "sustain", "SUSTAIN" },
    { "acid", "ACID" },
    { "noise", "NOISE" },
};

constexpr int maxTags = 4;

bool matchesQuery (const kestrix::presets::Catalogue::Entry& entry, const juce::String& query)
{
    // The query arrives trimmed and lowercased from filterAndSortEntries, and an empty query
    // matches every entry. Tags are joined with spaces, so a query that spans two adjacent tags,
    // such as "sub clean", can also match.
    return query.isEmpty() || entry.displayName.toLowerCase().contains (query) || entry.description.toLowerCase().contains (query) || presetTags (entry).joinIntoString (" ").toLowerCase().contains (query);
}
} // namespace

juce::StringArray presetTags (const kestrix::presets::Catalogue::Entry& entry)
{
    // Plain substring matching: "sub" also hits inside a longer word such as "subtle".
    const auto text = (entry.displayName + " " + entry.description + " " + entry.xml).toLowerCase();

    juce::StringArray tags;
    for (const auto& keyword : tagKeywords)
        if (text.contains (keyword.keyword))
            tags.addIfNotAlreadyThere (keyword.tag);

    // FLAG goes in front after the keyword tags are gathered, so for a flagship the trim below
    // drops a keyword tag instead. Five keyword tags plus FLAG keep FLAG and the first three
    // keyword tags.
    if (entry.flagship)
        tags.insert (0, "FLAG");

    while (tags.size() > maxTags)
        tags.remove (tags.size() - 1);

    return tags;
}

std::vector<const kestrix::presets::Catalogue::Entry*>
filterAndSortEntries (const std::vector<const kestrix::presets::Catalogue::Entry*>& entries,
                      const juce::String& searchText,
                      bool sortAlphabetical)
{
    const auto query = searchText.trim().toLowerCase();

    std::vector<const kestrix::presets::Catalogue::Entry*> rows;
    // Null entries are dropped without notice.
    for (const auto* entry : entries)
        if (entry != nullptr && matchesQuery (*entry, query))
            rows.push_back (entry);

    if (sortAlphabetical)
        std::stable_sort (rows.begin(), rows.end(), [] (const auto* a, const auto* b)
                          { return a->displayName.compareNatural (b->displayName, false) < 0; });

    return rows;
}

} // namespace kestrix::ui::views
