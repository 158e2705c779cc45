#include "host/PluginHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

// The host's own bypass switch, as a DAW flips it between blocks.

namespace
{
using kestrix::test::HostedPlugin;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480;

struct BypassedRun
{
    std::vector<float> left;
    size_t bypassFrom = 0, returnFrom = 0;
};

// The note on at once, the host's bypass on at 0.51 s, the MIDI of whileBypassed at 0.62 s, the
// bypass off at 1.01 s, then 1.5 s more.
BypassedRun playThroughBypass (HostedPlugin& host, const juce::MidiMessage& whileBypassed, int note = 60)
{
    auto* bypass = host.instance->getBypassParameter();
    EXPECT_NE (bypass, nullptr);

    BypassedRun run;
    for (int block = 0; block < 250; ++block)
    {
        if (bypass != nullptr && (block == 51 || block == 101))
            bypass->setValueNotifyingHost (block == 51 ? 1.0f : 0.0f);
        if (block == 51)
            run.bypassFrom = run.left.size();
        if (block == 101)
            run.returnFrom = run.left.size();

        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        if (block == 62)
            midi.addEvent (whileBypassed, 0);
        const auto buffer = host.render (blockSize, midi);
        run.left.insert (run.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }
    return run;
}

float peakOf (const std::vector<float>& signal, size_t from, size_t to)
{
    float peak = 0.0f;
    for (auto i = from; i < std::min (to, signal.size()); ++i)
        peak = std::max (peak, std::abs (signal[i]));
    return peak;
}

float largestStep (const std::vector<float>& signal, size_t from, size_t to)
{
    float step = 0.0f;
    for (auto i = std::max<size_t> (from, 1); i < std::min (to, signal.size()); ++i)
        step = std::max (step, std::abs (signal[i] - signal[i - 1]));
    return step;
}

double rmsOf (const std::vector<float>& signal, size_t from, size_t to)
{
    double sum = 0.0;
    for (auto i = from; i < to; ++i)
        sum += (double) signal[i] * signal[i];
    return std::sqrt (sum / (double) std::max<size_t> (1, to - from));
}

double decibels (float value)
{
    return 20.0 * std::log10 (std::max (value, 1.0e-10f));
}
} // namespace

TEST (HostedPluginBypass, ANoteOffSentWhileBypassedEndsTheNote)
{
    HostedPlugin host (sampleRate, blockSize);
    ASSERT_NE (host.instance, nullptr) << host.error;
    host.instance->prepareToPlay (sampleRate, blockSize);

    const auto run = playThroughBypass (host, juce::MidiMessage::noteOff (1, 60));
    const auto steadyStep = largestStep (run.left, (size_t) (0.3 * sampleRate), run.bypassFrom);
    const auto returnStep = largestStep (run.left, run.returnFrom - 1, run.returnFrom + 960);
    const auto lastSecond = peakOf (run.left, run.left.size() - (size_t) sampleRate, run.left.size());
    std::printf ("note before the bypass %.1f dBFS, while bypassed %.1f dBFS, last second after it %.1f dBFS; "
                 "step at the return %.3f against %.3f in the steady note\n",
                 decibels (peakOf (run.left, (size_t) (0.3 * sampleRate), run.bypassFrom)),
                 decibels (peakOf (run.left, run.bypassFrom, run.returnFrom)), decibels (lastSecond), returnStep, steadyStep);

    EXPECT_EQ (peakOf (run.left, run.bypassFrom, run.returnFrom), 0.0f);
    EXPECT_LT (lastSecond, 1.0e-4f) << "the note let go while bypassed rings on";
    EXPECT_LE (returnStep, 1.5f * steadyStep);
    host.instance->releaseResources();
}

// The attack at its shortest and a note high enough to show more than a cycle in a millisecond:
// the note that sounds again after the bypass reaches its sustain at once, so only the fade-in
// keeps the return from a jump.
TEST (HostedPluginBypass, ANoteHeldThroughTheBypassComesBackWithoutAClick)
{
    HostedPlugin host (sampleRate, blockSize);
    ASSERT_NE (host.instance, nullptr) << host.error;
    host.instance->prepareToPlay (sampleRate, blockSize);
    auto* attack = host.findParameter ("amp attack");
    ASSERT_NE (attack, nullptr);
    attack->setValueNotifyingHost (0.0f);

    // Pressure changes nothing in the init preset; it only stands for MIDI that is not a note.
    const auto run = playThroughBypass (host, juce::MidiMessage::channelPressureChange (1, 20), 84);
    const auto steadyStep = largestStep (run.left, (size_t) (0.3 * sampleRate), run.bypassFrom);
    const auto returnStep = largestStep (run.left, run.returnFrom - 1, run.returnFrom + 960);
    std::printf ("held through the bypass: step at the return %.3f against %.3f in the steady note, %.1f dBFS after\n",
                 returnStep, steadyStep, decibels (peakOf (run.left, run.returnFrom + 4800, run.left.size())));

    EXPECT_LE (returnStep, 1.5f * steadyStep);
    const float sustained = peakOf (run.left, run.returnFrom + 4800, run.left.size());
    EXPECT_GT (sustained, 0.1f) << "the held note sounds again";

    // The note comes back as it was first struck on the fresh plug-in, under a 5 ms ramp from
    // silence: over each quarter of the ramp its level relative to that first strike stays under
    // the ramp's gain at the quarter's end.
    const auto quarter = (size_t) (0.005 * sampleRate) / 4;
    for (size_t q = 0; q < 4; ++q)
    {
        const auto from = q * quarter, to = (q + 1) * quarter;
        const double relative = rmsOf (run.left, run.returnFrom + from, run.returnFrom + to) / rmsOf (run.left, from, to);
        std::printf ("quarter %d of the return: %.1f dB under the first strike\n", (int) q, -20.0 * std::log10 (relative));
        EXPECT_LE (relative, (double) to / (double) (4 * quarter) + 0.05) << "quarter " << q << " of the return's fade-in";
    }
    host.instance->releaseResources();
}
