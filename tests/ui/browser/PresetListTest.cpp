/*
 * Drives the preset list with synthetic mouse events and checks its geometry: rows 96 px high
 * starting at y 84, an audition button inside each row, and a list area that limits both
 * hit-testing and painting. The fixture gives ten available entries and records every row reported
 * through onSelect, onActivate and onAudition. Tests compare those records with the list's
 * selectedRow, hoverRow and auditionRow fields, and set scrollOffset directly instead of
 * scrolling.
 */
#include "BrowserTestSupport.h"

#include "ui/browser/PresetList.h"

namespace
{
using browsertest::Entry;
using browsertest::mouseAt;
using kestrix::ui::views::PresetList;

// A list of ten rows, 828 px high: the list area is y 84 to 784, about seven rows.
class PresetListTest : public ::testing::Test
{
protected:
    PresetListTest()
    {
        // The entries are sized before their addresses are taken; resizing the vector later would
        // leave the list holding stale pointers.
        entries.resize (10);
        for (size_t i = 0; i < entries.size(); ++i)
        {
            entries[i].displayName = "preset " + juce::String ((int) i + 1);
            entries[i].xml = "p" + juce::String ((int) i + 1) + ".xml";
            entries[i].available = true;
        }
        std::vector<const Entry*> rows;
        for (const auto& entry : entries)
            rows.push_back (&entry);

        list.setSize (660, 828);
        list.setRows (rows);
        list.onSelect = [this] (int row)
        { selected.push_back (row); };
        list.onActivate = [this] (int row)
        { activated.push_back (row); };
        list.onAudition = [this] (int row)
        { auditioned.push_back (row); };
    }

