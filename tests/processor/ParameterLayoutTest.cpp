/*
 * Pins the processor's host-visible parameters against a hand-written table of 157 rows in host
 * order. Each row gives the id, the display name and a Kind. For floats it also gives range, step,
 * skew and default; for choices, the labels and the default index; for switches, the default. The
 * fixture builds a KestrixAudioProcessor and walks its getParameters() list row by row against the
 * table. Further tests check that ids are unique, where the first, a middle and the last ids sit,
 * a few normalised defaults, and that makeCentreSkewedRange puts the geometric mean of its ends at
 * half travel.
 */
#include "dsp/ModulationTypes.h"
#include "processor/KestrixAudioProcessor.h"
#include "processor/ParameterLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
// Selects which JUCE parameter class the row's parameter must be and which fields of the row are
// compared.
enum class Kind { Float, Choice, Switch };

struct ExpectedParameter
{
    const char* id;
    const char* name;
    Kind kind;
    // Floats compare all five against the NormalisableRange, with the default in real units.
    // Choices read only defaultValue, as an index. Switches compare defaultValue with the
    // normalised default directly. Skews such as 0.1989 for 20..20000 are what a centre at the
    // geometric mean gives: sqrt(20*20000) ≈ 632.5, (632.5-20)/19980 ≈ 0.0307, and ln 0.5 / ln
    // 0.0307 ≈ 0.1989.
    float start, end, interval, skew, defaultValue; // choices: default index; switches: 0 or 1
    // Read only for choices, where count and order must both match the parameter's choices.
    std::vector<const char*> labels;
};

// Copied from the modulation label arrays, so the eight source and destination rows follow
// whatever those arrays hold instead of a second hand-kept list.
const std::vector<const char*> sourceLabels { kestrix::dsp::modulationSourceLabels.begin(), kestrix::dsp::modulationSourceLabels.end() };
const std::vector<const char*> destinationLabels { kestrix::dsp::modulationDestinationLabels.begin(), kestrix::dsp::modulationDestinationLabels.end() };

