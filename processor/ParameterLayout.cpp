/*
 * Builds the plug-in's parameter layout: each parameter is added through small helpers that fix
 * its id version, its range and its default, and the order of the add calls is the order the
 * layout holds them in. Continuous ranges that span orders of magnitude go through
 * makeCentreSkewedRange, so the geometric mean of the two ends sits at half travel. The header's
 * addEnvelopeParameters and this file's addMatrixSlots each add a repeated group under ids built
 * from a prefix or a slot number. The choice lists (wave, source, destination, octave, band mode)
 * are built once and shared by every parameter that uses them, so equal indices mean equal labels.
 */
#include "processor/ParameterLayout.h"

#include "dsp/ModulationTypes.h"

namespace kestrix
{
namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

// Ten labels shared by the osc 1, osc 2 and sub wave choices, so a stored index means the same
// wave on all three; default index 0 is "saw".
const juce::StringArray waveLabels { "saw", "square", "pulse", "sinepulse", "halfsine",
                                     "ressaw", "restriangle", "restrapezoid", "pwm", "respulse" };

// Copies count C strings starting at first, in order, so a label's index matches its index in the
// source array.
juce::StringArray labelsOf (const char* const* first, size_t count)
{
    juce::StringArray labels;
    for (size_t i = 0; i < count; ++i)
        labels.add (first[i]);
    return labels;
}

// Built once from the dsp label arrays, so the modulation choices list exactly those labels in
// that order.
const juce::StringArray sourceLabels = labelsOf (dsp::modulationSourceLabels.data(), dsp::modulationSourceLabels.size());
const juce::StringArray destinationLabels = labelsOf (dsp::modulationDestinationLabels.data(), dsp::modulationDestinationLabels.size());

// Every parameter gets version 1 of its id, so hosts and stored states match a parameter by the
// plain id string.
juce::ParameterID idOf (const juce::String& id) { return { id, 1 }; }

// A step of 0 keeps the range continuous; a step of 1 snaps the semitone and fine controls to
// whole values.
void addFloat (Layout& layout, const juce::String& id, const juce::String& name,
               float min, float max, float defaultValue, float step = 0.0f)
{
    layout.add (std::make_unique<juce::AudioParameterFloat> (idOf (id), name,
                                                             juce::NormalisableRange<float> (min, max, step),
                                                             defaultValue));
}

// Goes through the header's declaration of makeCentreSkewedRange, which is defined further down in
// this file.
void addCentreSkewed (Layout& layout, const juce::String& id, const juce::String& name,
                      float min, float max, float defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterFloat> (idOf (id), name,
                                                             makeCentreSkewedRange (min, max),
                                                             defaultValue));
}

void addChoice (Layout& layout, const juce::String& id, const juce::String& name,
                const juce::StringArray& labels, int defaultIndex)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (idOf (id), name, labels, defaultIndex));
}

void addSwitch (Layout& layout, const juce::String& id, const juce::String& name, bool defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (idOf (id), name, defaultValue));
}

// Joins the two words with a right arrow, giving names such as "vel→drive".
juce::String arrowName (const char* before, const char* after)
{
    // U+2192, spelled as code points so that the source encoding cannot change it.
    return juce::String (before) + juce::String::charToString ((juce::juce_wchar) 0x2192) + after;
}

// Adds four parameters per slot, so the matrix ends the layout with 4 × numMatrixSlots entries.
void addMatrixSlots (Layout& layout)
{
    for (int slot = 1; slot <= dsp::numMatrixSlots; ++slot)
    {
        // Slot numbers start at 1, giving ids such as "mod1Source", "mod1Dest", "mod1Amount" and
        // "matrix1Curve"; the curve id takes the "matrix" prefix and the other three take "mod".
        const auto n = juce::String (slot);
        // Only slot 1 starts wired (source index 1, destination index 3, amount 0.5); every other
        // slot defaults to index 0 with amount 0.
        const bool first = slot == 1;
        addChoice (layout, "mod" + n + "Source", "mod " + n + " src", sourceLabels, first ? 1 : 0);
        addChoice (layout, "mod" + n + "Dest", "mod " + n + " dst", destinationLabels, first ? 3 : 0);
        addFloat (layout, "mod" + n + "Amount", "mod " + n + " amt", -1.0f, 1.0f, first ? 0.5f : 0.0f);
        addChoice (layout, "matrix" + n + "Curve", "mod " + n + " curve", { "lin", "exp" }, 0);
    }
}
} // namespace

