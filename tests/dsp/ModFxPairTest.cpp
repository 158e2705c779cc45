/*
 * Builds two identical pairs of ModFx units and feeds both the same noise. One pair runs through
 * processPair, and in the other each side runs alone through process. Every output sample is then
 * compared bit for bit. renderBothWays holds the block loop shared by the block test and the
 * sample-at-a-time test, and it moves rate and depth between blocks the same way for all four
 * units. The last two tests check the ExactMath pair in one block, and a pair whose right side is
 * disabled.
 */
#include "dsp/ModFx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

// A left/right pair run together gives, bit for bit, what each unit gives on its own: on the
// fast path (where the pair shares SSE lanes) in every mode, over a block or a sample at a time,
// while the settings move and when the two sides' settings differ.

namespace
{
using namespace kestrix::dsp;

struct PairCase
{
    const char* name;
    int mode;
    float rate;
    float depth;
    float feedback;
    float mix;
    double sampleRate;
};

void configure (ModFx& unit, const PairCase& c)
{
    unit.enabled = true;
    unit.mode = c.mode;
    unit.rate = c.rate;
    unit.depth = c.depth;
    unit.feedback = c.feedback;
    unit.mix = c.mix;
}

struct Pair
{
    explicit Pair (const PairCase& c)
    {
        for (auto* unit : { &left, &right })
        {
            unit->prepare (c.sampleRate);
            configure (*unit, c);
        }
        // Both sides are prepared at the case's sample rate and set alike. Only the right side's
        // phase offset, a quarter cycle (pi/2), sets them apart.
        right.phaseOffset = 1.5707964f;
    }

    ModFx left, right;
};

// Loud noise, so that the soft clips work in both of their ranges, with quiet stretches.
std::vector<float> noise (int numSamples, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-4.0f, 4.0f);
    std::vector<float> samples ((size_t) numSamples);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = distribution (generator) * ((i / 700) % 3 == 0 ? 0.01f : 1.0f);
    return samples;
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

// Blocks of varied lengths; between blocks the rate and depth move as the processor moves them,
// and in the last third the right unit's depth differs from the left's.
template <typename RenderPair>
void renderBothWays (const PairCase& c, RenderPair&& renderPair)
{
    Pair together (c), apart (c);
    auto leftTogether = noise (24000, 1), rightTogether = noise (24000, 2);
    // The copies are taken before any processing, so the units run apart get exactly the samples
    // the pair gets.
    auto leftApart = leftTogether, rightApart = rightTogether;

    int start = 0;
    for (int block = 0; start < (int) leftTogether.size(); ++block)
    {
        // Block lengths run 37, 90, 143, ..., always between 37 and 336, so block edges fall at
        // many offsets; the last block takes whatever remains.
        const int count = std::min ((int) leftTogether.size() - start, 37 + (block * 53) % 300);
        for (auto* unit : { &together.left, &together.right, &apart.left, &apart.right })
        {
            unit->rate = c.rate * (1.0f + 0.1f * (float) (block % 4));
            unit->depth = c.depth * (1.0f - 0.05f * (float) (block % 3));
        }
        if (start > 16000)
            together.right.depth = apart.right.depth = c.depth * 0.5f;

        renderPair (together, leftTogether.data() + start, rightTogether.data() + start, count);
        // The reference: each side alone on its own buffer, on the same FastMath path as the pair.
        apart.left.process<FastMath> (leftApart.data() + start, count);
        apart.right.process<FastMath> (rightApart.data() + start, count);
        start += count;
    }
    EXPECT_TRUE (sameBits (leftTogether, leftApart)) << c.name;
    EXPECT_TRUE (sameBits (rightTogether, rightApart)) << c.name;
}

const PairCase kCases[] = {
    { "chorus", ModFx::chorus, 0.6f, 0.7f, 0.0f, 0.5f, 48000.0 },
    { "chorus, fast and full", ModFx::chorus, 8.0f, 1.0f, 0.0f, 1.0f, 96000.0 },
    { "chorus swept past both ends of its line", ModFx::chorus, 2.0f, 3.0f, 0.0f, 1.0f, 48000.0 },
    { "chorus whose shortest delays reach into the samples of its own pass", ModFx::chorus, 2.0f, 1.0f, 0.0f, 1.0f, 2000.0 },
    { "flanger", ModFx::flanger, 0.6f, 0.7f, 0.5f, 0.5f, 48000.0 },
    { "flanger, full feedback", ModFx::flanger, 5.0f, 1.0f, 0.95f, 1.0f, 44100.0 },
    { "phaser", ModFx::phaser, 0.6f, 0.7f, 0.5f, 0.5f, 48000.0 },
    { "phaser, full feedback", ModFx::phaser, 3.0f, 1.0f, 0.95f, 0.8f, 192000.0 },
};

TEST (ModFxPair, BlocksMatchEachUnitAloneBitForBit)
{
    for (const auto& c : kCases)
        renderBothWays (c, [] (Pair& pair, float* left, float* right, int count)
                        { ModFx::processPair<FastMath> (pair.left, pair.right, left, right, count); });
}

TEST (ModFxPair, SamplesMatchEachUnitAloneBitForBit)
{
    for (const auto& c : kCases)
        renderBothWays (c, [] (Pair& pair, float* left, float* right, int count)
                        {
                            for (int i = 0; i < count; ++i)
                                ModFx::processPair<FastMath> (pair.left, pair.right, left[i], right[i]); });
}

TEST (ModFxPair, ReferencePairMatchesEachUnitAlone)
{
    const PairCase c { "phaser", ModFx::phaser, 0.6f, 0.7f, 0.5f, 0.5f, 48000.0 };
    Pair together (c), apart (c);
    auto leftTogether = noise (4800, 3), rightTogether = noise (4800, 4);
    auto leftApart = leftTogether, rightApart = rightTogether;
    // With ExactMath the pair is compared against each unit alone over one 4800-sample block.
    ModFx::processPair<ExactMath> (together.left, together.right, leftTogether.data(), rightTogether.data(), 4800);
    apart.left.process<ExactMath> (leftApart.data(), 4800);
    apart.right.process<ExactMath> (rightApart.data(), 4800);
    EXPECT_TRUE (sameBits (leftTogether, leftApart));
    EXPECT_TRUE (sameBits (rightTogether, rightApart));
}

TEST (ModFxPair, OneSideOffLeavesItUntouched)
{
    PairCase c { "chorus", ModFx::chorus, 0.6f, 0.7f, 0.0f, 0.5f, 48000.0 };
    Pair pair (c);
    pair.right.enabled = false;
    auto left = noise (2000, 5), right = noise (2000, 6);
    const auto dryRight = right;
    ModFx::processPair<FastMath> (pair.left, pair.right, left.data(), right.data(), 2000);
    // The disabled right side must leave its buffer bit for bit as it was. The left side must
    // change its copy, checked against noise regenerated from the same seed.
    EXPECT_TRUE (sameBits (right, dryRight));
    EXPECT_FALSE (sameBits (left, noise (2000, 5)));
}
} // namespace
