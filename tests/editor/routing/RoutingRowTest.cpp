/*
 * Tests RoutingRow, one matrix row bound to a slot's mod<n>Source, mod<n>Dest and mod<n>Amount
 * parameters in the fixture's tree. makeRow builds a row whose hover callback appends to hovered,
 * and presetWithSlot builds preset XML for one slot. The tests drive the source menu callback, the
 * clear button, amount drags and the hover relay, and use HostRecorder's begin, write and end
 * events to check gestures. Preset loads and writes from other threads reach the row through
 * posted refreshes, so each check runs the message loop first.
 */
#include "editor/matrix/RoutingRow.h"
#include "editor/fx/FxTestSupport.h"
#include "editor/matrix/MatrixTestSupport.h"

#include <thread>

using kestrix::ui::widgets::RoutingRow;
using matrixtest::Slot;

namespace
{
// Values are written as plain numbers in strings. For example, presetWithSlot (3, 2, 1, -0.5f)
// yields mod3Source 2, mod3Dest 1 and mod3Amount -0.5.
std::unique_ptr<juce::XmlElement> presetWithSlot (int slot, int source, int destination, float amount)
{
    auto xml = std::make_unique<juce::XmlElement> ("PARAMS");
    const auto n = juce::String (slot);
    for (const auto& [id, value] : { std::pair { "mod" + n + "Source", juce::String (source) },
                                     std::pair { "mod" + n + "Dest", juce::String (destination) },
                                     std::pair { "mod" + n + "Amount", juce::String (amount) } })
    {
        auto* entry = xml->createNewChildElement ("PARAM");
        entry->setAttribute ("id", id);
        entry->setAttribute ("value", value);
    }
    return xml;
}

class RoutingRowTest : public fxtest::FxFixture
{
protected:
    std::unique_ptr<RoutingRow> makeRow (int slot)
    {
        auto row = std::make_unique<RoutingRow> (tree, slot);
        row->onHover = [this] (int destination)
        { hovered.push_back (destination); };
        return row;
    }

    // The source parameter has 13 choices, 0 to 12, so its normalised value is source / 12. For
    // example, LFO 1 (source 5) gives 5 / 12.
    float normalisedSource (int slot) { return tree.getParameter ("mod" + juce::String (slot) + "Source")->getValue(); }

    std::vector<int> hovered;
};
} // namespace

TEST_F (RoutingRowTest, SourceMenuListsTheThirteenSourcesFromIdOneWithTheCurrentTicked)
{
    matrixtest::setSlots (processor, { {}, {}, { 5, 1, 0.5f } });
    auto row = makeRow (3);
    const auto menu = row->buildSourceMenu();

    // Menu ids are the source index plus one, which leaves id 0 for a dismissed menu. Each entry
    // reads as id then label, so "6 LFO 1" is source 5.
    EXPECT_EQ (matrixtest::menuRows (menu),
               (std::vector<std::string> { "1 OFF", "2 VEL", "3 KEY", "4 MWHL", "5 AT", "6 LFO 1", "7 DCW 1", "8 DCW 2", "9 FENV",
                                           "10 AENV", "11 NRND", "12 SRND", "13 BEAT" }));
    std::vector<std::string> ticked;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().isTicked)
            ticked.push_back (it.getItem().text.toStdString());
    // Only the slot's current source, 5, is ticked.
    EXPECT_EQ (ticked, (std::vector<std::string> { "LFO 1" }));

    matrixtest::setSlots (processor, {});
    EXPECT_EQ (matrixtest::menuRows (makeRow (1)->buildSourceMenu()).front(), "1 OFF");
}

