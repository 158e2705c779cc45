#include <dsp/NoiseGeneratorPair.h>

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

using kestrix::dsp::NoiseGenerator;
using kestrix::dsp::NoiseGeneratorPair;

namespace
{
// A run of draws at one colour; the colour changes between runs without a new prepare.
struct ColourRun
{
    int colour;
    int draws;
};

struct PairCase
{
    const char* name;
    double sampleRate;
    std::vector<ColourRun> runs;
};

std::ostream& operator<< (std::ostream& out, const PairCase& c)
{
    return out << c.name;
}

class NoiseGeneratorPairSides : public ::testing::TestWithParam<PairCase>
{
};
} // namespace

// Each side of the pair is the generator of that side's seed, to the bit, through every colour
// and colour change, whether drawn one sample at a time or in runs of three (as the voice draws
// them): the voice's noise must not change when both sides are drawn together.
TEST_P (NoiseGeneratorPairSides, RepeatEachSidesOwnGenerator)
{
    const auto& c = GetParam();
    NoiseGenerator left, right;
    left.prepare (c.sampleRate, NoiseGenerator::leftSeed);
    right.prepare (c.sampleRate, NoiseGenerator::rightSeed);
    NoiseGeneratorPair pair;
    pair.prepare (c.sampleRate, NoiseGenerator::leftSeed, NoiseGenerator::rightSeed);

    int drawn = 0;
    for (const auto& run : c.runs)
    {
        left.setColour (run.colour);
        right.setColour (run.colour);
        pair.setColour (run.colour);
        for (int i = 0; i < run.draws;)
        {
            std::vector<NoiseGeneratorPair::Sample> sides;
            if (i % 2 == 0 || run.draws - i < 3)
                sides.push_back (pair.next());
            else
                for (const auto& sample : pair.nextRun<3>())
                    sides.push_back (sample);

            for (const auto& side : sides)
            {
                ASSERT_EQ (side.left, left.next()) << "draw " << drawn << ", colour " << run.colour;
                ASSERT_EQ (side.right, right.next()) << "draw " << drawn << ", colour " << run.colour;
                ++i;
                ++drawn;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (
    Colours, NoiseGeneratorPairSides,
    ::testing::Values (PairCase { "white", 48000.0, { { 0, 20000 } } },
                       PairCase { "pink", 48000.0, { { 1, 200000 } } },
                       PairCase { "brown at 8 kHz", 8000.0, { { 2, 400000 } } },
                       PairCase { "brown at 192 kHz", 192000.0, { { 2, 200000 } } },
                       PairCase { "silent colours", 44100.0, { { 3, 100 }, { -1, 100 } } },
                       PairCase { "colour changes keep every filter's state", 44100.0, { { 1, 5000 }, { 0, 300 }, { 2, 5000 }, { 1, 700 }, { 3, 50 }, { 2, 900 } } }),
    [] (const auto& info)
    {
        std::string name;
        for (const auto* letter = info.param.name; *letter != 0; ++letter)
            if (std::isalnum (static_cast<unsigned char> (*letter)) != 0)
                name += *letter;
        return name;
    });
