#pragma once

#include "presets/Catalogue.h"

#include <vector>

namespace kestrix::ui::views
{

// Up to four short tags for an entry, derived from keywords in its name, description and id;
// "FLAG" leads for a flagship. Shown in the list rows and the detail panel and searched.
[[nodiscard]] juce::StringArray presetTags (const kestrix::presets::Catalogue::Entry& entry);

// The list rows for a set of entries: those matching the query (trimmed, any case; by name,
// description or tags), A to Z in natural order or kept in catalogue order.
[[nodiscard]] std::vector<const kestrix::presets::Catalogue::Entry*>
filterAndSortEntries (const std::vector<const kestrix::presets::Catalogue::Entry*>& entries,
                      const juce::String& searchText,
                      bool sortAlphabetical);

} // namespace kestrix::ui::views
