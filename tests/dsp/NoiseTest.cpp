/*
 * Checks the noise generator's statistics and repeatability. A helper renders a seeded generator
 * at one colour, and a Welch spectrum with a least-squares fit over third-octave bands measures
 * each colour's slope. Plain loops check range, mean and level, silence for unknown colours,
 * repeatability after prepare, one random draw per sample across colour changes, independence of
 * the two seeds, and the pink filter's exact arithmetic. Each test builds its own generator and
 * prepares it with a rate and seed before its first draw. setColour takes an int, so the enum is
 * cast wherever it is passed.
 */
#include <dsp/NoiseGenerator.h>

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <ostream>
#include <vector>

using kestrix::dsp::NoiseGenerator;
using Colour = NoiseGenerator::Colour;

namespace
{
// Shared by render and by the bin width in slopeDecibelsPerOctave; changing one without the other
// would put the bands on the wrong bins.
constexpr double sampleRate = 44100.0;

// Draws numSamples consecutive samples from a freshly prepared generator. Two calls with the same
// colour and seed therefore give the same vector, which the tests use to compare colours drawn
// from one seed.
std::vector<float> render (Colour colour, int numSamples, std::uint32_t seed = NoiseGenerator::leftSeed)
{
    NoiseGenerator noise;
    noise.prepare (sampleRate, seed);
    noise.setColour (static_cast<int> (colour));
    std::vector<float> out (static_cast<size_t> (numSamples));
    for (auto& sample : out)
        sample = noise.next();
    return out;
}

// Welch power spectrum: Hann-windowed frames of 2^order samples, half overlapped, averaged.
std::vector<double> powerSpectrum (const std::vector<float>& signal, int order)
{
    // Frame length is 2^order: order 13 gives 8192-sample frames and 4096 power bins.
    const auto size = 1 << order;
    juce::dsp::FFT fft (order);
    juce::dsp::WindowingFunction<float> window (static_cast<size_t> (size), juce::dsp::WindowingFunction<float>::hann, false);

    std::vector<double> power (static_cast<size_t> (size / 2), 0.0);
    // The frequency-only transform works in place on a buffer twice the FFT size, so the frame is
    // 2 * size long and is zeroed before each copy.
    std::vector<float> frame (static_cast<size_t> (2 * size));
    int frames = 0;
    // Steps by half a frame and uses only full frames. With 2^21 samples at order 13 that is
    // (2097152 - 8192) / 4096 + 1 = 511 frames.
    for (size_t start = 0; start + static_cast<size_t> (size) <= signal.size(); start += static_cast<size_t> (size / 2))
    {
        std::fill (frame.begin(), frame.end(), 0.0f);
        std::copy_n (signal.begin() + static_cast<std::ptrdiff_t> (start), size, frame.begin());
        window.multiplyWithWindowingTable (frame.data(), static_cast<size_t> (size));
        // Afterwards the first half of the frame holds bin magnitudes, and squaring them gives the
        // power per bin.
        fft.performFrequencyOnlyForwardTransform (frame.data(), true);
        for (size_t bin = 0; bin < power.size(); ++bin)
            power[bin] += static_cast<double> (frame[bin]) * frame[bin];
        ++frames;
    }

    for (auto& p : power)
        p /= frames;
    return power;
}

// Least-squares slope of the level (dB) against octaves, over third-octave bands from low to high.
double slopeDecibelsPerOctave (const std::vector<double>& power, int order, double low, double high)
{
    // Width of one bin: 44100 / 8192 is about 5.38 Hz at order 13.
    const auto binHz = sampleRate / (1 << order);
    std::vector<double> octaves, levels;
    // Centres rise by a third of an octave from low, and high only stops the loop. From 50 Hz to
    // 16 kHz the last centre is 50 * 2^8 = 12800 Hz, so 25 bands are used.
    for (auto centre = low; centre <= high; centre *= std::pow (2.0, 1.0 / 3.0))
    {
        // Band edges lie a sixth of an octave either side of the centre and are rounded inward to
        // whole bins, so every bin averaged lies inside the band. At 50 Hz the edges 44.5 and 56.1
        // Hz give bins 9 to 10.
        const auto first = static_cast<size_t> (std::ceil (centre * std::pow (2.0, -1.0 / 6.0) / binHz));
        const auto last = static_cast<size_t> (std::floor (centre * std::pow (2.0, 1.0 / 6.0) / binHz));
        const auto mean = std::accumulate (power.begin() + static_cast<std::ptrdiff_t> (first),
                                           power.begin() + static_cast<std::ptrdiff_t> (last + 1), 0.0) /
                          static_cast<double> (last + 1 - first);
        // The x axis is log2 of the centre, so the fitted slope comes out directly in dB per
        // octave.
        octaves.push_back (std::log2 (centre));
        levels.push_back (10.0 * std::log10 (mean));
    }

    const auto n = static_cast<double> (octaves.size());
    const auto meanX = std::accumulate (octaves.begin(), octaves.end(), 0.0) / n;
    const auto meanY = std::accumulate (levels.begin(), levels.end(), 0.0) / n;
    double sxy = 0.0, sxx = 0.0;
    for (size_t i = 0; i < octaves.size(); ++i)
    {
        sxy += (octaves[i] - meanX) * (levels[i] - meanY);
        sxx += (octaves[i] - meanX) * (octaves[i] - meanX);
    }
    return sxy / sxx;
}
} // namespace

