#include "SynthEngine.h"

#include "Crossfade.h"

#include <algorithm>
#include <cmath>

// The engine's lifecycle: prepare, notes, and the start of each render chunk. The per-sample
// render loop is in SynthEngineVoiceLoop.cpp, the host-rate output stage in
// SynthEngineOutputStage.cpp.

namespace kestrix::dsp
{

namespace
{
using SD = SmoothedDestination;

constexpr int minimumChunkSize = 64;
constexpr double noteStartFadeSeconds = 0.003;
constexpr float longestGlideSeconds = 2.0f;

constexpr float preDriveBlockerHz = 15.0f;
constexpr float outputBlockerHz = 10.0f;
constexpr float initialMonoLowHz = 120.0f;

// A quarter cycle, in radians: the right unit's LFO leads the left one's.
constexpr float rightModFxPhaseOffset = 1.5707964f;

// 1/127: a note number as the Key source.
constexpr float keyPerNote = 0.007874016f;

enum PhaseMode : int
{
    freePhase = 0,
    resetOnFirstNote,
    resetOnEveryNote
};

constexpr int retriggerLfo = 1;
constexpr int noOctaveShift = 2; // the octave choice's index of "0"
constexpr int postFilterRouting = 1;

// One-pole glide per host sample: reaches 63 % of the way in the glide time. 0, a negative
// or a NaN time means no glide; above 2 s acts as 2 s.
double glideCoefficientFor (float glideSeconds, double hostRate) noexcept
{
    if (!(glideSeconds >= 0.0f))
        return 1.0;

    const auto seconds = std::min (glideSeconds, longestGlideSeconds);
    if (!(seconds > 0.0f))
        return 1.0;

    return 1.0 - std::exp (-1.0 / (hostRate * seconds));
}
} // namespace

SynthEngine::SynthEngine (juce::AudioProcessorValueTreeState& parameterTree)
    : parameters (parameterTree)
    , oversampler (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false)
{
    // Each oscillator's sync master is the other oscillator of its side.
    osc1Left.setSyncMaster (&osc2Left);
    osc1Right.setSyncMaster (&osc2Right);
    osc2Left.setSyncMaster (&osc1Left);
    osc2Right.setSyncMaster (&osc1Right);

    ampGroup.add (ampEnvelope);
    filterGroup.add (filterEnvelope);
    osc1DcwGroup.add (osc1Left.getDcwEnvelope());
    osc1DcwGroup.add (osc1Right.getDcwEnvelope());
    osc1DcwGroup.add (dcwSource1);
    osc2DcwGroup.add (osc2Left.getDcwEnvelope());
    osc2DcwGroup.add (osc2Right.getDcwEnvelope());
    osc2DcwGroup.add (dcwSource2);
}

//==============================================================================
void SynthEngine::prepare (double sampleRate, int maximumBlockSize)
{
    hostRate = sampleRate;
    const auto oversampledRate = 2.0 * sampleRate;

    for (auto* oscillator : { &osc1Left, &osc1Right, &osc2Left, &osc2Right })
        oscillator->prepare (oversampledRate);
    for (auto* sub : { &subLeft, &subRight })
        sub->prepare (oversampledRate);
    driveFilter.prepare (oversampledRate);
    for (auto* channel : { &multibandLeft, &multibandRight })
        channel->prepare (oversampledRate);
    for (auto* feedback : { &feedbackLeft, &feedbackRight })
        feedback->prepare (oversampledRate);
    for (auto* blocker : { &preDriveBlockerLeft, &preDriveBlockerRight })
        blocker->prepare (oversampledRate);

    for (auto* unit : { &modFxLeft, &modFxRight })
        unit->prepare (sampleRate);
    for (auto* equaliser : { &postEqLeft, &postEqRight })
        equaliser->prepare (sampleRate);
    for (auto* blocker : { &outputBlockerLeft, &outputBlockerRight, &monoLowSide })
        blocker->prepare (sampleRate);
    for (auto* envelope : { &ampEnvelope, &filterEnvelope, &dcwSource1, &dcwSource2 })
        envelope->setSampleRate (sampleRate);
    lfo.prepare (sampleRate);

    // Fixed seeds: a prepared engine renders the same noise and random modulation every time.
    noise.prepare (sampleRate, NoiseGenerator::leftSeed, NoiseGenerator::rightSeed);
    noteRandom.prepare();
    smoothRandom.prepare (sampleRate);
    drift.prepare (sampleRate);
    beatPhase.prepare (sampleRate);
    modFxLeft.phaseOffset = 0.0f;
    modFxRight.phaseOffset = rightModFxPhaseOffset;

    preDriveBlockerLeft.setFrequency (preDriveBlockerHz);
    preDriveBlockerRight.setFrequency (preDriveBlockerHz);
    outputBlockerLeft.setFrequency (outputBlockerHz);
    outputBlockerRight.setFrequency (outputBlockerHz);
    monoLowSide.setFrequency (initialMonoLowHz);

    chunkSize = std::max (maximumBlockSize, minimumChunkSize);
    oversampler.initProcessing (static_cast<size_t> (chunkSize));
    oversampler.reset();
    downsampler.prepare();
    zeroBlock.setSize (2, chunkSize);
    zeroBlock.clear();

    // The voice is written straight into the oversampler's block: up-sampling silence would only
    // fill it with zeros, and leave the up-sampling filter at rest. The block stays where it is
    // until the next initProcessing.
    const juce::dsp::AudioBlock<const float> silence (zeroBlock.getArrayOfReadPointers(), 2, static_cast<size_t> (chunkSize));
    oversampledBlock = oversampler.processSamplesUp (silence);
    voiceScratch.setSize (2, chunkSize);
    voiceScratch.clear();
    frames.assign (static_cast<size_t> (chunkSize), {});

    fadeLength = std::max (1, static_cast<int> (noteStartFadeSeconds * sampleRate + 0.5));
    fadeRemaining = 0;

    // A fresh start: no matrix offset of an earlier run carries over into the first sample.
    lfoRateOffset = 0.0f;
    lfoDepthOffset = 0.0f;
    osc2PhaseOffsetDegrees = 0.0f;

    routingFadeLength = fadeLengthInSamples (oversampledRate);
    routingFadeRemaining = 0;
    previousSubRouting = subRouting;

    // Every unit of both sides now stands at rest with the same settings.
    sidesIdentical = true;
    markControlsStale();

    bindParameters();
    smoothed.prepare (sampleRate, controlInputs());
    matrix.snapshot();

    forgetCachedResults();
    updateLfoForChunk();
    writeNoteSources();
}

void SynthEngine::bindParameters()
{
    const RawParameterLookup lookup = parameterSource != nullptr
                                          ? parameterSource
                                          : [this] (const juce::String& id) -> const std::atomic<float>*
    { return parameters.getRawParameterValue (id); };

    voiceParameters.bind (lookup);
    smoothed.bind (lookup);
    matrix.bind (lookup);
    lfo.setRateRange (parameters.getParameterRange ("lfo1Rate"));
}

void SynthEngine::forgetCachedResults() noexcept
{
    for (auto* cached : { &pitchFactor, &osc1PitchFactor, &osc2PitchFactor, &detuneRatio, &driveShaperGain,
                          &cutoffFactor, &notchFactor })
        cached->forget();
    noteFrequency.forget();
    spreadDetuneRatio.forget();
    subRatio.forget();
    driveMakeup.forget();
    multibandSettingsChange.forget();
    for (auto& change : bandSettingsChange)
        change.forget();
    feedbackSettingsChange.forget();
    feedbackToneChange.forget();
    monoLowFrequencyChange.forget();
    lfoSettingsChange.forget();
    beatValue.forget();
}

int SynthEngine::getLatencySamples() const noexcept
{
    return static_cast<int> (oversampler.getLatencyInSamples());
}

float SynthEngine::getLiveModulation (int slot) const noexcept
{
    return slot >= 0 && slot < numMatrixSlots ? matrix.getLiveAmount (slot) : 0.0f;
}

VoiceControlInputs SynthEngine::controlInputs() const noexcept
{
    return { modWheel.load (std::memory_order_relaxed), aftertouch.load (std::memory_order_relaxed), pitchBendSemitones };
}

void SynthEngine::updateTargetsAndMatrix() noexcept
{
    smoothed.updateTargets (controlInputs());
    matrix.snapshot();
}

//==============================================================================
void SynthEngine::noteOn (int note, float noteVelocity, bool legato) noexcept
{
    const bool wasIdle = !ampEnvelope.isActive();

    noteNumber = note;
    updateNoteTarget();
    if (wasIdle)
        currentNote = targetNote;

    velocity = std::clamp (noteVelocity, 0.0f, 1.0f);
    noteRandom.draw();
    writeNoteSources();

    applyEnvelopeSettings();
    applyModes (false);
    applySync();

    filterVelocityFactor = 1.0f + (velocity - 1.0f) * std::clamp (readRawValue (voiceParameters.velToFilterEnv, 0.0f), 0.0f, 1.0f);
    driveVelocityFactor = 1.0f + (velocity - 1.0f) * std::clamp (readRawValue (voiceParameters.velToDrive, 0.0f), 0.0f, 1.0f);

    if (!legato)
    {
        const auto phaseMode = readChoice (voiceParameters.phaseMode);
        if ((phaseMode == resetOnFirstNote && wasIdle) || phaseMode == resetOnEveryNote)
            resetPhases();

        if (readChoice (voiceParameters.lfo1Retrig) == retriggerLfo)
            lfo.reset();
    }

    if (wasIdle)
    {
        updateTargetsAndMatrix();
        smoothed.snapForNoteStart();
        fadeRemaining = fadeLength;
    }

    if (!legato)
        startEnvelopes();
}

void SynthEngine::releaseAll() noexcept
{
    for (auto* oscillator : { &osc1Left, &osc1Right, &osc2Left, &osc2Right })
        oscillator->getDcwEnvelope().release();
    for (auto* envelope : { &ampEnvelope, &filterEnvelope, &dcwSource1, &dcwSource2 })
        envelope->release();

    noteNumber = -1;
}

void SynthEngine::silence() noexcept
{
    for (auto* oscillator : { &osc1Left, &osc1Right, &osc2Left, &osc2Right })
        oscillator->getDcwEnvelope().reset();
    for (auto* envelope : { &ampEnvelope, &filterEnvelope, &dcwSource1, &dcwSource2 })
        envelope->reset();
    noteNumber = -1;
    fadeRemaining = 0;

    driveFilter.reset();
    for (auto* channel : { &multibandLeft, &multibandRight })
        channel->reset();
    for (auto* feedback : { &feedbackLeft, &feedbackRight })
        feedback->reset();
    for (auto* blocker : { &preDriveBlockerLeft, &preDriveBlockerRight, &outputBlockerLeft, &outputBlockerRight, &monoLowSide })
        blocker->reset();
    for (auto* unit : { &modFxLeft, &modFxRight })
        unit->reset();
    for (auto* equaliser : { &postEqLeft, &postEqRight })
        equaliser->reset();
    oversampler.reset();
    downsampler.reset();

    routingFadeRemaining = 0;
    previousSubRouting = subRouting;
    markControlsStale();
}

// The held note with the current octave shift, and the glide toward it.
void SynthEngine::updateNoteTarget() noexcept
{
    const auto octave = readChoice (voiceParameters.octave, noOctaveShift);
    targetNote = static_cast<double> (std::clamp (noteNumber + 12 * octave - 24, 0, 127));
    key = static_cast<float> (targetNote) * keyPerNote;
    glideCoefficient = glideCoefficientFor (readRawValue (voiceParameters.glideTime, 0.0f), hostRate);
    writeNoteSources();
}

// The matrix sources that hold for a note, written where the matrix reads them whenever they
// change: the control path does not write them again every sample.
void SynthEngine::writeNoteSources() noexcept
{
    matrixSources[ModulationSource::Velocity] = velocity;
    matrixSources[ModulationSource::Key] = key;
    matrixSources[ModulationSource::NoteRandom] = noteRandom.getValue();
}

void SynthEngine::applyEnvelopeSettings() noexcept
{
    ampGroup.apply (readEnvelope (voiceParameters.ampEnvelope));
    filterGroup.apply ({ smoothed.current (SD::FilterAttack), smoothed.current (SD::FilterDecay),
                         smoothed.current (SD::FilterSustain), smoothed.current (SD::FilterRelease) });
    osc1DcwGroup.apply (readEnvelope (voiceParameters.osc1DcwEnvelope));
    osc2DcwGroup.apply (readEnvelope (voiceParameters.osc2DcwEnvelope));
}

void SynthEngine::refreshEnvelopeSettings() noexcept
{
    ampGroup.refresh (readEnvelope (voiceParameters.ampEnvelope));
    filterGroup.refresh ({ smoothed.current (SD::FilterAttack), smoothed.current (SD::FilterDecay),
                           smoothed.current (SD::FilterSustain), smoothed.current (SD::FilterRelease) });
    osc1DcwGroup.refresh (readEnvelope (voiceParameters.osc1DcwEnvelope));
    osc2DcwGroup.refresh (readEnvelope (voiceParameters.osc2DcwEnvelope));
}

// Waves, sub, drive and filter modes, noise colour, drive position and sub routing. A note-on
// switches at once; a change seen at a chunk's start fades where a switch would click.
void SynthEngine::applyModes (bool crossfade) noexcept
{
    const auto wave1 = readChoice (voiceParameters.osc1Wave);
    const auto wave2 = readSwitch (voiceParameters.reeseLock) ? wave1 : readChoice (voiceParameters.osc2Wave);
    osc1Left.setWave (wave1);
    osc1Right.setWave (wave1);
    osc2Left.setWave (wave2);
    osc2Right.setWave (wave2);

    for (auto* sub : { &subLeft, &subRight })
    {
        sub->setMode (readChoice (voiceParameters.subMode));
        sub->setWave (readChoice (voiceParameters.subWave));
    }

    driveFilter.setDriveMode (readChoice (voiceParameters.driveMode), crossfade);
    driveFilter.setFilterModel (readChoice (voiceParameters.filterModel), crossfade);

    noise.setColour (readChoice (voiceParameters.noiseColour));

    const auto position = readChoice (voiceParameters.drivePosition);
    const auto routing = readChoice (voiceParameters.subRouting);

    if (crossfade)
    {
        driveFilter.changePosition (position);
        changeSubRouting (routing);
    }
    else
    {
        driveFilter.setPosition (position);
        subRouting = routing;
        previousSubRouting = routing;
        routingFadeRemaining = 0;
    }
}

// A change asked for while the routing still fades waits for the next chunk after it.
void SynthEngine::changeSubRouting (int routing) noexcept
{
    if (routingFadeRemaining > 0 || routing == subRouting)
        return;

    previousSubRouting = subRouting;
    subRouting = routing;
    routingFadeRemaining = routingFadeLength;
}

void SynthEngine::applySync() noexcept
{
    const auto sync1 = readSwitch (voiceParameters.syncOsc1);
    const auto sync2 = readSwitch (voiceParameters.syncOsc2);
    osc1Left.setSyncEnabled (sync1);
    osc1Right.setSyncEnabled (sync1);
    osc2Left.setSyncEnabled (sync2);
    osc2Right.setSyncEnabled (sync2);
}

// Oscillator 1 and the subs restart at 0, oscillator 2 at its phase offset (with the matrix's
// offset of the last rendered sample), each fading from its old phase over 5 ms.
void SynthEngine::resetPhases() noexcept
{
    osc1Left.resetPhase (0.0f);
    osc1Right.resetPhase (0.0f);

    auto osc2Start = (readRawValue (voiceParameters.osc2PhaseOffset, 0.0f) + osc2PhaseOffsetDegrees) / 360.0f;
    osc2Start -= std::floor (osc2Start);
    osc2Left.resetPhase (osc2Start);
    osc2Right.resetPhase (osc2Start);

    subLeft.resetPhase();
    subRight.resetPhase();
    lfo.reset();
}

void SynthEngine::startEnvelopes() noexcept
{
    for (auto* oscillator : { &osc1Left, &osc1Right, &osc2Left, &osc2Right })
        oscillator->getDcwEnvelope().start();
    for (auto* envelope : { &ampEnvelope, &filterEnvelope, &dcwSource1, &dcwSource2 })
        envelope->start();
}

//==============================================================================
void SynthEngine::render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    if (buffer.getNumChannels() < 1 || frames.empty())
        return;

