/*
 * Checks SectionHeader and SectionTitle: their default size, focus and title role, where the
 * clickable action area falls, and which mouse and key input fires onAction. It also covers how
 * hover changes the cursor and tooltip, and which theme colour the action text uses. The action
 * area is only known after painting, so most cases paint before reading it or sending clicks. The
 * fixture header is titled Envelope and counts each onAction call in actions, which cases compare
 * before and after each input.
 */
#include "WidgetTestSupport.h"

#include "widgets/SectionHeader.h"

using dovrel::ColourToken;
using dovrel::Theme;
using dovrel::widgets::SectionHeader;
using dovrel::widgets::SectionTitle;
namespace widgets = dovrel::widgets;

namespace
{
// Width of the text upper-cased in the caption role font, rounded up to whole pixels. The cases
// below add 4 to it to get the expected action width.
int captionTextWidth (const juce::String& text)
{
    return (int) std::ceil (widgets::roleFont (widgets::captionRole).getStringWidthFloat (text.toUpperCase()));
}
} // namespace

class SectionHeaderTest : public ::testing::Test
{
protected:
    SectionHeaderTest()
    {
        header.setTitle ("Envelope");
        header.onAction = [this]
        { ++actions; };
    }

    // The painted image is discarded; callers rely only on the action area that painting leaves
    // behind.
    void paint() { widgettest::paintToImage (header); }

    SectionHeader header;
    int actions = 0;
};

TEST_F (SectionHeaderTest, StartsAt420By44AndWantsFocus)
{
    SectionHeader plain;
    EXPECT_EQ (plain.getWidth(), 420);
    EXPECT_EQ (plain.getHeight(), 44);
    EXPECT_TRUE (plain.getWantsKeyboardFocus());
    EXPECT_EQ (plain.getTitleRole(), 2);
}

TEST_F (SectionHeaderTest, ActionAreaIsKnownOnlyAfterPaint)
{
    header.setActionText ("reset");
    EXPECT_TRUE (header.getActionArea().isEmpty());
    // (410, 22) lies near the right edge of the default 420 x 44 header, where the action will sit
    // once painted.
    header.mouseDown (widgettest::mouseAt (header, { 410.0f, 22.0f }));
    EXPECT_EQ (actions, 0) << "no click hits the action before the first paint";

    paint();
    // The area hugs the right edge: its width is the measured caption width plus 4, and it spans
    // the full 44 px height.
    const auto width = captionTextWidth ("reset") + 4;
    EXPECT_EQ (header.getActionArea(), juce::Rectangle<int> (420 - width, 0, width, 44));
}

TEST_F (SectionHeaderTest, WideActionTextGetsExactlyHalfTheRow)
{
    header.setSize (101, 60);
    header.setActionText ("a very long action text that cannot fit");
    paint();
    // On a 101 px row the cap is 101 / 2 = 50 in integer division, so the area starts at 101 - 50
    // = 51. Its height stays 44 although the component is 60 tall.
    EXPECT_EQ (header.getActionArea(), juce::Rectangle<int> (51, 0, 50, 44));
}

TEST_F (SectionHeaderTest, NoActionTextLeavesNoActionArea)
{
    header.setActionText ("reset");
    paint();
    // Clearing the text and painting again must also drop the area left by the previous paint.
    header.setActionText ({});
    paint();
    EXPECT_TRUE (header.getActionArea().isEmpty());
}

TEST_F (SectionHeaderTest, ClicksOnlyInsideTheActionAreaCallTheAction)
{
    header.setActionText ("reset");
    paint();
    const auto area = header.getActionArea().toFloat();

    header.mouseDown (widgettest::mouseAt (header, area.getCentre()));
    EXPECT_EQ (actions, 1);
    // (10, 22) is on the title side, outside the area.
    header.mouseDown (widgettest::mouseAt (header, { 10.0f, 22.0f }));
    EXPECT_EQ (actions, 1);

    // With no callback, a hit inside the area fires nothing.
    header.onAction = nullptr;
    header.mouseDown (widgettest::mouseAt (header, area.getCentre()));
    EXPECT_EQ (actions, 1);
}