struct SlopeCase
{
    Colour colour;
    double decibelsPerOctave;
    double tolerance;
    double lowHz;
    double highHz;
};

std::ostream& operator<< (std::ostream& out, const SlopeCase& c)
{
    return out << "colour " << static_cast<int> (c.colour);
}

class NoiseSpectralSlope : public ::testing::TestWithParam<SlopeCase>
{
};

TEST_P (NoiseSpectralSlope, FallsAtTheColoursRate)
{
    constexpr int order = 13;
    const auto& c = GetParam();
    // 2^21 samples, about 47.6 s at 44.1 kHz, so the 511 averaged frames keep the band levels
    // steady enough for tolerances of 0.2 to 0.3 dB per octave.
    const auto power = powerSpectrum (render (c.colour, 1 << 21), order);
    EXPECT_NEAR (slopeDecibelsPerOctave (power, order, c.lowHz, c.highHz), c.decibelsPerOctave, c.tolerance);
}

// Pink: -10 dB per decade is -3.01 dB per octave. Brown: -6.02 dB per octave above its 16 Hz corner.
INSTANTIATE_TEST_SUITE_P (Colours, NoiseSpectralSlope,
                          ::testing::Values (SlopeCase { Colour::white, 0.0, 0.2, 50.0, 16000.0 },
                                             SlopeCase { Colour::pink, -10.0 * std::log10 (2.0), 0.2, 50.0, 16000.0 },
                                             SlopeCase { Colour::brown, -20.0 * std::log10 (2.0), 0.3, 100.0, 4000.0 }));

TEST (NoiseGenerator, WhiteIsZeroMeanAndInsideMinusOneToOne)
{
    const auto white = render (Colour::white, 1 << 20);
    double sum = 0.0, sumOfSquares = 0.0;
    for (const auto sample : white)
    {
        ASSERT_GE (sample, -1.0f);
        ASSERT_LT (sample, 1.0f);
        sum += sample;
        sumOfSquares += static_cast<double> (sample) * sample;
    }
    EXPECT_NEAR (sum / static_cast<double> (white.size()), 0.0, 3.0e-3);
    // A uniform draw on [-1, 1) has mean 0 and mean square 1/3; both are held to within 3e-3 over
    // 2^20 samples.
    EXPECT_NEAR (sumOfSquares / static_cast<double> (white.size()), 1.0 / 3.0, 3.0e-3) << "uniform in [-1, 1)";
}

TEST (NoiseGenerator, BrownNeverLeavesMinusOneToOne)
{
    // Unlike the other tests this one allows 1.0 itself, and it runs at the lowest and highest
    // rates used here as well as 44.1 kHz.
    for (const auto rate : { 8000.0, 44100.0, 192000.0 })
    {
        NoiseGenerator noise;
        noise.prepare (rate, NoiseGenerator::rightSeed);
        noise.setColour (static_cast<int> (Colour::brown));
        for (int i = 0; i < 2'000'000; ++i)
        {
            const auto sample = noise.next();
            ASSERT_TRUE (sample >= -1.0f && sample <= 1.0f) << "rate " << rate << " sample " << i;
        }
    }
}

