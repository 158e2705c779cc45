#include "SynthEngine.h"

#include "Crossfade.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// The render loop: once per host sample the control values (glide, envelopes, LFO, random
// sources, matrix and every setting derived from them), then two samples at the oversampled
// rate that share them.

namespace kestrix::dsp
{

namespace
{
using SD = SmoothedDestination;
using MD = ModulationDestination;

constexpr int ringMode = 1;
constexpr int hertzDetune = 1;
constexpr int postFilterRouting = 1;

float semitoneRatio (float semitones) noexcept
{
    return std::exp2 (semitones / 12.0f);
}

// A function object, not a function: the filter envelope's sweep takes it on most samples,
// through a cache that receives it by type, so the call is direct and inlined when optimising.
// (A function forced inline cannot also be passed by its address: -O1 refuses that.)
template <typename Math>
constexpr auto semitoneRatioWith = [] (float semitones) noexcept {
    return Math::exp2 (semitones / 12.0f);
};

float centsRatio (float cents) noexcept
{
    return std::exp2 (cents / 1200.0f);
}

float raisedTo (float base, float exponent) noexcept
{
    return std::pow (base, exponent);
}

double noteFrequencyHz (double note) noexcept
{
    return 440.0 * std::exp2 ((note - 69.0) / 12.0);
}

// The sub's ratio to the note; octaveIndex is the choice index 0..4 of -2..+2 octaves.
float subRatioFor (float semitones, int octaveIndex, float cents) noexcept
{
    return std::exp2 (semitones / 12.0f + static_cast<float> (octaveIndex - 2) + cents / 1200.0f);
}

// A smoothed value plus its matrix offset, held to the destination's range; the same sum as
// ModulationOffsets::applyTo, written here so that it inlines into the per-sample path.
inline float modulated (const ModulationOffsets& offsets, MD destination, float smoothedValue) noexcept
{
    const auto& range = modulationDestinationRanges[static_cast<size_t> (destination)];
    return juce::jlimit (range.minimum, range.maximum, smoothedValue + offsets[destination]);
}

// A level destination's gain factor; the common case, no offset, without a call.
inline float levelFactor (const ModulationOffsets& offsets, MD destination) noexcept
{
    return offsets[destination] == 0.0f ? 1.0f : offsets.decibelGain (destination);
}

inline float clampedTo (MD destination, float value) noexcept
{
    const auto& range = modulationDestinationRanges[static_cast<size_t> (destination)];
    return juce::jlimit (range.minimum, range.maximum, value);
}

// The ratio a pitch offset makes; exactly 1 with no offset.
template <typename Cache>
float pitchRatio (Cache& cache, float semitones) noexcept
{
    return semitones == 0.0f ? 1.0f : cache.get (semitoneRatio, semitones);
}
} // namespace

// Each group of settings is computed again only when one of its inputs may have moved since it
// was last computed: a smoothed value it reads still ramps, a matrix offset it reads changed, or
// an input of its own moved (the glided note, an envelope, the drift). Otherwise every value it
// set still holds, bit for bit. At a chunk's start every group is computed.
namespace
{
constexpr auto pitchSmoothed = smoothedSet ({ SD::PitchBend, SD::StereoWidth, SD::ReeseSpread, SD::ReeseBeat, SD::Osc2Detune,
                                              SD::Osc2DetuneHz, SD::OscDrift, SD::Osc1Pitch, SD::Osc2Pitch });
constexpr auto pitchOffsets = destinationSet ({ MD::Pitch, MD::ReeseSpread, MD::ReeseBeat, MD::Osc2Detune, MD::Osc2DetuneHz, MD::Drift });

constexpr auto shapeSmoothed = smoothedSet ({ SD::Osc1DcwDepth, SD::Osc2DcwDepth, SD::PdMorphAmount, SD::SubDcwDepth,
                                              SD::Osc1PulseWidth, SD::Osc2PulseWidth });
constexpr auto shapeOffsets = destinationSet ({ MD::Osc1Dcw, MD::Osc2Dcw, MD::PdMorph, MD::SubDcw, MD::Osc1Pw, MD::Osc2Pw });

constexpr auto levelSmoothed = smoothedSet ({ SD::Osc1Level, SD::Osc2Level, SD::SubLevel });
constexpr auto levelOffsets = destinationSet ({ MD::Osc1Level, MD::Osc2Level, MD::SubLevel });

constexpr auto driveSmoothed = smoothedSet ({ SD::Drive, SD::DriveGain, SD::DriveMix });
constexpr auto driveOffsets = destinationSet ({ MD::Drive });

constexpr auto filterSmoothed = smoothedSet ({ SD::FilterEnabled, SD::FilterEnvAmount, SD::FilterCutoff, SD::FilterReso, SD::PhaseMix,
                                               SD::PhaseNotch, SD::PhaseStereo });
constexpr auto filterOffsets = destinationSet ({ MD::FilterEnv, MD::Cutoff, MD::Resonance, MD::PhaseMix, MD::PhaseNotch });
constexpr auto filterShapeOffsets = destinationSet ({ MD::Resonance, MD::PhaseMix, MD::PhaseNotch });

constexpr auto multibandSmoothed = smoothedSet ({ SD::MbdMix, SD::MbdLowCross, SD::MbdHighCross, SD::MbdLowAmount, SD::MbdMidAmount,
                                                  SD::MbdHighAmount });
constexpr auto multibandOffsets = destinationSet ({ MD::MbdLow, MD::MbdMid, MD::MbdHigh });

constexpr auto outputStageSmoothed = smoothedSet ({ SD::ModFxRate, SD::ModFxDepth, SD::ModFxFeedback, SD::ModFxMix, SD::PostEqTilt,
                                                    SD::PostEqNotchHz, SD::PostEqNotchDepth });
constexpr auto outputStageOffsets = destinationSet ({ MD::ModFxRate, MD::ModFxDepth, MD::EqNotchHz });

constexpr auto gainSmoothed = smoothedSet ({ SD::OutputGain });
constexpr auto gainOffsets = destinationSet ({ MD::Output, MD::Amp }); // the Amp bit: the Amp factor

constexpr auto noiseSmoothed = smoothedSet ({ SD::NoiseRouting, SD::NoiseLevel });
constexpr auto noiseOffsets = destinationSet ({ MD::NoiseLevel });

constexpr auto feedbackSmoothed = smoothedSet ({ SD::FeedbackAmount, SD::FeedbackTone });
constexpr auto feedbackOffsets = destinationSet ({ MD::Feedback });

constexpr auto sendSmoothed = smoothedSet ({ SD::SubDriveSend });

constexpr auto lfoSettingsSmoothed = smoothedSet ({ SD::Lfo1Rate, SD::Lfo1Phase });

const ModulationSourceValues noSourceValues {}; // what an empty matrix reads

constexpr auto everyOffset = ~ModulationDestinationSet { 0 };
constexpr auto validDestinations = (ModulationDestinationSet { 1 } << numModulationDestinations) - 1;

// The sources that change only at a note-on, between chunks.
constexpr std::uint32_t noteSources = (1u << static_cast<int> (ModulationSource::Velocity)) | (1u << static_cast<int> (ModulationSource::Key)) | (1u << static_cast<int> (ModulationSource::NoteRandom));
constexpr auto everyGroupSmoothed = pitchSmoothed | shapeSmoothed | levelSmoothed | driveSmoothed | filterSmoothed | multibandSmoothed | outputStageSmoothed | gainSmoothed | noiseSmoothed | feedbackSmoothed;

enum class Group
{
    pitch,
    shape,
    level,
    drive,
    filter,
    multiband,
    outputStage,
    gain,
    noise,
    feedback
};

struct GroupInputs
{
    SmoothedDestinationSet smoothed;
    ModulationDestinationSet offsets;
};

// In the order of Group.
constexpr std::array<GroupInputs, 10> groupInputs { { { pitchSmoothed, pitchOffsets },
                                                      { shapeSmoothed, shapeOffsets },
                                                      { levelSmoothed, levelOffsets },
                                                      { driveSmoothed, driveOffsets },
                                                      { filterSmoothed, filterOffsets },
                                                      { multibandSmoothed, multibandOffsets },
                                                      { outputStageSmoothed, outputStageOffsets },
                                                      { gainSmoothed, gainOffsets },
                                                      { noiseSmoothed, noiseOffsets },
                                                      { feedbackSmoothed, feedbackOffsets } } };

// One bit per group (1 << Group).
using GroupSet = std::uint32_t;

constexpr GroupSet bitOf (Group group) noexcept
{
    return GroupSet { 1 } << static_cast<int> (group);
}

// For each smoothed value and each matrix destination, the groups that read it.
template <size_t numInputs, typename InputSet>
constexpr std::array<GroupSet, numInputs> groupsReading (InputSet GroupInputs::*inputs) noexcept
{
    std::array<GroupSet, numInputs> groups {};
    for (size_t group = 0; group < groupInputs.size(); ++group)
        for (size_t input = 0; input < numInputs; ++input)
            if (((groupInputs[group].*inputs >> input) & 1u) != 0)
                groups[input] |= GroupSet { 1 } << group;
    return groups;
}

constexpr auto groupsReadingSmoothed = groupsReading<numSmoothedDestinations> (&GroupInputs::smoothed);
constexpr auto groupsReadingOffset = groupsReading<numModulationDestinations> (&GroupInputs::offsets);

// No smoothed value feeds two groups: reading the ramping values once for all the groups then
// sees what each group's own test would see, though the groups computed before it read theirs.
constexpr bool groupsReadDistinctSmoothedValues = []
{
    SmoothedDestinationSet seen = 0;
    for (const auto& inputs : groupInputs)
    {
        if ((seen & inputs.smoothed) != 0)
            return false;
        seen |= inputs.smoothed;
    }
    return true;
}();
static_assert (groupsReadDistinctSmoothedValues);

// The groups that read one of these matrix offsets or ramping smoothed values. A moving matrix
// source tends to move the same offsets sample after sample: the result is kept for them.
GroupSet groupsReadingAny (ModulationDestinationSet changedOffsets, SmoothedDestinationSet rampingValues) noexcept
{
    GroupSet groups = 0;
    for (auto offsets = changedOffsets; offsets != 0; offsets &= offsets - 1)
        groups |= groupsReadingOffset[static_cast<size_t> (__builtin_ctzll (offsets))];
    for (auto values = rampingValues & everyGroupSmoothed; values != 0; values &= values - 1)
        groups |= groupsReadingSmoothed[static_cast<size_t> (__builtin_ctzll (values))];
    return groups;
}

// Bit for bit: a NaN that stands still counts as standing still, and -0 differs from +0.
bool differs (float a, float b) noexcept
{
    std::uint32_t bitsOfA = 0, bitsOfB = 0;
    std::memcpy (&bitsOfA, &a, sizeof (float));
    std::memcpy (&bitsOfB, &b, sizeof (float));
    return bitsOfA != bitsOfB;
}
} // namespace

// The matrix offsets of the LFO's rate and depth are those of the previous sample: the LFO runs
// before the matrix that it feeds. Its rate and phase are looked at only when they, or the rate's
// offset, may have moved since the last look (at a chunk's start, always).
template <typename Math>
inline float SynthEngine::updateLfo() noexcept
{
    if (controlsStale || lfoRateOffsetMoved || smoothedReads.anyRamping (lfoSettingsSmoothed))
    {
        const auto rate = smoothedReads.next (SD::Lfo1Rate);
        const auto phaseDegrees = smoothedReads.next (SD::Lfo1Phase);
        const auto modulatedRate = std::clamp (rate + lfoRateOffset, Lfo::minimumRateHz, Lfo::maximumRateHz);
        if (lfoSettingsChange.changed (modulatedRate, rate, phaseDegrees))
            lfo.update (modulatedRate, rate, phaseDegrees, chunkSwitches.lfoShape, chunkSwitches.lfoSynced);
    }

    return lfo.tick<Math> (smoothedReads.next (SD::Lfo1Depth) + lfoDepthOffset);
}

// Nothing but the envelopes can move a setting: not a chunk's start, the matrix's offsets stand
// still, no smoothed value ramps, the pitch stays where it was set and the routing does not fade.
inline bool SynthEngine::controlsSettled() const noexcept
{
    return !controlsStale && matrix.readsOnly (noteSources) && !smoothedReads.anyRamping (everyGroupSmoothed | sendSmoothed) && currentNote == pitchedNote && !pitchesDrift && routingFadeRemaining == 0 && !sendSetWhileFading;
}

template <typename Math>
inline const SynthEngine::SubSampleSettings& SynthEngine::computeControls (HostSampleFrame& frame) noexcept
{
    currentNote += (targetNote - currentNote) * glideCoefficient;

    // Written where the matrix reads them; a value no slot reads is never looked at.
    auto& sources = matrixSources;
    sources[ModulationSource::FilterEnv] = filterEnvelope.tick();
    sources[ModulationSource::AmpEnv] = ampEnvelope.tick();
    sources[ModulationSource::ModWheel] = smoothedReads.next (SD::ModWheel);
    sources[ModulationSource::Aftertouch] = smoothedReads.next (SD::Aftertouch);
    sources[ModulationSource::Dcw1Env] = dcwSource1.tick();
    sources[ModulationSource::Dcw2Env] = dcwSource2.tick();
    sources[ModulationSource::Lfo1] = updateLfo<Math>();
    sources[ModulationSource::SmoothRandom] = smoothRandom.tick();

    bool outputStageMoved = false;
    controlsStaySettled = controlsStaySettled || controlsSettled();
    if (controlsStaySettled)
        followEnvelopes<Math>();
    else
        outputStageMoved = computeMovingControls<Math>();

    if (controls.noiseDraws)
        drawNoise();

    frame = controlFrame;
    frame.outputSettingsMoved = outputStageMoved;
    return controls;
}

// A host sample's noise in one run of draws: the one after the filter first, then one before it
// for each sub-sample, the order in which the sub-samples always drew theirs.
inline void SynthEngine::drawNoise() noexcept
{
    const auto drawn = noise.nextRun<1 + subSamplesPerHostSample>();
    controlFrame.noiseLeft = drawn[0].left * noiseLevel * noiseRouting;
    controlFrame.noiseRight = drawn[0].right * noiseLevel * noiseRouting;

    const auto level = controls.preFilterNoise;
    for (size_t k = 0; k < controls.noiseBeforeFilter.size(); ++k)
        controls.noiseBeforeFilter[k] = { drawn[k + 1].left * level, drawn[k + 1].right * level };
}

// The settled path: what computeMovingControls would do when only the envelopes moved.
template <typename Math>
void SynthEngine::followEnvelopes() noexcept
{
    const auto filterEnvelopeValue = matrixSources[ModulationSource::FilterEnv];
    const auto ampEnvelopeValue = matrixSources[ModulationSource::AmpEnv];
    lfoRateOffsetMoved = false;
    if (beatFrequencyA != beatFrequencyB)
        beatPhase.advance (beatFrequencyA, beatFrequencyB);

    const auto& offsets = matrix.getOffsets();
    if (filterEnvelopeMoved (filterEnvelopeValue))
    {
        setFilter<Math> (offsets, ModulationDestinationSet { 0 }, filterEnvelopeValue);
        controls.sidesAlike = sidesAlikeNow();
    }

    if (differs (ampEnvelopeValue, gainEnvelopeValue))
        setGain (offsets, ampEnvelopeValue);
}

// With an envelope amount of 0 the sweep does not depend on the envelope's (finite) level.
bool SynthEngine::filterEnvelopeMoved (float filterEnvelopeValue) const noexcept
{
    return filterFollowsEnvelope ? differs (filterEnvelopeValue, filteredEnvelopeValue) : !std::isfinite (filterEnvelopeValue);
}

void SynthEngine::setGain (const ModulationOffsets& offsets, float ampEnvelopeValue) noexcept
{
    gainEnvelopeValue = ampEnvelopeValue;
    controlFrame.gain = smoothedReads.next (SD::OutputGain) * levelFactor (offsets, MD::Output) * ampEnvelopeValue * offsets.getAmpFactor();
}

bool SynthEngine::sidesAlikeNow() const noexcept
{
    return controls.preFilterNoise == 0.0f && osc2Left.getFrequency() == osc2Right.getFrequency() && driveFilterPhaseSpread == 0.0f;
}

// Returns whether the output stage's settings may have moved.
template <typename Math>
bool SynthEngine::computeMovingControls() noexcept
{
    // An empty matrix reads no source. The sources set at a note-on hold still within a chunk: a
    // matrix that reads only them keeps the result it had at the chunk's start, and others do
    // not compare them again.
    const bool matrixStill = !controlsStale && matrix.readsOnly (noteSources);
    const auto& offsets = matrixStill ? matrix.getOffsets()
                                      : matrix.evaluate (matrix.readsAnySource() ? sourceValues() : noSourceValues,
                                                         controlsStale ? 0u : noteSources);
    lfoRateOffset = offsets[MD::Lfo1Rate];
    lfoDepthOffset = offsets[MD::Lfo1Depth];
    osc2PhaseOffsetDegrees = offsets[MD::Osc2Phase];

    const auto changed = controlsStale ? everyOffset : matrixStill ? ModulationDestinationSet { 0 }
                                                                   : matrix.getChangedDestinations();
    lfoRateOffsetMoved = (changed & destinationSet ({ MD::Lfo1Rate })) != 0;

    const auto movedGroups = movedGroupsCache.get (groupsReadingAny, changed & validDestinations, smoothedReads.rampingSet());
    const auto groupMoved = [movedGroups] (Group group)
    { return (movedGroups & bitOf (group)) != 0; };

    // Whether oscillator 2's copies, the pre-filter noise or the phase spread may have moved.
    bool sidesMayHaveParted = controlsStale;

    const bool pitchSettingsMoved = groupMoved (Group::pitch);
    if (currentNote != pitchedNote || pitchesDrift || pitchSettingsMoved)
    {
        setOscillatorPitches (offsets, pitchSettingsMoved);
        sidesMayHaveParted = true;
    }
    else if (beatFrequencyA != beatFrequencyB)
        beatPhase.advance (beatFrequencyA, beatFrequencyB);

    if (groupMoved (Group::shape))
        setOscillatorShapes (offsets);

    if (groupMoved (Group::level))
    {
        controls.osc1Gain = smoothedReads.next (SD::Osc1Level) * levelFactor (offsets, MD::Osc1Level);
        controls.osc2Gain = smoothedReads.next (SD::Osc2Level) * levelFactor (offsets, MD::Osc2Level);
        controls.subGain = smoothedReads.next (SD::SubLevel) * levelFactor (offsets, MD::SubLevel);
    }

    if (groupMoved (Group::drive))
        setDrive (offsets);

    const auto filterEnvelopeValue = matrixSources[ModulationSource::FilterEnv];
    if (filterEnvelopeMoved (filterEnvelopeValue) || groupMoved (Group::filter))
    {
        setFilter<Math> (offsets, changed, filterEnvelopeValue);
        sidesMayHaveParted = true;
    }

    if (groupMoved (Group::multiband))
        setMultiband (offsets);

    const bool outputStageMoved = groupMoved (Group::outputStage);
    if (outputStageMoved)
        setOutputStageSettings (offsets);

    const auto ampEnvelopeValue = matrixSources[ModulationSource::AmpEnv];
    if (differs (ampEnvelopeValue, gainEnvelopeValue) || groupMoved (Group::gain))
        setGain (offsets, ampEnvelopeValue);

    if (groupMoved (Group::noise))
    {
        noiseRouting = std::clamp (smoothedReads.next (SD::NoiseRouting), 0.0f, 1.0f);
        noiseLevel = smoothedReads.next (SD::NoiseLevel) * levelFactor (offsets, MD::NoiseLevel);
        controls.preFilterNoise = (1.0f - noiseRouting) * noiseLevel;
        controls.noiseDraws = !(controls.preFilterNoise == 0.0f && noiseLevel * noiseRouting == 0.0f);
        if (!controls.noiseDraws)
        {
            controlFrame.noiseLeft = controlFrame.noiseRight = 0.0f;
            controls.noiseBeforeFilter = {};
        }
        sidesMayHaveParted = true;
    }

    // The routings change only at a chunk's start; the fade between them counts down per sample,
    // and the send ramps only from a chunk's start. A chunk that starts with neither keeps its send.
    if (controlsStale)
        sendMayMoveInChunk = routingFadeRemaining > 0 || smoothedReads.anyRamping (sendSmoothed);
    const bool routingFades = routingFadeRemaining > 0;
    if (controlsStale || (sendMayMoveInChunk && (routingFades || sendSetWhileFading || smoothedReads.anyRamping (sendSmoothed))))
    {
        // While the routing fades away from "pre drive", the send it had is still heard.
        const bool sendHeard = subRouting != postFilterRouting || (routingFades && previousSubRouting != postFilterRouting);
        const auto send = sendHeard ? std::clamp (smoothedReads.next (SD::SubDriveSend), 0.0f, 1.0f) : 0.0f;
        controls.subSend = subRouting == postFilterRouting ? 0.0f : send;
        controls.previousSubSend = previousSubRouting == postFilterRouting ? 0.0f : send;
        sendSetWhileFading = routingFades;
    }

    if (groupMoved (Group::feedback))
        setFeedback (offsets);

    if (sidesMayHaveParted)
        controls.sidesAlike = sidesAlikeNow();

    controlsStale = false;
    return outputStageMoved;
}

// The sources as the matrix reads them: computeControls wrote the moving ones and a note-on the
// ones that hold for the note (writeNoteSources).
[[gnu::always_inline]] inline const ModulationSourceValues& SynthEngine::sourceValues() noexcept
{
    auto& values = matrixSources;

    // The beat phase stands still while both copies of oscillator 2 play the same pitch, and
    // only a slot that reads it needs its sine.
    if (matrix.readsSource (ModulationSource::BeatPhase))
        values[ModulationSource::BeatPhase] = beatValue.get ([this] (float)
                                                             { return beatPhase.getValue(); },
                                                             beatPhase.getPhase());
    return values;
}

// Note frequency with bend and pitch modulation; oscillator 2's left and right copies apart by
// the reese spread; drift pushing the two oscillators in opposite directions; the sub from the
// note alone. The settings are taken again only when they may have moved: the glide and the
// drift alone move the pitches of most samples. Inlined into the control path, which calls it on
// most samples: a call would cost more than its own work saves.
[[gnu::always_inline]] inline void SynthEngine::setOscillatorPitches (const ModulationOffsets& offsets, bool settingsMoved) noexcept
{
    if (settingsMoved)
        takePitchSettings (offsets);

    // The drift first, so that no pitch is kept across its call.
    const auto& settings = pitchSettings;
    const double driftFactor = drift.tick (settings.driftAmount);
    const auto note = noteFrequency.get (noteFrequencyHz, currentNote) * settings.bend;

    double frequencyA = 0.0, frequencyB = 0.0;
    if (settings.hertzDetune)
    {
        frequencyA = note + settings.hertzOffset;
        frequencyB = note + settings.q * settings.hertzOffset;
    }
    else
    {
        frequencyA = note * settings.ratio + settings.beat;
        frequencyB = note * settings.spreadRatio + settings.rightBeat;
    }

    // Two equal copies leave the beat phase where it is.
    beatFrequencyA = static_cast<float> (frequencyA);
    beatFrequencyB = static_cast<float> (frequencyB);
    if (beatFrequencyA != beatFrequencyB)
        beatPhase.advance (beatFrequencyA, beatFrequencyB);

    pitchedNote = currentNote;

    const auto osc1Frequency = static_cast<float> (settings.pitch1 * note / driftFactor);
    PdOscillator::setFrequencyOfBoth (osc1Left, osc1Right, osc1Frequency);
    osc2Left.setFrequency (static_cast<float> (settings.pitch2 * frequencyA * driftFactor));
    osc2Right.setFrequency (static_cast<float> (settings.pitch2 * frequencyB * driftFactor));

    const auto subFrequency = static_cast<float> (settings.subToNote * note);
    subLeft.setFrequency (subFrequency);
    subRight.setFrequency (subFrequency);
}

void SynthEngine::takePitchSettings (const ModulationOffsets& offsets) noexcept
{
    auto& settings = pitchSettings;
    settings.bend = pitchRatio (pitchFactor, smoothedReads.next (SD::PitchBend) + offsets[MD::Pitch]);

    const auto spread = modulated (offsets, MD::ReeseSpread, smoothedReads.next (SD::StereoWidth) + smoothedReads.next (SD::ReeseSpread));
    const auto q = 1.0f - 2.0f * spread;
    const auto beat = modulated (offsets, MD::ReeseBeat, smoothedReads.next (SD::ReeseBeat));
    const auto cents = smoothedReads.next (SD::Osc2Detune) + offsets[MD::Osc2Detune];
    const auto hertz = smoothedReads.next (SD::Osc2DetuneHz) + offsets[MD::Osc2DetuneHz];
    settings.q = q;
    settings.beat = beat;
    settings.rightBeat = q * beat;

    settings.hertzDetune = detuneMode == hertzDetune;
    if (settings.hertzDetune)
    {
        settings.hertzOffset = static_cast<double> (hertz + beat);
    }
    else
    {
        const auto ratio = detuneRatio.get (centsRatio, cents);
        settings.ratio = ratio;
        settings.spreadRatio = spreadDetuneRatio.get (raisedTo, ratio, q);
    }

    settings.driftAmount = smoothedReads.next (SD::OscDrift) + offsets[MD::Drift];
    pitchesDrift = PitchDrift::moves (settings.driftAmount);
    settings.pitch1 = pitchRatio (osc1PitchFactor, smoothedReads.next (SD::Osc1Pitch));
    settings.pitch2 = pitchRatio (osc2PitchFactor, smoothedReads.next (SD::Osc2Pitch));
    settings.subToNote = subRatio.get (subRatioFor, chunkSwitches.subSemitones, chunkSwitches.subOctave, chunkSwitches.subCents);
}

// DCW depths, morph and pulse widths; with the reese lock oscillator 2 follows oscillator 1's
// smoothed settings, and its own smoothed values stand still.
void SynthEngine::setOscillatorShapes (const ModulationOffsets& offsets) noexcept
{
    const bool locked = chunkSwitches.reeseLocked;

    const auto dcw1 = smoothedReads.next (SD::Osc1DcwDepth);
    const auto depth1 = modulated (offsets, MD::Osc1Dcw, dcw1);
    const auto depth2 = modulated (offsets, MD::Osc2Dcw, locked ? dcw1 : smoothedReads.next (SD::Osc2DcwDepth));
    const auto morph = modulated (offsets, MD::PdMorph, smoothedReads.next (SD::PdMorphAmount));
    const auto subDcw = modulated (offsets, MD::SubDcw, smoothedReads.next (SD::SubDcwDepth));
    const auto width1 = modulated (offsets, MD::Osc1Pw, smoothedReads.next (SD::Osc1PulseWidth));
    const auto width2 = modulated (offsets, MD::Osc2Pw, locked ? width1 : smoothedReads.next (SD::Osc2PulseWidth));

    for (auto* oscillator : { &osc1Left, &osc1Right })
    {
        oscillator->setDcwDepth (depth1);
        oscillator->setMorph (morph);
        oscillator->setPulseWidth (width1);
    }

    for (auto* oscillator : { &osc2Left, &osc2Right })
    {
        oscillator->setDcwDepth (depth2);
        oscillator->setMorph (morph);
        oscillator->setPulseWidth (width2);
    }

    subLeft.setDcw (subDcw);
    subRight.setDcw (subDcw);
}

void SynthEngine::setDrive (const ModulationOffsets& offsets) noexcept
{
    const auto driveDecibels = smoothedReads.next (SD::Drive) * driveVelocityFactor + offsets[MD::Drive];
    const auto shaperGain = driveShaperGain.get (DriveStage::gainForDrive, driveDecibels);
    const auto makeup = autoMakeup ? driveMakeup.get (DriveStage::autoMakeupGain, driveFilter.getDriveMode(), driveDecibels) : 1.0f;
    const auto outputGain = smoothedReads.next (SD::DriveGain) * makeup;
    driveFilter.setDrive (shaperGain, outputGain, std::clamp (smoothedReads.next (SD::DriveMix), 0.0f, 1.0f));
}

// Inlined into both control paths: the filter envelope moves it on most samples.
template <typename Math>
[[gnu::always_inline]] inline void SynthEngine::setFilter (const ModulationOffsets& offsets, ModulationDestinationSet changedOffsets, float filterEnvelopeValue) noexcept
{
    // The envelope and the matrix move the filter in most samples; its smoothed values, rarely.
    const bool inputsMoved = controlsStale || smoothedReads.anyRamping (filterSmoothed);
    if (inputsMoved)
        takeFilterInputs();

    const auto& inputs = filterInputs;
    filteredEnvelopeValue = filterEnvelopeValue;
    controls.filterMix = inputs.mix;

    // The envelope amount is in semitones: +48 opens a full envelope four octaves.
    const auto envelopeAmount = inputs.envelopeAmount + offsets[MD::FilterEnv];
    filterFollowsEnvelope = !(envelopeAmount == 0.0f);
    const auto sweep = cutoffFactor.get (semitoneRatioWith<Math>, envelopeAmount * filterEnvelopeValue + offsets[MD::Cutoff]);

    auto& filter = filterSettings;
    filter.cutoffHz = clampedTo (MD::Cutoff, inputs.cutoffHz * sweep);

    // The rest holds until its inputs or offsets move (at a chunk's start they have).
    if (inputsMoved || (changedOffsets & filterShapeOffsets) != 0)
    {
        filter.resonance = modulated (offsets, MD::Resonance, inputs.resonance);
        filter.phaseMix = modulated (offsets, MD::PhaseMix, inputs.phaseMix);
        filter.phaseNotch = modulated (offsets, MD::PhaseNotch, inputs.phaseNotch);
        filter.phaseSpread = inputs.phaseSpread;
        driveFilterPhaseSpread = filter.phaseSpread;
    }
    driveFilter.setFilter (filter);
}

void SynthEngine::takeFilterInputs() noexcept
{
    auto& inputs = filterInputs;
    inputs.mix = std::clamp (smoothedReads.next (SD::FilterEnabled), 0.0f, 1.0f);
    inputs.envelopeAmount = smoothedReads.next (SD::FilterEnvAmount) * filterVelocityFactor;
    inputs.cutoffHz = smoothedReads.next (SD::FilterCutoff);
    inputs.resonance = smoothedReads.next (SD::FilterReso);
    inputs.phaseMix = smoothedReads.next (SD::PhaseMix);
    inputs.phaseNotch = smoothedReads.next (SD::PhaseNotch);
    inputs.phaseSpread = std::clamp (smoothedReads.next (SD::PhaseStereo), 0.0f, 1.0f);
}

// The setters run only when a setting moved: identical calls would leave every stage as it is.
void SynthEngine::setMultiband (const ModulationOffsets& offsets) noexcept
{
    const auto enabled = chunkSwitches.multibandOn;
    const auto mix = std::clamp (smoothedReads.next (SD::MbdMix), 0.0f, 1.0f);
    const auto lowCrossover = smoothedReads.next (SD::MbdLowCross);
    const auto highCrossover = smoothedReads.next (SD::MbdHighCross);
    const std::array<float, MultibandDrive::numBands> bandDecibels {
        modulated (offsets, MD::MbdLow, smoothedReads.next (SD::MbdLowAmount)),
        modulated (offsets, MD::MbdMid, smoothedReads.next (SD::MbdMidAmount)),
        modulated (offsets, MD::MbdHigh, smoothedReads.next (SD::MbdHighAmount)),
    };

    if (multibandSettingsChange.changed (enabled, mix, lowCrossover, highCrossover))
        for (auto* channel : { &multibandLeft, &multibandRight })
        {
            channel->setEnabled (enabled);
            channel->setMix (mix);
            channel->setCrossovers (lowCrossover, highCrossover);
        }

    const auto mainMode = driveFilter.getDriveMode();
    for (int band = 0; band < MultibandDrive::numBands; ++band)
    {
        const auto index = static_cast<size_t> (band);
        const auto mode = MultibandDrive::bandModeFor (chunkSwitches.bandModes[index], mainMode);
        if (bandSettingsChange[index].changed (bandDecibels[index], mode))
            for (auto* channel : { &multibandLeft, &multibandRight })
            {
                channel->setBandDrive (band, bandDecibels[index]);
                channel->setBandMode (band, mode);
            }
    }
}

// The engine's modulation effects and post equaliser run after down-sampling; their settings are
// taken here, in step with everything else, and applied sample by sample there.
void SynthEngine::setOutputStageSettings (const ModulationOffsets& offsets) noexcept
{
    auto& frame = controlFrame;
    frame.modFxRate = modulated (offsets, MD::ModFxRate, smoothedReads.next (SD::ModFxRate));
    frame.modFxDepth = modulated (offsets, MD::ModFxDepth, smoothedReads.next (SD::ModFxDepth));
    frame.modFxFeedback = std::clamp (smoothedReads.next (SD::ModFxFeedback), 0.0f, 0.95f);
    frame.modFxMix = std::clamp (smoothedReads.next (SD::ModFxMix), 0.0f, 1.0f);
    frame.tilt = std::clamp (smoothedReads.next (SD::PostEqTilt), -12.0f, 12.0f);

    const auto notchOffset = offsets[MD::EqNotchHz];
    const auto notchRatio = notchOffset == 0.0f ? 1.0f : notchFactor.get (semitoneRatio, notchOffset);
    frame.notchHz = clampedTo (MD::EqNotchHz, smoothedReads.next (SD::PostEqNotchHz) * notchRatio);
    frame.notchDepth = std::clamp (smoothedReads.next (SD::PostEqNotchDepth), 0.0f, 1.0f);
}

void SynthEngine::setFeedback (const ModulationOffsets& offsets) noexcept
{
    const auto amount = modulated (offsets, MD::Feedback, smoothedReads.next (SD::FeedbackAmount));
    const auto tone = smoothedReads.next (SD::FeedbackTone);
    const auto position = chunkSwitches.feedbackPostFilter ? FeedbackPath::postFilter : FeedbackPath::preDrive;

    // With no loop gain the block's input takes nothing back (a NaN amount still passes).
    feedsBlockInput = position == FeedbackPath::preDrive && !(amount == 0.0f);

    if (feedbackSettingsChange.changed (amount, position))
        for (auto* feedback : { &feedbackLeft, &feedbackRight })
        {
            feedback->setAmount (amount);
            feedback->setPosition (position);
        }

    if (feedbackToneChange.changed (tone))
        for (auto* feedback : { &feedbackLeft, &feedbackRight })
            feedback->setTone (tone);
}

inline SynthEngine::SubSplit SynthEngine::nextSubSplit (const SubSampleSettings& settings) noexcept
{
    if (routingFadeRemaining <= 0)
        return { settings.subSend, 1.0f - settings.subSend };

    const auto fade = equalPowerFade (routingFadeRemaining, routingFadeLength);
    --routingFadeRemaining;
    return { settings.previousSubSend * fade.outgoing + settings.subSend * fade.incoming,
             (1.0f - settings.previousSubSend) * fade.outgoing + (1.0f - settings.subSend) * fade.incoming };
}

// Inlined into the voice loop, once per host sample.
template <typename Math>
[[gnu::always_inline]] inline void SynthEngine::renderSubSamples (const SubSampleSettings& settings, float* left, float* right) noexcept
{
    // The multiband's settings hold for the host sample, so both sub-samples go through it at once.
    constexpr auto count = static_cast<size_t> (subSamplesPerHostSample);
    std::array<float, count> bandsLeft {}, bandsRight {};
    static_assert (count == 2, "the subs tick both sub-samples in one call");
    const auto subTicks = SubOscillator::tickPairTwice<Math> (subLeft, subRight);

    // No oscillator hears what follows it: both sub-samples' ticks come first, in the order they
    // always ran, and one register mixes both sides of both sub-samples. The loop below is
    // unrolled: the addresses and settings it takes then stay in registers across the calls.
    const auto [osc1, osc2] = PdOscillator::tickPairsTwice<Math> (osc1Left, osc1Right, osc2Left, osc2Right);
    const auto voices = mixedVoices (settings, lanesOf (osc1), lanesOf (osc2));
    const auto subs = SubSampleLanes { settings.subGain, settings.subGain, settings.subGain, settings.subGain } * lanesOf (subTicks);

#pragma GCC unroll 2
    for (size_t k = 0; k < count; ++k)
    {
        const auto subL = subs[2 * k];
        const auto subR = subs[2 * k + 1];

        StereoSample voice;
        voice.left = preDriveBlockerLeft.processHighPass (voices[2 * k]);
        voice.right = preDriveBlockerRight.processHighPass (voices[2 * k + 1]);

        // The direct sub is written before the block's call, so that nothing of it waits there.
        const auto [send, direct] = nextSubSplit (settings);
        left[k] = direct * subL;
        right[k] = direct * subR;

        voice.left += send * subL;
        voice.right += send * subR;
        if (feedsBlockInput)
        {
            voice.left = feedbackLeft.processBlockInput<Math> (voice.left);
            voice.right = feedbackRight.processBlockInput<Math> (voice.right);
        }

        voice = driveFilter.process<Math> (voice, settings.filterMix);

        bandsLeft[k] = feedbackLeft.processBlockOutput<Math> (voice.left);
        bandsRight[k] = feedbackRight.processBlockOutput<Math> (voice.right);
    }

    MultibandDrive::processSidesTwice<Math> (multibandLeft, multibandRight, bandsLeft, bandsRight);
    for (size_t k = 0; k < count; ++k)
    {
        left[k] += bandsLeft[k];
        right[k] += bandsRight[k];
    }
}

// The oscillators and the noise before the filter mixed, in the order of the single-sample sums.
inline SynthEngine::SubSampleLanes SynthEngine::mixedVoices (const SubSampleSettings& settings, SubSampleLanes osc1, SubSampleLanes osc2) const noexcept
{
    const auto noiseBefore = lanesOf (settings.noiseBeforeFilter);
    const SubSampleLanes gain1 { settings.osc1Gain, settings.osc1Gain, settings.osc1Gain, settings.osc1Gain };
    const SubSampleLanes gain2 { settings.osc2Gain, settings.osc2Gain, settings.osc2Gain, settings.osc2Gain };
    return mixMode == ringMode ? noiseBefore + (gain2 * osc2) * (gain1 * osc1) : noiseBefore + gain2 * osc2 + gain1 * osc1;
}

// renderSubSamples' left side alone, for while both sides are alike. Both noise generators
// still draw when they draw at all (computeControls draws both sides), so that they stay where
// the stereo path would leave them.
template <typename Math>
void SynthEngine::renderLeftSubSamples (const SubSampleSettings& settings, float* left) noexcept
{
    // Unrolled, as in renderSubSamples, whose reasons let both sub-samples' oscillators tick first.
    const auto oscTicks = PdOscillator::tickPairTwice<Math> (osc1Left, osc2Left);
#pragma GCC unroll 2
    for (int k = 0; k < subSamplesPerHostSample; ++k)
    {
        const auto [osc1, osc2] = oscTicks[static_cast<size_t> (k)];
        const auto sub = settings.subGain * subLeft.tick<Math>();
        const auto noiseL = settings.noiseBeforeFilter[static_cast<size_t> (k)].left;

        auto voice = mixMode == ringMode ? noiseL + (settings.osc2Gain * osc2) * (settings.osc1Gain * osc1)
                                         : noiseL + settings.osc2Gain * osc2 + settings.osc1Gain * osc1;
        voice = preDriveBlockerLeft.processHighPass (voice);

        const auto [send, direct] = nextSubSplit (settings);

        voice += send * sub;
        if (feedsBlockInput)
            voice = feedbackLeft.processBlockInput<Math> (voice);

        voice = driveFilter.processLeftSide<Math> (voice, settings.filterMix);
        voice = multibandLeft.process<Math> (feedbackLeft.processBlockOutput<Math> (voice));
        left[k] = direct * sub + voice;
    }
}

template <typename Math>
int SynthEngine::renderVoice (juce::dsp::AudioBlock<float>& oversampled, int numSamples) noexcept
{
    auto* left = oversampled.getChannelPointer (0);
    auto* right = oversampled.getChannelPointer (1);
    identicalSidesSamples = sidesIdentical ? numSamples : 0;
    sidesPartedInChunk = false;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto& settings = computeControls<Math> (frames[static_cast<size_t> (i)]);

        if (sidesIdentical && !settings.sidesAlike)
        {
            copyLeftSideToRight();
            sidesIdentical = false;
            identicalSidesSamples = i;
            sidesPartedInChunk = true;
        }

        // While the sides are identical the right side's samples are not read (downsampleVoice).
        const auto first = subSamplesPerHostSample * i;
        if (sidesIdentical)
            renderLeftSubSamples<Math> (settings, left + first);
        else
            renderSubSamples<Math> (settings, left + first, right + first);

        if (!ampEnvelope.isActive())
            return i + 1;
    }

    return numSamples;
}

template int SynthEngine::renderVoice<ExactMath> (juce::dsp::AudioBlock<float>&, int) noexcept;
template int SynthEngine::renderVoice<FastMath> (juce::dsp::AudioBlock<float>&, int) noexcept;

} // namespace kestrix::dsp
