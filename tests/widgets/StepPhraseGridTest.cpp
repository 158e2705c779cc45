/*
 * Exercises StepPhraseGrid, a component that edits steps over a grid of note rows and step
 * columns, with an optional ruler above and a names column on the left. Each step holds a note, a
 * tie flag, an accent flag and a velocity. The fixture records every onStepChanged call, so cases
 * can compare the exact sequence of writes a gesture or setter produces; preset fills steps and
 * then drops those records. cellPoint turns fractional cell coordinates into component points
 * through computeLayout. Cases cover defaults, layout and hit testing, gestures under each edit
 * mode and modifier, setter clamping, and painted images.
 */
#include "WidgetTestSupport.h"

#include "widgets/StepPhraseGrid.h"
#include "widgets/Theme.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
using dovrel::ColourToken;
using dovrel::widgets::StepPhraseGrid;
using Step = StepPhraseGrid::Step;
using widgettest::mouseAt;

constexpr float kDefaultCell = 392.0f / 13.0f; // 824 x 412 with ruler and names column
constexpr float kVelocityPerPixel = 1.0f / (4.0f * kDefaultCell);

// Braced in the Step field order note, tie, accent, velocity. 0.72 is the velocity an empty or
// freshly placed step carries in these cases.
Step note (int n, float velocity = 0.72f, bool tie = false, bool accent = false)
{
    return { n, tie, accent, velocity };
}

Step emptyStep (bool accent = false)
{
    // Note -1 marks a step with no note; an accent can still be set on it.
    return { -1, false, accent, 0.72f };
}

std::string describe (const Step& s)
{
    // Builds text such as {40 tie acc v0.500000} for failure messages.
    return "{" + std::to_string (s.note) + (s.tie ? " tie" : "") + (s.accent ? " acc" : "") + " v"
         + std::to_string (s.velocity) + "}";
}

void expectStep (const Step& actual, const Step& expected)
{
    EXPECT_EQ (actual.note, expected.note) << describe (actual) << " vs " << describe (expected);
    EXPECT_EQ (actual.tie, expected.tie) << describe (actual) << " vs " << describe (expected);
    EXPECT_EQ (actual.accent, expected.accent) << describe (actual) << " vs " << describe (expected);
    // Velocity is compared within 1e-5 because expected values come from float arithmetic, such as
    // 0.72 plus a multiple of kVelocityPerPixel.
    EXPECT_NEAR (actual.velocity, expected.velocity, 1.0e-5f) << describe (actual) << " vs " << describe (expected);
}

using StepCall = std::pair<int, Step>;

// The default grid (824 x 412: notes 36 to 48 in 13 rows, row r holding note 48 - r, 16 steps)
// with its hook recorded.
class StepPhraseGridTest : public ::testing::Test
{
protected:
    StepPhraseGridTest()
    {
        // Writes made by setStep also reach this hook, so calls holds setter results as well as
        // gesture results.
        grid.onStepChanged = [this] (int index, Step step) { calls.emplace_back (index, step); };
    }

    // Fills steps without recording them as calls.
    void preset (const std::vector<StepCall>& steps)
    {
        for (const auto& [index, step] : steps)
            grid.setStep (index, step);
        // setStep reports through the hook too, so the records it left here are dropped.
        calls.clear();
    }

    void expectCalls (const std::vector<StepCall>& expected) const
    {
        // ASSERT stops on a count mismatch, so the loop below never indexes past either vector.
        ASSERT_EQ (calls.size(), expected.size());
        for (size_t i = 0; i < calls.size(); ++i)
        {
            SCOPED_TRACE ("call " + std::to_string (i));
            EXPECT_EQ (calls[i].first, expected[i].first);
            expectStep (calls[i].second, expected[i].second);
        }
    }

    // A point at the centre of a cell, moved up by `rise` whole pixels.
    juce::Point<float> cellPoint (float step, float row, int rise = 0) const
    {
        // The layout is read afresh on each call, so points follow any resize made earlier in a
        // case.
        const auto layout = grid.computeLayout();
        // Step 2 with rise 0 lands on the centre of column 2. A positive rise moves the point
        // upward, the direction that raises velocity in the gesture cases.
        return { layout.grid.getX() + (step + 0.5f) * layout.cellSize,
                 layout.grid.getY() + (row + 0.5f) * layout.cellSize - (float) rise };
    }

    StepPhraseGrid grid;
    std::vector<StepCall> calls;
};

