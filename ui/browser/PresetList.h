#pragma once

#include "presets/Catalogue.h"
#include "ui/browser/BrowserButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace kestrix::ui::views
{

// The list's search field. Cursor keys, Return and Escape go to the browser first, so the list
// can be driven while the field has the focus.
class PresetSearchBox : public juce::TextEditor
{
public:
    PresetSearchBox();

    // Offered cursor up and down, Return and Escape; returns whether it used the key.
    std::function<bool (const juce::KeyPress&)> onNavigationKey;

    bool keyPressed (const juce::KeyPress& key) override;
};

// The middle column of the browser: search box, sort button and the hand-drawn preset rows with
// their AUDITION buttons.
class PresetList : public juce::Component
{
public:
    using Entry = kestrix::presets::Catalogue::Entry;

    static constexpr int rowHeight = 96;
    static constexpr int listTop = 84;
    static constexpr int listBottomMargin = 44;
    static constexpr int rowX = 24;
    static constexpr int rowWidth = 612;
    static constexpr int buttonX = 482;
    static constexpr int buttonTop = 26;
    static constexpr int buttonWidth = 96;
    static constexpr int buttonHeight = 44;

    PresetList();
    ~PresetList() override;

    // The sort button's text for A to Z order or catalogue order.
    [[nodiscard]] static juce::String sortButtonText (bool alphabetical);

    std::function<void (int)> onSelect;
    std::function<void (int)> onActivate;
    std::function<void (int)> onAudition;
    std::vector<const Entry*> rows;
    int selectedRow = -1;
    int auditionRow = -1;
    int hoverButtonRow = -1;
    int hoverRow = -1;
    int scrollOffset = 0;
    std::function<void (const juce::String&)> onSearchChanged;
    std::function<void()> onSortToggled;

    // Replaces the rows and keeps the scroll offset where rows can still be seen.
    void setRows (std::vector<const Entry*> newRows);

    // The area rows are shown and clicked in: x 24 to 635, y 84 to height - 44.
    [[nodiscard]] juce::Rectangle<int> listArea() const;
    [[nodiscard]] int visibleHeight() const { return getHeight() - (listTop + listBottomMargin); }
    [[nodiscard]] int maxScrollOffset() const;
    void clampScrollOffset();

    [[nodiscard]] int rowTop (int row) const { return rowHeight * row - scrollOffset + listTop; }

    // The row at a point inside the list area, -1 for none; onButton tells whether the point is
    // on that row's AUDITION button.
    [[nodiscard]] int rowAt (juce::Point<int> point, bool* onButton = nullptr) const;

    [[nodiscard]] PresetSearchBox& getSearchBox() noexcept { return *searchBox; }
    [[nodiscard]] BrowserButton& getSortButton() noexcept { return *sortButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    juce::MouseCursor getMouseCursor() override;

private:
    void paintRow (juce::Graphics& g, int row, const Entry& entry) const;
    void paintTags (juce::Graphics& g, int y, const Entry& entry) const;
    void paintAuditionButton (juce::Graphics& g, int row, int y) const;
    void setHover (int row, int buttonRow);

    std::unique_ptr<PresetSearchBox> searchBox;
    std::unique_ptr<BrowserButton> sortButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetList)
};

} // namespace kestrix::ui::views
