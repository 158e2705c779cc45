/*
 * Tests the matrix operations behind knob modulation: assigning a source to a knob's destination
 * by drop, by knob menu or by source chip menu. It also covers removing and clearing routes,
 * describing a route in the menu header, and writing choice parameters. A HostRecorder started
 * after setup captures each host write and gesture. Rows compare the exact writes and check that
 * every write sits inside a balanced gesture. Assignment reuses the first slot already aimed at
 * the destination; otherwise it takes the first free slot, and with neither it writes nothing.
 */
#include "MatrixTestSupport.h"

#include "editor/matrix/KnobRegistry.h"
#include "editor/matrix/KnobWiring.h"
#include "editor/matrix/SourceChip.h"

using namespace kestrix::ui::matrix;
using matrixtest::Slot;

namespace
{
constexpr int cutoff = 1;

// What a source chip hands to a knob, by knob source index.
const juce::StringArray dropDescriptions { "", "velocity", "key", "modwheel", "aftertouch", "lfo1", "dcw1Env", "dcw2Env" };

// Every slot has a source and none targets destination 1, so an assign to cutoff finds no slot to
// reuse and no free one.
const std::vector<Slot> allEightInUse {
    { 5, 2, 0.5f },
    { 1, 3, 0.5f },
    { 2, 4, 0.5f },
    { 3, 5, 0.5f },
    { 4, 8, 0.5f },
    { 6, 9, 0.5f },
    { 7, 14, 0.5f },
    { 9, 15, 0.5f },
};

class MatrixOperationsTest : public ::testing::Test
{
protected:
    void wireCutoffKnob()
    {
        // A fresh knob on each call, so each row's knob is wired after that row's slots are set.
        knob = matrixtest::makeKnob (processor, "filterCutoff");
        wireKnob (*knob, processor, "filterCutoff", cutoff);
    }

    // Started after setup, so the writes made by setSlots are not among the recorded events.
    void startRecording() { recorder = std::make_unique<matrixtest::HostRecorder> (processor); }

    KestrixAudioProcessor processor;
    std::unique_ptr<dovrel::widgets::Knob> knob;
    std::unique_ptr<matrixtest::HostRecorder> recorder;
};
} // namespace

TEST_F (MatrixOperationsTest, AssignByDropAndByMenuOverSlotLayouts)
{
    struct Row
    {
        const char* name;
        std::vector<Slot> before;
        int source;
        std::vector<std::string> expectedWrites;
        bool expectedModulated;
    };
    // A free slot gets source, destination and amount 0.35. A reused slot keeps its destination
    // and gets only the source, plus 0.35 when its amount counts as none. Amounts 0.0 and 0.0005
    // count as none; -0.5 and 0.2 stay.
    const Row rows[] = {
        { "slots 1 and 2 in use, slot 3 free, no route into cutoff",
          { { 5, 2, 0.5f }, { 1, 3, 0.5f } },
          5,
          { "mod3Source = 5", "mod3Dest = 1", "mod3Amount = 0.35" },
          true },
        { "cutoff already in slot 6 with -0.5 although slots 1 to 5 are free: source only",
          { {}, {}, {}, {}, {}, { 5, 1, -0.5f } },
          1,
          { "mod6Source = 1" },
          true },
        { "slot 4 kept cutoff after a removal: reused, amount 0.35",
          { {}, {}, {}, { 0, 1, 0.0f } },
          2,
          { "mod4Source = 2", "mod4Amount = 0.35" },
          true },
        { "an amount that counts as none becomes 0.35",
          { { 3, 1, 0.0005f } },
          4,
          { "mod1Source = 4", "mod1Amount = 0.35" },
          true },
        { "the first slot with the destination wins; later ones are not looked at",
          { { 5, 2, 0.5f }, { 1, 1, 0.2f }, { 2, 1, 0.6f } },
          7,
          { "mod2Source = 7" },
          true },
        { "all eight in use and none into cutoff: nothing written",
          allEightInUse,
          5,
          {},
          false },
    };

    for (const bool byMenu : { false, true })
    {
        for (const auto& row : rows)
        {
            SCOPED_TRACE (std::string (byMenu ? "menu: " : "drop: ") + row.name);
            matrixtest::setSlots (processor, row.before);
            wireCutoffKnob();
            startRecording();

            if (byMenu)
            {
                // Source items begin at firstSourceItem for source 1, so source 5 is
                // firstSourceItem + 4, shown as 105 in the menu model test.
                knob->handleMenuResult (dovrel::widgets::Knob::firstSourceItem + row.source - 1);
                refreshKnobModulation (processor, {}); // the next tick settles what the menu showed
            }
            else
            {
                // A drop passes the source's text as the description; the other fields are left
                // empty.
                knob->itemDropped ({ juce::var (dropDescriptions[row.source]), nullptr, {} });
            }

            EXPECT_EQ (recorder->writes(), row.expectedWrites);
            EXPECT_TRUE (recorder->gesturesBalanced());
            EXPECT_TRUE (recorder->everyWriteInAGesture());
            EXPECT_EQ (knob->isModulated(), row.expectedModulated);
        }
    }
}

