/*
 * Checks the settings panel at its 420 x 636 size: exact child rectangles and divider rows,
 * staying inside the panel when shrunk, and how its setters and controls relate. setCurrentTheme
 * changes the theme list without calling onThemeChosen, and scale-tab clicks report through
 * onScaleChosen while the tabs' toggle state changes only through setScale. Further tests check
 * which dropped files reach onThemeFileDropped, that every button reaches its own hook once, that
 * labels pass clicks through, and that the opaque paint covers every pixel under both stock and
 * translucent theme colours.
 */
#include "ChromeTestSupport.h"

#include "ui/chrome/SettingsPanel.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ThemeJson.h"

#include <gtest/gtest.h>

using kestrix::ui::widgets::SettingsPanel;

namespace
{
// Shared panel at the size whose layout is pinned exactly in the first test.
struct PanelFixture : ::testing::Test
{
    PanelFixture() { panel.setBounds (0, 0, 420, 636); }
    ~PanelFixture() override { chrometest::runMessageLoop(); }

    // Toggle states of the four scale tabs in order, 75% through 150%, for comparing against a
    // whole expected row.
    juce::Array<bool> scaleTabStates()
    {
        juce::Array<bool> states;
        for (int index = 0; index < 4; ++index)
            states.add (panel.getScaleTab (index).getToggleState());
        return states;
    }

    SettingsPanel panel;
};

juce::String builtInId (int index)
{
    return kestrix::ui::theme::builtInThemes()[(size_t) index].id;
}

juce::String builtInName (int index)
{
    return kestrix::ui::theme::builtInThemes()[(size_t) index].displayName;
}

// Linear search of the built-in themes by id, with case-sensitive comparison. It returns -1 when
// no id matches, which the velvet check below guards against.
int indexOfTheme (const juce::String& id)
{
    for (int index = 0; index < kestrix::ui::theme::numBuiltInThemes; ++index)
        if (builtInId (index) == id)
            return index;
    return -1;
}
} // namespace

TEST_F (PanelFixture, EveryChildAndDividerFollowsTheLayout)
{
    // A 16 px margin leaves 388 px of width. Four scale tabs of 94 with 4 px gaps fill it (4 x 94
    // + 3 x 4 = 388), as do two 192 tooltip tabs with a 4 px gap, import 256 + 4 + folder 128, and
    // the about labels 190 + 8 + 190. The close button sits 16 px from the right edge at 420 - 16
    // - 44 = 360.
    const std::pair<juce::Component*, juce::Rectangle<int>> cases[] {
        { &panel.getCloseButton(), { 360, 16, 44, 44 } },
        { &panel.getTitleHeader(), { 16, 16, 344, 44 } },
        { panel.getLabels()[0], { 16, 60, 388, 22 } }, // subtitle
        { panel.getSectionHeaders()[0], { 16, 98, 388, 22 } },
        { panel.getLabels()[1], { 16, 128, 388, 22 } }, // "Scale"
        { &panel.getScaleTab (0), { 16, 150, 94, 44 } },
        { &panel.getScaleTab (1), { 114, 150, 94, 44 } },
        { &panel.getScaleTab (2), { 212, 150, 94, 44 } },
        { &panel.getScaleTab (3), { 310, 150, 94, 44 } },
        { panel.getLabels()[2], { 16, 202, 388, 22 } }, // "Tooltips"
        { &panel.getTooltipsOnTab(), { 16, 224, 192, 44 } },
        { &panel.getTooltipsOffTab(), { 212, 224, 192, 44 } },
        { panel.getSectionHeaders()[1], { 16, 292, 388, 22 } },
        { panel.getLabels()[3], { 16, 322, 388, 22 } }, // "Theme"
        { &panel.getThemeList(), { 16, 344, 388, 44 } },
        { &panel.getImportButton(), { 16, 396, 256, 44 } },
        { &panel.getFolderButton(), { 276, 396, 128, 44 } },
        { panel.getSectionHeaders()[2], { 16, 456, 388, 22 } },
        { panel.getLabels()[4], { 16, 486, 388, 22 } }, // "User presets"
        { &panel.getRevealButton(), { 16, 508, 388, 44 } },
        { panel.getSectionHeaders()[3], { 16, 568, 388, 22 } },
        { &panel.getVersionLabel(), { 16, 598, 190, 22 } },
        { &panel.getFrameworkLabel(), { 214, 598, 190, 22 } },
    };
    for (const auto& [component, bounds] : cases)
        EXPECT_EQ (component->getBounds(), bounds) << component->getTitle() << " " << component->getName();

    // Each divider row lies 8 px above a section header: 90, 284, 448 and 560 against headers at
    // 98, 292, 456 and 568.
    EXPECT_EQ (panel.getDividers(), juce::Array<int> ({ 90, 284, 448, 560 }));
}