// The skew is solved so that half travel maps to the geometric mean: JUCE maps a proportion p to
// min + (max − min) · p^(1/skew), so setting p = 0.5 equal to sqrt(min · max) gives this formula.
// For the cutoff range 20 to 20000, sqrt gives 632.5, (632.5 − 20) / 19980 = 0.0307, and skew =
// log 0.5 / log 0.0307 ≈ 0.199, so the knob's middle reads about 632 Hz.
juce::NormalisableRange<float> makeCentreSkewedRange (float min, float max)
{
    juce::NormalisableRange<float> range (min, max);
    // The geometric mean needs both ends positive; glideTime (0 to 2) takes the fixed skew of 0.4
    // instead, whose half travel is 2 · 0.5^2.5 ≈ 0.35 s.
    if (min > 0.0f && max > 0.0f)
        range.skew = std::log (0.5f) / std::log ((std::sqrt (min * max) - min) / (max - min));
    else
        range.skew = 0.4f;
    return range;
}

// Ids are the prefix plus "Attack", "Decay", "Sustain" or "Release" ("osc1DcwAttack",
// "ampRelease"); names get the prefix and a space. Attack, decay and release span 0.001 to 4 with
// about 0.063 at half travel, while sustain stays linear from 0 to 1.
void addEnvelopeParameters (Layout& layout, const juce::String& idPrefix, const juce::String& namePrefix,
                            float attack, float decay, float sustain, float release)
{
    addCentreSkewed (layout, idPrefix + "Attack", namePrefix + " attack", 0.001f, 4.0f, attack);
    addCentreSkewed (layout, idPrefix + "Decay", namePrefix + " decay", 0.001f, 4.0f, decay);
    addFloat (layout, idPrefix + "Sustain", namePrefix + " sustain", 0.0f, 1.0f, sustain);
    addCentreSkewed (layout, idPrefix + "Release", namePrefix + " release", 0.001f, 4.0f, release);
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    Layout layout;
    // Five octave labels shared by subOctave and octave: subOctave defaults to index 1 ("-1") and
    // octave to index 2 ("0").
    const juce::StringArray octaves { "-2", "-1", "0", "+1", "+2" };

    addChoice (layout, "osc1Wave", "osc 1 wave", waveLabels, 0);
    addFloat (layout, "osc1DcwDepth", "osc 1 dcw", 0.0f, 1.0f, 0.0f);
    // Each oscillator's dcw envelope uses the ids osc1DcwAttack to osc1DcwRelease (and osc2Dcw…
    // for osc 2), beside that oscillator's osc1DcwDepth or osc2DcwDepth.
    addEnvelopeParameters (layout, "osc1Dcw", "osc 1 dcw", 0.005f, 0.5f, 0.8f, 0.3f);
    addFloat (layout, "osc1Level", "osc 1 level", -60.0f, 6.0f, 0.0f);
    addFloat (layout, "osc1PulseWidth", "osc 1 pw", 0.05f, 0.95f, 0.5f);
    addFloat (layout, "osc1Semitone", "osc 1 semitone", -12.0f, 12.0f, 0.0f, 1.0f);
    addFloat (layout, "osc1Fine", "osc 1 fine", -50.0f, 50.0f, 0.0f, 1.0f);
    addSwitch (layout, "syncOsc1", "osc 1 sync", false);

    addChoice (layout, "osc2Wave", "osc 2 wave", waveLabels, 0);
    addFloat (layout, "osc2DcwDepth", "osc 2 dcw", 0.0f, 1.0f, 0.0f);
    addEnvelopeParameters (layout, "osc2Dcw", "osc 2 dcw", 0.005f, 0.5f, 0.8f, 0.3f);
    // Osc 2 starts at its floor of −60, while osc 1 starts at 0, so a new patch sounds only osc 1.
    addFloat (layout, "osc2Level", "osc 2 level", -60.0f, 6.0f, -60.0f);
    addFloat (layout, "osc2Detune", "osc 2 detune", -100.0f, 100.0f, 0.0f);
    addFloat (layout, "osc2DetuneHz", "osc 2 detune hz", -20.0f, 20.0f, 0.0f);
    // One choice selects which of the two detune parameters above applies, cents or hz, so both
    // are kept in the layout.
    addChoice (layout, "detuneMode", "detune mode", { "cents", "hz" }, 0);
    addFloat (layout, "osc2PhaseOffset", "osc 2 phase", -180.0f, 180.0f, 0.0f);
    addFloat (layout, "osc2PulseWidth", "osc 2 pw", 0.05f, 0.95f, 0.5f);
    addFloat (layout, "osc2Semitone", "osc 2 semitone", -12.0f, 12.0f, 0.0f, 1.0f);
    addFloat (layout, "osc2Fine", "osc 2 fine", -50.0f, 50.0f, 0.0f, 1.0f);
    addSwitch (layout, "syncOsc2", "osc 2 sync", false);
    addFloat (layout, "oscDrift", "drift", 0.0f, 1.0f, 0.0f);

    addChoice (layout, "subMode", "sub mode", { "sine", "pd" }, 0);
    addChoice (layout, "subWave", "sub wave", waveLabels, 0);
    addChoice (layout, "subOctave", "sub octave", octaves, 1);
    addFloat (layout, "subSemitone", "sub semitone", -12.0f, 12.0f, 0.0f, 1.0f);
    addFloat (layout, "subFine", "sub fine", -50.0f, 50.0f, 0.0f, 1.0f);
    addFloat (layout, "subDcwDepth", "sub dcw", 0.0f, 1.0f, 0.0f);
    // The sub level starts at −90 within a −120 to 0 range, so the sub starts far down rather than
    // at its floor.
    addFloat (layout, "subLevel", "sub", -120.0f, 0.0f, -90.0f);
    addFloat (layout, "subDriveSend", "sub drive send", 0.0f, 1.0f, 1.0f);
    addChoice (layout, "subRouting", "sub routing", { "pre drive", "post filter" }, 0);

    addFloat (layout, "noiseLevel", "noise level", -90.0f, 0.0f, -90.0f);
    addChoice (layout, "noiseColour", "noise colour", { "white", "pink", "brown" }, 0);
    addFloat (layout, "noiseRouting", "noise routing", 0.0f, 1.0f, 0.0f);
    addChoice (layout, "mode", "mode", { "mix", "ring" }, 0);

    addFloat (layout, "driveMix", "drive mix", 0.0f, 1.0f, 1.0f);
    addFloat (layout, "drive", "drive", 0.0f, 24.0f, 0.0f);
    addFloat (layout, "velToDrive", arrowName ("vel", "drive"), 0.0f, 1.0f, 0.0f);
    addFloat (layout, "driveGain", "drive makeup", -12.0f, 24.0f, 0.0f);
    addSwitch (layout, "driveAutoMakeup", "auto makeup", false);
    addChoice (layout, "driveMode", "drive mode", { "soft", "diode", "fold" }, 0);
    addChoice (layout, "drivePosition", "drive position", { "pre filter", "post filter" }, 0);
    addFloat (layout, "feedbackAmount", "feedback", 0.0f, 1.0f, 0.0f);
    addCentreSkewed (layout, "feedbackTone", "feedback tone", 80.0f, 12000.0f, 2500.0f);
    addChoice (layout, "feedbackPosition", "feedback position", { "pre drive", "post filter" }, 0);

    addSwitch (layout, "filterEnabled", "filter enabled", true);
    // The cutoff starts fully open at 20000, the top of its range.
    addCentreSkewed (layout, "filterCutoff", "cutoff", 20.0f, 20000.0f, 20000.0f);
    addFloat (layout, "filterReso", "resonance", 0.0f, 1.0f, 0.0f);
    addFloat (layout, "filterEnvAmount", "env amount", -48.0f, 48.0f, 0.0f);
    addFloat (layout, "velToFilterEnv", arrowName ("vel", "filter"), 0.0f, 1.0f, 0.0f);
    addChoice (layout, "filterModel", "filter model", { "ladder", "diode", "state", "phase" }, 0);
    addFloat (layout, "phaseMix", "phase mix", 0.0f, 1.0f, 0.5f);
    addFloat (layout, "phaseStereo", "phase stereo", 0.0f, 1.0f, 0.0f);
    addFloat (layout, "phaseNotch", "phase notch", 0.0f, 1.0f, 1.0f);
    addEnvelopeParameters (layout, "filter", "filter", 0.005f, 0.5f, 0.6f, 0.3f);
    addEnvelopeParameters (layout, "amp", "amp", 0.005f, 0.1f, 1.0f, 0.2f);

    // This range starts at 0, so it takes the fixed 0.4 skew rather than a geometric centre.
    addCentreSkewed (layout, "glideTime", "glide", 0.0f, 2.0f, 0.0f);
    addSwitch (layout, "legato", "legato", false);
    addChoice (layout, "phaseMode", "phase", { "free", "first", "per" }, 2);
    addChoice (layout, "stereoMode", "stereo", { "wide", "mono" }, 1);
    addFloat (layout, "stereoWidth", "stereo width", 0.0f, 1.0f, 0.0f);
    addChoice (layout, "octave", "octave", octaves, 2);
    addFloat (layout, "reeseBeat", "beat", 0.0f, 20.0f, 0.0f);
    addFloat (layout, "reeseSpread", "spread", 0.0f, 1.0f, 0.0f);
    addSwitch (layout, "reeseLock", "lock", false);
    addFloat (layout, "pdMorphAmount", "pd morph", 0.0f, 1.0f, 0.0f);
    addSwitch (layout, "monoLowEnabled", "mono low", true);
    addCentreSkewed (layout, "monoLowFreq", "mono low freq", 40.0f, 300.0f, 120.0f);
    addFloat (layout, "outputGain", "output", -60.0f, 6.0f, -6.0f);

    addCentreSkewed (layout, "lfo1Rate", "lfo 1 rate", 0.05f, 20.0f, 1.0f);
    addFloat (layout, "lfo1Depth", "lfo 1 depth", 0.0f, 1.0f, 0.0f);
    addChoice (layout, "lfo1Shape", "lfo 1 shape", { "sine", "tri", "sqr", "s&h" }, 0);
    addChoice (layout, "lfo1Sync", "lfo 1 sync", { "free", "sync" }, 0);
    addFloat (layout, "lfoSyncBpm", "sync bpm", 40.0f, 240.0f, 120.0f);
    addFloat (layout, "lfo1Phase", "lfo 1 phase", -180.0f, 180.0f, 0.0f);
    addChoice (layout, "lfo1Retrig", "lfo 1 retrig", { "free", "retrig" }, 0);

    // Shared by the three bands, so their mode indices mean the same mode; index 0 is "follow".
    const juce::StringArray bandModes { "follow", "soft", "diode", "fold" };
    addSwitch (layout, "mbdEnable", "mb drive on", false);
    addFloat (layout, "mbdMix", "mb drive mix", 0.0f, 1.0f, 1.0f);
    addFloat (layout, "mbdLowAmount", "mb low", 0.0f, 24.0f, 0.0f);
    addFloat (layout, "mbdMidAmount", "mb mid", 0.0f, 24.0f, 0.0f);
    addFloat (layout, "mbdHighAmount", "mb high", 0.0f, 24.0f, 0.0f);
    addCentreSkewed (layout, "mbdLowCross", "mb low xover", 60.0f, 600.0f, 200.0f);
    addCentreSkewed (layout, "mbdHighCross", "mb high xover", 800.0f, 8000.0f, 2200.0f);
    addChoice (layout, "mbdLowMode", "mb low mode", bandModes, 0);
    addChoice (layout, "mbdMidMode", "mb mid mode", bandModes, 0);
    addChoice (layout, "mbdHighMode", "mb high mode", bandModes, 0);

    addSwitch (layout, "modFxEnable", "mod fx on", false);
    addChoice (layout, "modFxMode", "mod fx mode", { "chorus", "flanger", "phaser" }, 0);
    addCentreSkewed (layout, "modFxRate", "mod fx rate", 0.05f, 8.0f, 0.6f);
    addFloat (layout, "modFxDepth", "mod fx depth", 0.0f, 1.0f, 0.5f);
    // The feedback limits of the mod effect, the delay and the reverb decay stop at 0.95 instead
    // of 1.
    addFloat (layout, "modFxFeedback", "mod fx fdbk", 0.0f, 0.95f, 0.0f);
    addFloat (layout, "modFxMix", "mod fx mix", 0.0f, 1.0f, 0.5f);

    addSwitch (layout, "postEqEnable", "post eq on", false);
    addFloat (layout, "postEqTilt", "tilt", -12.0f, 12.0f, 0.0f);
    addCentreSkewed (layout, "postEqNotchHz", "notch hz", 80.0f, 8000.0f, 800.0f);
    addFloat (layout, "postEqNotchDepth", "notch depth", 0.0f, 1.0f, 0.0f);

    addSwitch (layout, "delayEnable", "delay on", false);
    addChoice (layout, "delayPingPong", "delay mode", { "stereo", "ping-pong" }, 0);
    // From 1 to 1500 ms, half travel lands near sqrt(1500) ≈ 38.7 ms.
    addCentreSkewed (layout, "delayTimeMs", "delay time", 1.0f, 1500.0f, 250.0f);
    addFloat (layout, "delayFeedback", "delay fdbk", 0.0f, 0.95f, 0.4f);
    addCentreSkewed (layout, "delayTone", "delay tone", 200.0f, 20000.0f, 6000.0f);
    addFloat (layout, "delayMix", "delay mix", 0.0f, 1.0f, 0.3f);

    addSwitch (layout, "reverbEnable", "reverb on", false);
    addFloat (layout, "reverbPredelayMs", "reverb predelay", 0.0f, 200.0f, 10.0f);
    addFloat (layout, "reverbBandwidth", "reverb bandwidth", 0.0f, 1.0f, 0.7f);
    addFloat (layout, "reverbDecay", "reverb decay", 0.0f, 0.95f, 0.6f);
    addFloat (layout, "reverbDamping", "reverb damping", 0.0f, 1.0f, 0.4f);
    addFloat (layout, "reverbMix", "reverb mix", 0.0f, 1.0f, 0.25f);

    addSwitch (layout, "crushEnable", "crush on", false);
    addFloat (layout, "crushBits", "crush bits", 4.0f, 16.0f, 12.0f);
    // From 100 Hz to 96000 Hz, half travel lands near sqrt(9 600 000) ≈ 3098 Hz, below the default
    // of 22050.
    addCentreSkewed (layout, "crushRateHz", "crush rate", 100.0f, 96000.0f, 22050.0f);
    addFloat (layout, "crushJitter", "crush jitter", 0.0f, 1.0f, 0.0f);
    addChoice (layout, "crushDither", "crush dither", { "off", "tpdf" }, 0);
    addFloat (layout, "crushMix", "crush mix", 0.0f, 1.0f, 0.5f);

    // The matrix slots come last, after every fixed parameter.
    addMatrixSlots (layout);
    return layout;
}

} // namespace kestrix