    std::vector<Entry> entries;
    PresetList list;
    std::vector<int> selected, activated, auditioned;
};

TEST_F (PresetListTest, HitTestsAtTheEdgesOfRowsButtonsAndTheListArea)
{
    list.scrollOffset = 0;
    struct Case
    {
        int x, y, row;
        bool button;
    };
    // Row 0 spans x 24 to 635 and y 84 to 179, so y 180 is already row 1; its button covers x 482
    // to 577 and y 110 to 153. Row 7 starts at 84 + 7 * 96 = 756, and only its part above 784
    // answers.
    const Case cases[] = {
        { 24, 84, 0, false },
        { 635, 84, 0, false },
        { 23, 100, -1, false },
        { 636, 100, -1, false },
        { 100, 179, 0, false },
        { 100, 180, 1, false },
        { 482, 110, 0, true },
        { 577, 110, 0, true },
        { 481, 110, 0, false },
        { 578, 110, 0, false },
        { 500, 109, 0, false },
        { 500, 153, 0, true },
        { 500, 154, 0, false },
        { 100, 83, -1, false }, // the search bar above the list
        { 100, 783, 7, false },
        { 100, 784, -1, false }, // row 7 is cut off by the bottom margin
        { 100, 820, -1, false },
    };

    for (const auto& c : cases)
    {
        // Starts true so the test sees rowAt clear the flag on every miss rather than leave it
        // untouched.
        bool onButton = true;
        EXPECT_EQ (list.rowAt ({ c.x, c.y }, &onButton), c.row) << c.x << ", " << c.y;
        EXPECT_EQ (onButton, c.button) << c.x << ", " << c.y;
    }
}

TEST_F (PresetListTest, RowsPartlyScrolledOffAnswerOnlyInsideTheListArea)
{
    list.scrollOffset = 60; // row 0 spans y 24 to 120, its upper part under the search bar
    EXPECT_EQ (list.rowAt ({ 100, 40 }), -1);
    EXPECT_EQ (list.rowAt ({ 100, 84 }), 0);
    EXPECT_EQ (list.rowAt ({ 100, 119 }), 0);
    EXPECT_EQ (list.rowAt ({ 100, 120 }), 1);

    // Neither a press nor a move over the hidden part of row 0 reaches the row: nothing is
    // selected and no hover is set.
    list.mouseDown (mouseAt (list, { 100, 40 }));
    list.mouseMove (mouseAt (list, { 100, 40 }));
    EXPECT_TRUE (selected.empty());
    EXPECT_EQ (list.hoverRow, -1);
}

TEST_F (PresetListTest, ClicksSelectActivateAndToggleTheAuditionMark)
{
    // 84 + 96 * 2 + 10 lands 10 px into row 2; pressing the row again while it is selected reports
    // nothing more.
    list.mouseDown (mouseAt (list, { 100, 84 + 96 * 2 + 10 }));
    list.mouseDown (mouseAt (list, { 100, 84 + 96 * 2 + 10 })); // the selected row again
    EXPECT_EQ (selected, std::vector<int> { 2 });
    EXPECT_EQ (list.selectedRow, 2);

    // At x 500, 40 px into row 3, the press hits the row's audition button; each press toggles the
    // mark and each one is reported.
    const juce::Point<int> button3 { 500, 84 + 96 * 3 + 40 };
    list.mouseDown (mouseAt (list, button3));
    EXPECT_EQ (list.auditionRow, 3);
    list.mouseDown (mouseAt (list, button3));
    EXPECT_EQ (list.auditionRow, -1);
    EXPECT_EQ (auditioned, (std::vector<int> { 3, 3 }));
    EXPECT_EQ (list.selectedRow, 2); // the button does not select

    list.mouseDoubleClick (mouseAt (list, {
                                              100,
                                              84 + 10,
                                          },
                                    2));
    // Double-clicking a row activates it, while a double-click on the button does not, so only row
    // 0 is recorded.
    list.mouseDoubleClick (mouseAt (list, button3, 2));
    EXPECT_EQ (activated, std::vector<int> { 0 });
}

TEST_F (PresetListTest, HoverFollowsRowsAndButtons)
{
    // At x 500 the pointer is over row 1's button, so both hover fields name row 1; moving to x
    // 100 keeps the row hovered but not the button.
    list.mouseMove (mouseAt (list, { 500, 84 + 96 + 40 }));
    EXPECT_EQ (list.hoverRow, 1);
    EXPECT_EQ (list.hoverButtonRow, 1);
    list.mouseMove (mouseAt (list, { 100, 84 + 96 + 40 }));
    EXPECT_EQ (list.hoverButtonRow, -1);
    list.mouseExit (mouseAt (list, { 0, 0 }));
    EXPECT_EQ (list.hoverRow, -1);
}

TEST_F (PresetListTest, ScrollOffsetIsClampedWhenRowsOrSizeChange)
{
    // Ten rows of 96 px make 960 px of content in a 700 px list area, leaving 260 px to scroll.
    EXPECT_EQ (list.maxScrollOffset(), 960 - 700);
    list.scrollOffset = 260;

    std::vector<const Entry*> three { &entries[0], &entries[1], &entries[2] };
    list.setRows (three);
    // Three rows fit without scrolling, so the offset falls back to 0.
    EXPECT_EQ (list.scrollOffset, 0);

    list.setRows ({ &entries[0], &entries[1], &entries[2], &entries[3], &entries[4], &entries[5], &entries[6],
                    &entries[7], &entries[8], &entries[9] });
    list.scrollOffset = 260;
    // 100 px taller gives an 800 px list area, so at most 960 - 800 = 160 px remain.
    list.setSize (660, 928); // taller: fewer pixels left to scroll
    EXPECT_EQ (list.scrollOffset, 160);
}

TEST_F (PresetListTest, RowsArePaintedOnlyInsideTheListArea)
{
    list.scrollOffset = 60;
    list.selectedRow = 0;
    const auto image = browsertest::paintToImage (list);
    // The selected row spans y 24 to 120; unclipped, its tint would cover the gap between the
    // search bar and the list (y 69 to 83).
    const auto ground = kestrix::ui::theme::Palette::bgGround;
    EXPECT_EQ (image.getPixelAt (300, 76).getARGB(), ground.getARGB());
    EXPECT_NE (image.getPixelAt (24, 100).getARGB(), ground.getARGB()); // the outline inside the area
}

} // namespace