//==============================================================================
TEST_F (StepPhraseGridTest, StartsWithItsDefaults)
{
    EXPECT_EQ (grid.getWidth(), 824);
    EXPECT_EQ (grid.getHeight(), 412);
    EXPECT_EQ (grid.getBaseNote(), 36);
    EXPECT_EQ (grid.getRowCount(), 13);
    EXPECT_EQ (grid.getStepCount(), 16);
    EXPECT_EQ (grid.getStepsPerBeat(), 4);
    EXPECT_EQ (grid.getBeatsPerBar(), 4);
    EXPECT_EQ (grid.getPlayheadStep(), -1);
    EXPECT_EQ (grid.getEditMode(), StepPhraseGrid::placeNotes);
    // 4095 has all 12 low bits set.
    EXPECT_EQ (grid.getScaleMask(), 4095);
    EXPECT_TRUE (grid.getWantsKeyboardFocus());
    EXPECT_TRUE (grid.getMouseCursor() == juce::MouseCursor::PointingHandCursor);
    EXPECT_EQ (grid.getTitle(), "Step phrase grid");
    EXPECT_EQ (grid.getHelpText(),
               "Edit a short monophonic audition phrase. Drag up on a placed note to raise its velocity.");
    // Every slot up to kMaxSteps, not only the 16 shown, starts empty.
    for (auto i = 0; i < StepPhraseGrid::kMaxSteps; ++i)
        expectStep (grid.getStep (i), emptyStep());
}

TEST_F (StepPhraseGridTest, LayoutCentresSquareCellsBesideTheNamesAndUnderTheRuler)
{
    // At the default size the 20 px ruler leaves 392 px for 13 rows, and the 56 px names column
    // leaves 768 px for 16 steps. 392 / 13 ≈ 30.15 is smaller than 768 / 16 = 48, so the height
    // sets the square cell size.
    auto layout = grid.computeLayout();
    const auto gridWidth = 16.0f * kDefaultCell;
    EXPECT_FLOAT_EQ (layout.cellSize, kDefaultCell);
    EXPECT_FLOAT_EQ (layout.grid.getWidth(), gridWidth);
    EXPECT_NEAR (gridWidth, 482.46f, 0.01f);
    EXPECT_FLOAT_EQ (layout.grid.getHeight(), 392.0f);
    // The grid is centred in the 768 px right of the names: x = 56 + (768 - 482.46) / 2 ≈ 198.77.
    EXPECT_FLOAT_EQ (layout.grid.getX(), 56.0f + (768.0f - gridWidth) / 2.0f);
    EXPECT_FLOAT_EQ (layout.grid.getY(), 20.0f);
    EXPECT_EQ (layout.ruler, juce::Rectangle<float> (layout.grid.getX(), 0.0f, gridWidth, 20.0f));
    EXPECT_EQ (layout.names, juce::Rectangle<float> (0.0f, 20.0f, 56.0f, 392.0f));

    grid.setShowRuler (false);
    layout = grid.computeLayout();
    // Without the ruler all 412 px go to the rows: 412 / 13 ≈ 31.69.
    EXPECT_FLOAT_EQ (layout.cellSize, 412.0f / 13.0f);
    EXPECT_TRUE (layout.ruler.isEmpty());

    grid.setShowRuler (true);
    struct Case
    {
        int width, height;
        float cell;
    };
    // Narrow widths give the names column 18 %; without room left the grid has no cells.
    const Case cases[] = { { 100, 412, 82.0f / 16.0f }, { 824, 33, 1.0f }, { 824, 0, 0.0f }, { 0, 412, 0.0f } };
    // At 100 wide the names take 18 px, leaving 82 / 16 = 5.125 per step, which is smaller than
    // 392 / 13. At 33 high, 33 - 20 = 13 px over 13 rows gives 1. A zero side gives 0.
    for (const auto& c : cases)
    {
        grid.setSize (c.width, c.height);
        EXPECT_NEAR (grid.computeLayout().cellSize, c.cell, 1.0e-5f) << c.width << " x " << c.height;
    }
}

