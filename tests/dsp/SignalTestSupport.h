#pragma once

// Signals shared by the tests of the dsp units: inputs (silence, impulses, seeded noise), running
// a unit over them sample by sample, and readings in the time domain (peaks, steps, energy, where
// a response starts).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <vector>

namespace kestrix::dsp::signaltest
{

struct Stereo
{
    std::vector<float> left, right;
};

inline Stereo silence (int length)
{
    return { std::vector<float> ((size_t) length, 0.0f), std::vector<float> ((size_t) length, 0.0f) };
}

inline Stereo impulse (int length, float left = 1.0f, float right = 1.0f)
{
    auto s = silence (length);
    s.left[0] = left;
    s.right[0] = right;
    return s;
}

// Uniform noise in -amplitude..amplitude, the same for the same seed: one draw a sample.
inline std::vector<float> noise (int length, unsigned seed, float amplitude = 1.0f)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-amplitude, amplitude);
    std::vector<float> samples ((size_t) length);
    for (auto& s : samples)
        s = distribution (generator);
    return samples;
}

// As noise(), with left and right drawn in turn from one generator.
inline Stereo stereoNoise (int length, unsigned seed, float amplitude = 1.0f)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-amplitude, amplitude);
    auto s = silence (length);
    for (size_t i = 0; i < s.left.size(); ++i)
    {
        s.left[i] = distribution (generator);
        s.right[i] = distribution (generator);
    }
    return s;
}

// Noise in -1..1 from a linear congruential generator (Numerical Recipes' constants): cheap,
// and the same on every standard library.
inline std::vector<float> congruentialNoise (size_t numSamples, unsigned seed)
{
    std::vector<float> out (numSamples);
    unsigned state = seed;
    for (auto& sample : out)
    {
        state = state * 1664525u + 1013904223u;
        sample = (float) (state >> 8) / 8388608.0f - 1.0f;
    }
    return out;
}

// Runs a mono unit (float process (float)) over a signal.
template <typename Unit>
std::vector<float> render (Unit& unit, const std::vector<float>& input)
{
    std::vector<float> output;
    output.reserve (input.size());
    for (float x : input)
        output.push_back (unit.process (x));
    return output;
}

// Runs a stereo unit (void process (float& left, float& right)) over a signal.
template <typename Unit>
Stereo render (Unit& unit, const Stereo& input)
{
    Stereo output = input;
    for (size_t i = 0; i < input.left.size(); ++i)
        unit.process (output.left[i], output.right[i]);
    return output;
}

template <typename Unit>
std::vector<float> impulseResponse (Unit& unit, int length)
{
    std::vector<float> input ((size_t) length, 0.0f);
    input[0] = 1.0f;
    return render (unit, input);
}

// Streams seeded stereo noise in -amplitude..amplitude through a stereo unit without keeping it
// (long runs stay small) and returns the largest output magnitude. A sample that is not finite
// fails the test and reads as an infinite peak.
template <typename Unit>
float peakOfNoiseThrough (Unit& unit, int numSamples, unsigned seed, float amplitude = 1.0f)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-amplitude, amplitude);
    float peak = 0.0f;
    for (int i = 0; i < numSamples; ++i)
    {
        float left = distribution (generator), right = distribution (generator);
        unit.process (left, right);
        if (!std::isfinite (left) || !std::isfinite (right))
        {
            ADD_FAILURE() << "sample " << i << " is not finite";
            return std::numeric_limits<float>::infinity();
        }
        peak = std::max ({ peak, std::abs (left), std::abs (right) });
    }
    return peak;
}

inline void expectSameSignal (const std::vector<float>& actual, const std::vector<float>& expected)
{
    EXPECT_EQ (actual, expected);
}

inline void expectSameSignal (const Stereo& actual, const Stereo& expected)
{
    EXPECT_EQ (actual.left, expected.left);
    EXPECT_EQ (actual.right, expected.right);
}

// Off, or at mix 0, an effect passes `during` bit for bit and holds its state: switched back
// on, it renders `after` exactly as a twin that never stopped. makeUnit() gives the effect on,
// at a mix above 0.
template <typename MakeUnit, typename Signal>
void expectOffIsTransparentAndFreezes (MakeUnit&& makeUnit, const Signal& before, const Signal& during, const Signal& after)
{
    // The two ways an effect leaves the signal path.
    struct OffCase
    {
        const char* name;
        bool enabled;
        float mix;
    };
    const OffCase offCases[] = { { "disabled", false, 1.0f }, { "mix 0", true, 0.0f } };
    for (const auto& off : offCases)
    {
        SCOPED_TRACE (off.name);
        auto paused = makeUnit();
        auto continuous = makeUnit();
        const auto mix = paused.mix;
        render (paused, before);
        render (continuous, before);

        paused.enabled = off.enabled;
        paused.mix = off.mix;
        expectSameSignal (render (paused, during), during);

        paused.enabled = true;
        paused.mix = mix;
        expectSameSignal (render (paused, after), render (continuous, after));
    }
}

// Index of the first sample whose magnitude is above the threshold, or -1.
inline int indexOfFirstAbove (const std::vector<float>& samples, float threshold)
{
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::abs (samples[i]) > threshold)
            return (int) i;
    return -1;
}

// Index of the largest magnitude within [from, to) (the first of equals).
inline int indexOfPeak (const std::vector<float>& samples, size_t from, size_t to)
{
    const auto begin = samples.begin() + (std::ptrdiff_t) from;
    const auto peak = std::max_element (begin, samples.begin() + (std::ptrdiff_t) to, [] (float a, float b)
                                        { return std::abs (a) < std::abs (b); });
    return (int) (peak - samples.begin());
}

inline int indexOfPeak (const std::vector<float>& samples)
{
    return indexOfPeak (samples, 0, samples.size());
}

// Sum of squares within [from, to), clipped to the signal.
inline double energy (const std::vector<float>& samples, int from, int to)
{
    double sum = 0.0;
    for (int i = std::max (0, from); i < std::min ((int) samples.size(), to); ++i)
        sum += (double) samples[(size_t) i] * samples[(size_t) i];
    return sum;
}

inline double rms (const std::vector<float>& samples, size_t from, size_t to)
{
    return std::sqrt (energy (samples, (int) from, (int) to) / (double) (to - from));
}

inline double largestStep (const std::vector<float>& signal, size_t from, size_t to)
{
    double largest = 0.0;
    for (auto i = std::max<size_t> (from, 1); i < std::min (to, signal.size()); ++i)
        largest = std::max (largest, (double) std::abs (signal[i] - signal[i - 1]));
    return largest;
}

inline float peakMagnitude (const std::vector<float>& signal, size_t from, size_t to)
{
    float peak = 0.0f;
    for (auto i = from; i < std::min (to, signal.size()); ++i)
        peak = std::max (peak, std::abs (signal[i]));
    return peak;
}

} // namespace kestrix::dsp::signaltest