    for (int done = 0; done < numSamples && ampEnvelope.isActive();)
    {
        const auto length = std::min (chunkSize, numSamples - done);
        renderChunk (buffer, startSample + done, length);
        done += length;
    }
}

// The LFO's rate, division and phase from the smoothed values without the matrix, and the tempo.
void SynthEngine::updateLfoForChunk() noexcept
{
    lfo.setTempo (tempoBpm);

    const auto rate = smoothed.current (SD::Lfo1Rate);
    lfo.update (rate, rate, smoothed.current (SD::Lfo1Phase), chunkSwitches.lfoShape, chunkSwitches.lfoSynced);

    // The free rate now lacks the matrix's offset: the next sample must update it again.
    lfoSettingsChange.forget();
}

// Parameters may change between chunks only, as far as the render loop is concerned.
void SynthEngine::readChunkSwitches() noexcept
{
    auto& switches = chunkSwitches;
    switches.reeseLocked = readSwitch (voiceParameters.reeseLock);
    switches.subSemitones = readRawValue (voiceParameters.subSemitone, 0.0f);
    switches.subCents = readRawValue (voiceParameters.subFine, 0.0f);
    switches.subOctave = readChoice (voiceParameters.subOctave);
    switches.multibandOn = readSwitch (voiceParameters.mbdEnable);
    for (size_t band = 0; band < switches.bandModes.size(); ++band)
        switches.bandModes[band] = readChoice (voiceParameters.mbdBandModes[band]);
    switches.feedbackPostFilter = readSwitch (voiceParameters.feedbackPosition);
    switches.modFxOn = readSwitch (voiceParameters.modFxEnable);
    switches.modFxMode = readChoice (voiceParameters.modFxMode);
    switches.equaliserOn = readSwitch (voiceParameters.postEqEnable);
    switches.lfoShape = readChoice (voiceParameters.lfo1Shape);
    switches.lfoSynced = readChoice (voiceParameters.lfo1Sync) == 1;
}