TEST_F (StepPhraseGridTest, HitTestsFindStepsInsideTheGridOnlyAndLimitRows)
{
    const auto layout = grid.computeLayout();
    const auto left = layout.grid.getX();
    const auto right = layout.grid.getRight();
    const auto top = layout.grid.getY();

    struct StepCase
    {
        float x;
        int step;
        const char* what;
    };
    // Columns are half-open: x at the grid's left edge is step 0, but x at its right edge falls
    // outside and gives -1, as does the names column.
    const StepCase steps[] = {
        { 30.0f, -1, "names column" },
        { left - 0.01f, -1, "just left of the grid" },
        { left, 0, "left edge" },
        { left + 1.5f * kDefaultCell, 1, "second column" },
        { right - 0.01f, 15, "right edge" },
        { right, -1, "just right of the grid" },
        { 820.0f, -1, "far right" },
    };
    for (const auto& c : steps)
        EXPECT_EQ (grid.stepAt (layout, c.x), c.step) << c.what;

    struct RowCase
    {
        float y;
        int row;
    };
    // Rows are clamped instead: y above the grid gives row 0, and y below it gives row 12. 411.9
    // maps to (411.9 - 20) / 30.15 ≈ 12.99, still row 12.
    const RowCase rows[] = { { 0.0f, 0 }, { top, 0 }, { top + 6.5f * kDefaultCell, 6 }, { 411.9f, 12 }, { 900.0f, 12 } };
    for (const auto& c : rows)
        EXPECT_EQ (grid.rowAt (layout, c.y), c.row) << "y " << c.y;

    // With zero width there is no column to hit, while rowAt still answers 0 for zero height.
    grid.setSize (0, 412);
    EXPECT_EQ (grid.stepAt (grid.computeLayout(), 0.0f), -1);
    grid.setSize (824, 0);
    EXPECT_EQ (grid.rowAt (grid.computeLayout(), 100.0f), 0);
}

