/*
 * Table-driven checks of the free value helpers: approximatelyEqual for floats, clampToRange for
 * doubles including NaN and infinities, numberFromText and twoDecimalText. Each approximatelyEqual
 * row is tried both ways round, so the answer must not depend on argument order.
 */
#include "WidgetTestSupport.h"

#include "widgets/ValueRules.h"

namespace widgets = dovrel::widgets;

TEST (ValueRules, ApproximatelyEqualTreatsBothSignsAlike)
{
    // Offsets of a quarter float epsilon around 0.5 must count as equal on either sign, while
    // -0.49 against -0.5 must not.
    const auto step = std::numeric_limits<float>::epsilon();
    struct Row
    {
        float a, b;
        bool equal;
    };
    const Row rows[] = {
        { 0.5f, 0.5f, true },
        { 0.5f, 0.5f + 0.25f * step, true },
        { -0.5f, -0.5f - 0.25f * step, true }, // JUCE 7's own answers false here
        { -0.5f, -0.5f + 1.0e-8f, true },
        { -0.5f, -0.49f, false },
        { 0.0f, 0.0f, true },
        { 0.0f, -0.0f, true },
        { 0.0f, 1.0e-30f, false },
        { 1.0f, -1.0f, false },
        { std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), true },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f, false },
    };

    for (const auto& row : rows)
    {
        EXPECT_EQ (widgets::approximatelyEqual (row.a, row.b), row.equal) << row.a << " vs " << row.b;
        EXPECT_EQ (widgets::approximatelyEqual (row.b, row.a), row.equal) << row.b << " vs " << row.a;
    }
}

TEST (ValueRules, ClampReadsNaNAsZeroAndClampsInfinities)
{
    const auto inf = std::numeric_limits<double>::infinity();
    struct Row
    {
        double value, minimum, maximum, expected;
    };
    const Row rows[] = {
        { 0.3, 0.0, 1.0, 0.3 },
        { 2.0, 0.0, 1.0, 1.0 },
        { -2.0, 0.0, 1.0, 0.0 },
        { std::nan (""), 0.0, 1.0, 0.0 },
        { std::nan (""), 0.2, 1.0, 0.2 },
        { std::nan (""), -1.0, -0.5, -0.5 },
        { inf, 0.0, 1.0, 1.0 },
        { -inf, 0.0, 1.0, 0.0 },
    };

    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ (widgets::clampToRange (row.value, row.minimum, row.maximum), row.expected) << row.value;
}

TEST (ValueRules, TextThatIsNoNumberReadsAsZero)
{
    EXPECT_DOUBLE_EQ (widgets::numberFromText ("abc"), 0.0);
    // "nan" text also reads as 0, not NaN.
    EXPECT_DOUBLE_EQ (widgets::numberFromText ("nan"), 0.0);
    // Surrounding spaces are ignored.
    EXPECT_DOUBLE_EQ (widgets::numberFromText (" -2.5 "), -2.5);
    EXPECT_DOUBLE_EQ (widgets::numberFromText ("1e30"), 1.0e30);
    EXPECT_EQ (widgets::twoDecimalText (0.5), "0.50");
    EXPECT_EQ (widgets::twoDecimalText (-3.0), "-3.00");
}
