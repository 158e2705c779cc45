#pragma once

#include "ProcessorTestSupport.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrix::test
{

// A processor with the init preset, prepared at one rate and block size, played like a host:
// MIDI given before a render call lands on that call's first sample, and the audio is kept.
class EngineRig
{
public:
    explicit EngineRig (double sampleRate = 48000.0, int blockSize = 512, int numChannels = 2)
        : rate (sampleRate)
        , block (blockSize)
        , channels (numChannels)
    {
        processor.prepareToPlay (sampleRate, blockSize);
    }

    // A parameter in its own units, set as a control would.
    void set (const char* id, float value) { setAsUser (processor, id, value); }

    void midi (const juce::MidiMessage& message) { pending.addEvent (message, 0); }
    void noteOn (int note, int velocity = 100) { midi (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity)); }
    void noteOff (int note) { midi (juce::MidiMessage::noteOff (1, note)); }

    void render (int numSamples)
    {
        juce::AudioBuffer<float> buffer (channels, block);
        for (int done = 0; done < numSamples; done += block)
        {
            const auto length = std::min (block, numSamples - done);
            buffer.setSize (channels, length, false, false, true);
            buffer.clear();
            if (bypassed)
                processor.processBlockBypassed (buffer, pending);
            else
                processor.processBlock (buffer, pending);
            pending.clear();

            for (int i = 0; i < length; ++i)
            {
                left.push_back (buffer.getSample (0, i));
                right.push_back (buffer.getSample (channels > 1 ? 1 : 0, i));
            }
        }
    }

    void renderSeconds (double seconds) { render (samples (seconds)); }
    [[nodiscard]] int samples (double seconds) const { return (int) std::lround (seconds * rate); }
    [[nodiscard]] size_t position() const { return left.size(); }

    KestrixAudioProcessor processor;
    bool bypassed = false; // as the host's bypass switch: the blocks go to processBlockBypassed
    const double rate;
    const int block;
    const int channels;
    std::vector<float> left, right;

private:
    juce::MidiBuffer pending;
};

// Frequency in Hz from the rising zero crossings between two sample positions, each crossing
// placed by linear interpolation: precise to far below a cent for a clean periodic tone.
inline double measureFrequency (const std::vector<float>& signal, size_t from, size_t to, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (auto i = std::max<size_t> (from, 1); i < std::min (to, signal.size()); ++i)
    {
        const auto a = (double) signal[i - 1];
        const auto b = (double) signal[i];
        if (a < 0.0 && b >= 0.0)
        {
            const auto at = (double) (i - 1) + a / (a - b);
            if (first < 0.0)
                first = at;
            else
                ++crossings;
            last = at;
        }
    }
    return crossings > 0 ? crossings * sampleRate / (last - first) : 0.0;
}

inline double centsBetween (double frequency, double reference)
{
    return 1200.0 * std::log2 (frequency / reference);
}

inline float peakOf (const std::vector<float>& signal, size_t from, size_t to)
{
    float peak = 0.0f;
    for (auto i = from; i < std::min (to, signal.size()); ++i)
        peak = std::max (peak, std::abs (signal[i]));
    return peak;
}

inline double rmsOf (const std::vector<float>& signal, size_t from, size_t to)
{
    double sum = 0.0;
    const auto end = std::min (to, signal.size());
    for (auto i = from; i < end; ++i)
        sum += (double) signal[i] * signal[i];
    return end > from ? std::sqrt (sum / (double) (end - from)) : 0.0;
}

inline float largestStep (const std::vector<float>& signal, size_t from, size_t to)
{
    float largest = 0.0f;
    for (auto i = std::max<size_t> (from, 1); i < std::min (to, signal.size()); ++i)
        largest = std::max (largest, std::abs (signal[i] - signal[i - 1]));
    return largest;
}

inline bool allFinite (const std::vector<float>& signal)
{
    return std::all_of (signal.begin(), signal.end(), [] (float v)
                        { return std::isfinite (v); });
}

} // namespace kestrix::test