TEST_F (MatrixOperationsTest, AFailedMenuAssignShowsUnmodulatedAgainAtTheNextTick)
{
    matrixtest::setSlots (processor, allEightInUse);
    wireCutoffKnob();
    // This picks the item for source 5. With all eight slots busy and none on cutoff, the knob
    // must read unmodulated once the tick has run.
    knob->handleMenuResult (dovrel::widgets::Knob::firstSourceItem + 4);
    refreshKnobModulation (processor, {});
    EXPECT_FALSE (knob->isModulated());
}

TEST_F (MatrixOperationsTest, RemovalKeepsTheSlotForTheNextAssign)
{
    matrixtest::setSlots (processor, { {}, { 5, cutoff, 0.6f } });
    wireCutoffKnob();
    EXPECT_TRUE (knob->isModulated());

    startRecording();
    knob->handleMenuResult (dovrel::widgets::Knob::removeModulationItem);
    // Removal zeroes source and amount but keeps destination 1, so the slot reads "0>1 0.00".
    EXPECT_EQ (recorder->writes(), (std::vector<std::string> { "mod2Source = 0", "mod2Amount = 0.00" }));
    EXPECT_FALSE (knob->isModulated());
    EXPECT_EQ (matrixtest::describeSlot (matrixtest::readSlot (processor, 2)), "0>1 0.00");

    recorder->events.clear();
    // Reusing the slot writes only the source and the 0.35 amount, since the destination survived
    // the removal.
    knob->itemDropped ({ juce::var ("velocity"), nullptr, {} });
    EXPECT_EQ (recorder->writes(), (std::vector<std::string> { "mod2Source = 1", "mod2Amount = 0.35" }))
        << "slot 1 is free, but slot 2 still has the destination";
    EXPECT_TRUE (knob->isModulated());
    EXPECT_TRUE (recorder->gesturesBalanced());
    EXPECT_TRUE (recorder->everyWriteInAGesture());
}

TEST_F (MatrixOperationsTest, ClearRemovesEveryRouteIntoTheDestination)
{
    matrixtest::setSlots (processor, { { 3, 2, 0.5f }, { 5, cutoff, 0.6f }, {}, {}, { 1, cutoff, -0.3f } });
    wireCutoffKnob();
    startRecording();

    // Slots 2 and 5 both route into cutoff and are cleared the same way. Slot 1's route into
    // destination 2 stays.
    clearModulationRoutes (processor, cutoff);

    EXPECT_EQ (recorder->writes(), (std::vector<std::string> { "mod2Source = 0", "mod2Amount = 0.00", "mod5Source = 0", "mod5Amount = 0.00" }));
    EXPECT_TRUE (recorder->gesturesBalanced());
    EXPECT_TRUE (recorder->everyWriteInAGesture());
    EXPECT_EQ (matrixtest::describeSlots (processor),
               (std::vector<std::string> { "3>2 0.50", "0>1 0.00", "0>0 0.00", "0>0 0.00", "0>1 0.00", "0>0 0.00", "0>0 0.00", "0>0 0.00" }));
    // With no source left in any cutoff slot, no route is found and 0 comes back.
    EXPECT_EQ (findRouteForDestination (processor, cutoff), 0);
}

