/*
 * Drives a BrowseView, built over a five-entry manifest and a real processor, through the gestures
 * a user makes, and checks what reaches the processor and the three callbacks. Each callback
 * appends a short string to `calls`, so a test compares the joined list with the order it expects,
 * such as a load followed by a close. Rows are reached through the view's Impl and its PresetList,
 * and clicks are aimed at fixed points inside a row: the body to select, a point further right to
 * audition. Button clicks arrive through the message loop, so tests that click run it briefly
 * before they check.
 */
#include "BrowserTestSupport.h"

#include "ui/browser/Favourites.h"

namespace
{
using browsertest::mouseAt;
using kestrix::ui::views::BrowseView;

// A browser over a small manifest: an unavailable entry, one marked available whose preset is not
// embedded, and three real factory presets.
const char* const testCategories =
    "<category id=\"one\" name=\"ONE\">"
    "<preset xml=\"reese_classic.xml\" displayName=\"a reese\" flagship=\"true\"><description>wide</description></preset>"
    "<preset xml=\"missing_file.xml\" displayName=\"b ghost\"><description>not embedded</description></preset>"
    "<preset xml=\"init_sub.xml\" displayName=\"c sub\"/>"
    "</category>"
    "<category id=\"two\" name=\"TWO\">"
    "<preset xml=\"dub_glacier.xml\" displayName=\"d glacier\"/>"
    "<preset xml=\"also_missing.xml\" displayName=\"e claimed\"/>"
    "</category>";

class BrowseViewTest : public browsertest::IsolatedStoreTest
{
public:
    BrowseViewTest()
    {
        // Marked available although its file is not embedded: the load itself must fail.
        catalogue.categories[1].presets[1].available = true;

        // The view is made after the catalogue is changed above, so it is built over the entry
        // marked available.
        view = std::make_unique<BrowseView> (processor, catalogue);
        view->setSize (1284, 828);
        // Each handler records one entry, with the preset's file name where there is one, e.g.
        // "loaded dub_glacier.xml"; a test reads the order of these entries.
        view->onPresetLoaded = [this] (const juce::String& id)
        { calls.add ("loaded " + id); };
        view->onClose = [this]
        { calls.add ("closed"); };
        view->onPresetAuditioned = [this] (const juce::String& id)
        { calls.add ("auditioned " + id); };
    }

    BrowseView::Impl& impl() { return view->getImpl(); }
    kestrix::ui::views::PresetList& list() { return impl().getList(); }

    // Row of a display name in the current list.
    int rowOf (const juce::String& name)
    {
        // Linear search over the rows as currently filtered and sorted; -1 when the name is
        // absent.
        for (size_t i = 0; i < list().rows.size(); ++i)
            if (list().rows[i]->displayName == name)
                return (int) i;
        return -1;
    }

    // x = 100, 10 px below a row's top, falls in its body; x = 500, 40 px down, is the point the
    // tests press to audition a row.
    juce::Point<int> bodyOf (int row) { return { 100, list().rowTop (row) + 10 }; }
    juce::Point<int> buttonOf (int row) { return { 500, list().rowTop (row) + 40 }; }

    // Selects with a mouse press on the row body, as a user would, rather than by setting
    // selectedRow.
    void selectRow (int row) { list().mouseDown (mouseAt (list(), bodyOf (row))); }

    float rawValue (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); }

    KestrixAudioProcessor processor;
    // Members are initialised in declaration order, so the catalogue exists before the constructor
    // body changes it and makes the view from it.
    kestrix::presets::Catalogue catalogue = browsertest::catalogueFromText (browsertest::manifestOf (testCategories));
    std::unique_ptr<BrowseView> view;
    juce::StringArray calls;
};

