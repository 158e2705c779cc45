/*
 * Exercises the preset strip without a window, by calling its mouse, key and focus handlers and
 * its public methods directly. Layout tests check exact rectangles for the three buttons and the
 * name area. They also check text boxes measured with the same typography roles the strip uses.
 * Rename tests open the editor, type, end the edit in one of several ways, then run the message
 * loop so the strip's posted work finishes before the shown name and the onRename reports are
 * checked. Menu and button tests check that each result or click reaches only its own hook, once,
 * and that unset hooks are simply skipped.
 */
#include "ChromeTestSupport.h"

#include "ui/chrome/PresetNavStrip.h"
#include "ui/primitives/Typography.h"

#include <gtest/gtest.h>

#include <memory>

using kestrix::ui::widgets::PresetNavStrip;

namespace
{
// Shared strip at 420 x 72, named "Bass Impact". Every onRename report is appended to renames, so
// a test can compare the exact sequence of reports, including none.
struct StripFixture : ::testing::Test
{
    StripFixture()
    {
        strip.setBounds (0, 0, 420, 72);
        strip.setPresetName ("Bass Impact");
        strip.onRename = [this] (const juce::String& newName)
        { renames.add (newName); };
    }

    // The loop runs in the destructor body, before the strip member is destroyed, so anything the
    // strip posted, such as the editor's deletion, runs while the strip still exists.
    ~StripFixture() override { chrometest::runMessageLoop(); }

    // Returns the editor that beginRename creates. Once an edit ends and the message loop runs,
    // the strip deletes that editor, so the reference must not be used after end().
    juce::TextEditor& openEditor()
    {
        strip.beginRename();
        auto* editor = strip.getRenameEditor();
        EXPECT_NE (editor, nullptr);
        return *editor;
    }

    PresetNavStrip strip;
    juce::StringArray renames;
};

// The ways an edit can finish. The two-step endings check that a focus loss arriving after Return
// or Escape does not commit or report a second time.
enum class Ending
{
    returnKey,
    escapeKey,
    focusLoss,
    returnThenFocusLoss,
    escapeThenFocusLoss
};

// Sends the keys or the focus loss straight to the editor's handlers, so no real keyboard focus is
// needed, then runs the message loop so the posted hiding and deletion have happened before the
// caller checks anything.
void end (juce::TextEditor& editor, Ending ending)
{
    switch (ending)
    {
        case Ending::returnKey:
            editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            break;
        case Ending::escapeKey:
            editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            break;
        case Ending::focusLoss:
            editor.focusLost (juce::Component::focusChangedDirectly);
            break;
        case Ending::returnThenFocusLoss:
            editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            editor.focusLost (juce::Component::focusChangedDirectly);
            break;
        case Ending::escapeThenFocusLoss:
            editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            editor.focusLost (juce::Component::focusChangedDirectly);
            break;
    }
    chrometest::runMessageLoop();
}
} // namespace

// Buttons are 44 wide and BROWSE is 96, flush right. Worked at 420 wide: BROWSE starts at 420 - 96
// = 324, next ends 8 px before it at 316 and so starts at 272, and the name area fills 52 .. 272,
// giving 220. The row starts at y 22 and is at most 44 tall, so a 44-high strip leaves only 22 and
// a 100-high strip still gets 44.
TEST (PresetNavStripLayout, ChildrenAndNameAreaInTheHeaderAndAlone)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> previous, nameArea, next, browse;
    };
    const Case cases[] {
        { 420, 72, { 0, 22, 44, 44 }, { 52, 22, 220, 44 }, { 272, 22, 44, 44 }, { 324, 22, 96, 44 } },
        { 312, 44, { 0, 22, 44, 22 }, { 52, 22, 112, 22 }, { 164, 22, 44, 22 }, { 216, 22, 96, 22 } },
        { 420, 100, { 0, 22, 44, 44 }, { 52, 22, 220, 44 }, { 272, 22, 44, 44 }, { 324, 22, 96, 44 } },
    };

    for (const auto& c : cases)
    {
        PresetNavStrip strip;
        strip.setSize (c.width, c.height);
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        EXPECT_EQ (strip.getPreviousButton().getBounds(), c.previous);
        EXPECT_EQ (strip.getNameArea(), c.nameArea);
        EXPECT_EQ (strip.getNextButton().getBounds(), c.next);
        EXPECT_EQ (strip.getBrowseButton().getBounds(), c.browse);
    }

    // A strip that is never sized takes its default size of 312 x 44, which is the second layout
    // case.
    PresetNavStrip fresh;
    EXPECT_EQ (fresh.getWidth(), 312);
    EXPECT_EQ (fresh.getHeight(), 44);
}