TEST_F (PanelFixture, SmallPanelKeepsEveryChildInsideIt)
{
    // Sizes down to zero must leave no child with negative size and no visible child outside the
    // panel. The divider count may never exceed maximumDividers.
    for (const auto size : { juce::Point<int> (420, 300), juce::Point<int> (60, 636), juce::Point<int> (20, 20), juce::Point<int> (0, 0) })
    {
        panel.setSize (size.x, size.y);
        for (auto* child : panel.getChildren())
        {
            EXPECT_GE (child->getWidth(), 0);
            EXPECT_GE (child->getHeight(), 0);
            if (!child->getBounds().isEmpty())
                EXPECT_TRUE (panel.getLocalBounds().contains (child->getBounds())) << size.toString() << " " << child->getBounds().toString();
        }
        EXPECT_LE (panel.getDividers().size(), SettingsPanel::maximumDividers);
    }
}

TEST_F (PanelFixture, SetScaleSwitchesAtMostOneTab)
{
    // Only the four exact steps switch a tab on; 1.1 and 2.0 clear all four. 1.0f + 1e-7f rounds
    // to the next float above 1.0, yet still selects 100%, so the match allows a small tolerance
    // rather than exact equality.
    const std::pair<float, juce::Array<bool>> cases[] {
        { 0.75f, { true, false, false, false } },
        { 1.0f, { false, true, false, false } },
        { 1.25f, { false, false, true, false } },
        { 1.5f, { false, false, false, true } },
        { 1.1f, { false, false, false, false } },
        { 2.0f, { false, false, false, false } },
        { 1.0f + 1.0e-7f, { false, true, false, false } },
    };
    for (const auto& [scale, states] : cases)
    {
        panel.setScale (scale);
        EXPECT_EQ (scaleTabStates(), states) << scale;
    }
}

TEST_F (PanelFixture, ScaleTabsReportWithoutSwitchingThemselves)
{
    juce::Array<float> chosen;
    panel.onScaleChosen = [&chosen] (float scale)
    { chosen.add (scale); };
    // 100% is set first, so the check at the end shows the clicks did not move the tab state away
    // from it.
    panel.setScale (1.0f);

    for (int index = 0; index < 4; ++index)
        panel.getScaleTab (index).triggerClick();
    chrometest::runMessageLoop();

    // Each tab reports its own scale even when already selected, and the toggles stay where
    // setScale left them.
    EXPECT_EQ (chosen, juce::Array<float> ({ 0.75f, 1.0f, 1.25f, 1.5f }));
    EXPECT_EQ (scaleTabStates(), juce::Array<bool> ({ false, true, false, false }));
}

TEST_F (PanelFixture, SetTooltipsEnabledSetsBothTabs)
{
    for (const auto enabled : { true, false, true })
    {
        panel.setTooltipsEnabled (enabled);
        EXPECT_EQ (panel.getTooltipsOnTab().getToggleState(), enabled);
        EXPECT_EQ (panel.getTooltipsOffTab().getToggleState(), !enabled);
    }
}

TEST_F (PanelFixture, SetCurrentThemeSelectsTheBuiltInOrShowsText)
{
    const auto velvet = indexOfTheme ("velvetReactor");
    ASSERT_GE (velvet, 0);

    struct Case
    {
        juce::String id;
        int selectedId;
        juce::String text;
    };
    // Built-in ids select their list entry, whose id is the theme's index + 1 because 0 means no
    // selection. "untitled" maps to velvetReactor's entry, "custom" shows the text "Custom" with
    // nothing selected, and unknown or wrongly cased ids show empty text.
    const Case cases[] {
        { "dark", indexOfTheme ("dark") + 1, builtInName (indexOfTheme ("dark")) },
        { "untitled", velvet + 1, builtInName (velvet) },
        { "custom", 0, "Custom" },
        { builtInId (16), 17, builtInName (16) },
        { "noSuchTheme", 0, "" },
        { "Dark", 0, "" },
    };

    int chosen = 0;
    panel.onThemeChosen = [&chosen] (const juce::String&)
    { ++chosen; };
    for (const auto& c : cases)
    {
        panel.setCurrentTheme (c.id);
        EXPECT_EQ (panel.getThemeList().getSelectedId(), c.selectedId) << c.id;
        EXPECT_EQ (panel.getThemeList().getText(), c.text) << c.id;
    }
    chrometest::runMessageLoop();
    // None of the setCurrentTheme calls may report a theme choice, even after the message loop has
    // run.
    EXPECT_EQ (chosen, 0);
    EXPECT_EQ (panel.getThemeList().getTextWhenNothingSelected(), "Theme");
}

