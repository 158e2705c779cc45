#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

// The numbers block processing derives from MIDI and from its own timing, kept apart so that
// they can be checked without an audio device.
namespace kestrix::measures
{

constexpr float pitchBendRangeSemitones = 2.0f;
constexpr float meterFloorDb = -120.0f;
constexpr float meterFallDbPerSecond = 24.0f;

// A 14-bit wheel position, 8192 at rest, as semitones (-2 to just under +2).
inline float semitonesFromWheelPosition (int position) noexcept
{
    return (float) (juce::jlimit (0, 16383, position) - 8192) / 8192.0f * pitchBendRangeSemitones;
}

// The editor's bend (-1 to 1) travels the same 14 bits as a MIDI wheel; halves round to even.
inline int wheelPositionFromBend (float bend) noexcept
{
    const float v = juce::jlimit (-1.0f, 1.0f, bend);
    return juce::jlimit (0, 16383, (int) std::nearbyint (v * 8191.0f + 8192.0f));
}

// The output meter jumps up to a new peak at once and falls by 24 dB per second.
inline float nextMeterLevelDb (float previousDb, float peak, int numSamples, double sampleRate) noexcept
{
    const float level = peak > 0.0f ? juce::jmax (meterFloorDb, 20.0f * std::log10 (peak)) : meterFloorDb;
    const float fall = sampleRate > 0.0 ? (float) (numSamples * meterFallDbPerSecond / sampleRate) : 1.0f;
    return juce::jmax (meterFloorDb, juce::jmax (previousDb - fall, level));
}

// Percent of the block's duration spent processing it, smoothed by a factor that follows the
// block length, so the figure settles in about half a second whatever the block size.
inline float nextCpuLoad (float previous, double elapsedSeconds, int numSamples, double sampleRate) noexcept
{
    if (sampleRate <= 0.0 || numSamples <= 0)
        return previous;

    const double duration = numSamples / sampleRate;
    const double load = elapsedSeconds / duration * 100.0;
    const double k = juce::jlimit (0.005, 0.5, duration);
    return (float) (previous + (load - previous) * k);
}

} // namespace kestrix::measures