TEST_F (SectionHeaderTest, ReturnAndSpaceTriggerTheActionWithoutModifiers)
{
    struct Row
    {
        juce::KeyPress key;
        bool consumed;
    };
    // Only Return and Space with no modifiers are consumed. A modifier or any other key is passed
    // on and leaves the count unchanged.
    const Row rows[] = {
        { juce::KeyPress (juce::KeyPress::returnKey), true },
        { juce::KeyPress (juce::KeyPress::spaceKey), true },
        { juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0), false },
        { juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::ctrlModifier, 0), false },
        { juce::KeyPress ('a'), false },
    };

    for (const auto& row : rows)
    {
        const auto before = actions;
        EXPECT_EQ (header.keyPressed (row.key), row.consumed) << row.key.getTextDescription();
        EXPECT_EQ (actions - before, row.consumed ? 1 : 0) << row.key.getTextDescription();
    }

    header.onAction = nullptr;
    // Without onAction, even a bare Return is not consumed.
    EXPECT_FALSE (header.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
}

TEST_F (SectionHeaderTest, HoverFollowsThePointerOverTheActionAndClearsTheTooltip)
{
    header.setActionText ("reset");
    header.setTooltip ("Header help");
    paint();
    const auto inside = header.getActionArea().toFloat().getCentre();

    // Hovering the action switches the cursor to a pointing hand.
    header.mouseMove (widgettest::mouseAt (header, inside));
    EXPECT_TRUE (header.isActionHovered());
    EXPECT_EQ (header.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    widgettest::paintAndSave (header, "section_header_action_hovered");

    header.mouseMove (widgettest::mouseAt (header, { 5.0f, 5.0f }));
    EXPECT_FALSE (header.isActionHovered());
    EXPECT_EQ (header.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    // The tooltip set before hovering reads empty by this point.
    EXPECT_EQ (header.getTooltip(), "");

    header.mouseMove (widgettest::mouseAt (header, inside));
    // mouseExit drops the hover even when the exit point lies inside the area.
    header.mouseExit (widgettest::mouseAt (header, inside));
    EXPECT_FALSE (header.isActionHovered());

    header.onAction = nullptr;
    header.mouseMove (widgettest::mouseAt (header, inside));
    EXPECT_FALSE (header.isActionHovered()) << "without an action nothing hovers";
}

TEST_F (SectionHeaderTest, ActionTextIsPrimaryWithAnActionAndMutedWithout)
{
    widgettest::ThemeGuard guard;
    Theme theme;
    theme.colours[ColourToken::textPrimary] = juce::Colours::red;
    theme.colours[ColourToken::textMuted] = juce::Colours::blue;
    Theme::setCurrent (std::move (theme));

    // With the title empty, title pixels cannot supply the colours being searched for.
    header.setTitle ({});
    header.setActionText ("WWWW");

    // Scans every pixel for an exact colour match.
    const auto hasColour = [] (const juce::Image& image, juce::Colour colour)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y) == colour)
                    return true;
        return false;
    };

    const auto withAction = widgettest::paintAndSave (header, "section_header_action");
    EXPECT_TRUE (hasColour (withAction, juce::Colours::red));
    EXPECT_FALSE (hasColour (withAction, juce::Colours::blue));

    // Removing onAction turns the same text into a status, which is expected in textMuted instead
    // of textPrimary.
    header.onAction = nullptr;
    const auto status = widgettest::paintAndSave (header, "section_header_status");
    EXPECT_TRUE (hasColour (status, juce::Colours::blue));
    EXPECT_FALSE (hasColour (status, juce::Colours::red));
}

TEST (SectionTitle, TitleRoleOneNeverTakesTheMouseAndShowsItsStatus)
{
    SectionTitle title ("Filter");
    title.setSize (300, 22);
    EXPECT_EQ (title.getTitleRole(), 1);
    EXPECT_EQ (title.getTitle(), "Filter");

    bool self = true, children = true;
    // Both flags start true, so false results show the title takes clicks neither for itself nor
    // for its children.
    title.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);

    widgettest::paintAndSave (title, "section_title");
    title.setStatusText ("BYPASSED");
    EXPECT_EQ (title.getActionText(), "BYPASSED");
    widgettest::paintAndSave (title, "section_title_bypassed");
    // Once a status is set, the area it occupies ends at the component's right edge, 300.
    EXPECT_EQ (title.getActionArea().getRight(), 300) << "the status sits at the right";
}

TEST (SectionHeader, PaintsTitleOnlyAndWithAction)
{
    SectionHeader header;
    header.setTitle ("Modulation");
    widgettest::paintAndSave (header, "section_header_title_only");
    // Switches the same header to role 1, the role a SectionTitle reports, for a second image.
    header.setTitleRole (1);
    widgettest::paintAndSave (header, "section_header_title_role1");
}
