/*
 * Drives SectionFrame and BypassablePanel through gtest cases that set sizes, padding, colour
 * tokens and bypass state, then check the resulting bounds, colours and child alpha values. Some
 * cases also paint into saved images. The SectionFrame cases check that the content bounds are the
 * size inset by the padding, and that the fill colour is resolved when a token is set rather than
 * when the theme changes. The BypassablePanel cases share a 300 x 200 panel titled Delay. They
 * check where its title row and header component land, and how a bypass dims registered children
 * and sets the title's status text.
 */
#include "WidgetTestSupport.h"

#include "widgets/BypassablePanel.h"

using dovrel::ColourToken;
using dovrel::Theme;
using dovrel::widgets::BypassablePanel;
using dovrel::widgets::SectionFrame;

TEST (SectionFrame, ContentBoundsAreInsetByThePaddingAndNeverNegative)
{
    struct Row
    {
        int width, height, padding;
        juce::Rectangle<int> expected;
    };
    // Worked case: 200 x 100 with padding 12 leaves 200 - 24 = 176 by 100 - 24 = 76. At 20 x 20
    // the same padding would give -4, which reads back as 0. Negative padding lays out like
    // padding 0.
    const Row rows[] = {
        { 200, 100, 12, { 12, 12, 176, 76 } },
        { 20, 20, 12, { 12, 12, 0, 0 } },
        { 24, 30, 12, { 12, 12, 0, 6 } },
        { 200, 100, 0, { 0, 0, 200, 100 } },
        { 200, 100, -5, { 0, 0, 200, 100 } },
    };

    for (const auto& row : rows)
    {
        SectionFrame frame;
        frame.setSize (row.width, row.height);
        frame.setPadding (row.padding);
        EXPECT_EQ (frame.getContentBounds(), row.expected) << row.width << " x " << row.height << " padding " << row.padding;
    }
}

TEST (SectionFrame, NegativePaddingIsStoredAsZero)
{
    SectionFrame frame;
    // A fresh frame starts with padding 12.
    EXPECT_EQ (frame.getPadding(), 12);
    frame.setPadding (-5);
    EXPECT_EQ (frame.getPadding(), 0);
}

TEST (SectionFrame, KeepsItsFillResolvedUntilTheTokenIsSetAgain)
{
    widgettest::ThemeGuard guard;
    SectionFrame frame;
    frame.setSize (120, 80);
    // With no token set explicitly, the frame already reports this fill, the same colour
    // PaintsDefaultFill finds in its image.
    EXPECT_EQ (frame.getFillColour(), juce::Colour (19, 22, 23));

    Theme theme;
    theme.colours[ColourToken::surfaceRaised] = juce::Colours::darkgreen;
    Theme::setCurrent (std::move (theme));
    EXPECT_EQ (frame.getFillColour(), juce::Colour (19, 22, 23)) << "a new theme shows only after setFillToken";

    frame.setFillToken (ColourToken::surfaceRaised);
    EXPECT_EQ (frame.getFillColour(), juce::Colours::darkgreen);

    const auto image = widgettest::paintAndSave (frame, "section_frame_rethemed");
    EXPECT_EQ (image.getPixelAt (60, 40), juce::Colours::darkgreen);
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 255) << "corners are rounded";
}

TEST (SectionFrame, ClicksGoToChildrenNeverToTheFrame)
{
    SectionFrame frame;
    bool self = true, children = false;
    // Both flags start as the opposite of the expected answer, so the call must overwrite each
    // one.
    frame.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);
}

TEST (SectionFrame, PaintsDefaultFill)
{
    SectionFrame frame;
    frame.setSize (160, 90);
    const auto image = widgettest::paintAndSave (frame, "section_frame_default");
    EXPECT_EQ (image.getPixelAt (80, 45), juce::Colour (19, 22, 23));
}

class BypassablePanelTest : public ::testing::Test
{
protected:
    // The panel member is built with its title before this body runs, so every case starts from
    // the same 300 x 200 layout.
    BypassablePanelTest() { panel.setSize (300, 200); }

    BypassablePanel panel{ "Delay" };
};

TEST_F (BypassablePanelTest, TitleRowWithoutHeaderComponentKeeps48Free)
{
    panel.resized();
    // Without a header the title runs from x 20 to 232. That leaves 68 px on the right, which is
    // the 48 px reserve plus 20.
    EXPECT_EQ (panel.getTitle().getBounds(), juce::Rectangle<int> (20, 8, 212, 22));
    EXPECT_EQ (panel.getHeaderReserve(), 48);
    EXPECT_EQ (panel.getTitle().getParentComponent(), &panel);
    EXPECT_EQ (panel.getTitle().getTitle(), "Delay");
}