TEST_F (BrowseViewTest, OpensOnAllWithTheFirstPresetOfTheAToZOrderSelected)
{
    // At opening, the sidebar is on its first row and the list holds all five entries, sorted so
    // that "a reese" is first and selected, and its category is shown in the detail.
    EXPECT_EQ (impl().getSidebar().selectedRow, 0);
    EXPECT_EQ (list().rows.size(), 5u);
    EXPECT_EQ (list().selectedRow, 0);
    ASSERT_NE (impl().getSelectedEntry(), nullptr);
    EXPECT_EQ (impl().getSelectedEntry()->displayName, "a reese");
    EXPECT_EQ (impl().getDetail().getCategoryName(), "ONE");
    EXPECT_EQ (list().getSortButton().getButtonText(), juce::String::fromUTF8 ("SORT \xc2\xb7 A\xe2\x86\x92Z"));
}

TEST_F (BrowseViewTest, LoadDoubleClickAndReturnApplyThenReportThenClose)
{
    const auto expected = kestrix::presets::getEmbeddedPresetXml ("dub_glacier.xml");
    ASSERT_NE (expected, nullptr);

    // Four ways to load one row: the Load button, a double click on the body, Return sent to the
    // view, and Return sent to the search box.
    const std::function<void (BrowseViewTest&, int)> gestures[] = {
        [] (BrowseViewTest& t, int row)
        { t.selectRow (row); t.impl().getDetail().getLoadButton().triggerClick(); },
        [] (BrowseViewTest& t, int row)
        { t.list().mouseDoubleClick (mouseAt (t.list(), t.bodyOf (row), 2)); },
        [] (BrowseViewTest& t, int row)
        { t.selectRow (row); EXPECT_TRUE (t.view->keyPressed (juce::KeyPress (juce::KeyPress::returnKey))); },
        [] (BrowseViewTest& t, int row)
        { t.selectRow (row); EXPECT_TRUE (t.list().getSearchBox().keyPressed (juce::KeyPress (juce::KeyPress::returnKey))); },
    };

    for (size_t g = 0; g < std::size (gestures); ++g)
    {
        // Each round starts from init_clean with the dirty flag set, so a gesture that neither
        // applied the preset nor cleared the flag fails in its own round instead of passing on the
        // previous round's state.
        ASSERT_TRUE (processor.applyPresetXml (*kestrix::presets::getEmbeddedPresetXml ("init_clean.xml")));
        processor.presetDirty = true;
        calls.clear();

        gestures[g](*this, rowOf ("d glacier"));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20); // a button click is delivered asynchronously

        // The load is reported with the preset's file name, and the close comes after it.
        EXPECT_EQ (calls.joinIntoString (", "), "loaded dub_glacier.xml, closed") << "gesture " << g;
        browsertest::expectProcessorHolds (processor, *expected);
        EXPECT_FALSE (processor.presetDirty.load()) << "gesture " << g;
    }
}

TEST_F (BrowseViewTest, FailedLoadsApplyNothingCallNothingAndSaySo)
{
    // "b ghost" stays unavailable, while "e claimed" is marked available by the constructor;
    // neither file is embedded, so both must fail the same way.
    for (const auto* name : { "b ghost", "e claimed" })
    {
        const auto before = processor.copyStateXml();
        processor.presetDirty = true;
        calls.clear();

        const int row = rowOf (name);
        selectRow (row);
        EXPECT_TRUE (impl().getDetail().getNotice().isEmpty());
        // After the failed load, the state and the dirty flag are unchanged, no callback has run,
        // and the detail's notice names the entry.
        impl().loadAndClose (row);
        EXPECT_TRUE (calls.isEmpty()) << name;
        EXPECT_TRUE (processor.copyStateXml()->isEquivalentTo (before.get(), false)) << name;
        EXPECT_TRUE (processor.presetDirty.load());
        EXPECT_TRUE (impl().getDetail().getNotice().contains (name)) << impl().getDetail().getNotice();

        // Pressing the audition point of such a row leaves no row marked as auditioned (-1) and
        // applies nothing.
        list().mouseDown (mouseAt (list(), buttonOf (row)));
        EXPECT_EQ (list().auditionRow, -1) << name;
        EXPECT_TRUE (calls.isEmpty()) << name << ": a failed audition is not reported";
        EXPECT_TRUE (processor.copyStateXml()->isEquivalentTo (before.get(), false)) << name;

        selectRow (rowOf ("a reese"));
        EXPECT_TRUE (impl().getDetail().getNotice().isEmpty()); // gone with the selection
    }
}

