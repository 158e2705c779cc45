/*
 * Draws and drives the category column: a caption, a divider, then fixed-height rows from rowTop,
 * each with a name and a right-aligned count. rowAt maps a point to a row by integer division, and
 * hover, clicks and the cursor all go through it. buildSidebarRows makes the row data, an ALL row
 * holding every entry and then one row per category. Its rows hold pointers into the catalogue,
 * which must outlive them.
 */
#include "ui/browser/Sidebar.h"

#include "ui/primitives/Typography.h"
#include "ui/theme/Palette.h"

namespace kestrix::ui::views
{

using kestrix::ui::theme::Palette;
namespace canonical = kestrix::ui::primitives::canonical;

namespace
{
// The count sits at the row's right end so that names such as "BASS · RESONANT" fit whole.
constexpr int nameX = 36;
constexpr int countWidth = 28;
// The count box ends 8 px inside the row's right edge: 24 + 156 - 8 - 28 = 144.
constexpr int countX = Sidebar::rowX + Sidebar::rowWidth - 8 - countWidth;
} // namespace

int Sidebar::rowAt (juce::Point<int> point) const
{
    // The right bound includes the row's last pixel column, so x runs from 24 to 179.
    if (point.x < rowX || point.x > rowX + rowWidth - 1 || point.y < rowTop)
        return -1;

    // Example: y = 130 gives (130 - 84) / 44 = 1, the second row. A point below the last row gives
    // -1.
    const int row = (point.y - rowTop) / rowHeight;
    return row < (int) rows.size() ? row : -1;
}

void Sidebar::paint (juce::Graphics& g)
{
    g.fillAll (Palette::bgGround);
    canonical::drawRoleText (g, 6, "CATEGORY", { rowX, 35, rowWidth, 22 }, Palette::textTertiary,
                             juce::Justification::centredLeft);
    g.setColour (Palette::borderHair);
    g.fillRect (0, 68, getWidth(), 1);

    for (int i = 0; i < (int) rows.size(); ++i)
    {
        const int y = rowTop + rowHeight * i;
        // Selection is tested first, so a selected row under the mouse keeps its selected look.
        const bool selected = i == selectedRow;
        const bool hovered = i == hoverRow;

        if (selected)
        {
            g.setColour (Palette::bgSurface);
            g.fillRect (rowX, y, rowWidth, rowHeight);
            g.setColour (Palette::accentSelection);
            g.fillRect (rowX, y, 4, rowHeight);
        }
        else if (hovered)
        {
            g.setColour (Palette::overlayHover);
            g.fillRect (rowX, y, rowWidth, rowHeight);
        }

        const auto& row = rows[(size_t) i];
        // The name stops 4 px short of the count: 144 - 4 - 36 = 104 px wide.
        canonical::drawRoleText (g, 6, row.name, { nameX, y, countX - 4 - nameX, rowHeight },
                                 selected || hovered ? Palette::textPrimary : Palette::textSecondary,
                                 juce::Justification::centredLeft);
        canonical::drawRoleText (g, 5, juce::String (row.count), { countX, y, countWidth, rowHeight },
                                 selected ? Palette::textSecondary : Palette::textTertiary,
                                 juce::Justification::centredRight);
    }
}

void Sidebar::setHoverRow (int row)
{
    // Skipping an unchanged row avoids a repaint on every mouse move inside one row.
    if (row == hoverRow)
        return;
    hoverRow = row;
    repaint();
}

void Sidebar::mouseMove (const juce::MouseEvent& event)
{
    setHoverRow (rowAt (event.getPosition()));
}

void Sidebar::mouseExit (const juce::MouseEvent&)
{
    setHoverRow (-1);
}

void Sidebar::mouseDown (const juce::MouseEvent& event)
{
    const int row = rowAt (event.getPosition());
    // A click on the row that is already selected does nothing, so onSelect fires only on a
    // change. selectedRow is set before the callback, so the handler sees the new value.
    if (row < 0 || row == selectedRow)
        return;

    selectedRow = row;
    repaint();
    if (onSelect)
        onSelect (row);
}

juce::MouseCursor Sidebar::getMouseCursor()
{
    return rowAt (getMouseXYRelative()) >= 0 ? juce::MouseCursor::PointingHandCursor
                                             : juce::MouseCursor::NormalCursor;
}

std::vector<Sidebar::Row> buildSidebarRows (const kestrix::presets::Catalogue& catalogue)
{
    std::vector<Sidebar::Row> rows;

    // The ALL count comes from catalogue.totalCount, not from the number of pointers gathered
    // below.
    Sidebar::Row all { "__all__", "ALL", catalogue.totalCount(), {} };
    for (const auto& category : catalogue.categories)
        for (const auto& entry : category.presets)
            all.entries.push_back (&entry);
    rows.push_back (std::move (all));

    for (const auto& category : catalogue.categories)
    {
        Sidebar::Row row { category.id, category.name, (int) category.presets.size(), {} };
        for (const auto& entry : category.presets)
            row.entries.push_back (&entry);
        rows.push_back (std::move (row));
    }
    return rows;
}

} // namespace kestrix::ui::views