TEST (PresetNavStripLayout, CounterAndMarkKeepTheirRoomAndALongNameGivesWay)
{
    using kestrix::ui::primitives::canonical::fontForRole;
    using kestrix::ui::primitives::canonical::roleText;
    // Measures text as the strip draws it: the role's font and role text, rounded up to whole
    // pixels. Role 2 measures the name and mark, role 7 the counter.
    const auto widthIn = [] (int role, const juce::String& text)
    { return (int) std::ceil (fontForRole (role).getStringWidthFloat (roleText (role, text))); };
    // The strip's fixed tooltip hint, the same string checked in AccessibleTitlesAndTooltip.
    const auto hint = juce::String::fromUTF8 ("Click name to rename \xc2\xb7 right-click for Save / Load / Reveal folder");

    struct Case
    {
        const char* name;
        bool dirty;
        int width;
        bool shortened;
    };
    // At 420 wide the name area is 220; at 312 it is only 112, so even "Bass Impact" with its mark
    // and counter has to be shortened there.
    const Case cases[] {
        { "Bass Impact", false, 420, false },
        { "Bass Impact", true, 420, false },
        { "Midnight Reese Cathedral Extended Version 2", true, 420, true },
        { "Midnight Reese Cathedral Extended Version 2", false, 420, true },
        { "Midnight Reese Cathedral Extended Version 2 with a Long Tail Pad", true, 312, true },
        { "Bass Impact", true, 312, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + (c.dirty ? " *" : "") + " in " + juce::String (c.width));
        PresetNavStrip strip;
        strip.setBounds (0, 0, c.width, 72);
        strip.setPresetName (c.name);
        strip.setDirty (c.dirty);
        // Makes the counter text "07 / 68", the string whose measured width the checks below
        // reserve.
        strip.setPresetPosition (7, 68);

        const auto area = strip.getNameArea();
        const auto boxes = strip.getTextBoxes();
        EXPECT_EQ (boxes.nameShortened, c.shortened);
        EXPECT_EQ (boxes.name.getX(), area.getX());
        // A shortened name takes all the room that the mark, the gap and the counter leave.
        EXPECT_EQ (boxes.name.getWidth(), c.shortened ? area.getWidth() - boxes.mark.getWidth() - 8 - widthIn (7, "07 / 68") : widthIn (2, c.name));
        // The shortened flag holds exactly when the box is narrower than the name's full measured
        // width.
        EXPECT_EQ (boxes.name.getWidth() < widthIn (2, c.name), c.shortened);
        EXPECT_EQ (boxes.mark.getX(), boxes.name.getRight());
        EXPECT_EQ (boxes.mark.getWidth(), c.dirty ? widthIn (2, " *") : 0);
        // The boxes run name, mark, an 8 px gap, then the counter, each starting where the
        // previous one ends.
        EXPECT_EQ (boxes.counter.getX(), boxes.mark.getRight() + 8);
        EXPECT_GE (boxes.counter.getWidth(), widthIn (7, "07 / 68")) << "the counter is shown whole";
        EXPECT_LE (boxes.counter.getRight(), area.getRight());
        // A shortened name puts its full text as the tooltip's first line, above the hint, so the
        // cut-off part can still be read.
        EXPECT_EQ (strip.getTooltip(), c.shortened ? juce::String (c.name) + "\n" + hint : hint);
    }
}