TEST_F (PanelFixture, ThemeListPicksReportTheThemeId)
{
    juce::StringArray chosen;
    panel.onThemeChosen = [&chosen] (const juce::String& id)
    { chosen.add (id); };

    ASSERT_EQ (panel.getThemeList().getNumItems(), kestrix::ui::theme::numBuiltInThemes);
    for (const auto index : { 0, 2, 17 })
    {
        EXPECT_EQ (panel.getThemeList().getItemText (index), builtInName (index));
        // Sending a synchronous notification makes the pick go through the panel's change handler
        // at once, reporting the id and not the display name.
        panel.getThemeList().setSelectedId (index + 1, juce::sendNotificationSync);
    }
    EXPECT_EQ (chosen, juce::StringArray (builtInId (0), builtInId (2), builtInId (17)));
}

TEST_F (PanelFixture, FileDropsTakeTheFirstJsonFile)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto path = [&folder] (const char* name)
    { return folder.getChildFile (name).getFullPathName(); };

    struct Case
    {
        juce::StringArray files;
        bool interested;
        juce::String dropped;
    };
    // Matching is by a ".json" extension, with case ignored. The first match wins, a bare "json",
    // ".jsonx" or ".json.bak" name does not match, and an empty list is not wanted. The paths are
    // never created, so only the names decide.
    const Case cases[] {
        { { path ("a.png"), path ("b.JSON") }, true, path ("b.JSON") },
        { { path ("one.json"), path ("two.json") }, true, path ("one.json") },
        { { path ("notes.txt"), path ("readme.txt") }, false, {} },
        { { path ("json") }, false, {} },
        { { path ("theme.jsonx"), path ("theme.json.bak") }, false, {} },
        { {}, false, {} },
    };

    for (const auto& c : cases)
    {
        juce::Array<juce::File> dropped;
        panel.onThemeFileDropped = [&dropped] (const juce::File& file)
        { dropped.add (file); };
        EXPECT_EQ (panel.isInterestedInFileDrag (c.files), c.interested) << c.files.joinIntoString (",");
        // Files are dropped even when the panel said it was not interested, to show that
        // filesDropped applies the same filter itself.
        panel.filesDropped (c.files, 10, 10);
        if (c.dropped.isEmpty())
            EXPECT_TRUE (dropped.isEmpty());
        else
            EXPECT_EQ (dropped, juce::Array<juce::File> ({ juce::File (c.dropped) }));
    }

    // A drop with no hook set must just do nothing.
    panel.onThemeFileDropped = nullptr;
    panel.filesDropped ({ path ("x.json") }, 0, 0);
}

TEST_F (PanelFixture, AboutRowShowsProgramAndFrameworkVersions)
{
    EXPECT_EQ (panel.getFrameworkLabel().getText(), juce::SystemStats::getJUCEVersion());
    const auto version = panel.getVersionLabel().getText();
    EXPECT_TRUE (version.startsWith ("Kestrix "));
    const auto number = version.fromFirstOccurrenceOf ("Kestrix ", false, false);
    // The part after the fixed prefix must be digits and dots with at least one dot, so the test
    // does not depend on a particular version number.
    EXPECT_TRUE (number.containsOnly ("0123456789.") && number.contains (".")) << version;
}

