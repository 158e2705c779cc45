/*
 * Drives formatSignedNumber through a table of a value, a decimal count and three sign flags, each
 * row paired with its exact UTF-8 result. The rows cover plus signs, the alternative minus,
 * rounding to the requested decimals, and signs chosen after rounding to zero.
 */
#include "ui/primitives/Formatting.h"

#include <gtest/gtest.h>

using kestrix::ui::primitives::canonical::formatSignedNumber;

namespace
{

struct FormatCase
{
    double value;
    int decimals;
    bool showPlus, unicodeMinus, plusOnZero;
    const char* expectedUtf8;
};

// String-literal concatenation splices this macro into the expected text of rows that set
// unicodeMinus and stay negative after rounding.
#define MINUS "\xe2\x88\x92"

// At one decimal, -0.04 rounds to 0.0 and loses its minus, and a plus appears on a zero result
// only with plusOnZero. By contrast, -0.06 rounds to -0.1 and keeps its sign. Large values get no
// separators, and -0.0 prints unsigned.
const FormatCase formatCases[] = {
    { -0.5, 1, true, true, false, MINUS "0.5" },
    { -0.5, 1, true, false, false, "-0.5" },
    { 0.0, 1, true, false, false, "0.0" },
    { 0.0, 1, true, false, true, "+0.0" },
    { 2.0, 0, false, false, false, "2" },
    { 2.0, 0, true, false, false, "+2" },
    { 2.5, 0, false, false, false, "3" }, // whole numbers, never "2.5"
    { 1234567.0, 0, false, false, false, "1234567" },
    { 0.25, 2, true, false, false, "+0.25" },
    { 12.345, 1, false, false, false, "12.3" },
    { -12.0, 2, false, true, false, MINUS "12.00" },
    // The sign is chosen after rounding.
    { -0.04, 1, true, true, false, "0.0" },
    { -0.04, 1, true, true, true, "+0.0" },
    { -0.04, 1, false, false, false, "0.0" },
    { 0.04, 1, true, false, false, "0.0" },
    { 0.04, 1, true, false, true, "+0.0" },
    { -0.06, 1, true, true, false, MINUS "0.1" },
    { -0.4, 0, true, false, false, "0" },
    { -0.6, 0, true, false, false, "-1" },
    { -0.0, 2, true, false, false, "0.00" },
};

#undef MINUS

} // namespace

TEST (FormatSignedNumber, SignsDecimalsAndRounding)
{
    // Every input goes into the failure message, since all rows share one assertion.
    for (const auto& c : formatCases)
        EXPECT_EQ (formatSignedNumber (c.value, c.decimals, c.showPlus, c.unicodeMinus, c.plusOnZero),
                   juce::String::fromUTF8 (c.expectedUtf8))
            << c.value << " decimals " << c.decimals << " plus " << c.showPlus << " unicode " << c.unicodeMinus
            << " plusOnZero " << c.plusOnZero;
}
