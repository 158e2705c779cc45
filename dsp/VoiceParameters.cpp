/*
 * Resolves each voice parameter's raw-value pointer once, through the lookup it is handed, and
 * stores it in the matching VoiceParameters field. The readers declared beside the struct then
 * load those pointers on the audio thread. Each envelope field is filled by one helper that joins
 * a prefix to the four stage names.
 */
#include "VoiceParameters.h"

namespace kestrix::dsp
{

namespace
{
// Builds the ids from the prefix: "amp" gives ampAttack, ampDecay, ampSustain and ampRelease. They
// are kept in that order, which readEnvelope relies on when it reads index 0 as attack through
// index 3 as release.
VoiceParameters::EnvelopeValues bindEnvelope (const RawParameterLookup& lookup, const juce::String& prefix)
{
    return { lookup (prefix + "Attack"), lookup (prefix + "Decay"), lookup (prefix + "Sustain"),
             lookup (prefix + "Release") };
}
} // namespace

// Stores the pointer the lookup returns for each id as it is. readChoice, readSwitch and
// readEnvelope turn a null pointer into their fallback, so a parameter the lookup cannot find does
// not stop the bind.
void VoiceParameters::bind (const RawParameterLookup& lookup)
{
    octave = lookup ("octave");
    glideTime = lookup ("glideTime");
    phaseMode = lookup ("phaseMode");
    velToFilterEnv = lookup ("velToFilterEnv");
    velToDrive = lookup ("velToDrive");

    osc1Wave = lookup ("osc1Wave");
    osc2Wave = lookup ("osc2Wave");
    reeseLock = lookup ("reeseLock");
    syncOsc1 = lookup ("syncOsc1");
    syncOsc2 = lookup ("syncOsc2");
    osc2PhaseOffset = lookup ("osc2PhaseOffset");
    detuneMode = lookup ("detuneMode");
    // The field is named mixMode, but the id it binds to is "mode".
    mixMode = lookup ("mode");

    subMode = lookup ("subMode");
    subWave = lookup ("subWave");
    subOctave = lookup ("subOctave");
    subSemitone = lookup ("subSemitone");
    subFine = lookup ("subFine");
    subRouting = lookup ("subRouting");

    noiseColour = lookup ("noiseColour");

    driveMode = lookup ("driveMode");
    driveAutoMakeup = lookup ("driveAutoMakeup");
    drivePosition = lookup ("drivePosition");
    filterModel = lookup ("filterModel");
    feedbackPosition = lookup ("feedbackPosition");

    mbdEnable = lookup ("mbdEnable");
    // Bound in low, mid, high order, the order the field's comment gives for its three slots.
    mbdBandModes = { lookup ("mbdLowMode"), lookup ("mbdMidMode"), lookup ("mbdHighMode") };

    modFxEnable = lookup ("modFxEnable");
    modFxMode = lookup ("modFxMode");
    postEqEnable = lookup ("postEqEnable");

    lfo1Shape = lookup ("lfo1Shape");
    lfo1Sync = lookup ("lfo1Sync");
    lfo1Retrig = lookup ("lfo1Retrig");

    ampEnvelope = bindEnvelope (lookup, "amp");
    osc1DcwEnvelope = bindEnvelope (lookup, "osc1Dcw");
    osc2DcwEnvelope = bindEnvelope (lookup, "osc2Dcw");
}

} // namespace kestrix::dsp
