/*
 * Drives a freshly opened editor through its views, footer chips, panel callbacks, tooltips,
 * stored themes and debug grid, and checks what each step leaves visible, stored and laid out.
 * Most tests use EditorFixture: openEditor returns the opened editor, store and storedValue write
 * and read the shared settings, and resetting the fixture's editor between openEditor calls gives
 * each loop pass a new editor that reads those settings again. whatIsShown folds every panel's
 * visibility and the footer chips into one Shown value, so a whole screen state compares with one
 * EXPECT_EQ and prints through operator<<. ScopedEnvironment sets a process environment variable
 * for the flag tests and unsets it afterwards.
 */
#include "EditorTestSupport.h"

#include <cstdlib>

using editortest::EditorFixture;
using editortest::runMessageLoop;
using editortest::storedValue;
using kestrix::ui::Editor;
using View = Editor::View;

namespace
{

// Snapshot of what the editor shows: one visibility flag per view, panel and the footer, then one
// flag per footer chip. The brace lists in the tests below rely on this exact field order.
struct Shown
{
    bool canvas, browse, settings, matrix, play, fx, footer;
    bool matrixChip, playChip, fxChip;

    // EXPECT_EQ needs this operator. The stream operator below lets a failure print both states
    // instead of raw bytes.
    bool operator== (const Shown& other) const
    {
        return canvas == other.canvas && browse == other.browse && settings == other.settings && matrix == other.matrix && play == other.play && fx == other.fx && footer == other.footer && matrixChip == other.matrixChip && playChip == other.playChip && fxChip == other.fxChip;
    }
};

// Bools print as 0 or 1, so the chips appear as three digits in matrix, play, fx order. For
// example, "chips 010" means only play is open.
std::ostream& operator<< (std::ostream& stream, const Shown& s)
{
    return stream << "canvas " << s.canvas << " browse " << s.browse << " settings " << s.settings << " matrix " << s.matrix
                  << " play " << s.play << " fx " << s.fx << " footer " << s.footer << " chips " << s.matrixChip << s.playChip
                  << s.fxChip;
}

// A chip counts as open only when the footer's own flag and its button's toggle state agree, so a
// drift between the two shows as a closed chip.
Shown whatIsShown (Editor& editor)
{
    auto& footer = editor.getFooter();
    return { editor.getCanvasView()->isVisible(),
             editor.getBrowseView()->isVisible(),
             editor.getSettingsPanel().isVisible(),
             editor.getMatrixSlideOut().isVisible(),
             editor.getPlayOverlay().isVisible(),
             editor.getFxSlideOut().isVisible(),
             footer.isVisible(),
             footer.isMatrixOpen() && footer.getMatrixButton().getToggleState(),
             footer.isPlayOpen() && footer.getPlayButton().getToggleState(),
             footer.isFxOpen() && footer.getFxButton().getToggleState() };
}

// The resting state: canvas and footer visible, every panel hidden and no chip open. Every close
// path must return to it.
const Shown canvasShown { true, false, false, false, false, false, true, false, false, false };

// Sets an environment variable for one scope; unset before and after.
struct ScopedEnvironment
{
    // Only the pointer is kept, so the string must outlive the object; the tests pass literals. A
    // null value unsets the variable, which gives the unset case.
    ScopedEnvironment (const char* variableName, const char* value)
        : name (variableName)
    {
        if (value != nullptr)
            ::setenv (name, value, 1);
        else
            ::unsetenv (name);
    }

    ~ScopedEnvironment() { ::unsetenv (name); }

    const char* name;
};

} // namespace

