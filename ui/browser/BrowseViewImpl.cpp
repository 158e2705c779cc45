/*
 * Holds the browser's state and connects the sidebar, list and detail panel. The sidebar picks a
 * category, refreshList filters and sorts that category's entries into the list, and the list's
 * selection drives updateDetail. Loads and auditions go through loadEntry into the processor and
 * are then reported to the owning BrowseView's callbacks. Favourite marks are read from and
 * written to the shared settings store. toggleFavourite acts on selectedEntry, which updateDetail
 * sets.
 */
#include "ui/browser/BrowseViewImpl.h"

#include "processor/KestrixAudioProcessor.h"
#include "ui/browser/Favourites.h"
#include "ui/browser/PresetTags.h"
#include "ui/browser/PreviewLookup.h"
#include "ui/settings/SettingsStore.h"
#include "ui/theme/Palette.h"

namespace kestrix::ui::views
{

BrowseView::Impl::Impl (BrowseView& owner, KestrixAudioProcessor& p, const kestrix::presets::Catalogue& c)
    : view (owner)
    , processor (p)
    , catalogue (c)
    , sidebar (std::make_unique<Sidebar>())
    , list (std::make_unique<PresetList>())
    , detail (std::make_unique<DetailPanel>())
{
    // Opened here so that the first favourite read does not wait for the first paint.
    juce::ignoreUnused (settings::sharedStore());

    addAndMakeVisible (*sidebar);
    addAndMakeVisible (*list);
    addAndMakeVisible (*detail);

    // Starting at category 0 means the refreshList at the end of the constructor shows the first
    // category's entries.
    sidebar->rows = buildSidebarRows (catalogue);
    sidebar->selectedRow = 0;

    sidebar->onSelect = [this] (int row)
    {
        sidebar->selectedRow = row;
        refreshList();
    };
    list->onSelect = [this] (int row)
    {
        list->selectedRow = row;
        updateDetail();
    };
    list->onActivate = [this] (int row)
    { loadAndClose (row); };
    list->onAudition = [this] (int row)
    { audition (row); };
    list->onSearchChanged = [this] (const juce::String& text)
    { setSearchText (text); };
    list->onSortToggled = [this]
    { toggleSort(); };
    // Up, Down, Return and Escape typed in the search box go through BrowseView::keyPressed, so
    // the list can be driven without leaving the field.
    list->getSearchBox().onNavigationKey = [this] (const juce::KeyPress& key)
    { return view.keyPressed (key); };
    detail->onLoad = [this]
    {
        if (list->selectedRow >= 0)
            loadAndClose (list->selectedRow);
    };
    detail->onToggleFavourite = [this]
    { toggleFavourite(); };

    // The text matches the initial sortAlphabetical of true; toggleSort keeps the two in step
    // afterwards.
    list->getSortButton().setButtonText (PresetList::sortButtonText (true));
    refreshList();
}

BrowseView::Impl::~Impl() = default;

void BrowseView::Impl::paint (juce::Graphics& g)
{
    g.fillAll (kestrix::ui::theme::Palette::bgGround);
}

void BrowseView::Impl::resized()
{
    const auto area = getLocalBounds();
    // The columns have fixed widths of 204, 660 and 420, so the detail panel starts at 204 + 660 =
    // 864; anything wider than 1284 pixels stays bare ground.
    sidebar->setBounds (area.getX(), area.getY(), 204, area.getHeight());
    list->setBounds (area.getX() + 204, area.getY(), 660, area.getHeight());
    detail->setBounds (area.getX() + 864, area.getY(), 420, area.getHeight());
}

void BrowseView::Impl::refreshList()
{
    const auto selected = sidebar->selectedRow;
    // An out-of-range sidebar row gives an empty list instead of an index error.
    const bool validCategory = selected >= 0 && selected < (int) sidebar->rows.size();
    const auto& entries = validCategory ? sidebar->rows[(size_t) selected].entries
                                        : std::vector<const Entry*> {};

    list->setRows (filterAndSortEntries (entries, searchText, sortAlphabetical));
    // Each rebuild selects the first row, or none when the list is empty, and clears the audition
    // highlight, because the old row indices no longer refer to the same entries.
    list->selectedRow = list->rows.empty() ? -1 : 0;
    list->auditionRow = -1;
    list->repaint();
    updateDetail();
}

void BrowseView::Impl::updateDetail()
{
    // entryAt gives null for row -1, which leads to the empty panel below.
    selectedEntry = entryAt (list->selectedRow);

    if (selectedEntry != nullptr)
    {
        detail->setEntry (selectedEntry, categoryNameOf (*selectedEntry));
        detail->getStar().setToggleState (isFavourite (*selectedEntry), juce::dontSendNotification);
    }
    else
    {
        detail->setEntry (nullptr, {});
        // A mark with nothing selected would claim a favourite that is not stored anywhere.
        detail->getStar().setToggleState (false, juce::dontSendNotification);
    }
}

void BrowseView::Impl::moveSelection (int delta)
{
    if (list->rows.empty())
        return;

    const int last = (int) list->rows.size() - 1;
    const int current = list->selectedRow;
    // Example: with 5 rows, selection 4 and delta 1, jlimit gives 4, which equals current, so
    // nothing repaints; from -1, a delta of 1 or -1 lands on row 0.
    const int next = juce::jlimit (0, last, current + delta);
    if (next == current)
        return;

    list->selectedRow = next;

    const int visible = list->visibleHeight();
    const int rowTop = PresetList::rowHeight * next;
    auto& offset = list->scrollOffset;
    // The list scrolls only as far as it must: a row above the view becomes the top row, a row
    // below it becomes the bottom row, and a row already visible leaves the offset alone.
    if (rowTop < offset)
        offset = rowTop;
    else if (rowTop + PresetList::rowHeight > offset + visible)
        offset = rowTop + PresetList::rowHeight - visible;
    offset = juce::jmax (0, offset);

    list->repaint();
    updateDetail();
}

bool BrowseView::Impl::loadEntry (const Entry& entry)
{
    // The entry's xml field is the key for the embedded preset; a null result and a rejected apply
    // both count as failure.
    const auto preset = kestrix::presets::getEmbeddedPresetXml (entry.xml.toRawUTF8());
    return preset != nullptr && processor.applyPresetXml (*preset);
}

void BrowseView::Impl::loadAndClose (int row)
{
    const auto* entry = entryAt (row);
    if (entry == nullptr)
        return;

    // Unavailable entries are never passed to loadEntry.
    const bool applied = entry->available && loadEntry (*entry);
    list->auditionRow = -1;
    list->repaint();

    if (!applied)
    {
        reportFailedLoad (*entry);
        return;
    }

    // The callbacks may hide or rebuild the editor's views; nothing of this body is used after.
    const auto id = entry->xml;
    juce::Component::SafePointer<BrowseView> safeView (&view);
    if (view.onPresetLoaded)
        view.onPresetLoaded (id);
    if (safeView != nullptr && safeView->onClose)
        safeView->onClose();
}

void BrowseView::Impl::audition (int row)
{
    const auto* entry = entryAt (row);
    if (entry == nullptr)
        return;

    // On failure, the audition highlight that the list set on click is cleared again and the
    // reason is shown in the detail panel.
    if (!entry->available || !loadEntry (*entry))
    {
        list->auditionRow = -1;
        list->repaint();
        reportFailedLoad (*entry);
        return;
    }

    // The sound now differs from the named preset: a later save must not take it for that preset.
    processor.presetDirty.store (true);
    if (view.onPresetAuditioned)
        view.onPresetAuditioned (entry->xml);
}

void BrowseView::Impl::reportFailedLoad (const Entry& entry)
{
    // Entries marked available that still fail get "could not be loaded"; the rest get "is not
    // available".
    const auto reason = entry.available ? "could not be loaded" : "is not available";
    detail->showNotice (juce::String::fromUTF8 ("\xe2\x80\x9c") + entry.displayName + juce::String::fromUTF8 ("\xe2\x80\x9d ") + reason + ".");
}

bool BrowseView::Impl::isFavourite (const Entry& entry) const
{
    return isFavouritePreset (entry.xml);
}

void BrowseView::Impl::toggleFavourite()
{
    // With nothing selected, the star is forced off, undoing the toggle its own click made.
    if (selectedEntry == nullptr)
    {
        detail->getStar().setToggleState (false, juce::dontSendNotification);
        return;
    }

    // The stored value is what counts, not the star: it is flipped and written, then pushed back
    // to the star without notifying listeners.
    const bool favourite = !isFavourite (*selectedEntry);
    setFavouritePreset (selectedEntry->xml, favourite);
    detail->getStar().setToggleState (favourite, juce::dontSendNotification);
}

void BrowseView::Impl::toggleSort()
{
    sortAlphabetical = !sortAlphabetical;
    auto& button = list->getSortButton();
    button.setButtonText (PresetList::sortButtonText (sortAlphabetical));
    button.repaint();
    // refreshList then resets the selection to the first row of the newly ordered list.
    refreshList();
}

void BrowseView::Impl::setSearchText (const juce::String& text)
{
    searchText = text;
    refreshList();
}

juce::File BrowseView::Impl::findPreviewImage (const juce::String& previewSource)
{
    return findPreviewFile (previewSource, previewSearchStarts());
}

const BrowseView::Impl::Entry* BrowseView::Impl::entryAt (int row) const
{
    // Rows outside the list give null, and so does a null pointer stored in rows.
    return row >= 0 && row < (int) list->rows.size() ? list->rows[(size_t) row] : nullptr;
}

juce::String BrowseView::Impl::categoryNameOf (const Entry& entry) const
{
    // This matches by address, so the entry must be one of the catalogue's own objects; a copy
    // finds no category and gives an empty name. The search is linear in the number of catalogue
    // presets.
    for (const auto& category : catalogue.categories)
        for (const auto& candidate : category.presets)
            if (&candidate == &entry)
                return category.name;
    return {};
}

} // namespace kestrix::ui::views
