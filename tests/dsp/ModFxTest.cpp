#include "dsp/ModFx.h"

#include "SignalTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using kestrix::dsp::ModFx;
using namespace kestrix::dsp::signaltest;

constexpr float kHalfPi = 1.5707964f;

struct Settings
{
    int mode = ModFx::chorus;
    float rate = 1.0f;
    float depth = 0.0f;
    float feedback = 0.0f;
    float mix = 1.0f;
    float phaseOffset = 0.0f;
};

ModFx makeUnit (double sampleRate, const Settings& settings)
{
    ModFx unit;
    unit.prepare (sampleRate);
    unit.enabled = true;
    unit.mode = settings.mode;
    unit.rate = settings.rate;
    unit.depth = settings.depth;
    unit.feedback = settings.feedback;
    unit.mix = settings.mix;
    unit.phaseOffset = settings.phaseOffset;
    return unit;
}

//==============================================================================
struct BaseDelayCase
{
    const char* name;
    int mode;
    double sampleRate;
    int expectedSamples;
};

// At depth 0 the sweep stops at its centre: 18 ms for the chorus, 4 ms for the flanger.
TEST (ModFx, DepthZeroHoldsTheBaseDelay)
{
    const BaseDelayCase cases[] = {
        { "chorus 48 kHz", ModFx::chorus, 48000.0, 864 },
        { "chorus 96 kHz", ModFx::chorus, 96000.0, 1728 },
        { "chorus 32 kHz", ModFx::chorus, 32000.0, 576 },
        { "flanger 48 kHz", ModFx::flanger, 48000.0, 192 },
        { "flanger 96 kHz", ModFx::flanger, 96000.0, 384 },
        { "flanger 192 kHz", ModFx::flanger, 192000.0, 768 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto unit = makeUnit (c.sampleRate, { c.mode, 5.0f, 0.0f, 0.0f, 1.0f });
        const auto response = impulseResponse (unit, c.expectedSamples * 2);
        // The chorus smooths its echo with a low-pass, so its onset marks the delay.
        EXPECT_EQ (indexOfFirstAbove (response, 1.0e-3f), c.expectedSamples);
        if (c.mode == ModFx::flanger)
        {
            EXPECT_EQ (indexOfPeak (response), c.expectedSamples);
        }
    }
}

struct SweepCase
{
    const char* name;
    int mode;
    float phaseOffset;
    int expectedSamples;
};

// At full depth the LFO phase offset picks the point of the sweep: a quarter cycle reaches the
// longest delay, three quarters the shortest (7.5 and 0.5 ms for the flanger, 26 and 10 ms for
// the chorus). The LFO is slow enough not to move during the echo.
TEST (ModFx, PhaseOffsetPicksThePointOfTheSweep)
{
    const SweepCase cases[] = {
        { "flanger, no offset: centre", ModFx::flanger, 0.0f, 192 },
        { "flanger, quarter cycle: longest", ModFx::flanger, kHalfPi, 360 },
        { "flanger, three quarters: shortest", ModFx::flanger, 3.0f * kHalfPi, 24 },
        { "chorus, quarter cycle: longest", ModFx::chorus, kHalfPi, 1248 },
        { "chorus, three quarters: shortest", ModFx::chorus, 3.0f * kHalfPi, 480 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto unit = makeUnit (48000.0, { c.mode, 0.05f, 1.0f, 0.0f, 1.0f, c.phaseOffset });
        const auto response = impulseResponse (unit, 2000);
        EXPECT_NEAR (indexOfFirstAbove (response, 1.0e-3f), c.expectedSamples, 1);
    }
}

// The right unit of a pair (offset pi/2) plays what the left unit plays a quarter cycle later.
TEST (ModFx, RightUnitLeadsByAQuarterCycle)
{
    for (int mode : { ModFx::chorus, ModFx::flanger, ModFx::phaser })
    {
        SCOPED_TRACE (mode);
        const Settings settings{ mode, 1.0f, 1.0f, 0.5f, 1.0f, 0.0f };
        auto left = makeUnit (48000.0, settings);
        auto right = makeUnit (48000.0, { mode, 1.0f, 1.0f, 0.5f, 1.0f, kHalfPi });

        // A quarter of a 1 Hz cycle on silence moves the left LFO to where the right one starts.
        for (int i = 0; i < 12000; ++i)
            ASSERT_EQ (left.process (0.0f), 0.0f);

        const auto input = noise (24000, 7);
        const auto leftOut = render (left, input);
        const auto rightOut = render (right, input);
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_NEAR (leftOut[i], rightOut[i], 2.0e-3f) << "sample " << i;
    }
}

// Off or at mix 0 the input passes bit for bit and the LFO and memories wait: switching back on
// continues exactly where the unit stopped.
TEST (ModFx, OffOrMixZeroIsTransparentAndFreezesTheUnit)
{
    for (int mode : { ModFx::chorus, ModFx::flanger, ModFx::phaser })
    {
        SCOPED_TRACE ("mode " + std::to_string (mode));
        const Settings settings{ mode, 3.0f, 0.8f, 0.7f, 0.6f };
        expectOffIsTransparentAndFreezes ([&]
                                          { return makeUnit (44100.0, settings); },
                                          noise (3000, 1), noise (2000, 2), noise (3000, 3));
    }
}

// A prepared unit renders the same output every time.
TEST (ModFx, PrepareRestartsTheUnit)
{
    const auto input = noise (5000, 4);
    auto unit = makeUnit (48000.0, { ModFx::phaser, 2.0f, 1.0f, 0.9f, 0.5f, kHalfPi });
    const auto first = render (unit, input);
    unit.prepare (48000.0);
    EXPECT_EQ (unit.phaseOffset, kHalfPi);
    EXPECT_EQ (render (unit, input), first);
}

struct BoundCase
{
    int mode;
    float peak;
};

// Every mode at its most extreme settings stays finite and bounded, at the lowest and highest
// rates: the chorus by its output clipper (0.85), the flanger by its clipped feedback (input + 1),
// the phaser by the resonance of its 0.95 feedback loop (at most 20 times the input, plus the dry).
TEST (ModFx, ExtremeSettingsStayBounded)
{
    const BoundCase cases[] = { { ModFx::chorus, 0.85f }, { ModFx::flanger, 2.0f }, { ModFx::phaser, 21.0f } };
    for (double sampleRate : { 22050.0, 192000.0 })
        for (const auto& c : cases)
            for (float rate : { 0.05f, 8.0f })
            {
                SCOPED_TRACE (std::to_string (sampleRate) + " Hz, mode " + std::to_string (c.mode) + ", LFO " + std::to_string (rate));
                auto unit = makeUnit (sampleRate, { c.mode, rate, 1.0f, 0.95f, 1.0f });
                float peak = 0.0f;
                for (float x : noise ((int) sampleRate * 2, 5))
                {
                    const float y = unit.process (x);
                    ASSERT_TRUE (std::isfinite (y));
                    peak = std::max (peak, std::abs (y));
                }
                EXPECT_LE (peak, c.peak);
                EXPECT_GT (peak, 0.5f);
            }
}

// An unknown mode gives silence in place of the wet signal rather than reading anything.
TEST (ModFx, UnknownModeHasNoWetSignal)
{
    auto unit = makeUnit (48000.0, { 7, 1.0f, 1.0f, 0.0f, 0.5f });
    EXPECT_FLOAT_EQ (unit.process (0.8f), 0.4f);
}

} // namespace
