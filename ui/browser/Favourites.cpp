/*
 * Keeps a favourite mark for each preset in the shared settings store under "fav_" plus the preset
 * id; a read trims the stored text and counts only "1" or "true", in any case, as set.
 */
#include "ui/browser/Favourites.h"

#include "ui/settings/SettingsStore.h"

namespace kestrix::ui::views
{

juce::String favouriteKey (const juce::String& presetId)
{
    return "fav_" + presetId;
}

bool readStoredFlag (const juce::PropertySet& store, const juce::String& key)
{
    const auto text = store.getValue (key).trim();
    return text == "1" || text.equalsIgnoreCase ("true");
}

bool isFavouritePreset (const juce::String& presetId)
{
    return readStoredFlag (settings::sharedStore(), favouriteKey (presetId));
}

void setFavouritePreset (const juce::String& presetId, bool favourite)
{
    settings::writeValue (favouriteKey (presetId), juce::var (favourite));
}

} // namespace kestrix::ui::views