TEST_F (EditorFixture, OpensOnTheCanvasWithEveryPanelHiddenAndItsLayout)
{
    auto& opened = openEditor();
    EXPECT_EQ (opened.getCurrentView(), View::Canvas);
    EXPECT_EQ (whatIsShown (opened), canvasShown);
    EXPECT_TRUE (opened.isOpaque());
    EXPECT_TRUE (opened.getWantsKeyboardFocus());

    // Header and footer span x 24 to 1308. The canvas starts 8 below the header (24+72+8=104) and
    // ends 8 above the footer (104+636=740, footer at 748). The 24 margins on each side give
    // 24+1284+24=1332, the width the plug-in test expects.
    EXPECT_EQ (opened.getHeader().getBounds(), juce::Rectangle<int> (24, 24, 1284, 72));
    EXPECT_EQ (opened.getFooter().getBounds(), juce::Rectangle<int> (24, 748, 1284, 56));
    EXPECT_EQ (opened.getCanvasView()->getBounds(), juce::Rectangle<int> (24, 104, 1284, 636));
    // Browse takes the full height 0 to 828, which is the footer's bottom (748+56=804) plus 24. In
    // the Browse state the footer is hidden.
    EXPECT_EQ (opened.getBrowseView()->getBounds(), juce::Rectangle<int> (24, 0, 1284, 828));
    // Settings is right-aligned: 888+420=1308, the content's right edge. The slide-outs end at 740
    // like the canvas (280+460, 114+626).
    EXPECT_EQ (opened.getSettingsPanel().getBounds(), juce::Rectangle<int> (888, 104, 420, 636));
    EXPECT_EQ (opened.getMatrixSlideOut().getBounds(), juce::Rectangle<int> (24, 280, 1284, 460));
    EXPECT_EQ (opened.getPlayOverlay().getBounds(), juce::Rectangle<int> (24, 104, 1284, 636));
    EXPECT_EQ (opened.getFxSlideOut().getBounds(), juce::Rectangle<int> (24, 114, 1284, 626));

    // Children of the content in the order they are added; the settings panel lies on top of
    // the views.
    auto& content = opened.getContent();
    EXPECT_EQ (content.getIndexOfChildComponent (&opened.getHeader()), 0);
    EXPECT_EQ (content.getIndexOfChildComponent (&opened.getFooter()), 1);
    EXPECT_EQ (content.getIndexOfChildComponent (opened.getCanvasView()), 2);
    EXPECT_EQ (content.getIndexOfChildComponent (opened.getBrowseView()), 3);
    // For the panels only relative order is checked: settings must come after the fx slide-out so
    // it paints above it.
    EXPECT_GT (content.getIndexOfChildComponent (&opened.getSettingsPanel()), content.getIndexOfChildComponent (&opened.getFxSlideOut()));
}

TEST_F (EditorFixture, EachViewShowsItsPanelAndMirrorsItInTheFooterChips)
{
    struct Case
    {
        View view;
        Shown shown;
    };

    // Browse hides even the canvas and footer. Every other view keeps both visible beneath it and
    // lights only its own chip; Settings has no chip.
    const Case cases[] {
        { View::Browse, { false, true, false, false, false, false, false, false, false, false } },
        { View::Settings, { true, false, true, false, false, false, true, false, false, false } },
        { View::Matrix, { true, false, false, true, false, false, true, true, false, false } },
        { View::Play, { true, false, false, false, true, false, true, false, true, false } },
        { View::Fx, { true, false, false, false, false, true, true, false, false, true } },
        { View::Canvas, canvasShown },
    };

    auto& opened = openEditor();

    // Runs every ordered pair, including a view followed by itself (36 transitions). So showView
    // must not toggle when repeated, and no panel may stay visible from the previous view.
    for (const auto& from : cases)
    {
        for (const auto& to : cases)
        {
            opened.showView (from.view);
            opened.showView (to.view);
            EXPECT_EQ (whatIsShown (opened), to.shown) << "from " << (int) from.view << " to " << (int) to.view;
            EXPECT_EQ (opened.getCurrentView(), to.view);
            // Switching views must never move the settings panel from its opening bounds.
            EXPECT_EQ (opened.getSettingsPanel().getBounds(), juce::Rectangle<int> (888, 104, 420, 636));
        }
    }
}

