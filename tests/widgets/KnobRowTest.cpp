/*
 * Checks how KnobRow lays out its knobs. The row's width is split into equal cells separated by a
 * gap, with the last cell taking the remainder. Each knob is centred in its cell at its own size
 * and shrinks to the cell where the cell is smaller. The tests also check that setKnobs keeps the
 * first eight slots, adds only non-null knobs as children and drops knobs from an earlier call,
 * and that a configured row paints.
 */
#include "WidgetTestSupport.h"

#include "widgets/Knob.h"
#include "widgets/KnobRow.h"

using dovrel::widgets::Knob;
using dovrel::widgets::KnobRow;

TEST (KnobRow, CellsShareTheWidthAndKnobsAreCentredAtTheirOwnSize)
{
    // size is the knob size index given to KnobRow, step is the setSpacing argument with -1
    // meaning keep the default, and expected holds one bound per knob.
    struct Row
    {
        const char* name;
        int size, width, height, knobs, step;
        std::vector<juce::Rectangle<int>> expected;
    };
    // With the default 12 px gap, the standard row's 125 px cells put a 96 px knob at (125 - 96) /
    // 2 = 14 and the second at 137 + 14 = 151, with (120 - 100) / 2 = 10 from the top. The
    // expected bounds imply a 4 px gap for step 1 and 24 px for step 5: 138 + 24 + 138 = 300, with
    // knobs at 21 and 162 + 21 = 183.
    const Row rows[] = {
        // 3 cells of (400 - 24) / 3 = 125 px, the last 126; standard knobs 96 x 100.
        { "standard", 1, 400, 120, 3, -1, { { 14, 10, 96, 100 }, { 151, 10, 96, 100 }, { 289, 10, 96, 100 } } },
        // Cells narrower than the knob: the knob takes the cell's width; the last cell is wider.
        { "squeezed", 1, 200, 100, 3, -1, { { 0, 0, 58, 100 }, { 70, 0, 58, 100 }, { 140, 0, 60, 100 } } },
        { "compact gap 4", 0, 100, 90, 2, 1, { { 2, 0, 44, 90 }, { 54, 0, 44, 90 } } },
        { "large", 2, 96, 200, 1, -1, { { 0, 46, 96, 108 } } },
        { "extra large", 3, 300, 140, 2, 5, { { 21, 4, 96, 132 }, { 183, 4, 96, 132 } } },
        { "unknown size reads as standard", 7, 96, 100, 1, -1, { { 0, 0, 96, 100 } } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        std::vector<std::unique_ptr<juce::Component>> knobs;
        for (int i = 0; i < row.knobs; ++i)
            knobs.push_back (std::make_unique<juce::Component>());

        KnobRow knobRow (row.size);
        // A negative step leaves the row's default spacing.
        if (row.step >= 0)
            knobRow.setSpacing (row.step);
        // The size is set while the row is still empty, so the bounds read below come from the
        // layout that setKnobs performs.
        knobRow.setSize (row.width, row.height);

        // setKnobs takes a braced list, so each knob count needs its own call.
        if (row.knobs == 1)
            knobRow.setKnobs ({ knobs[0].get() });
        else if (row.knobs == 2)
            knobRow.setKnobs ({ knobs[0].get(), knobs[1].get() });
        else
            knobRow.setKnobs ({ knobs[0].get(), knobs[1].get(), knobs[2].get() });

        for (size_t i = 0; i < knobs.size(); ++i)
            EXPECT_EQ (knobs[i]->getBounds(), row.expected[i]) << "knob " << i;
    }
}

TEST (KnobRow, KeepsTheFirstEightAndSkipsEmptySlots)
{
    std::vector<std::unique_ptr<juce::Component>> knobs;
    for (int i = 0; i < 10; ++i)
        knobs.push_back (std::make_unique<juce::Component>());

    // Of ten compact knobs, only the first eight become slots and children; the ninth and tenth
    // get no parent.
    KnobRow row (0);
    row.setSize (800, 96);
    row.setKnobs ({ knobs[0].get(), knobs[1].get(), knobs[2].get(), knobs[3].get(), knobs[4].get(),
                    knobs[5].get(), knobs[6].get(), knobs[7].get(), knobs[8].get(), knobs[9].get() });
    EXPECT_EQ (row.getNumKnobs(), 8);
    EXPECT_EQ (row.getNumChildComponents(), 8);
    EXPECT_EQ (knobs[8]->getParentComponent(), nullptr);
    EXPECT_EQ (knobs[9]->getParentComponent(), nullptr);

    // A null slot counts toward getNumKnobs and keeps its cell but adds no child, and the knobs
    // from the previous call leave the row.
    row.setKnobs ({ knobs[8].get(), nullptr, knobs[9].get() });
    EXPECT_EQ (row.getNumKnobs(), 3);
    EXPECT_EQ (row.getNumChildComponents(), 2);
    EXPECT_EQ (knobs[0]->getParentComponent(), nullptr) << "earlier knobs leave the row";
    // The last cell is 800 - 2 * 270 = 260 wide, so the 44 px knob lands at 540 + (260 - 44) / 2 =
    // 648.
    EXPECT_TRUE (knobs[9]->isVisible());
    // Cells of (800 - 24) / 3 = 258: the empty middle slot still takes its cell.
    EXPECT_EQ (knobs[9]->getX(), 2 * (258 + 12) + (800 - 2 * 270 - 44) / 2);
}

// Paints a plain, a bipolar modulated and a plain knob side by side and saves the image as
// knob_row.
TEST (KnobRow, PaintsARowOfKnobs)
{
    widgettest::ParameterHost host;
    Knob first (1, false, false), second (1, true, true), third (1, false, false);
    first.setCaption ("Cutoff");
    second.setCaption ("Drive");
    second.setRange (-1.0, 1.0);
    second.setValue (-0.4);
    third.setCaption ("Mix");
    third.setValue (0.8);

    KnobRow row (1);
    row.setSize (340, 110);
    row.setKnobs ({ &first, &second, &third });
    widgettest::paintAndSave (row, "knob_row");
}
