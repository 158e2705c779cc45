/*
 * Checks the sidebar built from the default-constructed catalogue: an ALL row followed by one row
 * per category, each carrying its entries. It also checks the hit-testing and selection of those
 * rows, which are 44 px high from y 84 and span x 24 to 179.
 */
#include "BrowserTestSupport.h"

#include "ui/browser/Sidebar.h"

namespace
{
using kestrix::ui::views::buildSidebarRows;
using kestrix::ui::views::Sidebar;

TEST (Sidebar, ShippedManifestGivesAllThenElevenCategoriesWithTheirCounts)
{
    const kestrix::presets::Catalogue catalogue;
    const auto rows = buildSidebarRows (catalogue);

    // The eleven category counts add up to 68, the ALL row's count.
    const std::pair<const char*, int> expected[] = {
        { "ALL", 68 },
        { "INIT", 4 },
        { "BASS \xc2\xb7 REESE", 3 },
        { "BASS \xc2\xb7 SUB", 4 },
        { "BASS \xc2\xb7 MID", 4 },
        { "BASS \xc2\xb7 MOTION", 4 },
        { "BASS \xc2\xb7 RESONANT", 2 },
        { "LEADS", 12 },
        { "PLUCKS", 10 },
        { "TEXTURES \xc2\xb7 PADS", 13 },
        { "PERCUSSION", 4 },
        { "FX", 8 },
    };

    ASSERT_EQ (rows.size(), std::size (expected));
    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ (rows[i].name, juce::String::fromUTF8 (expected[i].first)) << i;
        EXPECT_EQ (rows[i].count, expected[i].second) << i;
        EXPECT_EQ ((int) rows[i].entries.size(), expected[i].second) << i;
    }
    // ALL carries a reserved id rather than a category id, and its list starts with the first INIT
    // preset.
    EXPECT_EQ (rows[0].id, "__all__");
    EXPECT_EQ (rows[0].entries.front()->xml, "init_clean.xml");
    EXPECT_EQ (rows[1].id, "init");
}

TEST (Sidebar, RowAtCountsOnlyTheDrawnRows)
{
    const kestrix::presets::Catalogue catalogue;
    Sidebar sidebar;
    sidebar.rows = buildSidebarRows (catalogue);
    sidebar.setSize (204, 828);

    const int lastRow = (int) sidebar.rows.size() - 1;
    // With twelve rows, 84 + 44 * 12 = 612 is the first y below the last row, and the rest of the
    // sidebar answers -1.
    const int belowLast = 84 + 44 * (lastRow + 1);
    const std::tuple<int, int, int> cases[] = {
        { 24, 84, 0 },
        { 179, 84, 0 },
        { 23, 84, -1 },
        { 180, 84, -1 },
        { 100, 83, -1 },
        { 100, 127, 0 },
        { 100, 128, 1 },
        { 100, belowLast - 1, lastRow },
        { 100, belowLast, -1 },
        { 100, 820, -1 },
    };

    for (const auto& [x, y, row] : cases)
        EXPECT_EQ (sidebar.rowAt ({ x, y }), row) << x << ", " << y;
}

TEST (Sidebar, ClickingSelectsOtherRowsAndReportsThem)
{
    const kestrix::presets::Catalogue catalogue;
    Sidebar sidebar;
    sidebar.rows = buildSidebarRows (catalogue);
    sidebar.setSize (204, 828);

    std::vector<int> reported;
    sidebar.onSelect = [&] (int row)
    { reported.push_back (row); };

    // 84 + 44 * 2 + 5 falls in row 2; pressing it again, or below every row, reports nothing more.
    sidebar.mouseDown (browsertest::mouseAt (sidebar, { 100, 84 + 44 * 2 + 5 }));
    sidebar.mouseDown (browsertest::mouseAt (sidebar, { 100, 84 + 44 * 2 + 5 })); // already selected
    sidebar.mouseDown (browsertest::mouseAt (sidebar, { 100, 800 }));             // below the rows

    EXPECT_EQ (reported, std::vector<int> { 2 });
    EXPECT_EQ (sidebar.selectedRow, 2);
}

} // namespace