// At 420 x 72 the editor gets exactly the name area, 52, 22, 220 x 44, from the first layout case.
TEST (PresetNavStripLayout, RenameEditorTakesTheNameArea)
{
    PresetNavStrip strip;
    strip.setBounds (0, 0, 420, 72);
    strip.beginRename();
    ASSERT_NE (strip.getRenameEditor(), nullptr);
    EXPECT_EQ (strip.getRenameEditor()->getBounds(), juce::Rectangle<int> (52, 22, 220, 44));
    // Cancelling and running the loop lets the posted deletion run before the strip goes out of
    // scope.
    strip.cancelRename();
    chrometest::runMessageLoop();
}

TEST (PresetNavStripText, CounterShowsTwoDigitsAtLeast)
{
    struct Case
    {
        int position, count;
        const char* text;
    };
    // Both numbers are padded to at least two digits and never cut: 5 of 100 gives "05 / 100", 123
    // of 456 stays as is.
    const Case cases[] { { 7, 68, "07 / 68" }, { 1, 1, "01 / 01" }, { 9, 10, "09 / 10" }, { 5, 100, "05 / 100" }, { 123, 456, "123 / 456" } };

    PresetNavStrip strip;
    for (const auto& c : cases)
    {
        strip.setPresetPosition (c.position, c.count);
        EXPECT_EQ (strip.getCounterText(), juce::String (c.text));
    }
}

// The " *" mark exists only in the shown name; getPresetName keeps the bare name, so a rename or
// save never takes in the mark.
TEST (PresetNavStripText, DirtyMarkerIsKeptApartFromTheName)
{
    PresetNavStrip strip;
    strip.setPresetName ("Reese Classic");
    EXPECT_EQ (strip.getShownName(), "Reese Classic");
    strip.setDirty (true);
    EXPECT_EQ (strip.getShownName(), "Reese Classic *");
    EXPECT_EQ (strip.getPresetName(), "Reese Classic");
    strip.setDirty (false);
    EXPECT_EQ (strip.getShownName(), "Reese Classic");
}

TEST (PresetNavStripMouse, PressesGiveRenameMenuOrNothing)
{
    using Action = PresetNavStrip::PressAction;
    struct Case
    {
        juce::Point<int> point;
        bool right;
        Action action;
    };
    // The name area at 420 wide spans x 52 .. 271 and y 22 .. 65. Left presses inside it give
    // rename and right presses give menu. Its right and bottom edges, x 272 and y 66, count as
    // outside, as does everything else.
    const Case cases[] {
        { { 60, 40 }, false, Action::rename },  // on the name
        { { 60, 40 }, true, Action::menu },     // right-click on the name
        { { 52, 22 }, true, Action::menu },     // the area's top-left corner is inside
        { { 271, 65 }, false, Action::rename }, // its last pixel
        { { 272, 40 }, false, Action::none },   // the right edge is outside (the next arrow)
        { { 100, 66 }, false, Action::none },   // below the band
        { { 10, 10 }, true, Action::none },     // the empty top band
        { { 100, 10 }, true, Action::none },
        { { 48, 40 }, true, Action::none },  // left of the name area
        { { 400, 40 }, true, Action::none }, // over BROWSE
    };

    PresetNavStrip strip;
    strip.setBounds (0, 0, 420, 72);
    for (const auto& c : cases)
        EXPECT_EQ (strip.pressActionAt (c.point, c.right), c.action) << c.point.toString() << (c.right ? " right" : " left");
}

