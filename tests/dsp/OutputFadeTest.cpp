/*
 * Checks the output fade against a buffer of ones, so the output equals the gain. At full level
 * the buffer passes through untouched. fadeOut, or fadeIn after jumpToSilence, ramps in straight
 * steps over 5 ms at the prepared rate across any block boundaries. When silent, process zeroes
 * both channels.
 */
#include "dsp/OutputFade.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using kestrix::dsp::OutputFade;

juce::AudioBuffer<float> ones (int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 1.0f, numSamples);
    return buffer;
}

TEST (OutputFade, AtFullLevelTheBufferIsUntouched)
{
    OutputFade fade;
    fade.prepare (48000.0);
    auto buffer = ones (64);
    // An arbitrary value that is compared exactly, so the gain must be exactly 1 and not merely
    // close to it.
    buffer.setSample (1, 7, 0.123456789f);
    fade.process (buffer);
    EXPECT_EQ (buffer.getSample (1, 7), 0.123456789f);
    EXPECT_EQ (buffer.getSample (0, 63), 1.0f);
}

struct FadeCase
{
    const char* name;
    double sampleRate;
    bool out;
};

class OutputFadeRamp : public ::testing::TestWithParam<FadeCase>
{
};

// 5 ms at the rate, in straight steps on both channels alike, split over blocks of 37 samples.
TEST_P (OutputFadeRamp, MovesStraightBetweenSilenceAndFullLevelInFiveMilliseconds)
{
    const auto& row = GetParam();
    OutputFade fade;
    fade.prepare (row.sampleRate);
    if (row.out)
        fade.fadeOut();
    else
    {
        fade.jumpToSilence();
        fade.fadeIn();
    }

    // Ramp length in samples: 44100 gives 220.5, which lround takes to 221; 8000 gives 40; 384000
    // gives 1920.
    const int length = (int) std::lround (0.005 * row.sampleRate);
    float previous = row.out ? 1.0f : 0.0f;
    // Blocks of 37 do not divide any of the ramp lengths, and the 100 extra samples check that the
    // end level holds after the ramp.
    for (int done = 0; done < length + 100; done += 37)
    {
        auto block = ones (37);
        fade.process (block);
        for (int i = 0; i < 37; ++i)
        {
            // n counts from 1, so the first processed sample has already taken one step of the
            // ramp.
            const int n = done + i + 1;
            const float expected = n >= length ? (row.out ? 0.0f : 1.0f) : (row.out ? 1.0f - (float) n / length : (float) n / length);
            ASSERT_NEAR (block.getSample (0, i), expected, 1.0e-3f) << "sample " << n;
            ASSERT_EQ (block.getSample (1, i), block.getSample (0, i));
            // No two neighbouring samples may differ by more than one ramp step, including across
            // block boundaries.
            ASSERT_LE (std::abs (block.getSample (0, i) - previous), 1.0f / (float) length + 1.0e-5f);
            previous = block.getSample (0, i);
        }
    }
    EXPECT_EQ (fade.isSilent(), row.out);
    EXPECT_EQ (fade.isAtFullLevel(), !row.out);
}

INSTANTIATE_TEST_SUITE_P (Rates, OutputFadeRamp,
                          ::testing::Values (FadeCase { "out44k", 44100.0, true }, FadeCase { "in44k", 44100.0, false },
                                             FadeCase { "out8k", 8000.0, true }, FadeCase { "in384k", 384000.0, false }),
                          [] (const auto& info)
                          { return std::string (info.param.name); });

TEST (OutputFade, SilentItClearsTheBuffer)
{
    OutputFade fade;
    fade.prepare (48000.0);
    fade.jumpToSilence();
    auto buffer = ones (16);
    fade.process (buffer);
    EXPECT_EQ (buffer.getMagnitude (0, 16), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (1, 16), 0.0f);
}
} // namespace
