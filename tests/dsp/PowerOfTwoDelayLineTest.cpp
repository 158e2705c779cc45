#include "dsp/PowerOfTwoDelayLine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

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

// Two lines read at once give each line's own read bit for bit: on both sides of every wrap,
// at whole and fractional positions, and at positions below zero. So do reads that take each
// sample's neighbour from the same load, once each line's first sample is copied past its end
// (positions from -1 to 0 read the last sample and that copy).
TEST (PowerOfTwoDelayLine, PairReadsGiveEachLinesOwnBits)
{
    PowerOfTwoDelayLine first, second;
    first.allocate (64, true);
    second.allocate (128, true);
    EXPECT_EQ (first.size(), 64);
    EXPECT_EQ (second.size(), 128);
    std::mt19937 generator (7);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
    std::uniform_real_distribution<double> delay (0.0, 62.0);
    int readsAcrossTheEnd = 0;
    for (int k = 0; k < 4000; ++k)
    {
        first.push (sample (generator));
        second.push (sample (generator));
        first.copyFirstPastTheEnd();
        second.copyFirstPastTheEnd();
        const double delays[] = { k % 7 == 0 ? (double) (k % 60) : delay (generator), delay (generator) * 2.0 };
        const auto positions = kestrix::dsp::DoubleLanes { (double) first.writeIndex, (double) second.writeIndex } - kestrix::dsp::DoubleLanes { delays[0], delays[1] };
        readsAcrossTheEnd += (positions[0] >= -1.0 && positions[0] < 0.0) + (positions[1] >= -1.0 && positions[1] < 0.0);

        const float expected[] = { first.readFractional (delays[0]), second.readFractional (delays[1]) };
        const auto pair = kestrix::dsp::readFractionalPair (first, second, positions);
        ASSERT_EQ (std::memcmp (&pair, expected, sizeof (expected)), 0) << "sample " << k;
        const auto neighbours = kestrix::dsp::NeighbourPairReader (first, second) (positions);
        ASSERT_EQ (std::memcmp (&neighbours, expected, sizeof (expected)), 0) << "sample " << k << ", neighbours in one load";
    }
    EXPECT_GT (readsAcrossTheEnd, 10);
}

// Pushing a block at once leaves the line as pushing its samples one by one does: blocks that end
// before the wrap, end on it, cross it and are longer than the whole line.
TEST (PowerOfTwoDelayLine, BlockPushesMatchSamplePushes)
{
    struct PushCase
    {
        int writeIndex, numSamples;
    };
    const PushCase cases[] = { { 0, 5 }, { 3, 5 }, { 13, 7 }, { 6, 0 }, { 15, 1 }, { 9, 40 } };
    for (const auto& c : cases)
    {
        PowerOfTwoDelayLine byBlock, bySample;
        for (auto* line : { &byBlock, &bySample })
        {
            line->allocate (16);
            for (int k = 0; k < c.writeIndex; ++k)
                line->push (-1.0f - (float) k);
        }
        std::vector<float> samples ((size_t) c.numSamples);
        for (size_t k = 0; k < samples.size(); ++k)
            samples[k] = 0.5f + (float) k;

        byBlock.pushAll (samples.data(), c.numSamples);
        for (const auto x : samples)
            bySample.push (x);
        EXPECT_EQ (byBlock.writeIndex, bySample.writeIndex) << "from " << c.writeIndex << ", " << c.numSamples << " samples";
        EXPECT_EQ (byBlock.buffer, bySample.buffer) << "from " << c.writeIndex << ", " << c.numSamples << " samples";
    }
}

TEST (PowerOfTwoDelayLine, EmptyLineReadsSilence)
{
    const PowerOfTwoDelayLine line;
    EXPECT_EQ (line.readFractional (3.5), 0.0f);
}
} // namespace