void SynthEngine::renderChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    updateTargetsAndMatrix();
    smoothedReads.beginChunk();
    refreshEnvelopeSettings();
    if (noteNumber >= 0)
        updateNoteTarget();
    applyModes (true);
    readChunkSwitches();
    updateLfoForChunk();
    markControlsStale();

    mixMode = readChoice (voiceParameters.mixMode);
    detuneMode = readChoice (voiceParameters.detuneMode);
    autoMakeup = readSwitch (voiceParameters.driveAutoMakeup);

    auto oversampled = oversampledBlock.getSubBlock (0, 2 * static_cast<size_t> (numSamples));
    oversampled.clear();

    // The voice may fall silent inside the chunk: it then ends at that very sample, whatever
    // the chunk's length, so the output does not depend on how the host cuts its blocks.
    const auto rendered = precision == Precision::exact ? renderVoice<ExactMath> (oversampled, numSamples)
                                                        : renderVoice<FastMath> (oversampled, numSamples);
    recoverFromNonFiniteState (oversampled, rendered);

    downsampleVoice (oversampled, rendered);

    if (precision == Precision::exact)
        renderOutputStage<ExactMath> (buffer, startSample, rendered);
    else
        renderOutputStage<FastMath> (buffer, startSample, rendered);
    smoothed.advanceFilterEnvelope (rendered);
}

