/*
 * Checks the Tab button widget: its default size, focus, toggle and cursor setup, then which theme
 * colour tokens its paint code uses at three sample pixels for each variant, toggle and mouse
 * state. The paint fixture installs a theme in which each token is a distinct grey, so the red
 * channel of a pixel names the token that painted it. A last test renders every variant, toggle
 * and state combination to saved images.
 */
#include "WidgetTestSupport.h"

#include "widgets/Tab.h"

using dovrel::ColourToken;
using dovrel::Theme;
using dovrel::widgets::Tab;

TEST (Tab, IsAFocusableToggleWithItsTextAsTitle)
{
    Tab tab ("Browse");
    EXPECT_EQ (tab.getWidth(), 96);
    EXPECT_EQ (tab.getHeight(), 44);
    EXPECT_TRUE (tab.getWantsKeyboardFocus());
    EXPECT_TRUE (tab.getClickingTogglesState());
    EXPECT_EQ (tab.getTitle(), "Browse");
    EXPECT_EQ (tab.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_EQ (tab.getVariant(), 0);

    // triggerClick posts its click as a message rather than toggling at once, so the message loop
    // must run before the toggle state changes.
    tab.triggerClick();
    widgettest::runMessageLoop (20);
    EXPECT_TRUE (tab.getToggleState());
}

class TabPaintTest : public ::testing::Test
{
protected:
    // Members are built before this body runs, so guard and tab both exist when the current theme
    // is replaced.
    TabPaintTest()
    {
        // Every token its own colour, so each pixel tells which token painted it.
        Theme theme;
        theme.colours[ColourToken::surfaceBase] = juce::Colour (1, 1, 1);
        theme.colours[ColourToken::accentSelection] = juce::Colour (2, 2, 2);
        theme.colours[ColourToken::borderSubtle] = juce::Colour (3, 3, 3);
        theme.colours[ColourToken::borderFocus] = juce::Colour (4, 4, 4);
        theme.colours[ColourToken::accentPrimary] = juce::Colour (5, 5, 5);
        theme.colours[ColourToken::semanticError] = juce::Colour (6, 6, 6);
        Theme::setCurrent (std::move (theme));
        // An empty label keeps text glyphs off the centre sample, which must show only the fill
        // colour.
        tab.setButtonText ({});
    }

    // Sets the toggle first without notification, then forces the mouse state, so the paint sees
    // exactly the row's combination.
    juce::Image paintIn (juce::Button::ButtonState state, bool on)
    {
        tab.setToggleState (on, juce::dontSendNotification);
        tab.setState (state);
        return widgettest::paintToImage (tab);
    }

    widgettest::ThemeGuard guard;
    Tab tab{ "Tab" };
};

TEST_F (TabPaintTest, TokensForEachState)
{
    // The three ints are expected red values, which equal the token numbers given in the fixture:
    // "tab on" expects 2, 3, 5, meaning accentSelection fill, borderSubtle left edge and
    // accentPrimary top bar.
    struct Row
    {
        const char* name;
        int variant;
        juce::Button::ButtonState state;
        bool on;
        int fill, leftEdge, topBar;
    };
    // Pixel samples: fill in the middle, the left edge half-way down, the top edge in the middle.
    const Row rows[] = {
        { "tab off", 0, juce::Button::buttonNormal, false, 1, 1, 1 },
        { "tab off hover", 0, juce::Button::buttonOver, false, 1, 1, 1 },
        { "tab on", 0, juce::Button::buttonNormal, true, 2, 3, 5 },
        { "tab on hover", 0, juce::Button::buttonOver, true, 2, 4, 5 },
        { "command", 1, juce::Button::buttonNormal, false, 1, 3, 3 },
        { "command hover", 1, juce::Button::buttonOver, false, 1, 6, 6 },
        { "command down", 1, juce::Button::buttonDown, false, 6, 6, 6 },
        { "command on", 1, juce::Button::buttonNormal, true, 2, 3, 6 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // One tab is reused for all rows, so the variant is set again for each row.
        tab.setVariant (row.variant);
        const auto image = paintIn (row.state, row.on);
        EXPECT_EQ (image.getPixelAt (48, 22).getRed(), row.fill);
        EXPECT_EQ (image.getPixelAt (0, 22).getRed(), row.leftEdge);
        EXPECT_EQ (image.getPixelAt (48, 0).getRed(), row.topBar);
    }
}

TEST (Tab, PaintsEveryState)
{
    Tab tab ("Matrix");
    const std::pair<const char*, juce::Button::ButtonState> states[] = {
        { "normal", juce::Button::buttonNormal }, { "over", juce::Button::buttonOver }, { "down", juce::Button::buttonDown }
    };

    for (int variant : { 0, 1 })
        for (bool on : { false, true })
            for (const auto& [stateName, state] : states)
            {
                tab.setVariant (variant);
                tab.setToggleState (on, juce::dontSendNotification);
                tab.setState (state);
                // Names run like "tab_off_normal" or "tab_command_on_down".
                widgettest::paintAndSave (tab, juce::String ("tab_") + (variant == 1 ? "command_" : "") + (on ? "on_" : "off_") + stateName);
            }
}