//==============================================================================
// Each case runs a gesture of presses and drags over given cells and lists every hook call.
TEST_F (StepPhraseGridTest, EditingGesturesFollowTheModifierPrecedence)
{
    enum class Kind
    {
        press,
        drag
    };
    struct Action
    {
        Kind kind;
        float step, row;
        int rise = 0;
        int flags = 0; // shift, alt or right button
    };
    struct Case
    {
        const char* name;
        StepPhraseGrid::EditMode mode;
        std::vector<StepCall> before;
        std::vector<Action> gesture;
        std::vector<StepCall> expected;
    };

    constexpr auto shift = juce::ModifierKeys::shiftModifier;
    constexpr auto alt = juce::ModifierKeys::altModifier;
    constexpr auto right = juce::ModifierKeys::rightButtonModifier;
    const auto place = StepPhraseGrid::placeNotes;
    const auto tieMode = StepPhraseGrid::toggleTies;
    const auto accentMode = StepPhraseGrid::toggleAccents;
    const auto eraseMode = StepPhraseGrid::eraseSteps;
    const auto v72 = 0.72f;

    // Rows map to notes as 48 - row, so row 5 places 43 and row 8 places 40. A velocity edit
    // starts only once the point has moved more than 3 px vertically from the press, yet the whole
    // move counts: 4 px gives 0.72 + 4 * kVelocityPerPixel. On a press, alt (erase) comes before
    // shift (tie, placed notes only), which comes before the right button (accent). An empty step
    // under shift falls through to placing, or to an accent with the right button.
    const Case cases[] = {
        { "place on an empty step", place, {}, { { Kind::press, 2, 5 } }, { { 2, note (43) } } },
        { "a 3 px rise changes nothing", place, {}, { { Kind::press, 2, 5 }, { Kind::drag, 2, 5, 3 } },
          { { 2, note (43) } } },
        { "a 4 px rise raises the velocity", place, {}, { { Kind::press, 2, 5 }, { Kind::drag, 2, 5, 4 } },
          { { 2, note (43) }, { 2, note (43, v72 + 4.0f * kVelocityPerPixel) } } },
        { "velocity drags clamp to 0.05 and 1", place, {},
          { { Kind::press, 2, 5 }, { Kind::drag, 2, 5, -300 }, { Kind::drag, 2, 5, 300 } },
          { { 2, note (43) }, { 2, note (43, 0.05f) }, { 2, note (43, 1.0f) } } },
        { "a press on a placed note moves it and keeps tie, accent and velocity", place,
          { { 3, note (40, 0.5f, true, true) } }, { { Kind::press, 3, 2 }, { Kind::drag, 3, 2, 10 } },
          { { 3, note (46, 0.5f, true, true) }, { 3, note (46, 0.5f + 10.0f * kVelocityPerPixel, true, true) } } },
        { "a quiet note placed again comes back at 0.72", place, { { 3, note (40, 0.05f) } },
          { { Kind::press, 3, 8 } }, { { 3, note (40) } } },
        { "sideways from a placed note: velocity only past 3 px, then the next steps once each", place,
          { { 3, note (40, 0.5f) } },
          { { Kind::press, 3, 8 }, { Kind::drag, 3.3f, 8, 2 }, { Kind::drag, 3.3f, 8, 5 }, { Kind::drag, 4, 8 },
            { Kind::drag, 4.2f, 8 }, { Kind::drag, 5, 7 } },
          { { 3, note (40, 0.5f) }, { 3, note (40, 0.5f + 5.0f * kVelocityPerPixel) }, { 4, note (40) },
            { 5, note (41) } } },
        { "shift on an empty step places (a tie needs a note)", place, {}, { { Kind::press, 1, 0, 0, shift } },
          { { 1, note (48) } } },
        { "shift on a placed note toggles its tie only", place, { { 1, note (40, 0.6f, true) } },
          { { Kind::press, 1, 0, 0, shift } }, { { 1, note (40, 0.6f, false) } } },
        { "right button on an empty step sets its accent", place, {}, { { Kind::press, 4, 4, 0, right } },
          { { 4, emptyStep (true) } } },
        { "right button on a placed note toggles its accent", place, { { 4, note (44, 0.72f, false, true) } },
          { { Kind::press, 4, 0, 0, right } }, { { 4, note (44) } } },
        { "alt erases before shift and right button", place, { { 6, note (44, 0.3f, true, true) } },
          { { Kind::press, 6, 0, 0, alt | shift | right } }, { { 6, emptyStep() } } },
        { "shift ties before the right button accents", place, { { 6, note (44) } },
          { { Kind::press, 6, 0, 0, shift | right } }, { { 6, note (44, 0.72f, true) } } },
        { "shift and right button on an empty step accent it", place, {},
          { { Kind::press, 6, 0, 0, shift | right } }, { { 6, emptyStep (true) } } },
        { "alt-drag empties each step once and starts no velocity drag", place,
          { { 0, note (36) }, { 1, note (37) }, { 2, note (38) }, { 3, note (39) } },
          { { Kind::press, 1, 3, 0, alt }, { Kind::drag, 1, 3, 10, alt }, { Kind::drag, 2, 3, 0, alt },
            { Kind::drag, 2.3f, 3, 0, alt }, { Kind::drag, 3, 3, 0, alt } },
          { { 1, emptyStep() }, { 2, emptyStep() }, { 3, emptyStep() } } },
        { "tie mode on an empty step places", tieMode, {}, { { Kind::press, 0, 12 } }, { { 0, note (36) } } },
        { "tie mode on a placed note toggles its tie", tieMode, { { 5, note (40) } }, { { Kind::press, 5, 12 } },
          { { 5, note (40, 0.72f, true) } } },
        { "accent mode on an empty step accents it", accentMode, {}, { { Kind::press, 5, 12 } },
          { { 5, emptyStep (true) } } },
        { "shift in accent mode ties a placed note", accentMode, { { 5, note (40) } },
          { { Kind::press, 5, 12, 0, shift } }, { { 5, note (40, 0.72f, true) } } },
        { "erase mode on a placed note empties it", eraseMode, { { 7, note (40, 0.9f, true, true) } },
          { { Kind::press, 7, 1 } }, { { 7, emptyStep() } } },
        { "erase mode on an empty step writes it empty", eraseMode, {}, { { Kind::press, 7, 1 } },
          { { 7, emptyStep() } } },
        { "an accent toggled on a placed note still allows a velocity drag", place, { { 8, note (40) } },
          { { Kind::press, 8, 3, 0, right }, { Kind::drag, 8, 3, 8, right } },
          { { 8, note (40, 0.72f, false, true) }, { 8, note (40, 0.72f + 8.0f * kVelocityPerPixel, false, true) } } },
        { "a press in the names column edits nothing", place, {}, { { Kind::press, -6, 3 } }, {} },
        { "a press left of the grid edits nothing", place, {}, { { Kind::press, -0.6f, 3 } }, {} },
        { "a press right of the grid edits nothing", place, {}, { { Kind::press, 15.6f, 3 } }, {} },
    };

    // Each case starts from a cleared grid in its own mode with its preset steps, so no case leaks
    // into the next.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        grid.clear();
        grid.setEditMode (c.mode);
        preset (c.before);

        for (const auto& action : c.gesture)
        {
            // cellPoint takes fractional steps, so 3.3 and 4.2 stay inside columns 3 and 4.
            // Entering a new column while dragging from a placed note writes that column once,
            // with the note of the row under the pointer at 0.72. Moving within a column writes
            // nothing unless the vertical move passes the velocity threshold.
            const auto point = cellPoint (action.step, action.row, action.rise);
            // A right-button flag stands for the pressed button; otherwise the left button is
            // added. Every event therefore carries exactly one button, plus any shift or alt
            // flags.
            const auto buttons = (action.flags & juce::ModifierKeys::rightButtonModifier) != 0
                                     ? action.flags
                                     : action.flags | juce::ModifierKeys::leftButtonModifier;
            const auto event = mouseAt (grid, point, juce::ModifierKeys (buttons));
            // Each case's first action is its only press; the drags that follow continue that
            // gesture.
            if (action.kind == Kind::press)
                grid.mouseDown (event);
            else
                grid.mouseDrag (event);
        }

        expectCalls (c.expected);

        // What the grid holds afterwards is what it last reported for each step.
        std::map<int, Step> lastReported;
        // The map keeps the last report for each index, since later calls for the same step
        // overwrite earlier ones.
        for (const auto& [index, step] : c.expected)
            lastReported[index] = step;
        for (const auto& [index, step] : lastReported)
            expectStep (grid.getStep (index), step);
    }
}

