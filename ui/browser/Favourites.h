#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace kestrix::ui::views
{

// The settings key of a preset's favourite mark: "fav_" + the preset id.
[[nodiscard]] juce::String favouriteKey (const juce::String& presetId);

// Reads a stored boolean tolerantly: "1" and "true" in any case are true, everything else
// (missing, "0", "false", junk) is false. Older files hold "true"/"false", newer ones "1"/"0".
[[nodiscard]] bool readStoredFlag (const juce::PropertySet& store, const juce::String& key);

// Whether the preset is a favourite in the shared settings store.
[[nodiscard]] bool isFavouritePreset (const juce::String& presetId);

// Writes the mark to the shared settings store at once, as "1" or "0".
void setFavouritePreset (const juce::String& presetId, bool favourite);

} // namespace kestrix::ui::views