TEST_F (EditorFixture, TheSettingsViewReceivesTheCurrentState)
{
    auto& opened = openEditor();
    // These are set before the panel is shown, to check that showView(Settings) pushes the current
    // scale and tooltip choice into it.
    opened.setDisplayScale (1.5f);
    opened.setShowTooltips (false);

    opened.showView (View::Settings);
    auto& panel = opened.getSettingsPanel();
    // Here 1.5 lights the tab at index 3, and 0.75 (below) lights the tab at index 0.
    EXPECT_TRUE (panel.getScaleTab (3).getToggleState());
    EXPECT_FALSE (panel.getScaleTab (1).getToggleState());
    EXPECT_TRUE (panel.getTooltipsOffTab().getToggleState());
    EXPECT_FALSE (panel.getTooltipsOnTab().getToggleState());
    // The list shows the display name "Dark", while getThemeName elsewhere reports "dark".
    EXPECT_EQ (panel.getThemeList().getText(), "Dark");

    // A scale chosen in the panel resizes the window and shows on the panel's tabs.
    panel.onScaleChosen (0.75f);
    // 1332 × 0.75 = 999, so the window width follows the chosen scale. The scale is also stored as
    // the text "0.75".
    EXPECT_EQ (opened.getWidth(), 999);
    EXPECT_TRUE (panel.getScaleTab (0).getToggleState());
    EXPECT_EQ (storedValue ("displayScale"), "0.75");
}

TEST_F (EditorFixture, FooterChipsToggleTheirViewAndSwitchBetweenViews)
{
    auto& opened = openEditor();
    auto& footer = opened.getFooter();

    // Holds a reference to the footer's button, so the steps are valid only while the footer
    // lives.
    struct Step
    {
        juce::Button& chip;
        View expected;
    };

    // Clicking an open chip again closes back to Canvas. Clicking another chip switches straight
    // to its view without passing through Canvas.
    const Step steps[] {
        { footer.getMatrixButton(), View::Matrix },
        { footer.getMatrixButton(), View::Canvas },
        { footer.getMatrixButton(), View::Matrix },
        { footer.getPlayButton(), View::Play },
        { footer.getFxButton(), View::Fx },
        { footer.getFxButton(), View::Canvas },
    };

    for (const auto& step : steps)
    {
        // triggerClick delivers the click through the message queue, so the loop must run before
        // the view is read.
        step.chip.triggerClick();
        runMessageLoop (20);
        EXPECT_EQ (opened.getCurrentView(), step.expected) << step.chip.getButtonText().toStdString();
        // Exactly one footer flag matches the current view, and none is set on Canvas.
        EXPECT_EQ (footer.isMatrixOpen(), step.expected == View::Matrix);
        EXPECT_EQ (footer.isPlayOpen(), step.expected == View::Play);
        EXPECT_EQ (footer.isFxOpen(), step.expected == View::Fx);
    }
}

TEST_F (EditorFixture, PanelsAndChromeOpenAndCloseViewsThroughTheirCallbacks)
{
    auto& opened = openEditor();

    struct Case
    {
        const char* what;
        std::function<void()> open;
        View opens;
        std::function<void()> close;
    };

    // Each case opens a view through the callback its control fires and closes it through the
    // panel's onClose. This checks that the editor wires both directions.
    const Case cases[] {
        { "header settings", [&]
          { opened.getHeader().onSettings(); },
          View::Settings, [&]
          { opened.getSettingsPanel().onClose(); } },
        { "header browse", [&]
          { opened.getHeader().onBrowse(); },
          View::Browse, [&]
          { opened.getBrowseView()->onClose(); } },
        { "footer matrix", [&]
          { opened.getFooter().onMatrixToggle(); },
          View::Matrix, [&]
          { opened.getMatrixSlideOut().onClose(); } },
        { "footer play", [&]
          { opened.getFooter().onPlayToggle(); },
          View::Play, [&]
          { opened.getPlayOverlay().onClose(); } },
        { "footer fx", [&]
          { opened.getFooter().onFxToggle(); },
          View::Fx, [&]
          { opened.getFxSlideOut().onClose(); } },
    };

    // All cases run on one editor, so each close must restore the full canvas state before the
    // next case opens.
    for (const auto& c : cases)
    {
        c.open();
        EXPECT_EQ (opened.getCurrentView(), c.opens) << c.what;
        c.close();
        EXPECT_EQ (opened.getCurrentView(), View::Canvas) << c.what;
        EXPECT_EQ (whatIsShown (opened), canvasShown) << c.what;
    }
}

