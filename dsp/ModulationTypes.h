/*
 * Numbers the modulation matrix's sources and destinations from Off at 0, gives their counts and
 * the slot count, and lists a display label for each index in enum order.
 */
#pragma once

#include <array>

namespace kestrix::dsp
{

// Matrix source index: equal to the choice index of "mod" + N + "Source".
enum class ModulationSource
{
    Off = 0,
    Velocity,
    Key,
    ModWheel,
    Aftertouch,
    Lfo1,
    Dcw1Env,
    Dcw2Env,
    FilterEnv,
    AmpEnv,
    NoteRandom,
    SmoothRandom,
    BeatPhase
};

// Equals BeatPhase + 1 (0 to 12); it sizes the source arrays, so it must grow with the enum.
constexpr int numModulationSources = 13;

// Matrix destination index: equal to the choice index of "mod" + N + "Dest".
enum class ModulationDestination
{
    Off = 0,
    Cutoff,
    Drive,
    Amp,
    Osc1Dcw,
    Osc2Dcw,
    SubLevel,
    Pitch,
    Osc1Level,
    Osc2Level,
    Osc2Detune,
    Osc2DetuneHz,
    Osc2Phase,
    SubDcw,
    Resonance,
    FilterEnv,
    Drift,
    Lfo1Rate,
    Lfo1Depth,
    Output,
    NoiseLevel,
    Osc1Pw,
    Osc2Pw,
    PdMorph,
    ReeseBeat,
    ReeseSpread,
    PhaseMix,
    PhaseNotch,
    Feedback,
    MbdLow,
    MbdMid,
    MbdHigh,
    ModFxRate,
    ModFxDepth,
    EqNotchHz
};

// Equals EqNotchHz + 1 (0 to 34); a new destination also needs a scale, a range and a label.
constexpr int numModulationDestinations = 35;
constexpr int numMatrixSlots = 8;

// Read by source index, so the order must follow the enum; too few strings leaves trailing entries
// null.
inline constexpr std::array<const char*, numModulationSources> modulationSourceLabels {
    "off", "velocity", "key", "mod wheel", "aftertouch", "lfo 1", "dcw env osc 1", "dcw env osc 2",
    "filter env", "amp env", "note random", "smooth random", "beat phase"
};

inline constexpr std::array<const char*, numModulationDestinations> modulationDestinationLabels {
    "off", "cutoff", "drive", "amp", "osc1 dcw", "osc2 dcw", "sub level", "pitch", "osc1 level",
    "osc2 level", "osc2 detune", "osc2 detune hz", "osc2 phase", "sub dcw", "resonance", "filter env",
    "drift", "lfo1 rate", "lfo1 depth", "output", "noise level", "osc1 pw", "osc2 pw", "pd morph",
    "reese beat", "reese spread", "phase mix", "phase notch", "feedback", "mbd low", "mbd mid",
    "mbd high", "modfx rate", "modfx depth", "eq notch hz"
};

} // namespace kestrix::dsp