TEST_F (BypassablePanelTest, HeaderComponentSitsAtTheRightOfTheTitleRow)
{
    juce::Component header;
    panel.addAndMakeVisible (header);
    // setHeaderComponent lays the row out at once, since the bounds below are checked with no
    // resized call.
    panel.setHeaderComponent (&header, 36);

    // Header x is 300 - 20 - 36 = 244. The title stops 4 px before it, at 240, and the reserve
    // reads 36 + 4 = 40.
    EXPECT_EQ (header.getBounds(), juce::Rectangle<int> (244, 12, 36, 22));
    EXPECT_EQ (panel.getTitle().getBounds(), juce::Rectangle<int> (20, 8, 220, 22));
    EXPECT_EQ (panel.getHeaderReserve(), 40);
}

TEST_F (BypassablePanelTest, LayoutOfTinyPanels)
{
    struct Row
    {
        int width, height;
        juce::Rectangle<int> title, header;
    };
    // At 100 x 40 the header keeps x = 100 - 20 - 36 = 44 and the title shrinks to 44 - 4 - 20 =
    // 20 px. Smaller panels clamp title sizes down to zero rather than below it.
    const Row rows[] = {
        { 60, 20, { 20, 8, 0, 12 }, { 20, 12, 20, 12 } },
        { 30, 4, { 20, 4, 0, 0 }, { 20, 8, 0, 0 } },
        { 100, 40, { 20, 8, 20, 22 }, { 44, 12, 36, 22 } },
    };

    juce::Component header;
    panel.addAndMakeVisible (header);
    panel.setHeaderComponent (&header, 36);

    for (const auto& row : rows)
    {
        // setSize alone triggers the relayout checked below.
        panel.setSize (row.width, row.height);
        EXPECT_EQ (panel.getTitle().getBounds(), row.title) << row.width << " x " << row.height;
        EXPECT_EQ (header.getBounds(), row.header) << row.width << " x " << row.height;
    }
}

TEST_F (BypassablePanelTest, HeaderWidthBelowTwoBecomesOne)
{
    juce::Component header;
    panel.setHeaderComponent (&header, 0);
    // A requested width of 0 is raised to 1, and the reserve is that width plus the same 4 px gap
    // seen above: 1 + 4 = 5.
    EXPECT_EQ (panel.getHeaderReserve(), 5);
}

TEST_F (BypassablePanelTest, BypassDimsRegisteredChildrenAndShowsStatus)
{
    juce::Component first, second;
    // Registering while active leaves the child at full opacity.
    panel.addBypassable (first);
    EXPECT_FLOAT_EQ (first.getAlpha(), 1.0f);

    panel.setActive (false);
    EXPECT_FALSE (panel.isActive());
    EXPECT_FLOAT_EQ (first.getAlpha(), 0.4f);
    EXPECT_EQ (panel.getTitle().getActionText(), "BYPASSED");

    panel.addBypassable (second);
    EXPECT_FLOAT_EQ (second.getAlpha(), 0.4f) << "a child registered while bypassed dims at once";

    panel.setActive (true);
    EXPECT_FLOAT_EQ (first.getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ (second.getAlpha(), 1.0f);
    // Reactivating restores every registered child, including the one added during the bypass, and
    // clears the status text.
    EXPECT_EQ (panel.getTitle().getActionText(), "");
}

TEST_F (BypassablePanelTest, SettingTheSameStateTouchesNothing)
{
    juce::Component child;
    panel.addBypassable (child);
    // The hand-set alpha and status act as markers: setActive (true) on an already active panel
    // must leave both as they are.
    child.setAlpha (0.2f);
    panel.getTitle().setStatusText ("KEPT");

    panel.setActive (true);
    EXPECT_FLOAT_EQ (child.getAlpha(), 0.2f);
    EXPECT_EQ (panel.getTitle().getActionText(), "KEPT");
}

TEST_F (BypassablePanelTest, DeletedChildrenAreSkipped)
{
    auto child = std::make_unique<juce::Component>();
    juce::Component survivor;
    panel.addBypassable (*child);
    panel.addBypassable (survivor);
    // The first registered child is destroyed while the panel still lists it. setActive must then
    // reach only the survivor.
    child.reset();

    panel.setActive (false);
    EXPECT_FLOAT_EQ (survivor.getAlpha(), 0.4f);
}

TEST_F (BypassablePanelTest, PaintsActiveAndBypassed)
{
    juce::Slider control;
    control.setBounds (20, 60, 200, 40);
    panel.addAndMakeVisible (control);
    // The slider is both a visible child and a bypass target, so the second image shows it at the
    // dimmed alpha.
    panel.addBypassable (control);
    panel.resized();

    widgettest::paintAndSave (panel, "bypassable_panel_active");
    panel.setActive (false);
    widgettest::paintAndSave (panel, "bypassable_panel_bypassed");
}