//==============================================================================
TEST_F (EditorFixture, TooltipsFollowTheSwitchAndAreStored)
{
    auto& opened = openEditor();
    // Tooltips start on: a tooltip window exists as a child of the editor and "1" is stored.
    EXPECT_TRUE (opened.isShowingTooltips());
    ASSERT_NE (opened.getTooltipWindow(), nullptr);
    EXPECT_EQ (opened.getTooltipWindow()->getParentComponent(), &opened);
    EXPECT_EQ (storedValue ("showTooltips"), "1");

    // Turning tooltips off drops the window rather than hiding it and stores "0". The settings
    // tabs follow either way.
    opened.setShowTooltips (false);
    EXPECT_EQ (opened.getTooltipWindow(), nullptr);
    EXPECT_EQ (storedValue ("showTooltips"), "0");
    EXPECT_TRUE (opened.getSettingsPanel().getTooltipsOffTab().getToggleState());

    // The panel's callback must take the same path as setShowTooltips, recreating the window and
    // storing "1".
    opened.getSettingsPanel().onTooltipsChanged (true);
    EXPECT_NE (opened.getTooltipWindow(), nullptr);
    EXPECT_EQ (storedValue ("showTooltips"), "1");
    EXPECT_TRUE (opened.getSettingsPanel().getTooltipsOnTab().getToggleState());
}

TEST_F (EditorFixture, StoredTooltipsOffOpenWithoutATooltipWindow)
{
    // Stored before opening, so the editor must read the choice at construction and never create
    // the window.
    store ("showTooltips", false);
    auto& opened = openEditor();
    EXPECT_FALSE (opened.isShowingTooltips());
    EXPECT_EQ (opened.getTooltipWindow(), nullptr);
    EXPECT_TRUE (opened.getSettingsPanel().getTooltipsOffTab().getToggleState());
}

TEST_F (EditorFixture, StoredThemeIsAppliedAtOpening)
{
    struct Case
    {
        juce::var stored;
        const char* themeName;
        juce::var storedAfter;
    };

    // Only the theme commands write the key, and a custom theme that cannot be applied.
    const Case cases[] {
        { juce::var(), "dark", juce::var() },
        { "dark", "dark", "dark" },
        { "velvetReactor", "velvetReactor", "velvetReactor" },
        { "untitled", "velvetReactor", "untitled" },
        { "noSuchTheme", "dark", "noSuchTheme" },
        { "Dark", "dark", "Dark" },
        { "custom", "dark", "dark" }, // with no stored JSON
    };

    // Names match case-sensitively. "Dark" and unknown names fall back to dark but leave the
    // stored text untouched, and "untitled" is expected to apply velvetReactor. Only "custom" with
    // no JSON gets the key rewritten to "dark".
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored.toString());

        // A void var means the key should be absent, so it is removed rather than stored.
        if (c.stored.isVoid())
            kestrix::ui::settings::sharedStore().removeValue ("themeName");
        else
            store ("themeName", c.stored);

        auto& opened = openEditor();
        EXPECT_EQ (opened.getThemeName(), c.themeName);
        EXPECT_EQ (storedValue ("themeName"), c.storedAfter.toString());

        const auto* expected = kestrix::ui::theme::findBuiltInTheme (c.themeName);
        ASSERT_NE (expected, nullptr);
        // Palette is read statically: its ground colour must equal the applied theme's first
        // colour made opaque.
        EXPECT_EQ (kestrix::ui::theme::Palette::bgGround, juce::Colour (expected->colours[0]).withAlpha (1.0f));
        // Destroys this editor so the next pass's openEditor builds a new one that reads the key
        // again.
        editor.reset();
    }
}

