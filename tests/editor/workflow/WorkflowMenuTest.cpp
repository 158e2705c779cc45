/*
 * Checks the editor's workflow menu: the rows it offers, their order, and whether each is enabled.
 * It also checks the actions reached by name through runMenuItem, and that actions kept after the
 * editor is gone do nothing. menuRows writes a disabled item with a leading minus and a separator
 * as three minuses. A submenu is written as one row: its name, a greater-than sign, then its
 * items.
 */
#include "WorkflowTestSupport.h"

using namespace workflowtest;

namespace
{
using Rows = std::vector<std::string>;

const std::string morphRow = "Morph A to B > 25% 50% 75%";
const std::string randomiseRow = "Randomise > Oscillators Filter Drive Movement Full patch";
} // namespace

TEST_F (WorkflowFixture, MenuItemsInOrderWithTheirEnabledStates)
{
    processor.undoManager.clearUndoHistory();
    EXPECT_EQ (menuRows (openMenu()), (Rows { "-Undo", "-Redo", "---", "Capture A", "Capture B", "Recall A", "Recall B", morphRow, randomiseRow, "---", "Open matrix", "Open browser" }));
    // The menu is shown against the header's workflow button.
    EXPECT_EQ (menuTarget, &editor->getHeader().getWorkflowButton());

    // A knob moved since the framework last copied values into the tree is offered for undo.
    setPlain ("drive", 7.0f);
    EXPECT_EQ (menuRows (openMenu())[0], "Undo");

    // After an undo, Redo becomes the enabled second row.
    runMenuItem ("Undo");
    EXPECT_EQ (menuRows (openMenu())[1], "Redo");
}

TEST_F (WorkflowFixture, MenuActionsRunWithoutShowingTheMenu)
{
    runMenuItem ("Open matrix");
    EXPECT_EQ (editor->getCurrentView(), Editor::View::Matrix);
    runMenuItem ("Open browser");
    EXPECT_EQ (editor->getCurrentView(), Editor::View::Browse);

    setPlain ("drive", 2.0f);
    runMenuItem ("Capture A");
    setPlain ("drive", 10.0f);
    runMenuItem ("Capture B");
    // Morph items are found by their label inside the submenu. 25% between drive 2 and 10 gives 2
    // + 0.25 × 8 = 4.
    runMenuItem ("25%");
    EXPECT_NEAR (value ("drive"), 4.0f, 1.0e-3f);
    runMenuItem ("75%");
    EXPECT_NEAR (value ("drive"), 8.0f, 1.0e-3f);
    runMenuItem ("Recall A");
    EXPECT_NEAR (value ("drive"), 2.0f, 1.0e-3f);
    runMenuItem ("Recall B");
    EXPECT_NEAR (value ("drive"), 10.0f, 1.0e-3f);

    HostRecorder recorder (processor);
    // Filter in the randomise submenu touches exactly the four filter parameters, once each.
    runMenuItem ("Filter");
    EXPECT_EQ (recorder.begins(), (std::map<std::string, int> { { "filterCutoff", 1 }, { "filterEnvAmount", 1 }, { "filterModel", 1 }, { "filterReso", 1 } }));
}

TEST_F (WorkflowFixture, MenuActionsDoNothingOnceTheEditorIsGone)
{
    // Only the actions outlive the editor: a menu refers to the editor's look and feel.
    std::vector<std::function<void()>> actions;
    // Passing true makes the iterator walk into the submenus, so the morph and randomise actions
    // are collected too.
    for (juce::PopupMenu::MenuItemIterator it (openMenu(), true); it.next();)
        if (it.getItem().action != nullptr)
            actions.push_back (it.getItem().action);
    shownMenu = {};
    editor.reset();

    HostRecorder recorder (processor);
    for (const auto& action : actions)
        action();

    // No collected action reaches the processor once its editor is destroyed.
    EXPECT_TRUE (recorder.calls.empty());
}
