#pragma once

#include "presets/Catalogue.h"
#include "ui/browser/BrowseView.h"
#include "ui/browser/DetailPanel.h"
#include "ui/browser/PresetList.h"
#include "ui/browser/Sidebar.h"

#include <memory>

namespace kestrix::ui::views
{

// The browser's body: owns the three columns and the browser's state, loads presets into the
// processor and keeps the favourite marks in the shared settings store.
class BrowseView::Impl : public juce::Component
{
public:
    using Entry = kestrix::presets::Catalogue::Entry;

    Impl (BrowseView& view, KestrixAudioProcessor& processor, const kestrix::presets::Catalogue& catalogue);
    ~Impl() override;

    // Rebuilds the list from the sidebar's category, the search text and the sort order.
    void refreshList();
    // Shows the list's selected entry in the detail panel.
    void updateDetail();
    // Moves the list's selection by delta rows and scrolls it into view.
    void moveSelection (int delta);
    // Applies an entry's embedded preset to the processor; whether it was applied.
    bool loadEntry (const Entry& entry);
    // Loads row i and, when it applied, reports it and closes the view.
    void loadAndClose (int row);
    // Applies row i but keeps the view open, marks the sound as edited and reports the audition.
    void audition (int row);

    [[nodiscard]] bool isFavourite (const Entry& entry) const;
    void toggleFavourite();

    void toggleSort();
    void setSearchText (const juce::String& text);

    // The file of a preview source, or an empty file (see findPreviewFile).
    [[nodiscard]] static juce::File findPreviewImage (const juce::String& previewSource);

    [[nodiscard]] Sidebar& getSidebar() noexcept { return *sidebar; }
    [[nodiscard]] PresetList& getList() noexcept { return *list; }
    [[nodiscard]] DetailPanel& getDetail() noexcept { return *detail; }
    [[nodiscard]] const Entry* getSelectedEntry() const noexcept { return selectedEntry; }
    [[nodiscard]] const juce::String& getSearchText() const noexcept { return searchText; }
    [[nodiscard]] bool isSortAlphabetical() const noexcept { return sortAlphabetical; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    [[nodiscard]] const Entry* entryAt (int row) const;
    [[nodiscard]] juce::String categoryNameOf (const Entry& entry) const;
    void reportFailedLoad (const Entry& entry);

    BrowseView& view;
    KestrixAudioProcessor& processor;
    const kestrix::presets::Catalogue& catalogue;
    std::unique_ptr<Sidebar> sidebar;
    std::unique_ptr<PresetList> list;
    std::unique_ptr<DetailPanel> detail;
    juce::String searchText;
    bool sortAlphabetical = true;
    const Entry* selectedEntry = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Impl)
};

} // namespace kestrix::ui::views