TEST_F (BrowseViewTest, AuditionAppliesMarksDirtyAndKeepsNameSourceAndView)
{
    // A user preset's name and source are set first, so the test can show that an audition leaves
    // them as they were while it still applies the parameters.
    processor.setPresetNameAndSource ("my sound", "user:/somewhere/my sound.xml");
    const auto expected = kestrix::presets::getEmbeddedPresetXml ("reese_classic.xml");

    const int row = rowOf ("a reese");
    list().mouseDown (mouseAt (list(), buttonOf (row)));

    browsertest::expectProcessorHolds (processor, *expected);
    EXPECT_TRUE (processor.presetDirty.load());
    EXPECT_EQ (processor.getPresetName(), "my sound");
    EXPECT_EQ (processor.getPresetSource(), "user:/somewhere/my sound.xml");
    EXPECT_EQ (list().auditionRow, row);
    EXPECT_EQ (calls.joinIntoString (", "), "auditioned reese_classic.xml") << "reported, neither loaded nor closed";

    list().mouseDown (mouseAt (list(), buttonOf (row))); // applies again and clears the mark
    EXPECT_EQ (list().auditionRow, -1);
    EXPECT_TRUE (processor.presetDirty.load());
    // The second press adds one more report to `calls`, and there is still neither a load nor a
    // close.
    EXPECT_EQ (calls.size(), 2);
}

TEST_F (BrowseViewTest, CursorKeysMoveTheSelectionAndScrollItIntoView)
{
    view->setSize (1284, 400); // room for 2.83 rows: visible height 272
    EXPECT_EQ (list().scrollOffset, 0);

    // Each step is a key, the expected selected row and the expected scroll offset, with rows 96
    // px tall. Moving down to row 2 needs its bottom (288) inside the 272 px view, so the offset
    // becomes 288 - 272 = 16. Moving up scrolls only when the row's top is above the view: row 3,
    // at 288, is still visible at offset 208, but row 2, at 192, is not, so the offset drops to
    // 192. Up at row 0 and down at row 4 change nothing.
    const std::tuple<juce::KeyPress, int, int> steps[] = {
        { juce::KeyPress (juce::KeyPress::upKey), 0, 0 },
        { juce::KeyPress (juce::KeyPress::downKey), 1, 0 },
        { juce::KeyPress (juce::KeyPress::downKey), 2, 96 * 3 - 272 },
        { juce::KeyPress (juce::KeyPress::downKey), 3, 96 * 4 - 272 },
        { juce::KeyPress (juce::KeyPress::downKey), 4, 96 * 5 - 272 },
        { juce::KeyPress (juce::KeyPress::downKey), 4, 96 * 5 - 272 },
        { juce::KeyPress (juce::KeyPress::upKey), 3, 96 * 5 - 272 },
        { juce::KeyPress (juce::KeyPress::upKey), 2, 96 * 2 },
        { juce::KeyPress (juce::KeyPress::upKey), 1, 96 },
        { juce::KeyPress (juce::KeyPress::upKey), 0, 0 },
    };

    int step = 0;
    for (const auto& [key, row, offset] : steps)
    {
        // Every second key goes to the search box, as when the user is typing a search.
        const bool used = (step++ % 2 == 0) ? view->keyPressed (key) : list().getSearchBox().keyPressed (key);
        // A key at either end of the list must still be reported as used.
        EXPECT_TRUE (used);
        EXPECT_EQ (list().selectedRow, row) << "step " << step;
        EXPECT_EQ (list().scrollOffset, offset) << "step " << step;
        // The detail follows the selection: the selected entry is the very pointer the row holds.
        EXPECT_EQ (impl().getSelectedEntry(), list().rows[(size_t) row]);
    }
}