// The host-visible layout, in host order.
const std::vector<ExpectedParameter> expectedLayout {
    { "osc1Wave", u8"osc 1 wave", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, { "saw", "square", "pulse", "sinepulse", "halfsine", "ressaw", "restriangle", "restrapezoid", "pwm", "respulse" } },
    { "osc1DcwDepth", u8"osc 1 dcw", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "osc1DcwAttack", u8"osc 1 dcw attack", Kind::Float, 0.001f, 4.0f, 0.0f, 0.1665f, 0.005f, {} },
    { "osc1DcwDecay", u8"osc 1 dcw decay", Kind::Float, 0.001f, 4.0f, 0.0f, 0.1665f, 0.5f, {} },
    { "osc1DcwSustain", u8"osc 1 dcw sustain", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.8f, {} },
    { "osc1DcwRelease", u8"osc 1 dcw release", Kind::Float, 0.001f, 4.0f, 0.0f, 0.1665f, 0.3f, {} },
    { "osc1Level", u8"osc 1 level", Kind::Float, -60.0f, 6.0f, 0.0f, 1.0f, 0.0f, {} },
    { "osc1PulseWidth", u8"osc 1 pw", Kind::Float, 0.05f, 0.95f, 0.0f, 1.0f, 0.5f, {} },
    { "osc1Semitone", u8"osc 1 semitone", Kind::Float, -12.0f, 12.0f, 1.0f, 1.0f, 0.0f, {} },
    { "osc1Fine", u8"osc 1 fine", Kind::Float, -50.0f, 50.0f, 1.0f, 1.0f, 0.0f, {} },
    { "syncOsc1", u8"osc 1 sync", Kind::Switch, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { "osc2Wave", u8"osc 2 wave", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, { "saw", "square", "pulse", "sinepulse", "halfsine", "ressaw", "restriangle", "restrapezoid", "pwm", "respulse" } },
    { "osc2DcwDepth", u8"osc 2 dcw", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "osc2DcwAttack", u8"osc 2 dcw attack", Kind::Float, 0.001f, 4.0f, 0.0f, 0.1665f, 0.005f, {} },
    { "osc2DcwDecay", u8"osc 2 dcw decay", Kind::Float, 0.001f, 4.0f, 0.0f, 0.1665f, 0.5f, {} },
    { "osc2DcwSustain", u8"osc 2 dcw sustain", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.8f, {} },
    { "osc2DcwRelease", u8"osc 2 dcw release", Kind::Float, 0.001f, 4.0f, 0.0f, 0.1665f, 0.3f, {} },
    { "osc2Level", u8"osc 2 level", Kind::Float, -60.0f, 6.0f, 0.0f, 1.0f, -60.0f, {} },
    { "osc2Detune", u8"osc 2 detune", Kind::Float, -100.0f, 100.0f, 0.0f, 1.0f, 0.0f, {} },
    { "osc2DetuneHz", u8"osc 2 detune hz", Kind::Float, -20.0f, 20.0f, 0.0f, 1.0f, 0.0f, {} },
    { "detuneMode", u8"detune mode", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, { "cents", "hz" } },
    { "osc2PhaseOffset", u8"osc 2 phase", Kind::Float, -180.0f, 180.0f, 0.0f, 1.0f, 0.0f, {} },
    { "osc2PulseWidth", u8"osc 2 pw", Kind::Float, 0.05f, 0.95f, 0.0f, 1.0f, 0.5f, {} },
    { "osc2Semitone", u8"osc 2 semitone", Kind::Float, -12.0f, 12.0f, 1.0f, 1.0f, 0.0f, {} },
    { "osc2Fine", u8"osc 2 fine", Kind::Float, -50.0f, 50.0f, 1.0f, 1.0f, 0.0f, {} },
    { "syncOsc2", u8"osc 2 sync", Kind::Switch, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { "oscDrift", u8"drift", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "subMode", u8"sub mode", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, { "sine", "pd" } },
    { "subWave", u8"sub wave", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, { "saw", "square", "pulse", "sinepulse", "halfsine", "ressaw", "restriangle", "restrapezoid", "pwm", "respulse" } },
    { "subOctave", u8"sub octave", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, { "-2", "-1", "0", "+1", "+2" } },
    { "subSemitone", u8"sub semitone", Kind::Float, -12.0f, 12.0f, 1.0f, 1.0f, 0.0f, {} },
    { "subFine", u8"sub fine", Kind::Float, -50.0f, 50.0f, 1.0f, 1.0f, 0.0f, {} },
    { "subDcwDepth", u8"sub dcw", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "subLevel", u8"sub", Kind::Float, -120.0f, 0.0f, 0.0f, 1.0f, -90.0f, {} },
    { "subDriveSend", u8"sub drive send", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, {} },
    { "subRouting", u8"sub routing", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, { "pre drive", "post filter" } },
    { "noiseLevel", u8"noise level", Kind::Float, -90.0f, 0.0f, 0.0f, 1.0f, -90.0f, {} },
    { "noiseColour", u8"noise colour", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, { "white", "pink", "brown" } },
    { "noiseRouting", u8"noise routing", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "mode", u8"mode", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, { "mix", "ring" } },
    { "driveMix", u8"drive mix", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, {} },
    { "drive", u8"drive", Kind::Float, 0.0f, 24.0f, 0.0f, 1.0f, 0.0f, {} },
    { "velToDrive", u8"vel\u2192drive", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "driveGain", u8"drive makeup", Kind::Float, -12.0f, 24.0f, 0.0f, 1.0f, 0.0f, {} },
    { "driveAutoMakeup", u8"auto makeup", Kind::Switch, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { "driveMode", u8"drive mode", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, { "soft", "diode", "fold" } },
    { "drivePosition", u8"drive position", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, { "pre filter", "post filter" } },
    { "feedbackAmount", u8"feedback", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "feedbackTone", u8"feedback tone", Kind::Float, 80.0f, 12000.0f, 0.0f, 0.2683f, 2500.0f, {} },
    { "feedbackPosition", u8"feedback position", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, { "pre drive", "post filter" } },
    { "filterEnabled", u8"filter enabled", Kind::Switch, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, {} },
    { "filterCutoff", u8"cutoff", Kind::Float, 20.0f, 20000.0f, 0.0f, 0.1989f, 20000.0f, {} },
    { "filterReso", u8"resonance", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "filterEnvAmount", u8"env amount", Kind::Float, -48.0f, 48.0f, 0.0f, 1.0f, 0.0f, {} },
    { "velToFilterEnv", u8"vel\u2192filter", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "filterModel", u8"filter model", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, { "ladder", "diode", "state", "phase" } },
    { "phaseMix", u8"phase mix", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, {} },
    { "phaseStereo", u8"phase stereo", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "phaseNotch", u8"phase notch", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, {} },
    { "filterAttack", u8"filter attack", Kind::Float, 0.001f, 4.0f, 0.0f, 0.1665f, 0.005f, {} },
    { "filterDecay", u8"filter decay", Kind::Float, 0.001f, 4.0f, 0.0f, 0.1665f, 0.5f, {} },
    { "filterSustain", u8"filter sustain", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.6f, {} },
    { "filterRelease", u8"filter release", Kind::Float, 0.001f, 4.0f, 0.0f, 0.1665f, 0.3f, {} },
    { "ampAttack", u8"amp attack", Kind::Float, 0.001f, 4.0f, 0.0f, 0.1665f, 0.005f, {} },
    { "ampDecay", u8"amp decay", Kind::Float, 0.001f, 4.0f, 0.0f, 0.1665f, 0.1f, {} },
    { "ampSustain", u8"amp sustain", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, {} },
    { "ampRelease", u8"amp release", Kind::Float, 0.001f, 4.0f, 0.0f, 0.1665f, 0.2f, {} },
    { "glideTime", u8"glide", Kind::Float, 0.0f, 2.0f, 0.0f, 0.4f, 0.0f, {} },
    { "legato", u8"legato", Kind::Switch, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { "phaseMode", u8"phase", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 2.0f, { "free", "first", "per" } },
    { "stereoMode", u8"stereo", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, { "wide", "mono" } },
    { "stereoWidth", u8"stereo width", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "octave", u8"octave", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 2.0f, { "-2", "-1", "0", "+1", "+2" } },
    { "reeseBeat", u8"beat", Kind::Float, 0.0f, 20.0f, 0.0f, 1.0f, 0.0f, {} },
    { "reeseSpread", u8"spread", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "reeseLock", u8"lock", Kind::Switch, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { "pdMorphAmount", u8"pd morph", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "monoLowEnabled", u8"mono low", Kind::Switch, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, {} },
    { "monoLowFreq", u8"mono low freq", Kind::Float, 40.0f, 300.0f, 0.0f, 0.5256f, 120.0f, {} },
    { "outputGain", u8"output", Kind::Float, -60.0f, 6.0f, 0.0f, 1.0f, -6.0f, {} },
    { "lfo1Rate", u8"lfo 1 rate", Kind::Float, 0.05f, 20.0f, 0.0f, 0.2277f, 1.0f, {} },
    { "lfo1Depth", u8"lfo 1 depth", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "lfo1Shape", u8"lfo 1 shape", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, { "sine", "tri", "sqr", "s&h" } },
    { "lfo1Sync", u8"lfo 1 sync", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, { "free", "sync" } },
    { "lfoSyncBpm", u8"sync bpm", Kind::Float, 40.0f, 240.0f, 0.0f, 1.0f, 120.0f, {} },
    { "lfo1Phase", u8"lfo 1 phase", Kind::Float, -180.0f, 180.0f, 0.0f, 1.0f, 0.0f, {} },
    { "lfo1Retrig", u8"lfo 1 retrig", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, { "free", "retrig" } },
    { "mbdEnable", u8"mb drive on", Kind::Switch, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { "mbdMix", u8"mb drive mix", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, {} },
    { "mbdLowAmount", u8"mb low", Kind::Float, 0.0f, 24.0f, 0.0f, 1.0f, 0.0f, {} },
    { "mbdMidAmount", u8"mb mid", Kind::Float, 0.0f, 24.0f, 0.0f, 1.0f, 0.0f, {} },
    { "mbdHighAmount", u8"mb high", Kind::Float, 0.0f, 24.0f, 0.0f, 1.0f, 0.0f, {} },
    { "mbdLowCross", u8"mb low xover", Kind::Float, 60.0f, 600.0f, 0.0f, 0.4861f, 200.0f, {} },
    { "mbdHighCross", u8"mb high xover", Kind::Float, 800.0f, 8000.0f, 0.0f, 0.4861f, 2200.0f, {} },
    { "mbdLowMode", u8"mb low mode", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, { "follow", "soft", "diode", "fold" } },
    { "mbdMidMode", u8"mb mid mode", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, { "follow", "soft", "diode", "fold" } },
    { "mbdHighMode", u8"mb high mode", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, { "follow", "soft", "diode", "fold" } },
    { "modFxEnable", u8"mod fx on", Kind::Switch, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { "modFxMode", u8"mod fx mode", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, { "chorus", "flanger", "phaser" } },
    { "modFxRate", u8"mod fx rate", Kind::Float, 0.05f, 8.0f, 0.0f, 0.2652f, 0.6f, {} },
    { "modFxDepth", u8"mod fx depth", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, {} },
    { "modFxFeedback", u8"mod fx fdbk", Kind::Float, 0.0f, 0.95f, 0.0f, 1.0f, 0.0f, {} },
    { "modFxMix", u8"mod fx mix", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, {} },
    { "postEqEnable", u8"post eq on", Kind::Switch, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { "postEqTilt", u8"tilt", Kind::Float, -12.0f, 12.0f, 0.0f, 1.0f, 0.0f, {} },
    { "postEqNotchHz", u8"notch hz", Kind::Float, 80.0f, 8000.0f, 0.0f, 0.2891f, 800.0f, {} },
    { "postEqNotchDepth", u8"notch depth", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "delayEnable", u8"delay on", Kind::Switch, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { "delayPingPong", u8"delay mode", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, { "stereo", "ping-pong" } },
    { "delayTimeMs", u8"delay time", Kind::Float, 1.0f, 1500.0f, 0.0f, 0.1882f, 250.0f, {} },
    { "delayFeedback", u8"delay fdbk", Kind::Float, 0.0f, 0.95f, 0.0f, 1.0f, 0.4f, {} },
    { "delayTone", u8"delay tone", Kind::Float, 200.0f, 20000.0f, 0.0f, 0.2891f, 6000.0f, {} },
    { "delayMix", u8"delay mix", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.3f, {} },
    { "reverbEnable", u8"reverb on", Kind::Switch, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { "reverbPredelayMs", u8"reverb predelay", Kind::Float, 0.0f, 200.0f, 0.0f, 1.0f, 10.0f, {} },
    { "reverbBandwidth", u8"reverb bandwidth", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.7f, {} },
    { "reverbDecay", u8"reverb decay", Kind::Float, 0.0f, 0.95f, 0.0f, 1.0f, 0.6f, {} },
    { "reverbDamping", u8"reverb damping", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.4f, {} },
    { "reverbMix", u8"reverb mix", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.25f, {} },
    { "crushEnable", u8"crush on", Kind::Switch, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { "crushBits", u8"crush bits", Kind::Float, 4.0f, 16.0f, 0.0f, 1.0f, 12.0f, {} },
    { "crushRateHz", u8"crush rate", Kind::Float, 100.0f, 96000.0f, 0.0f, 0.2000f, 22050.0f, {} },
    { "crushJitter", u8"crush jitter", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "crushDither", u8"crush dither", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, { "off", "tpdf" } },
    { "crushMix", u8"crush mix", Kind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, {} },
    { "mod1Source", u8"mod 1 src", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, sourceLabels },
    { "mod1Dest", u8"mod 1 dst", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 3.0f, destinationLabels },
    { "mod1Amount", u8"mod 1 amt", Kind::Float, -1.0f, 1.0f, 0.0f, 1.0f, 0.5f, {} },
    { "matrix1Curve", u8"mod 1 curve", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, { "lin", "exp" } },
    { "mod2Source", u8"mod 2 src", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, sourceLabels },
    { "mod2Dest", u8"mod 2 dst", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, destinationLabels },
    { "mod2Amount", u8"mod 2 amt", Kind::Float, -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "matrix2Curve", u8"mod 2 curve", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, { "lin", "exp" } },
    { "mod3Source", u8"mod 3 src", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, sourceLabels },
    { "mod3Dest", u8"mod 3 dst", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, destinationLabels },
    { "mod3Amount", u8"mod 3 amt", Kind::Float, -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "matrix3Curve", u8"mod 3 curve", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, { "lin", "exp" } },
    { "mod4Source", u8"mod 4 src", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, sourceLabels },
    { "mod4Dest", u8"mod 4 dst", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, destinationLabels },
    { "mod4Amount", u8"mod 4 amt", Kind::Float, -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "matrix4Curve", u8"mod 4 curve", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, { "lin", "exp" } },
    { "mod5Source", u8"mod 5 src", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, sourceLabels },
    { "mod5Dest", u8"mod 5 dst", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, destinationLabels },
    { "mod5Amount", u8"mod 5 amt", Kind::Float, -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "matrix5Curve", u8"mod 5 curve", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, { "lin", "exp" } },
    { "mod6Source", u8"mod 6 src", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, sourceLabels },
    { "mod6Dest", u8"mod 6 dst", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, destinationLabels },
    { "mod6Amount", u8"mod 6 amt", Kind::Float, -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "matrix6Curve", u8"mod 6 curve", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, { "lin", "exp" } },
    { "mod7Source", u8"mod 7 src", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, sourceLabels },
    { "mod7Dest", u8"mod 7 dst", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, destinationLabels },
    { "mod7Amount", u8"mod 7 amt", Kind::Float, -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "matrix7Curve", u8"mod 7 curve", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, { "lin", "exp" } },
    { "mod8Source", u8"mod 8 src", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, sourceLabels },
    { "mod8Dest", u8"mod 8 dst", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, destinationLabels },
    { "mod8Amount", u8"mod 8 amt", Kind::Float, -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "matrix8Curve", u8"mod 8 curve", Kind::Choice, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, { "lin", "exp" } },};

// Each test gets a new processor, so no parameter value changed in one test is seen by another.
class ParameterLayoutTest : public ::testing::Test
{
protected:
    KestrixAudioProcessor processor;
    // A reference into the processor's own list. It is valid only because processor is declared
    // above it and so is constructed first.
    const juce::Array<juce::AudioProcessorParameter*>& hostParameters = processor.getParameters();
};

TEST_F (ParameterLayoutTest, EveryParameterMatchesTheTableInHostOrder)
{
    // Both counts are asserted before the loop, so indexing either container by i cannot run past
    // its end. A parameter added or removed fails here before any row is compared.
    ASSERT_EQ (expectedLayout.size(), 157u);
    ASSERT_EQ (hostParameters.size(), 157);

    for (size_t i = 0; i < expectedLayout.size(); ++i)
    {
        const auto& expected = expectedLayout[i];
        // Labels every failure inside the loop with the 1-based row number and the expected id.
        SCOPED_TRACE (juce::String ("row ") + juce::String ((int) i + 1) + " " + expected.id);

        // Every host parameter must be ranged; the ASSERT ends the test before a null pointer
        // could be used below.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (hostParameters[(int) i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), juce::String (expected.id));
        // The table's names are UTF-8, and some contain the → sign, so they are decoded as UTF-8
        // before the comparison.
        EXPECT_EQ (parameter->getName (64), juce::String::fromUTF8 (expected.name));
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
        EXPECT_EQ (parameter->getLabel(), juce::String());
        // The lookup by id in the parameter tree must return the very object the host sees at this
        // index, not another one with the same id.
        EXPECT_EQ (processor.parameters.getParameter (expected.id), parameter);

        const auto& range = parameter->getNormalisableRange();
        switch (expected.kind)
        {
            case Kind::Float:
            {
                // A float row must be an AudioParameterFloat, not just any ranged parameter with
                // matching numbers.
                ASSERT_NE (dynamic_cast<juce::AudioParameterFloat*> (parameter), nullptr);
                EXPECT_FLOAT_EQ (range.start, expected.start);
                EXPECT_FLOAT_EQ (range.end, expected.end);
                EXPECT_FLOAT_EQ (range.interval, expected.interval);
                // The table gives skews to four decimals, hence the 1e-4 tolerance rather than an
                // exact match.
                EXPECT_NEAR (range.skew, expected.skew, 1e-4);
                // Every float range skews from its start; none puts its skew centre in the middle.
                EXPECT_FALSE (range.symmetricSkew);
                // The default is taken back to real units with a tolerance relative to its size:
                // 20000 Hz allows 0.2 Hz, while defaults of magnitude below 1 allow 1e-5.
                EXPECT_NEAR (range.convertFrom0to1 (parameter->getDefaultValue()), expected.defaultValue, 1e-5f * juce::jmax (1.0f, std::abs (expected.defaultValue)));
                break;
            }
            case Kind::Choice:
            {
                auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter);
                ASSERT_NE (choice, nullptr);
                // The label count is asserted before labels are indexed by the expected list's
                // positions.
                ASSERT_EQ (choice->choices.size(), (int) expected.labels.size());
                for (size_t label = 0; label < expected.labels.size(); ++label)
                    EXPECT_EQ (choice->choices[(int) label], juce::String (expected.labels[label]));
                // Compared exactly: a choice range steps by whole indices, so the default comes
                // back as an integer index.
                EXPECT_EQ (range.convertFrom0to1 (parameter->getDefaultValue()), expected.defaultValue);
                break;
            }
            case Kind::Switch:
            {
                ASSERT_NE (dynamic_cast<juce::AudioParameterBool*> (parameter), nullptr);
                // A switch's normalised default is already 0 or 1, so no range conversion is
                // needed.
                EXPECT_EQ (parameter->getDefaultValue(), expected.defaultValue);
                break;
            }
        }
    }
}

TEST_F (ParameterLayoutTest, IdsAreUniqueAndTheEndsAreWhereHostsExpectThem)
{
    // A set keeps one copy of each id, so a size of 157 means no two parameters share an id.
    std::set<juce::String> ids;
    for (auto* parameter : hostParameters)
        ids.insert (dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID());
    EXPECT_EQ (ids.size(), 157u);

    auto idAt = [this] (int index) { return dynamic_cast<juce::RangedAudioParameter*> (hostParameters[index])->getParameterID(); };
    // Host order is pinned at three points: the first parameter, index 124 as the last crush
    // parameter, and the last one.
    EXPECT_EQ (idAt (0), "osc1Wave");
    EXPECT_EQ (idAt (124), "crushMix");
    EXPECT_EQ (idAt (156), "matrix8Curve");
}

TEST_F (ParameterLayoutTest, NormalisedDefaultsSitWhereTheRangesPutThem)
{
    // getDefaultValue returns the default on the 0..1 scale the host sees, not in real units.
    auto normalisedDefault = [this] (const char* id) { return processor.parameters.getParameter (id)->getDefaultValue(); };
    // The cutoff's default is the top of its range, so it sits at full travel.
    EXPECT_FLOAT_EQ (normalisedDefault ("filterCutoff"), 1.0f);
    // The skewed delay range gives ((250-1)/1499)^0.1882 = 0.1661^0.1882 ≈ 0.713.
    EXPECT_NEAR (normalisedDefault ("delayTimeMs"), 0.713f, 1e-3);
    // Five octave choices span indices 0..4, so default index 2 is 2/4 = 0.5, and the sub octave's
    // index 1 is 1/4 = 0.25.
    EXPECT_FLOAT_EQ (normalisedDefault ("octave"), 0.5f);
    EXPECT_FLOAT_EQ (normalisedDefault ("subOctave"), 0.25f);

    auto* wave = processor.parameters.getParameter ("osc1Wave");
    // Ten wave choices put the last index, 9, at full travel.
    EXPECT_FLOAT_EQ (wave->convertTo0to1 (9.0f), 1.0f);
}

TEST (CentreSkewedRange, PutsTheGeometricMeanAtHalfTravel)
{
    struct Case { float min, max; };
    // The ranges' geometric means are about 38.7, 632.5, 0.063 and 109.5.
    for (const auto& c : { Case { 1.0f, 1500.0f }, Case { 20.0f, 20000.0f }, Case { 0.001f, 4.0f }, Case { 40.0f, 300.0f } })
    {
        const auto range = kestrix::makeCentreSkewedRange (c.min, c.max);
        // Compared to a tolerance of one part in a thousand of the mean, since the skew is derived
        // in floating point.
        EXPECT_NEAR (range.convertFrom0to1 (0.5f), std::sqrt (c.min * c.max), std::sqrt (c.min * c.max) * 1e-3) << c.min << ".." << c.max;
        // The centre-skewed ranges are continuous, with no step.
        EXPECT_FLOAT_EQ (range.interval, 0.0f);
    }

    // Zero or negative ends have no geometric mean; for these ranges the test expects
    // makeCentreSkewedRange to use a fixed skew of 0.4, the value the glide row also carries.
    for (const auto& c : { Case { 0.0f, 2.0f }, Case { -1.0f, 1.0f } })
        EXPECT_FLOAT_EQ (kestrix::makeCentreSkewedRange (c.min, c.max).skew, 0.4f) << c.min << ".." << c.max;
}
} // namespace
