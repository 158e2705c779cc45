/*
 * Tests FieldBox, which lays out a caption strip above a single control child, and SegmentField, a
 * FieldBox constructed with its control.
 */
#include "WidgetTestSupport.h"

#include "widgets/FieldBox.h"

using dovrel::widgets::FieldBox;
using dovrel::widgets::SegmentField;

// In the normal layout the caption starts at y 30 and is at most 22 tall. The control sits below
// it, inset 12 px on each side and at most 44 tall, and both shrink when space runs out: at 200×40
// the caption gets 10 and the control 0, and at width 20 the control's width clamps to 0. Compact
// drops the offset and insets, and the control takes whatever height remains.
TEST (FieldBox, LayoutTable)
{
    struct Row
    {
        bool compact;
        int width, height;
        juce::Rectangle<int> caption, control;
    };
    const Row rows[] = {
        { false, 200, 100, { 0, 30, 200, 22 }, { 12, 52, 176, 44 } },
        { false, 200, 40, { 0, 30, 200, 10 }, { 12, 40, 176, 0 } },
        { false, 20, 120, { 0, 30, 20, 22 }, { 12, 52, 0, 44 } },
        { true, 200, 100, { 0, 0, 200, 22 }, { 0, 22, 200, 44 } },
        { true, 200, 30, { 0, 0, 200, 22 }, { 0, 22, 200, 8 } },
        { true, 200, 10, { 0, 0, 200, 10 }, { 0, 10, 200, 0 } },
    };

    juce::Component control;
    FieldBox box ("Rate");
    box.setControl (&control);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::to_string (row.width) + " x " + std::to_string (row.height) + (row.compact ? " compact" : ""));
        box.setCompact (row.compact);
        box.setSize (row.width, row.height);
        EXPECT_EQ (box.getCaptionArea(), row.caption);
        EXPECT_EQ (control.getBounds(), row.control);
    }
}

// Setting a new control takes the previous one out of the box, and nullptr leaves the box with no
// children.
TEST (FieldBox, SetControlSwapsTheChild)
{
    juce::Component first, second;
    FieldBox box ("Rate");
    box.setSize (200, 100);

    box.setControl (&first);
    EXPECT_EQ (first.getParentComponent(), &box);
    EXPECT_TRUE (first.isVisible());

    box.setControl (&second);
    EXPECT_EQ (first.getParentComponent(), nullptr);
    EXPECT_EQ (second.getParentComponent(), &box);
    EXPECT_EQ (second.getBounds(), juce::Rectangle<int> (12, 52, 176, 44));

    box.setControl (nullptr);
    EXPECT_EQ (second.getParentComponent(), nullptr);
    EXPECT_EQ (box.getNumChildComponents(), 0);
}

// A width of 160 leaves a 136 px control after the 12 px insets on each side.
TEST (SegmentField, IsAFieldBoxMadeWithItsControl)
{
    juce::Slider control;
    SegmentField field ("Mode", &control);
    field.setSize (160, 100);
    EXPECT_EQ (field.getControl(), &control);
    EXPECT_EQ (control.getBounds(), juce::Rectangle<int> (12, 52, 136, 44));
    widgettest::paintAndSave (field, "segment_field");
    field.setCompact (true);
    widgettest::paintAndSave (field, "segment_field_compact");
}