// While the sides are identical only the left one is down-sampled; the right one's filter takes
// the left one's state where they part.
void SynthEngine::downsampleVoice (juce::dsp::AudioBlock<float>& oversampled, int numSamples) noexcept
{
    const auto* left = oversampled.getChannelPointer (0);
    const auto* right = oversampled.getChannelPointer (1);
    auto* voiceLeft = voiceScratch.getWritePointer (0);
    auto* voiceRight = voiceScratch.getWritePointer (1);

    const auto identical = std::min (identicalSidesSamples, numSamples);
    if (identical > 0)
        downsampler.processIdenticalSides (left, voiceLeft, voiceRight, identical);

    if (identical < numSamples)
    {
        if (sidesPartedInChunk)
            downsampler.copyFirstChannelToSecond();
        downsampler.processStereo (left + 2 * identical, right + 2 * identical, voiceLeft + identical, voiceRight + identical,
                                   numSamples - identical);
    }

    downsampler.endBlock();
}

void SynthEngine::copyLeftSideToRight() noexcept
{
    osc1Right.takeStateFrom (osc1Left);
    osc2Right.takeStateFrom (osc2Left);
    subRight = subLeft;
    preDriveBlockerRight = preDriveBlockerLeft;
    driveFilter.copyLeftSideToRight();
    feedbackRight = feedbackLeft;
    multibandRight = multibandLeft;

    // Settings the copies took from the left side are set again from the next sample on.
    markControlsStale();
}

// Extreme settings can drive a feedback loop or a resonant filter past the float range. Should
// any state stop being finite, the chunk is dropped and the loop's stages start again from rest.
// While the sides are identical the right side's own units have not run since they were reset,
// so only the left ones can have left the float range.
void SynthEngine::recoverFromNonFiniteState (juce::dsp::AudioBlock<float>& oversampled, int numSamples) noexcept
{
    const bool rightSideFinite = sidesIdentical || (feedbackRight.hasFiniteState() && multibandRight.hasFiniteState() && preDriveBlockerRight.hasFiniteState());
    const bool finite = driveFilter.hasFiniteState() && feedbackLeft.hasFiniteState() && multibandLeft.hasFiniteState() && preDriveBlockerLeft.hasFiniteState() && rightSideFinite;
    if (finite)
        return;

    driveFilter.reset();
    for (auto* feedback : { &feedbackLeft, &feedbackRight })
        feedback->reset();
    for (auto* channel : { &multibandLeft, &multibandRight })
        channel->reset();
    for (auto* blocker : { &preDriveBlockerLeft, &preDriveBlockerRight })
        blocker->reset();

    oversampled.getSubBlock (0, 2 * static_cast<size_t> (numSamples)).clear();
}

} // namespace kestrix::dsp