TEST_F (MatrixOperationsTest, DescriptionHeadsTheKnobMenu)
{
    // The separator text is built once from these UTF-8 bytes and shared by all rows.
    const auto dot = juce::String::fromUTF8 ("\xc2\xb7").toStdString();
    struct Row
    {
        const char* name;
        std::vector<Slot> slots;
        std::string expected;
    };
    // The percent is the amount times 100, rounded and signed, so -0.004 gives +0 and 0.996 gives
    // +100. Slots with source 8, or with no source, are passed over for the next slot on the
    // destination.
    const Row rows[] = {
        { "positive", { { 5, cutoff, 0.35f } }, "Modulating: LFO 1 " + dot + " +35 %" },
        { "negative", { { 2, cutoff, -0.2f } }, "Modulating: Key " + dot + " -20 %" },
        { "zero", { { 1, cutoff, 0.0f } }, "Modulating: Velocity " + dot + " +0 %" },
        { "negative rounding to zero", { { 4, cutoff, -0.004f } }, "Modulating: Aftertouch " + dot + " +0 %" },
        { "rounding up", { { 7, cutoff, 0.996f } }, "Modulating: DCW env osc 2 " + dot + " +100 %" },
        { "filter envelope gives no header", { { 8, cutoff, 0.5f } }, "" },
        { "a filter-envelope slot is passed over", { { 8, cutoff, 0.5f }, { 3, cutoff, -0.5f } }, "Modulating: Mod wheel " + dot + " -50 %" },
        { "a slot without a source is passed over", { { 0, cutoff, 0.5f }, { 6, cutoff, 1.0f } }, "Modulating: DCW env osc 1 " + dot + " +100 %" },
        { "other destinations only", { { 5, 2, 0.5f } }, "" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        matrixtest::setSlots (processor, row.slots);
        wireCutoffKnob();
        EXPECT_EQ (describeModulation (processor, cutoff).toStdString(), row.expected);

        const auto menu = matrixtest::menuRows (knob->buildContextMenu());
        const auto hasHeader = !menu.empty() && menu.front().rfind ("header: ", 0) == 0;
        EXPECT_EQ (hasHeader, !row.expected.empty());
        // Remove modulation (item 8) is offered exactly when there is a description to head the
        // menu.
        EXPECT_EQ (std::count (menu.begin(), menu.end(), "8 Remove modulation"), row.expected.empty() ? 0 : 1);
    }
}

TEST_F (MatrixOperationsTest, WiredKnobMenuModel)
{
    matrixtest::setSlots (processor, { { 5, cutoff, 0.35f } });
    wireCutoffKnob();

    const auto dot = juce::String::fromUTF8 ("\xc2\xb7").toStdString();
    // Source items 101 to 107 stand for sources 1 to 7. Ids 1 and 6 do not appear in this menu.
    EXPECT_EQ (matrixtest::menuRows (knob->buildContextMenu()),
               (std::vector<std::string> { "header: Modulating: LFO 1 " + dot + " +35 %",
                                           "Modulate from >",
                                           "  101 Velocity",
                                           "  102 Key",
                                           "  103 Mod wheel",
                                           "  104 Aftertouch",
                                           "  105 LFO 1",
                                           "  106 DCW env osc 1",
                                           "  107 DCW env osc 2",
                                           "8 Remove modulation",
                                           "separator",
                                           "2 MIDI learn",
                                           "3 Reset to default",
                                           "4 Copy value",
                                           "5 Paste value",
                                           "separator",
                                           "7 Reveal in matrix" }));
}

TEST_F (MatrixOperationsTest, SetChoiceIndexWritesOnlyChoicesInOneGesture)
{
    struct Row
    {
        const char* id;
        int index;
        std::vector<std::string> expected;
    };
    // The index is clamped to the choice range, so for matrix1Curve 7 writes 1 and -3 writes 0.
    // The non-choice filterCutoff and an unknown id record nothing.
    const Row rows[] = {
        { "matrix1Curve", 1, { "matrix1Curve begin", "matrix1Curve = 1", "matrix1Curve end" } },
        { "matrix1Curve", 7, { "matrix1Curve begin", "matrix1Curve = 1", "matrix1Curve end" } },
        { "matrix1Curve", -3, { "matrix1Curve begin", "matrix1Curve = 0", "matrix1Curve end" } },
        { "mod4Dest", 34, { "mod4Dest begin", "mod4Dest = 34", "mod4Dest end" } },
        { "filterCutoff", 1, {} },
        { "noSuchParameter", 1, {} },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::string (row.id) + " <- " + std::to_string (row.index));
        matrixtest::setPlain (processor, "matrix1Curve", 0.0f);
        // For the negative row the curve starts at 1, so the clamped write of 0 differs from the
        // current value. Every other row starts at 0.
        matrixtest::setPlain (processor, "matrix1Curve", row.index < 0 ? 1.0f : 0.0f);
        startRecording();
        setChoiceIndex (processor, row.id, row.index);
        EXPECT_EQ (recorder->events, row.expected);
    }
}