TEST (NoiseGenerator, PinkAndBrownStayAtAUsefulLevel)
{
    for (const auto colour : { Colour::pink, Colour::brown })
    {
        const auto noise = render (colour, 1 << 20);
        const auto meanSquare = std::inner_product (noise.begin(), noise.end(), noise.begin(), 0.0) / static_cast<double> (noise.size());
        // Level in dB of the mean square; it must lie between -24 dB and 0 dB relative to a unit
        // signal.
        const auto rmsDb = 10.0 * std::log10 (meanSquare);
        EXPECT_GT (rmsDb, -24.0);
        EXPECT_LT (rmsDb, 0.0);
    }
}

class NoiseSilentColour : public ::testing::TestWithParam<int>
{
};

TEST_P (NoiseSilentColour, GivesSilence)
{
    NoiseGenerator noise;
    noise.prepare (sampleRate, NoiseGenerator::leftSeed);
    noise.setColour (GetParam());
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (noise.next(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (UnknownColours, NoiseSilentColour, ::testing::Values (3, 4, 100, -1));

TEST (NoiseGenerator, APreparedGeneratorRepeatsItselfForEveryColour)
{
    for (const auto colour : { Colour::white, Colour::pink, Colour::brown })
    {
        NoiseGenerator noise;
        // The colour is set before prepare here but after it in render, and both must agree. Each
        // prepare with the same seed must restart the sequence and clear the filter state.
        noise.setColour (static_cast<int> (colour));
        std::vector<float> first, second;
        noise.prepare (sampleRate, NoiseGenerator::leftSeed);
        for (int i = 0; i < 10000; ++i)
            first.push_back (noise.next());
        noise.prepare (sampleRate, NoiseGenerator::leftSeed);
        for (int i = 0; i < 10000; ++i)
            second.push_back (noise.next());
        EXPECT_EQ (first, second) << "colour " << static_cast<int> (colour);
        EXPECT_EQ (first, render (colour, 10000));
    }
}

TEST (NoiseGenerator, OneDrawPerSampleWhateverTheColour)
{
    NoiseGenerator switching;
    switching.prepare (sampleRate, NoiseGenerator::leftSeed);
    switching.setColour (static_cast<int> (Colour::pink));
    for (int i = 0; i < 500; ++i)
        static_cast<void> (switching.next());
    // After 500 pink samples the next white sample must equal the 501st sample of a fresh white
    // generator, so pink takes exactly one random draw per sample.
    switching.setColour (static_cast<int> (Colour::white));

    const auto white = render (Colour::white, 501);
    EXPECT_EQ (switching.next(), white[500]);
}

TEST (NoiseGenerator, LeftAndRightAreUncorrelated)
{
    const auto left = render (Colour::white, 1 << 18, NoiseGenerator::leftSeed);
    const auto right = render (Colour::white, 1 << 18, NoiseGenerator::rightSeed);
    const auto cross = std::inner_product (left.begin(), left.end(), right.begin(), 0.0);
    const auto energy = std::inner_product (left.begin(), left.end(), left.begin(), 0.0);
    // Zero-lag cross-correlation normalised by the left channel's energy must stay under 1% over
    // 2^18 samples.
    EXPECT_LT (std::abs (cross / energy), 0.01);
}

// The pink filter's six sections run side by side in vectors: each sample must be the filter
// written out one section at a time, to the bit.
TEST (NoiseGenerator, PinkIsKelletsFilterOfTheWhiteDraws)
{
    const auto white = render (Colour::white, 20000);
    const auto pink = render (Colour::pink, 20000);
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, b3 = 0.0f, b4 = 0.0f, b5 = 0.0f, b6 = 0.0f;
    for (size_t i = 0; i < white.size(); ++i)
    {
        const auto w = white[i];
        b0 = 0.99886f * b0 + 0.0555179f * w;
        b1 = 0.99332f * b1 + 0.0750759f * w;
        b2 = 0.969f * b2 + 0.153852f * w;
        b3 = 0.8665f * b3 + 0.3104856f * w;
        b4 = 0.55f * b4 + 0.5329522f * w;
        b5 = -0.7616f * b5 - 0.016898f * w;
        // b6 enters the sum before it is updated, so it carries the previous sample's term;
        // updating it first would change every output.
        const auto expected = (b0 + b1 + b2 + b3 + b4 + b5 + b6 + 0.5362f * w) * 0.11f;
        b6 = 0.115926f * w;
        // Exact equality holds only while the generator performs the same float operations in the
        // same order as this loop.
        ASSERT_EQ (pink[i], expected) << "sample " << i;
    }
}