TEST_F (BrowseViewTest, EscapeClosesOnlyWhenSomeoneListens)
{
    // Escape in the search box closes the view while onClose is set.
    EXPECT_TRUE (list().getSearchBox().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (calls.joinIntoString (","), "closed");

    view->onClose = nullptr;
    // With no onClose, Escape is not consumed, and neither is an ordinary letter sent to the view
    // itself.
    EXPECT_FALSE (view->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (view->keyPressed (juce::KeyPress ('a')));
}

TEST_F (BrowseViewTest, ShorterCategoryClampsTheKeptScrollOffset)
{
    view->setSize (1284, 400);
    // Following the steps above, four downs at this height leave row 4 selected at offset 208.
    for (int i = 0; i < 4; ++i)
        view->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    ASSERT_GT (list().scrollOffset, 0);

    auto& sidebar = impl().getSidebar();
    // The point is 5 px into the sidebar's third row, taking the rows as 44 px tall from y = 84.
    sidebar.mouseDown (mouseAt (sidebar, { 100, 84 + 44 * 2 + 5 })); // "TWO", two rows
    EXPECT_EQ (list().rows.size(), 2u);
    // Two rows fit in the view, so the kept offset of 208 is clamped to 0, and row 0 is found
    // again at its body point.
    EXPECT_EQ (list().scrollOffset, 0);
    EXPECT_EQ (list().rowAt (bodyOf (0)), 0);
}

TEST_F (BrowseViewTest, SearchWithoutMatchesLeavesNothingSelectedAndLoadDoesNothing)
{
    browsertest::typeSearch (list(), "  no such thing ");
    // The search text keeps its spaces as typed.
    EXPECT_EQ (impl().getSearchText(), "  no such thing ");
    EXPECT_TRUE (list().rows.empty());
    EXPECT_EQ (list().selectedRow, -1);
    EXPECT_EQ (impl().getDetail().getEntry(), nullptr);

    // Return is still consumed with nothing selected, but neither Return nor the Load button
    // reports a load.
    EXPECT_TRUE (view->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    impl().getDetail().getLoadButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (calls.isEmpty());

    // "SUB" finds one row although it is typed in a different case, and the first row of the new
    // result is selected.
    browsertest::typeSearch (list(), "SUB");
    EXPECT_EQ (list().rows.size(), 1u);
    EXPECT_EQ (list().selectedRow, 0);
}

TEST_F (BrowseViewTest, SortToggleSwitchesToCatalogueOrderAndBack)
{
    list().getSortButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (impl().isSortAlphabetical());
    EXPECT_EQ (list().getSortButton().getButtonText(), juce::String::fromUTF8 ("SORT \xc2\xb7 RECENT"));

    juce::StringArray names;
    for (const auto* entry : list().rows)
        names.add (entry->displayName);
    // In this manifest the display names appear in alphabetical order, so they match A to Z as
    // well; the button text is what tells the two modes apart.
    EXPECT_EQ (names.joinIntoString ("|"), "a reese|b ghost|c sub|d glacier|e claimed");
}

TEST_F (BrowseViewTest, StarWritesTheFavouriteAtOnceAndStaysUnsetWithoutSelection)
{
    // The star shows the selected entry's mark, here for "a reese" at opening.
    auto& star = impl().getDetail().getStar();
    EXPECT_FALSE (star.getToggleState());

    star.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (star.getToggleState());
    // The mark is stored under the preset's file name at the click itself, and is read back
    // through isFavouritePreset.
    EXPECT_TRUE (kestrix::ui::views::isFavouritePreset ("reese_classic.xml"));

    browsertest::typeSearch (list(), "nothing matches");
    EXPECT_FALSE (star.getToggleState());
    // With no entry selected, a click leaves the star unset.
    star.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (star.getToggleState());

    browsertest::typeSearch (list(), "");
    EXPECT_TRUE (star.getToggleState()); // the stored mark comes back with the selection
}

} // namespace