TEST_F (StepPhraseGridTest, WrittenStepsKeepTheirNotesInTheRowsAndVelocityInRange)
{
    struct Case
    {
        Step written;
        Step stored;
    };
    // Notes clamp to rows 36..48, so 10 stores 36 and 100 stores 48. A negative note becomes -1,
    // an empty step that keeps its tie and velocity. Velocity clamps into 0.05..1.
    const Case cases[] = {
        { note (40, 0.5f), note (40, 0.5f) },        { note (10), note (36) },
        { note (100), note (48) },                   { note (-5, 0.4f, true), { -1, true, false, 0.4f } },
        { note (40, 0.0f), note (40, 0.05f) },       { note (40, 2.0f), note (40, 1.0f) },
        { note (40, -1.0f, false, true), note (40, 0.05f, false, true) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (describe (c.written));
        calls.clear();
        grid.setStep (3, c.written);
        expectStep (grid.getStep (3), c.stored);
        // Each write reports the clamped step, not the one passed in.
        expectCalls ({ { 3, c.stored } });
    }

    // A velocity that is not finite leaves the step as it was.
    calls.clear();
    for (auto v : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        grid.setStep (3, note (44, v));
    expectCalls ({});
    // Step 3 still holds the last case above: note 40 at velocity 0.05 with an accent.
    expectStep (grid.getStep (3), note (40, 0.05f, false, true));

    // A narrower range clamps notes as they are written, never the stored ones.
    grid.setNoteRange (40, 5);
    expectStep (grid.getStep (3), note (40, 0.05f, false, true));
    grid.setStep (4, note (36));
    // With the range 40..44, note 36 written now is raised to 40.
    expectStep (grid.getStep (4), note (40));
}

TEST_F (StepPhraseGridTest, IndicesOutsideTheStepCountReadEmptyAndWriteNothing)
{
    // Indices just past the 16 shown steps, past any step count, and the int minimum all read as
    // empty and reach no hook.
    for (auto index : { -1, 16, 31, 32, 1000, std::numeric_limits<int>::min() })
    {
        SCOPED_TRACE (index);
        grid.setStep (index, note (40));
        expectStep (grid.getStep (index), emptyStep());
    }
    expectCalls ({});

    // Steps beyond the count are kept while hidden.
    grid.setStepCount (32);
    grid.setStep (20, note (45, 0.3f, false, true));
    // Shrinking to 16 hides step 20 from getStep but does not erase it.
    grid.setStepCount (16);
    expectStep (grid.getStep (20), emptyStep());
    grid.setStepCount (32);
    expectStep (grid.getStep (20), note (45, 0.3f, false, true));
}

TEST_F (StepPhraseGridTest, SettersClampCountsRangesAndTiming)
{
    struct CountCase
    {
        int count, expected;
    };
    // Counts clamp into 1..32.
    for (const auto& c : { CountCase { 40, 32 }, CountCase { 0, 1 }, CountCase { -3, 1 }, CountCase { 12, 12 } })
    {
        grid.setStepCount (c.count);
        EXPECT_EQ (grid.getStepCount(), c.expected) << c.count;
    }

    struct RangeCase
    {
        int base, rows, expectedBase, expectedRows;
    };
    // The base clamps into 0..127 and the rows into 1..36. The rows are also cut so the top note
    // stays within 127: base 120 keeps 127 - 120 + 1 = 8 rows, and base 300 becomes 127 with a
    // single row.
    const RangeCase ranges[] = { { 120, 20, 120, 8 }, { -4, 0, 0, 1 }, { 0, 50, 0, 36 },
                                 { 100, -1, 100, 1 }, { 127, 5, 127, 1 }, { 300, 3, 127, 1 } };
    for (const auto& c : ranges)
    {
        grid.setNoteRange (c.base, c.rows);
        EXPECT_EQ (grid.getBaseNote(), c.expectedBase) << c.base << ", " << c.rows;
        EXPECT_EQ (grid.getRowCount(), c.expectedRows) << c.base << ", " << c.rows;
    }

    grid.setStepsPerBeat (0);
    grid.setBeatsPerBar (-2);
    EXPECT_EQ (grid.getStepsPerBeat(), 1);
    EXPECT_EQ (grid.getBeatsPerBar(), 1);
    grid.setStepsPerBeat (3);
    grid.setBeatsPerBar (7);
    EXPECT_EQ (grid.getStepsPerBeat(), 3);
    EXPECT_EQ (grid.getBeatsPerBar(), 7);

    // The root wraps modulo 12, so -1 becomes 11 and 13 becomes 1. A mask with bits above the low
    // 12 reads back as 4095.
    grid.setScale (-1, 2741);
    EXPECT_EQ (grid.getScaleRoot(), 11);
    EXPECT_EQ (grid.getScaleMask(), 2741);
    grid.setScale (13, 0xFFFFF);
    EXPECT_EQ (grid.getScaleRoot(), 1);
    EXPECT_EQ (grid.getScaleMask(), 4095);
}

TEST_F (StepPhraseGridTest, PlayheadStaysInsideTheStepsAndClearEmptiesEverythingQuietly)
{
    grid.setStepCount (32);
    struct Case
    {
        int index, expected;
    };
    // The playhead clamps from above to the last step, 31 here. Any negative index becomes -1, the
    // value it starts with.
    for (const auto& c : { Case { 20, 20 }, Case { 99, 31 }, Case { -7, -1 }, Case { 0, 0 } })
    {
        grid.setPlayheadStep (c.index);
        EXPECT_EQ (grid.getPlayheadStep(), c.expected) << c.index;
    }

    grid.setPlayheadStep (20);
    // Cutting the count below the playhead resets it to -1 rather than clamping it to 15.
    grid.setStepCount (16);
    EXPECT_EQ (grid.getPlayheadStep(), -1);

    grid.setPlayheadStep (15);
    grid.setStep (0, note (40));
    grid.setStep (15, note (44, 0.2f, true, true));
    calls.clear();
    // clear empties the steps and the playhead without calling the hook, unlike setStep.
    grid.clear();
    EXPECT_EQ (grid.getPlayheadStep(), -1);
    expectStep (grid.getStep (0), emptyStep());
    expectStep (grid.getStep (15), emptyStep());
    expectCalls ({});
}

TEST_F (StepPhraseGridTest, EditModeSetsTheCursorAndIgnoresUnknownModes)
{
    grid.setEditMode (StepPhraseGrid::eraseSteps);
    EXPECT_EQ (grid.getEditMode(), StepPhraseGrid::eraseSteps);
    EXPECT_TRUE (grid.getMouseCursor() == juce::MouseCursor::CrosshairCursor);

    // An out-of-range value of 7 leaves eraseSteps in place.
    grid.setEditMode (static_cast<StepPhraseGrid::EditMode> (7));
    EXPECT_EQ (grid.getEditMode(), StepPhraseGrid::eraseSteps);

    grid.setEditMode (StepPhraseGrid::toggleTies);
    EXPECT_EQ (grid.getEditMode(), StepPhraseGrid::toggleTies);
    // Tie mode shows the same pointing hand as the default place mode.
    EXPECT_TRUE (grid.getMouseCursor() == juce::MouseCursor::PointingHandCursor);
}

//==============================================================================
TEST_F (StepPhraseGridTest, NotesPaintAsBarsOverTheirTiedRun)
{
    // Installs the default theme, so the token colours below are the ones painted.
    dovrel::Theme::setCurrent (dovrel::Theme::makeDefault());
    const auto& theme = dovrel::Theme::current();
    const auto primary = theme.colour (ColourToken::accentPrimary);

    // Quiet notes keep the bars below the 14 px a label needs, so their middles are plain bar.
    grid.setStep (4, note (40, 0.2f));
    // Steps 4 and 5 form one tied run in row 8 (note 40). Step 7 stands alone after an empty step
    // 6, and step 9 carries an accent.
    grid.setStep (5, note (40, 0.2f, true));
    grid.setStep (7, note (40, 0.2f));
    grid.setStep (9, note (40, 0.2f, false, true));
    const auto image = widgettest::paintToImage (grid);
    const auto layout = grid.computeLayout();
    // Row 8 holds note 40, so its centre lies 8.5 cells below the grid top.
    const auto rowCentre = (int) (layout.grid.getY() + 8.5f * layout.cellSize);
    // Turns a fractional step position into an image x; 5.0 is the line between steps 4 and 5.
    const auto columnX = [&] (float position) { return (int) (layout.grid.getX() + position * layout.cellSize); };

    EXPECT_TRUE (widgettest::coloursClose (image.getPixelAt (columnX (4.5f), rowCentre), primary));
    EXPECT_TRUE (widgettest::coloursClose (image.getPixelAt (columnX (5.0f), rowCentre), primary))
        << "the tied run joins steps 4 and 5 across the column line";
    EXPECT_FALSE (widgettest::coloursClose (image.getPixelAt (columnX (7.0f), rowCentre), primary))
        << "untied neighbours keep a gap";
    // Three pixels right of step 9's left edge lies inside the accent colour.
    EXPECT_TRUE (widgettest::coloursClose (image.getPixelAt (columnX (9.0f) + 3, rowCentre),
                                            theme.colour (ColourToken::accentLive)))
        << "the accent strip";
}

TEST_F (StepPhraseGridTest, PaintEachStateIntoImages)
{
    dovrel::Theme::setCurrent (dovrel::Theme::makeDefault());

    widgettest::paintAndSave (grid, "StepPhraseGrid_empty");

    grid.setScale (0, 0xAB5);
    grid.setStep (0, note (36));
    grid.setStep (1, note (36, 0.72f, true));
    grid.setStep (2, note (36, 0.72f, true));
    grid.setStep (4, note (43, 1.0f, false, true));
    grid.setStep (5, note (45, 0.3f));
    grid.setStep (6, note (47, 0.72f, true));
    grid.setStep (8, note (48, 0.05f));
    grid.setStep (9, note (40, 0.9f, false, true));
    grid.setStep (10, note (41, 0.9f, true));
    grid.setStep (12, emptyStep (true));
    grid.setStep (13, note (38));
    grid.setPlayheadStep (5);
    // Hovers step 13 on row 5 while the playhead sits on step 5.
    grid.mouseMove (mouseAt (grid, cellPoint (13, 5), {}));
    widgettest::paintAndSave (grid, "StepPhraseGrid_phraseScalePlayheadHover");

    grid.setEditMode (StepPhraseGrid::eraseSteps);
    widgettest::paintAndSave (grid, "StepPhraseGrid_eraseHover");

    // mouseExit clears the hover before the 32-step layout is painted with three steps per beat
    // and two beats per bar.
    grid.mouseExit (mouseAt (grid, { 0.0f, 0.0f }, {}));
    grid.setShowRuler (false);
    grid.setStepCount (32);
    grid.setStepsPerBeat (3);
    grid.setBeatsPerBar (2);
    widgettest::paintAndSave (grid, "StepPhraseGrid_32StepsNoRulerThreeFour");

    grid.setShowRuler (true);
    // 36 rows from note 24 in a smaller 600 x 300 area.
    grid.setNoteRange (24, 36);
    grid.setSize (600, 300);
    widgettest::paintAndSave (grid, "StepPhraseGrid_36RowsSmall");

    // At 15 px tall the 20 px ruler leaves no height for rows, so this image shows the grid with
    // no usable area.
    grid.setSize (40, 15);
    widgettest::paintAndSave (grid, "StepPhraseGrid_noArea");
}

} // namespace