TEST_F (PanelFixture, EachClickableControlCallsItsOwnHookOnce)
{
    juce::StringArray calls;
    panel.onClose = [&]
    { calls.add ("close"); };
    panel.onImportTheme = [&]
    { calls.add ("import"); };
    panel.onRevealThemes = [&]
    { calls.add ("themes"); };
    panel.onRevealUserPresets = [&]
    { calls.add ("presets"); };
    panel.onTooltipsChanged = [&] (bool on)
    { calls.add (on ? "tooltips on" : "tooltips off"); };

    const std::pair<juce::Button*, const char*> cases[] {
        { &panel.getCloseButton(), "close" },
        { &panel.getImportButton(), "import" },
        { &panel.getFolderButton(), "themes" },
        { &panel.getRevealButton(), "presets" },
        { &panel.getTooltipsOnTab(), "tooltips on" },
        { &panel.getTooltipsOffTab(), "tooltips off" },
    };
    for (const auto& [button, call] : cases)
    {
        calls.clear();
        button->triggerClick();
        chrometest::runMessageLoop();
        EXPECT_EQ (calls, juce::StringArray (call));
    }

    // A fresh panel with no hooks takes a click on every button child and a theme pick without
    // calling anything.
    SettingsPanel unassigned;
    for (auto* child : unassigned.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            button->triggerClick();
    unassigned.getThemeList().setSelectedId (1, juce::sendNotificationSync);
    chrometest::runMessageLoop();
}

TEST_F (PanelFixture, AccessibleTitlesAndTooltips)
{
    struct Case
    {
        juce::Component* component;
        const char* title;
        const char* tooltip;
    };
    // The tooltip tabs have a title but an empty tooltip, though they are still tooltip clients.
    const Case cases[] {
        { &panel.getCloseButton(), "Close settings", "Close settings" },
        { &panel.getScaleTab (0), "75% editor scale", "75% editor scale" },
        { &panel.getScaleTab (1), "100% editor scale", "100% editor scale" },
        { &panel.getScaleTab (2), "125% editor scale", "125% editor scale" },
        { &panel.getScaleTab (3), "150% editor scale", "150% editor scale" },
        { &panel.getTooltipsOnTab(), "Show tooltips", "" },
        { &panel.getTooltipsOffTab(), "Hide tooltips", "" },
        { &panel.getThemeList(), "Theme", "Editor colour theme" },
        { &panel.getImportButton(), "Import JSON theme", "Import JSON theme" },
        { &panel.getFolderButton(), "Reveal themes folder", "Reveal themes folder" },
        { &panel.getRevealButton(), "Reveal user preset folder", "Reveal user preset folder" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.component->getTitle(), juce::String (c.title));
        auto* client = dynamic_cast<juce::TooltipClient*> (c.component);
        ASSERT_NE (client, nullptr);
        EXPECT_EQ (client->getTooltip(), juce::String (c.tooltip)) << c.title;
    }
    EXPECT_EQ (panel.getCloseButton().getHelpText(), "Close the settings panel.");
    EXPECT_EQ (panel.getRevealButton().getHelpText(), "Open the folder used for user presets.");
    EXPECT_EQ (panel.getCloseButton().getButtonText(), juce::String::fromUTF8 ("\xe2\x9c\x95"));
}

TEST_F (PanelFixture, LabelsRecordTheirTokenAndTakeNoClicks)
{
    // Each label carries the label token property and takes no clicks for itself or its children,
    // so presses over it fall through to the panel.
    for (auto* component : panel.getLabels())
    {
        auto* label = dynamic_cast<juce::Label*> (component);
        ASSERT_NE (label, nullptr);
        EXPECT_TRUE (label->getProperties().contains (kestrix::ui::theme::tokenKeys::label)) << label->getText();
        bool selfClicks = true, childClicks = true;
        label->getInterceptsMouseClicks (selfClicks, childClicks);
        EXPECT_FALSE (selfClicks);
        EXPECT_FALSE (childClicks);
    }
}

TEST_F (PanelFixture, OpaquePaintLeavesNoMarkerPixel)
{
    EXPECT_TRUE (panel.isOpaque());
    // Any pixel still holding this marker after paint would be one the panel failed to cover.
    const auto marker = juce::Colour (0xffff00ff);

    for (const auto& id : { juce::String ("dark"), chrometest::lightThemeId() })
    {
        chrometest::ScopedTheme theme (id);
        juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (marker);
        // paint is called directly on a pre-filled image, checked under the dark theme and the
        // light theme.
        panel.paint (g);

        int markers = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                markers += image.getPixelAt (x, y) == marker ? 1 : 0;
        EXPECT_EQ (markers, 0) << id;
    }
}

TEST_F (PanelFixture, AnOpaquePanelHidesWhatWasUnderItEvenWithTranslucentThemeColours)
{
    ASSERT_TRUE (panel.isOpaque());
    juce::String error;
    // Loads a theme whose panel colours carry alpha, then syncs the library theme so the panel
    // paints with it.
    ASSERT_TRUE (kestrix::ui::theme::parseThemeJsonText (chrometest::translucentPanelTheme, &error)) << error;
    kestrix::ui::theme::syncLibraryTheme();

    // The framework paints an opaque component over whatever was there before, unerased.
    const auto paintOver = [this] (juce::Colour stale)
    {
        juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (stale);
        // With alpha ignored, paintEntireComponent paints the panel the way the framework does for
        // an opaque component, over the stale fill.
        panel.paintEntireComponent (g, true);
        return image;
    };
    const auto overMagenta = paintOver (juce::Colour (0xffff00ff));
    const auto overGreen = paintOver (juce::Colour (0xff00ff00));

    int differing = 0, seeThrough = 0;
    for (int y = 0; y < overMagenta.getHeight(); ++y)
        for (int x = 0; x < overMagenta.getWidth(); ++x)
        {
            differing += overMagenta.getPixelAt (x, y) != overGreen.getPixelAt (x, y) ? 1 : 0;
            seeThrough += overMagenta.getPixelAt (x, y).getAlpha() != 255 ? 1 : 0;
        }
    // Identical results over two different backgrounds, all at alpha 255, show that nothing
    // underneath leaks through.
    EXPECT_EQ (differing, 0);
    EXPECT_EQ (seeThrough, 0);
    // This test changed the global theme without a scope, so it puts the dark theme back before
    // later tests run.
    chrometest::ScopedTheme::apply ("dark");
}