TEST_F (EditorFixture, StoredCustomThemeIsReadFromItsJsonAndABrokenOneFallsBackToDarkWithANotice)
{
    store ("themeName", "custom");
    // The custom theme's colours come from themeJson as nested objects; here only the ground
    // colour is given.
    store ("themeJson", R"({ "bg": { "ground": "#102030" } })");
    {
        auto& opened = openEditor();
        EXPECT_EQ (opened.getThemeName(), "custom");
        EXPECT_EQ (kestrix::ui::theme::Palette::bgGround, juce::Colour (0xff102030));
        EXPECT_FALSE (opened.getNoticeLabel().isVisible());
        editor.reset();
    }

    // The three-digit colour form is refused. The editor falls back to dark, rewrites the stored
    // name and shows a notice that names the failing key.
    store ("themeJson", R"({ "bg": { "ground": "#F00" } })");
    auto& opened = openEditor();
    EXPECT_EQ (opened.getThemeName(), "dark");
    EXPECT_EQ (storedValue ("themeName"), "dark");
    EXPECT_TRUE (opened.getNoticeLabel().isVisible());
    EXPECT_TRUE (opened.getNoticeLabel().getText().contains ("ground")) << opened.getNoticeLabel().getText();
}

//==============================================================================
TEST (EditorEnvironmentFlag, AcceptsOnlyTheFourWordsIgnoringCaseAndBlanks)
{
    struct Case
    {
        const char* value; // nullptr: unset
        bool expected;
    };

    // Only 1, true, yes and on count, in any case and with surrounding whitespace trimmed. Other
    // digits, synonyms, abbreviations, extra words and an unset variable all read false.
    const Case cases[] {
        { nullptr, false },
        { "", false },
        { "1", true },
        { "true", true },
        { "TRUE", true },
        { "yes", true },
        { " Yes ", true },
        { "\ton\n", true },
        { "On", true },
        { "2", false },
        { "enabled", false },
        { "0", false },
        { "false", false },
        { "y", false },
        { "1 1", false },
        { "yes please", false },
    };

    for (const auto& c : cases)
    {
        // Lives for one iteration, so each case starts with the variable holding its own value or
        // unset.
        ScopedEnvironment environment ("KESTRIX_TEST_FLAG", c.value);
        EXPECT_EQ (kestrix::ui::readEnvironmentFlag ("KESTRIX_TEST_FLAG"), c.expected) << (c.value != nullptr ? c.value : "(unset)");
    }
}

TEST_F (EditorFixture, DebugGridStartsFromTheEnvironment)
{
    struct Case
    {
        const char* value;
        bool grid;
    };

    // The grid's start state is read at opening, so the variable is set before openEditor and each
    // pass gets a new editor.
    for (const auto& c : { Case { " Yes ", true }, Case { "2", false }, Case { "enabled", false }, Case { nullptr, false } })
    {
        ScopedEnvironment environment ("KESTRIX_DEBUG_GRID", c.value);
        auto& opened = openEditor();
        EXPECT_EQ (opened.isDebugGridShown(), c.grid) << (c.value != nullptr ? c.value : "(unset)");

        // The shortcut toggles it either way.
        opened.keyPressed (juce::KeyPress ('G', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'G'));
        // Ctrl+Shift+G flips the grid whatever it started as.
        EXPECT_EQ (opened.isDebugGridShown(), !c.grid);
        editor.reset();
    }
}