TEST (PresetNavStripMouse, ArrowsAndBrowseTakeTheirOwnClicks)
{
    PresetNavStrip strip;
    strip.setBounds (0, 0, 420, 72);
    // getComponentAt finds nothing in a hidden component, so the strip is made visible before
    // hit-testing.
    strip.setVisible (true);
    EXPECT_EQ (strip.getComponentAt (20, 40), &strip.getPreviousButton());
    EXPECT_EQ (strip.getComponentAt (290, 40), &strip.getNextButton());
    EXPECT_EQ (strip.getComponentAt (350, 40), &strip.getBrowseButton());
    // Over the name area the strip itself is hit, which is how presses there reach its own
    // mouseDown and pressActionAt.
    EXPECT_EQ (strip.getComponentAt (100, 40), &strip);
}

TEST_F (StripFixture, LeftPressOnTheNameOpensTheEditorWithTheNameAlone)
{
    // With the mark shown, the editor must still open with the name alone.
    strip.setDirty (true);
    strip.mouseDown (chrometest::mouseEvent (strip, { 80, 40 }));
    ASSERT_TRUE (strip.isRenaming());
    EXPECT_EQ (strip.getRenameEditor()->getText(), "Bass Impact");

    // A press outside the name area while editing does not end the edit.
    strip.mouseDown (chrometest::mouseEvent (strip, { 10, 10 }));
    EXPECT_TRUE (strip.isRenaming());
    strip.cancelRename();
}