TEST_F (RoutingRowTest, SourceMenuResultsWriteTheChosenSourceInOneGestureAndADismissedMenuNothing)
{
    struct Row
    {
        const char* what;
        int startSource;
        int result;
        std::vector<std::string> events;
        int source;
    };
    // Fields are the starting source, the menu result, the expected recorder events and the final
    // source. Result 6 writes source 5 and result 13 writes 12. Result 0 (dismissed), 14 and -1
    // write nothing and leave source 3.
    const Row rows[] {
        { "dismissed", 3, 0, {}, 3 },
        { "OFF", 3, 1, { "mod2Source begin", "mod2Source = 0", "mod2Source end" }, 0 },
        { "LFO 1", 0, 6, { "mod2Source begin", "mod2Source = 5", "mod2Source end" }, 5 },
        { "BEAT", 0, 13, { "mod2Source begin", "mod2Source = 12", "mod2Source end" }, 12 },
        { "an id past the list", 3, 14, {}, 3 },
        { "a negative id", 3, -1, {}, 3 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        matrixtest::setSlots (processor, { {}, { row.startSource, 1, 0.25f } });
        auto routingRow = makeRow (2);
        matrixtest::HostRecorder recorder (processor);

        // The callback a shown menu would receive is called directly with the result id.
        RoutingRow::sourceMenuCallback (*routingRow) (row.result);

        EXPECT_EQ (recorder.events, row.events);
        EXPECT_EQ (matrixtest::readSlot (processor, 2).source, row.source);
        // The parameter also moves to source / 12. For example, BEAT (source 12) gives 1.0.
        EXPECT_NEAR (normalisedSource (2), (float) row.source / 12.0f, 1.0e-6f);
    }
}

TEST_F (RoutingRowTest, ChoosingLfoOneShowsTheBarWithTheStoredAmount)
{
    // With source 0 the chip reads OFF and is dimmed, and the bar is hidden even though the amount
    // is -0.4.
    matrixtest::setSlots (processor, { { 0, 1, -0.4f } });
    auto row = makeRow (1);
    EXPECT_EQ (row->getSourceChip().getLabel(), "OFF");
    EXPECT_TRUE (row->getSourceChip().isDimmed());
    EXPECT_FALSE (row->getAmountBar().isVisible());

    // Result 6 selects source 5, LFO 1.
    row->handleSourceMenuResult (6);
    matrixtest::runMessageLoop();

    EXPECT_EQ (row->getSourceChip().getSourceId(), "lfo1");
    EXPECT_EQ (row->getSourceChip().getLabel(), "LFO 1");
    EXPECT_FALSE (row->getSourceChip().isDimmed());
    EXPECT_FALSE (row->getSourceChip().isDraggable());
    EXPECT_TRUE (row->getAmountBar().isVisible());
    // Changing the source keeps the stored amount; it is not reset.
    EXPECT_FLOAT_EQ (row->getAmountBar().getValue(), -0.4f);
}

TEST_F (RoutingRowTest, AMenuResultArrivingAfterTheRowIsGoneDoesNothing)
{
    matrixtest::setSlots (processor, { { 3, 1, 0.25f } });
    auto row = makeRow (1);
    // The callback is taken while the row is alive and called after the row is destroyed. It must
    // neither write nor begin a gesture.
    auto callback = RoutingRow::sourceMenuCallback (*row);
    row.reset();
    matrixtest::HostRecorder recorder (processor);

    callback (6);

    EXPECT_TRUE (recorder.events.empty());
    EXPECT_EQ (matrixtest::readSlot (processor, 1).source, 3);
}

TEST_F (RoutingRowTest, ClearEmptiesSourceAmountAndDestinationEachInItsOwnGesture)
{
    matrixtest::setSlots (processor, { {}, {}, {}, { 5, 1, -0.6f } });
    auto row = makeRow (4);
    EXPECT_EQ (row->getClearButton().getTitle(), "Clear modulation slot");
    EXPECT_EQ (row->getClearButton().getTooltip(), "Clear modulation slot");
    EXPECT_EQ (row->getClearButton().getDescription(), "Remove the source, destination, and amount from this slot.");
    EXPECT_EQ (row->getClearButton().getButtonText(), juce::String::fromUTF8 ("\xe2\x9c\x95"));
    matrixtest::HostRecorder recorder (processor);

    // Each of the three parameters gets its own begin, write and end, in the order source, amount,
    // destination.
    row->getClearButton().triggerClick();
    matrixtest::runMessageLoop();

    EXPECT_EQ (recorder.events, (std::vector<std::string> { "mod4Source begin", "mod4Source = 0", "mod4Source end", "mod4Amount begin",
                                                            "mod4Amount = 0.00", "mod4Amount end", "mod4Dest begin", "mod4Dest = 0",
                                                            "mod4Dest end" }));
    // The text format is source>destination followed by the amount.
    EXPECT_EQ (matrixtest::describeSlot (matrixtest::readSlot (processor, 4)), "0>0 0.00");
    EXPECT_EQ (row->getSourceChip().getLabel(), "OFF");
    EXPECT_FALSE (row->getAmountBar().isVisible());
    // Id 1 is destination 0.
    EXPECT_EQ (row->getDestinationChoice().getSelectedId(), 1);
}

TEST_F (RoutingRowTest, AnAmountDragIsExactlyOneGestureEvenWhenTheRowGoesMidDrag)
{
    for (const auto destroyMidDrag : { false, true })
    {
        SCOPED_TRACE (destroyMidDrag ? "destroyed mid-drag" : "released");
        matrixtest::setSlots (processor, { { 1, 1, 0.0f } });
        auto row = makeRow (1);
        // At width 704 the bar draws 160 px wide, as the layout table below shows.
        row->setSize (704, 88);
        auto& bar = row->getAmountBar();
        ASSERT_TRUE (bar.isVisible());
        matrixtest::HostRecorder recorder (processor);

        // The press and two drags all stay inside the same gesture until release or destruction.
        bar.mouseDown (matrixtest::mouseAt (bar, { 120.0f, 22.0f }));
        bar.mouseDrag (matrixtest::mouseAt (bar, { 140.0f, 22.0f }));
        bar.mouseDrag (matrixtest::mouseAt (bar, { 160.0f, 22.0f }));
        EXPECT_TRUE (row->isAmountGestureOpen());

        // Destroying the row mid-drag must close the open gesture, so in both cases the last event
        // is "mod1Amount end".
        if (destroyMidDrag)
            row.reset();
        else
            bar.mouseUp (matrixtest::mouseAt (bar, { 160.0f, 22.0f }, juce::ModifierKeys()));

        EXPECT_EQ (recorder.events.front(), "mod1Amount begin");
        EXPECT_EQ (recorder.events.back(), "mod1Amount end");
        EXPECT_EQ (std::count (recorder.events.begin(), recorder.events.end(), "mod1Amount begin"), 1);
        EXPECT_TRUE (recorder.gesturesBalanced());
        EXPECT_TRUE (recorder.everyWriteInAGesture());
        EXPECT_EQ (recorder.writes().back(), "mod1Amount = 1.00") << "bar width 160: x = 160 is the right end";
    }
}

TEST_F (RoutingRowTest, HoverOnTheRowAndEveryChildReportsTheDestinationAndNothingWithoutOne)
{
    // Slot 1 has destination 1 and slot 2 has destination 0.
    matrixtest::setSlots (processor, { { 1, 1, 0.5f }, { 1, 0, 0.5f } });
    auto cutoff = makeRow (1);
    auto off = makeRow (2);

    for (auto* row : { cutoff.get(), off.get() })
    {
        hovered.clear();
        std::vector<juce::Component*> targets { row };
        for (auto* child : row->getChildren())
            targets.push_back (child);
        // The six targets are the row itself and its five children.
        ASSERT_EQ (targets.size(), 6u);

        for (auto* target : targets)
        {
            // Each target gets an enter and a move, so the row with a destination reports 2 × 6 =
            // 12 times.
            row->getHoverRelay().mouseEnter (matrixtest::mouseAt (*target, { 1.0f, 1.0f }));
            row->getHoverRelay().mouseMove (matrixtest::mouseAt (*target, { 2.0f, 2.0f }));
        }
        if (row == cutoff.get())
            EXPECT_EQ (hovered, std::vector<int> (2 * targets.size(), 1));
        else
            EXPECT_TRUE (hovered.empty()) << "a row without a destination reports nothing";
    }

    // The destination is read at the moment of hovering.
    hovered.clear();
    // The plain value changes without rebuilding the row, and the next hover reports 14.
    matrixtest::setPlain (processor, "mod2Dest", 14.0f);
    off->getHoverRelay().mouseMove (matrixtest::mouseAt (*off, { 2.0f, 2.0f }));
    EXPECT_EQ (hovered, std::vector<int> { 14 });
}

TEST_F (RoutingRowTest, FollowsPresetsAndChangesFromOtherThreadsThroughPostedRefreshes)
{
    matrixtest::setSlots (processor, {});
    auto row = makeRow (3);
    ASSERT_FALSE (row->getAmountBar().isVisible());

    // The preset gives slot 3 source 2 (KEY), destination 1 (id 2) and amount -0.5. The row
    // updates only once the posted refresh runs.
    ASSERT_TRUE (processor.applyPresetXml (*presetWithSlot (3, 2, 1, -0.5f)));
    matrixtest::runMessageLoop();
    EXPECT_EQ (row->getSourceChip().getLabel(), "KEY");
    EXPECT_TRUE (row->getAmountBar().isVisible());
    EXPECT_FLOAT_EQ (row->getAmountBar().getValue(), -0.5f);
    EXPECT_EQ (row->getDestinationChoice().getSelectedId(), 2);

    // Writes from another thread reach the row only after the message loop runs.
    std::thread automation ([this]
                            {
                                tree.getParameter ("mod3Source")->setValueNotifyingHost (0.0f);
                                // The amount spans -1 to 1, so normalised 0.9 is 0.9 × 2 - 1 = 0.8
                                // in plain units.
                                tree.getParameter ("mod3Amount")->setValueNotifyingHost (0.9f); });
    automation.join();
    matrixtest::runMessageLoop();
    EXPECT_EQ (row->getSourceChip().getLabel(), "OFF");
    EXPECT_TRUE (row->getSourceChip().isDimmed());
    // The bar is hidden while the source is OFF but still holds the new value, 0.8.
    EXPECT_FALSE (row->getAmountBar().isVisible());
    EXPECT_NEAR (row->getAmountBar().getValue(), 0.8f, 1.0e-5f);

    std::thread again ([this]
                       { tree.getParameter ("mod3Source")->setValueNotifyingHost (7.0f / 12.0f); });
    again.join();
    matrixtest::runMessageLoop();
    EXPECT_EQ (row->getSourceChip().getLabel(), "DCW 2");
    EXPECT_TRUE (row->getAmountBar().isVisible());
}

TEST_F (RoutingRowTest, ARowDestroyedBeforeItsPostedRefreshRunsIsLeftAlone)
{
    matrixtest::setSlots (processor, {});
    auto row = makeRow (5);
    // Refreshes are posted by the thread and by setPlain, then the row is destroyed before the
    // loop runs them.
    std::thread automation ([this]
                            {
                                tree.getParameter ("mod5Source")->setValueNotifyingHost (1.0f);
                                tree.getParameter ("mod5Amount")->setValueNotifyingHost (0.2f); });
    automation.join();
    matrixtest::setPlain (processor, "mod5Source", 4.0f);
    row.reset();

    matrixtest::runMessageLoop();
    SUCCEED() << "the posted refreshes found no row and did nothing";
}

TEST_F (RoutingRowTest, LaysOutAtItsOwnSizeTheSlideOutsWidthAndNarrowWidths)
{
    struct Row
    {
        int width;
        const char* chip;
        const char* destination;
        const char* bar;
        const char* curve;
        const char* clear;
        bool valueText;
        int barWidth;
    };
    // Each bound reads "x y w h". At 704, clear x = 704 - 16 - 44 = 644, curve x = 644 - 8 - 88 =
    // 548 and bar width = 548 - 8 - 328 = 212, of which 160 is bar because the value text is
    // shown. At 476, the curve would start at 408 - 88 = 320, so it starts at 328 and shrinks to
    // 80. The bar gets 0, and its reported bar width stays at 1.
    const Row rows[] {
        { 704, "68 16 96 56", "172 16 148 56", "328 22 212 44", "548 22 88 44", "644 22 44 44", true, 160 },
        { 620, "68 16 96 56", "172 16 148 56", "328 22 128 44", "464 22 88 44", "560 22 44 44", false, 128 },
        { 568, "68 16 96 56", "172 16 148 56", "328 22 76 44", "412 22 88 44", "508 22 44 44", false, 76 },
        { 476, "68 16 96 56", "172 16 148 56", "328 22 0 44", "328 22 80 44", "416 22 44 44", false, 1 },
        // The left columns come first: the clear button, LIN / EXP and the bar get what they leave.
        { 200, "68 16 96 56", "172 16 12 56", "184 22 0 44", "184 22 0 44", "184 22 0 44", false, 1 },
        { 40, "24 16 0 56", "24 16 0 56", "24 22 0 44", "24 22 0 44", "24 22 0 44", false, 1 },
        { 0, "16 16 0 56", "16 16 0 56", "16 22 0 44", "16 22 0 44", "16 22 0 44", false, 1 },
    };

    matrixtest::setSlots (processor, { { 1, 1, 0.5f } });
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.width);
        auto routingRow = makeRow (1);
        routingRow->setSize (row.width, 88);
        EXPECT_EQ (fxtest::text (routingRow->getSourceChip().getBounds()), row.chip);
        EXPECT_EQ (fxtest::text (routingRow->getDestinationChoice().getBounds()), row.destination);
        EXPECT_EQ (fxtest::text (routingRow->getAmountBar().getBounds()), row.bar);
        ASSERT_NE (routingRow->getCurveControl(), nullptr);
        EXPECT_EQ (fxtest::text (routingRow->getCurveControl()->getBounds()), row.curve);
        EXPECT_EQ (fxtest::text (routingRow->getClearButton().getBounds()), row.clear);
        EXPECT_EQ (routingRow->getAmountBar().getBarWidth(), row.barWidth);
        EXPECT_TRUE (fxtest::negativeSizes (*routingRow).empty());
    }

    // Heights below the 56 and 44 px control heights must still leave no child with a negative
    // size.
    for (const auto height : { 0, 10, 31, 32, 33, 60 })
    {
        auto routingRow = makeRow (1);
        routingRow->setSize (704, height);
        EXPECT_TRUE (fxtest::negativeSizes (*routingRow).empty()) << height;
    }
}

TEST_F (RoutingRowTest, PaintsTheRowInItsStates)
{
    struct Picture
    {
        const char* name;
        Slot slot;
        int width;
    };
    // Each picture sets slot 1 to a {source, destination, amount} triple and a row width before an
    // image is saved.
    const Picture pictures[] {
        { "routing-row-source-off", { 0, 0, 0.0f }, 704 },
        { "routing-row-lfo-negative-amount", { 5, 1, -0.45f }, 704 },
        { "routing-row-slide-out-width", { 2, 14, 0.6f }, 620 },
    };
    for (const auto& picture : pictures)
    {
        matrixtest::setSlots (processor, { picture.slot });
        auto row = makeRow (1);
        row->setSize (picture.width, 88);
        // The message loop runs so that any posted refresh paints into the saved image.
        matrixtest::runMessageLoop();
        fxtest::saveComponentImage (*row, picture.name);
    }
}
