#pragma once

// Measurements shared by the tests of the voice's oscillators, filters and drives: the gain
// of a unit at one frequency, and how much of a periodic signal's energy lies away from its
// harmonics (where aliases fold to).

#include "SignalTestSupport.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace kestrix::dsp::blocktest
{

// The time-domain readings that go with these.
using signaltest::largestStep;
using signaltest::peakMagnitude;

inline double decibels (double gain)
{
    return 20.0 * std::log10 (std::max (gain, 1.0e-12));
}

// Complex amplitude of a signal at one frequency, Hann-windowed so that a frequency between
// FFT bins still reads its true level.
inline std::complex<double> amplitudeAt (const std::vector<float>& signal, double frequency, double sampleRate)
{
    const auto n = signal.size();
    std::complex<double> sum;
    double windowSum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const auto window = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * (double) i / (double) n);
        const auto angle = -2.0 * juce::MathConstants<double>::pi * frequency * (double) i / sampleRate;
        sum += window * (double) signal[i] * std::polar (1.0, angle);
        windowSum += window;
    }
    return 2.0 * sum / windowSum;
}

// Complex gain of a per-sample processor at one frequency: feeds it a sine, lets it settle,
// then compares output with input at that frequency.
template <typename Processor>
std::complex<double> complexGainAt (Processor&& process, double frequency, double sampleRate, float amplitude = 0.01f,
                                    int settleSamples = 20000, int measureSamples = 16384)
{
    std::vector<float> input, output;
    input.reserve ((size_t) measureSamples);
    output.reserve ((size_t) measureSamples);
    for (int i = 0; i < settleSamples + measureSamples; ++i)
    {
        const auto x = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / sampleRate);
        const auto y = process (x);
        if (i >= settleSamples)
        {
            input.push_back (x);
            output.push_back (y);
        }
    }
    return amplitudeAt (output, frequency, sampleRate) / amplitudeAt (input, frequency, sampleRate);
}

template <typename Processor>
double gainAt (Processor&& process, double frequency, double sampleRate, float amplitude = 0.01f)
{
    return std::abs (complexGainAt (std::forward<Processor> (process), frequency, sampleRate, amplitude));
}

// Share of the energy below a band edge of a signal with the given fundamental that lies more
// than a few bins away from every harmonic, in dB: aliases of a naive waveform fold to such
// frequencies. The voice's oscillators run at twice the host rate, so only what lies below
// 20 kHz survives the down-sampling. Uses the first 2^16 samples, Blackman-Harris windowed.
inline double inharmonicEnergyDecibels (const std::vector<float>& signal, double fundamental, double sampleRate,
                                        double bandEdge = 20000.0)
{
    constexpr int order = 16;
    constexpr int size = 1 << order;
    constexpr int guardBins = 8;

    std::vector<float> data (2 * (size_t) size, 0.0f);
    for (int i = 0; i < size; ++i)
    {
        const auto x = 2.0 * juce::MathConstants<double>::pi * i / size;
        const auto window = 0.35875 - 0.48829 * std::cos (x) + 0.14128 * std::cos (2.0 * x) - 0.01168 * std::cos (3.0 * x);
        data[(size_t) i] = (float) (window * signal[(size_t) i]);
    }
    juce::dsp::FFT fft (order);
    fft.performFrequencyOnlyForwardTransform (data.data());

    const auto binWidth = sampleRate / size;
    double total = 0.0, inharmonic = 0.0;
    for (int bin = 1; bin < size / 2 && bin * binWidth < bandEdge; ++bin)
    {
        const auto power = (double) data[(size_t) bin] * data[(size_t) bin];
        const auto frequency = bin * binWidth;
        const auto nearestHarmonic = std::round (frequency / fundamental) * fundamental;
        total += power;
        if (std::abs (frequency - nearestHarmonic) > guardBins * binWidth)
            inharmonic += power;
    }
    return 10.0 * std::log10 (std::max (inharmonic, 1.0e-30) / total);
}

} // namespace kestrix::dsp::blocktest