TEST_F (StripFixture, RenameEndingsGiveTheShownNameAndReports)
{
    struct Case
    {
        const char* label;
        const char* typed;
        Ending ending;
        const char* shown;
        juce::StringArray reported;
    };
    // Leading and trailing spaces are trimmed. A blank, empty or unchanged result, or Escape,
    // keeps the old name and reports nothing. Return or a plain focus loss commits and reports
    // once, and a focus loss after Return or Escape adds nothing.
    const Case cases[] {
        { "padded", "  Lead Saw  ", Ending::returnKey, "Lead Saw", { "Lead Saw" } },
        { "blank", "   ", Ending::returnKey, "Bass Impact", {} },
        { "empty", "", Ending::returnKey, "Bass Impact", {} },
        { "same name", "Bass Impact", Ending::returnKey, "Bass Impact", {} },
        { "escape", "Other", Ending::escapeKey, "Bass Impact", {} },
        { "return then focus loss", "Other", Ending::returnThenFocusLoss, "Other", { "Other" } },
        { "escape then focus loss", "Other", Ending::escapeThenFocusLoss, "Bass Impact", {} },
        { "focus loss", "Pad", Ending::focusLoss, "Pad", { "Pad" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The fixture's strip is reused across cases, so each case resets the name and the
        // recorded reports first.
        strip.setPresetName ("Bass Impact");
        renames.clear();

        auto& editor = openEditor();
        editor.setText (c.typed);
        end (editor, c.ending);

        EXPECT_FALSE (strip.isRenaming());
        EXPECT_EQ (strip.getShownName(), juce::String (c.shown));
        EXPECT_EQ (renames, c.reported);
    }
}

// The mark survives a rename while dirty, stays a single " *" after two renames, and the second
// editor opens with "Lead", not "Lead *".
TEST_F (StripFixture, DirtyNameRenamedTwiceNeverGrowsTheMarker)
{
    strip.setDirty (true);

    auto& first = openEditor();
    EXPECT_EQ (first.getText(), "Bass Impact");
    first.setText ("Lead");
    end (first, Ending::returnKey);
    EXPECT_EQ (strip.getShownName(), "Lead *");

    auto& second = openEditor();
    EXPECT_EQ (second.getText(), "Lead");
    second.setText ("Lead 2");
    end (second, Ending::returnKey);

    EXPECT_EQ (strip.getShownName(), "Lead 2 *");
    EXPECT_EQ (renames, juce::StringArray ({ "Lead", "Lead 2" }));
}

// With onRename cleared, a commit still updates the shown name; only the report is skipped.
TEST_F (StripFixture, UnassignedRenameCallbackStillShowsTheName)
{
    strip.onRename = nullptr;
    auto& editor = openEditor();
    editor.setText ("Solo");
    end (editor, Ending::returnKey);
    EXPECT_EQ (strip.getShownName(), "Solo");
}

// SafePointer turns null when the editor is deleted, so it shows when deletion happens without
// touching a freed editor.
TEST_F (StripFixture, EditorIsHiddenAtOnceAndDeletedByThePostedCall)
{
    auto& editor = openEditor();
    juce::Component::SafePointer<juce::TextEditor> watched (&editor);
    strip.commitRename();

    EXPECT_FALSE (strip.isRenaming());
    ASSERT_NE (watched.getComponent(), nullptr);
    EXPECT_FALSE (watched->isVisible());
    // commitRename hides the editor and removes it from the strip at once, but the deletion itself
    // waits for the posted call.
    EXPECT_EQ (watched->getParentComponent(), nullptr);

    chrometest::runMessageLoop();
    EXPECT_EQ (watched.getComponent(), nullptr);
}

// Deletes the strip while an editor deletion is still posted. The first block has no expectations
// and passes if the whole sequence runs through.
TEST (PresetNavStripLifetime, DestroyedWithItsEditorOpenOrItsDeletionPending)
{
    {
        auto strip = std::make_unique<PresetNavStrip>();
        strip->beginRename();
        auto* editor = strip->getRenameEditor();
        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        editor->focusLost (juce::Component::focusChangedDirectly);
        strip.reset();
        chrometest::runMessageLoop();
    }
    {
        auto strip = std::make_unique<PresetNavStrip>();
        juce::StringArray renames;
        strip->onRename = [&renames] (const juce::String& name)
        { renames.add (name); };
        strip->beginRename();
        juce::Component::SafePointer<juce::TextEditor> editor (strip->getRenameEditor());
        editor->setText ("Late");
        strip->commitRename();
        // A focus loss reaching the editor after commitRename has already detached it must not
        // report the name a second time.
        editor->focusLost (juce::Component::focusChangedDirectly);
        strip.reset();
        chrometest::runMessageLoop();
        // The editor is still deleted once the loop runs, even though its strip is already gone.
        EXPECT_EQ (editor.getComponent(), nullptr);
        EXPECT_EQ (renames, juce::StringArray ({ "Late" }));
    }
}

// Walks the menu in order: ids 1 and 2, a separator, id 3, a separator, id 4, with every item
// enabled and unticked, and nothing after.
TEST (PresetNavStripMenu, ModelHoldsFourItemsAndTwoSeparators)
{
    PresetNavStrip strip;
    const auto menu = strip.createContextMenu();

    struct Row
    {
        int id;
        juce::String text;
        bool separator;
    };
    const Row expected[] {
        { 1, "Save preset", false },
        { 2, juce::String::fromUTF8 ("Save preset as\xe2\x80\xa6"), false },
        { 0, {}, true },
        { 3, juce::String::fromUTF8 ("Load preset from file\xe2\x80\xa6"), false },
        { 0, {}, true },
        { 4, "Reveal user preset folder", false },
    };

    juce::PopupMenu::MenuItemIterator iterator (menu);
    for (const auto& row : expected)
    {
        ASSERT_TRUE (iterator.next());
        const auto& item = iterator.getItem();
        EXPECT_EQ (item.isSeparator, row.separator);
        if (row.separator)
            continue;
        EXPECT_EQ (item.itemID, row.id);
        EXPECT_EQ (item.text, row.text);
        EXPECT_TRUE (item.isEnabled);
        EXPECT_FALSE (item.isTicked);
    }
    // After the six expected rows the iterator must be exhausted, so no extra item can slip in.
    EXPECT_FALSE (iterator.next());
}

TEST (PresetNavStripMenu, EachResultRunsItsCallbackAndNothingElse)
{
    PresetNavStrip strip;
    juce::StringArray calls;
    strip.onSave = [&]
    { calls.add ("save"); };
    strip.onSaveAs = [&]
    { calls.add ("saveAs"); };
    strip.onLoadFromFile = [&]
    { calls.add ("load"); };
    strip.onRevealFolder = [&]
    { calls.add ("reveal"); };

    // Ids 1 to 4 each run exactly one hook. 0, 5 and -1 match no item and run none.
    const std::pair<int, const char*> cases[] { { 1, "save" }, { 2, "saveAs" }, { 3, "load" }, { 4, "reveal" }, { 0, nullptr }, { 5, nullptr }, { -1, nullptr } };
    for (const auto& [id, call] : cases)
    {
        calls.clear();
        strip.handleMenuResult (id);
        EXPECT_EQ (calls, call == nullptr ? juce::StringArray() : juce::StringArray (call)) << id;
    }

    // A strip with no hooks assigned takes every result without calling anything.
    PresetNavStrip unassigned;
    for (int id = 0; id <= 4; ++id)
        unassigned.handleMenuResult (id);
}

// The static form takes a SafePointer so that a menu result arriving after the strip is deleted
// finds it null and calls nothing.
TEST (PresetNavStripMenu, ResultAfterTheStripIsGoneDoesNothing)
{
    int saves = 0;
    auto strip = std::make_unique<PresetNavStrip>();
    strip->onSave = [&saves]
    { ++saves; };
    juce::Component::SafePointer<PresetNavStrip> safe (strip.get());

    PresetNavStrip::handleMenuResultFor (safe, 1);
    EXPECT_EQ (saves, 1);

    strip.reset();
    PresetNavStrip::handleMenuResultFor (safe, 1);
    EXPECT_EQ (saves, 1);
}

TEST (PresetNavStripButtons, EachCallsItsOwnHookOnce)
{
    PresetNavStrip strip;
    strip.setPresetPosition (7, 68); // both arrows lead somewhere
    juce::StringArray calls;
    strip.onPrevious = [&]
    { calls.add ("previous"); };
    strip.onNext = [&]
    { calls.add ("next"); };
    strip.onBrowse = [&]
    { calls.add ("browse"); };

    const std::pair<juce::Button*, const char*> cases[] { { &strip.getPreviousButton(), "previous" }, { &strip.getNextButton(), "next" }, { &strip.getBrowseButton(), "browse" } };
    for (const auto& [button, call] : cases)
    {
        calls.clear();
        // Button clicks are delivered through the message loop, so the loop runs before the calls
        // are read.
        button->triggerClick();
        chrometest::runMessageLoop();
        EXPECT_EQ (calls, juce::StringArray (call));
    }

    // Clicking buttons that have no hooks must run without effect.
    PresetNavStrip unassigned;
    unassigned.setPresetPosition (7, 68);
    for (auto* button : std::initializer_list<juce::Button*> { &unassigned.getPreviousButton(), &unassigned.getNextButton(), &unassigned.getBrowseButton() })
        button->triggerClick();
    chrometest::runMessageLoop();
}

TEST (PresetNavStripButtons, AccessibleTitlesAndTooltip)
{
    PresetNavStrip strip;
    EXPECT_EQ (strip.getPreviousButton().getTitle(), "Previous preset");
    EXPECT_EQ (strip.getNextButton().getTitle(), "Next preset");
    EXPECT_EQ (strip.getBrowseButton().getTitle(), "Browse presets");
    // Titles are the accessible names, while getName gives the arrows' internal ids, which differ
    // from them.
    EXPECT_EQ (strip.getPreviousButton().getName(), "prev");
    EXPECT_EQ (strip.getNextButton().getName(), "next");
    EXPECT_EQ (strip.getTooltip(), juce::String::fromUTF8 ("Click name to rename \xc2\xb7 right-click for Save / Load / Reveal folder"));
}
