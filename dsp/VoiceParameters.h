#pragma once

#include "Adsr.h"
#include "RawParameterLookup.h"

#include <array>
#include <atomic>

namespace kestrix::dsp
{

// Raw values of the voice parameters that the engine reads directly (switches, choices and the
// values it takes without smoothing), bound once when the engine is prepared so that the audio
// thread never looks a parameter up by id. A missing parameter reads the fallback given where
// it is read.
struct VoiceParameters
{
    using Raw = const std::atomic<float>*;

    // An envelope's attack, decay, sustain and release.
    using EnvelopeValues = std::array<Raw, 4>;

    void bind (const RawParameterLookup& lookup);

    Raw octave = nullptr;
    Raw glideTime = nullptr;
    Raw phaseMode = nullptr;
    Raw velToFilterEnv = nullptr;
    Raw velToDrive = nullptr;

    Raw osc1Wave = nullptr;
    Raw osc2Wave = nullptr;
    Raw reeseLock = nullptr;
    Raw syncOsc1 = nullptr;
    Raw syncOsc2 = nullptr;
    Raw osc2PhaseOffset = nullptr;
    Raw detuneMode = nullptr;
    Raw mixMode = nullptr;

    Raw subMode = nullptr;
    Raw subWave = nullptr;
    Raw subOctave = nullptr;
    Raw subSemitone = nullptr;
    Raw subFine = nullptr;
    Raw subRouting = nullptr;

    Raw noiseColour = nullptr;

    Raw driveMode = nullptr;
    Raw driveAutoMakeup = nullptr;
    Raw drivePosition = nullptr;
    Raw filterModel = nullptr;
    Raw feedbackPosition = nullptr;

    Raw mbdEnable = nullptr;
    std::array<Raw, 3> mbdBandModes{}; // low, mid, high

    Raw modFxEnable = nullptr;
    Raw modFxMode = nullptr;
    Raw postEqEnable = nullptr;

    Raw lfo1Shape = nullptr;
    Raw lfo1Sync = nullptr;
    Raw lfo1Retrig = nullptr;

    EnvelopeValues ampEnvelope{};
    EnvelopeValues osc1DcwEnvelope{};
    EnvelopeValues osc2DcwEnvelope{};
};

// A choice's index: the raw value truncated.
[[nodiscard]] inline int readChoice (const std::atomic<float>* rawValue, int fallback = 0) noexcept
{
    return rawValue != nullptr ? static_cast<int> (rawValue->load (std::memory_order_relaxed)) : fallback;
}

// A switch is on above 0.5; a missing one is off.
[[nodiscard]] inline bool readSwitch (const std::atomic<float>* rawValue) noexcept
{
    return readRawValue (rawValue, 0.0f) > 0.5f;
}

[[nodiscard]] inline AdsrSettings readEnvelope (const VoiceParameters::EnvelopeValues& values) noexcept
{
    return { readRawValue (values[0], 0.0f), readRawValue (values[1], 0.0f), readRawValue (values[2], 0.0f),
             readRawValue (values[3], 0.0f) };
}

} // namespace kestrix::dsp
