#include "dsp/PowerOfTwoDelayLine.h"

#include <gtest/gtest.h>

namespace
{
using kestrix::dsp::PowerOfTwoDelayLine;

struct ReadCase
{
    double delay;
    float expected;
};

// A line of 8 after pushing 1..10 holds 9 and 10 at its start and 3..8 after them, with the write
// index at 2: reads whose position lies before the start (a negative position) wrap to the end.
TEST (PowerOfTwoDelayLine, FractionalReadsInterpolateAcrossTheWrap)
{
    PowerOfTwoDelayLine line;
    line.allocate (8);
    for (int k = 1; k <= 10; ++k)
        line.push ((float) k);

    const ReadCase cases[] = {
        { 1.0, 10.0f },
        { 1.75, 9.25f },
        { 2.0, 9.0f },
        { 2.5, 8.5f },
        { 3.0, 8.0f },
        { 3.25, 7.75f },
        { 7.5, 3.5f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (line.readFractional (c.delay), c.expected) << "delay " << c.delay;
}

TEST (PowerOfTwoDelayLine, EmptyLineReadsSilence)
{
    const PowerOfTwoDelayLine line;
    EXPECT_EQ (line.readFractional (3.5), 0.0f);
}
} // namespace