TEST_F (MatrixOperationsTest, MissingAmountParameterReadsZero)
{
    // Slot numbers run from 1 to 8, so 0 and 9 give no parameter, and a missing parameter reads as
    // 0.
    EXPECT_EQ (modulationAmountParameter (processor, 0), nullptr);
    EXPECT_EQ (modulationAmountParameter (processor, 9), nullptr);
    EXPECT_NE (modulationAmountParameter (processor, 8), nullptr);
    EXPECT_EQ (amountValue (nullptr), 0.0f);
}

TEST_F (MatrixOperationsTest, FirstRouteIsTheLowestSlotWithASource)
{
    // Slot 1 targets cutoff without a source, so the lowest cutoff route is slot 3. Slot 4 is
    // never reached.
    matrixtest::setSlots (processor, { { 0, cutoff, 0.5f }, { 5, 2, 0.5f }, { 2, cutoff, 0.1f }, { 3, cutoff, 0.1f } });
    EXPECT_EQ (findRouteForDestination (processor, cutoff), 3);
    EXPECT_EQ (findRouteForDestination (processor, 2), 2);
    EXPECT_EQ (findRouteForDestination (processor, 14), 0);
    // Destination 0 finds nothing even though the emptied slots 5 to 8 carry destination 0,
    // because none of them has a source.
    EXPECT_EQ (findRouteForDestination (processor, 0), 0);
}

TEST_F (MatrixOperationsTest, OutOfRangeIndicesWriteNothing)
{
    matrixtest::setSlots (processor, {});
    startRecording();
    // Sources 0 and 13 and destinations 0 and 35 are all rejected before any write reaches the
    // recorder.
    EXPECT_FALSE (assignModulationSource (processor, 0, cutoff));
    EXPECT_FALSE (assignModulationSource (processor, 13, cutoff));
    EXPECT_FALSE (assignModulationSource (processor, 5, 0));
    EXPECT_FALSE (assignModulationSource (processor, 5, 35));
    EXPECT_TRUE (recorder->events.empty());
}

TEST_F (MatrixOperationsTest, DropsAssignsAndRemovalsShowOnEveryKnobOfTheDestinationAtOnce)
{
    constexpr int morph = 23;
    matrixtest::setSlots (processor, {});
    auto first = matrixtest::makeKnob (processor, "pdMorphAmount");
    auto second = matrixtest::makeKnob (processor, "pdMorphAmount");
    auto other = matrixtest::makeKnob (processor, "drive");
    wireKnob (*first, processor, "pdMorphAmount", morph);
    wireKnob (*second, processor, "pdMorphAmount", morph);
    wireKnob (*other, processor, "drive", 2);

    // No tick follows, so both knobs on destination 23 must show the route at once, while the
    // drive knob on destination 2 stays unmodulated.
    first->itemDropped ({ juce::var ("lfo1"), nullptr, {} });
    EXPECT_TRUE (first->isModulated());
    EXPECT_TRUE (second->isModulated()) << "the other card's knob on the same destination";
    EXPECT_FALSE (other->isModulated());
    // The dropped route carries the default amount 0.35 in the slot found for destination 23.
    EXPECT_FLOAT_EQ (amountValue (modulationAmountParameter (processor, findRouteForDestination (processor, morph))), 0.35f);

    // Removing through the second knob has to clear the first knob's flag as well.
    second->handleMenuResult (dovrel::widgets::Knob::removeModulationItem);
    EXPECT_FALSE (first->isModulated());
    EXPECT_FALSE (second->isModulated());

    kestrix::ui::widgets::SourceChip chip ("velocity", "VEL");
    // The chip is given this processor's tree, so its assign callback writes into this processor's
    // slots.
    chip.setParameterTree (&processor.parameters);
    kestrix::ui::widgets::SourceChip::assignMenuCallback (chip) (115); // "PD morph"
    EXPECT_TRUE (first->isModulated());
    EXPECT_TRUE (second->isModulated());
}
