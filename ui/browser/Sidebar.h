#pragma once

#include "presets/Catalogue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace kestrix::ui::views
{

// The browser's category column: "ALL" and one row per catalogue category with its count.
class Sidebar : public juce::Component
{
public:
    struct Row
    {
        juce::String id;
        juce::String name;
        int count = 0;
        std::vector<const kestrix::presets::Catalogue::Entry*> entries;
    };

    static constexpr int rowX = 24;
    static constexpr int rowTop = 84;
    static constexpr int rowWidth = 156;
    static constexpr int rowHeight = 44;

    std::function<void (int)> onSelect;
    std::vector<Row> rows;
    int selectedRow = 0;
    int hoverRow = -1;

    // The row under a point, -1 for none (beside the rows or below the last one).
    [[nodiscard]] int rowAt (juce::Point<int> point) const;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    juce::MouseCursor getMouseCursor() override;

private:
    void setHoverRow (int row);
};

// "ALL" with every entry, then one row per category, in catalogue order.
[[nodiscard]] std::vector<Sidebar::Row> buildSidebarRows (const kestrix::presets::Catalogue& catalogue);

} // namespace kestrix::ui::views
