#pragma once

#include "Adsr.h"
#include "CachedResult.h"
#include "DriveFilterBlock.h"
#include "FastMath.h"
#include "FeedbackPath.h"
#include "HalfBandDownsampler.h"
#include "Lfo.h"
#include "ModFx.h"
#include "ModulationMatrix.h"
#include "MultibandDrive.h"
#include "NoiseGeneratorPair.h"
#include "OnePole.h"
#include "PdOscillator.h"
#include "PostEq.h"
#include "RandomSources.h"
#include "RawParameterLookup.h"
#include "SmoothedDestinations.h"
#include "SmoothedValueReader.h"
#include "SubOscillator.h"
#include "VoiceParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstring>
#include <vector>

namespace kestrix::dsp
{

// The monophonic voice. Oscillators, sub, noise, drive, filter, feedback and multiband drive run
// at twice the host rate through a 2x half-band IIR oversampler; the engine's own modulation
// effects, the post equaliser, the amplitude gain, a DC blocker and the mono-low stage follow at
// the host rate, and the result is added into the processor's buffer. Control values are
// computed once per host sample and serve both oversampled samples.
//
// Everything but prepare runs on the audio thread; the live modulation amounts may be read from
// any thread.
class SynthEngine
{
public:
    explicit SynthEngine (juce::AudioProcessorValueTreeState& parameterTree);

    // Sizes every buffer (chunks of max(maximumBlockSize, 64) samples), seeds every random source,
    // binds the parameters and snaps the smoothed values. May allocate; never runs beside render.
    void prepare (double sampleRate, int maximumBlockSize);

    // Where the parameters are read from, bound at the next prepare: by default the tree's raw
    // values. The processor gives its own copy, which moves from one preset to the next at once.
    void readParametersFrom (RawParameterLookup lookup) { parameterSource = std::move (lookup); }

    // The oversampler's latency in host samples, truncated.
    [[nodiscard]] int getLatencySamples() const noexcept;

    // Adds the voice into buffer from startSample on. While the voice is silent it does nothing
    // at all: no sample is written and no state advances.
    void render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    // note 0..127, velocity 0..1. A legato note moves the pitch (gliding from where it is) without
    // restarting envelopes or phases.
    void noteOn (int note, float velocity, bool legato) noexcept;
    void releaseAll() noexcept;
    // Stops the voice at once, without a release, and empties every memory of its sound, so that
    // the next note starts as after a prepare. Only where the output has faded to silence.
    void silence() noexcept;
    [[nodiscard]] int getNoteNumber() const noexcept { return noteNumber; }
    [[nodiscard]] bool isSounding() const noexcept { return ampEnvelope.isActive(); }

    void setModWheel (float value) noexcept { modWheel.exchange (value); }
    void setAftertouch (float value) noexcept { aftertouch.exchange (value); }
    void setPitchBend (float semitones) noexcept { pitchBendSemitones = semitones; }
    // Beats per minute; 0 or less means no tempo was given (120 is used).
    void setTempo (float bpm) noexcept { tempoBpm = bpm; }

    // The functions the voice computes with: its fast approximations (the default), or the
    // standard library, the reference that the fast voice is compared with.
    enum class Precision
    {
        fast,
        exact
    };
    void setPrecision (Precision newPrecision) noexcept { precision = newPrecision; }
    [[nodiscard]] Precision getPrecision() const noexcept { return precision; }

    // amount x source value that matrix slot 0..7 applied in the last rendered sample.
    [[nodiscard]] float getLiveModulation (int slot) const noexcept;

private:
    // What the output stage needs of each host sample, computed in the render loop.
    struct HostSampleFrame
    {
        float gain = 0.0f;                         // amplitude gain
        float noiseLeft = 0.0f, noiseRight = 0.0f; // post-filter noise
        float modFxRate = 0.0f, modFxDepth = 0.0f, modFxFeedback = 0.0f, modFxMix = 0.0f;
        float tilt = 0.0f, notchHz = 0.0f, notchDepth = 0.0f;
        // Whether the effect and equaliser settings may differ from the previous frame's.
        bool outputSettingsMoved = true;
    };

    // The switches and choices the render loop reads, taken once per chunk.
    struct ChunkSwitches
    {
        bool reeseLocked = false;
        float subSemitones = 0.0f, subCents = 0.0f;
        int subOctave = 0;
        bool multibandOn = false;
        std::array<int, MultibandDrive::numBands> bandModes {};
        bool feedbackPostFilter = false;
        bool modFxOn = false;
        int modFxMode = 0;
        bool equaliserOn = false;
        int lfoShape = 0;
        bool lfoSynced = false;
    };

    // The oversampled samples of one host sample.
    static constexpr int subSamplesPerHostSample = 2;

    // Per host sample, what the two oversampled sub-samples share.
    struct SubSampleSettings
    {
        float osc1Gain = 0.0f, osc2Gain = 0.0f, subGain = 0.0f;
        float preFilterNoise = 0.0f;
        // Whether the noise generators draw: not while the noise is silent before and after the
        // filter. They then stand still, and their streams go on where they stopped.
        bool noiseDraws = true;
        // Each sub-sample's noise before the filter, drawn with the host sample's (0 while the
        // noise does not draw).
        std::array<NoiseGeneratorPair::Sample, subSamplesPerHostSample> noiseBeforeFilter {};
        // Share of the sub that enters the drive/filter block under the current routing, and
        // under the routing it fades from while the routing changes.
        float subSend = 0.0f, previousSubSend = 0.0f;
        float filterMix = 0.0f;
        // Both sides get the same input and settings: no noise before the filter, oscillator 2's
        // copies at one frequency, no phase spread.
        bool sidesAlike = false;
    };

    // Both sides of both sub-samples of a host sample: left, right, left, right.
    using SubSampleLanes = float __attribute__ ((vector_size (16)));
    static_assert (subSamplesPerHostSample == 2);

    // Two sub-samples of stereo pairs, as lanes.
    template <typename Pair>
    [[nodiscard]] static SubSampleLanes lanesOf (const std::array<Pair, subSamplesPerHostSample>& pairs) noexcept
    {
        static_assert (sizeof (pairs) == sizeof (SubSampleLanes));
        SubSampleLanes lanes;
        std::memcpy (&lanes, pairs.data(), sizeof (lanes));
        return lanes;
    }

    // Lifecycle and notes (SynthEngine.cpp).
    void bindParameters();
    [[nodiscard]] VoiceControlInputs controlInputs() const noexcept;
    void updateTargetsAndMatrix() noexcept;
    void refreshEnvelopeSettings() noexcept;
    void applyEnvelopeSettings() noexcept;
    void updateNoteTarget() noexcept;
    void applyModes (bool crossfade) noexcept;
    void applySync() noexcept;
    void resetPhases() noexcept;
    void startEnvelopes() noexcept;
    void updateLfoForChunk() noexcept;
    void readChunkSwitches() noexcept;
    void renderChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;
    void downsampleVoice (juce::dsp::AudioBlock<float>& oversampled, int numSamples) noexcept;
    void recoverFromNonFiniteState (juce::dsp::AudioBlock<float>& oversampled, int numSamples) noexcept;
    void changeSubRouting (int routing) noexcept;
    void forgetCachedResults() noexcept;
    void writeNoteSources() noexcept;

    // The render loop (SynthEngineVoiceLoop.cpp).
    template <typename Math>
    [[nodiscard]] int renderVoice (juce::dsp::AudioBlock<float>& oversampled, int numSamples) noexcept;
    template <typename Math>
    [[nodiscard]] const SubSampleSettings& computeControls (HostSampleFrame& frame) noexcept;
    void markControlsStale() noexcept
    {
        controlsStale = true;
        controlsStaySettled = false;
    }
    [[nodiscard]] bool controlsSettled() const noexcept;
    template <typename Math>
    void followEnvelopes() noexcept;
    template <typename Math>
    bool computeMovingControls() noexcept;
    [[nodiscard]] bool filterEnvelopeMoved (float filterEnvelopeValue) const noexcept;
    void setGain (const ModulationOffsets& offsets, float ampEnvelopeValue) noexcept;
    [[nodiscard]] bool sidesAlikeNow() const noexcept;
    [[nodiscard]] const ModulationSourceValues& sourceValues() noexcept;
    void setOscillatorPitches (const ModulationOffsets& offsets, bool settingsMoved) noexcept;
    void takePitchSettings (const ModulationOffsets& offsets) noexcept;
    void setOscillatorShapes (const ModulationOffsets& offsets) noexcept;
    void setDrive (const ModulationOffsets& offsets) noexcept;
    template <typename Math>
    void setFilter (const ModulationOffsets& offsets, ModulationDestinationSet changedOffsets, float filterEnvelopeValue) noexcept;
    void takeFilterInputs() noexcept;
    void setMultiband (const ModulationOffsets& offsets) noexcept;
    void setOutputStageSettings (const ModulationOffsets& offsets) noexcept;
    void setFeedback (const ModulationOffsets& offsets) noexcept;
    template <typename Math>
    void renderSubSamples (const SubSampleSettings& settings, float* left, float* right) noexcept;
    [[nodiscard]] SubSampleLanes mixedVoices (const SubSampleSettings& settings, SubSampleLanes osc1, SubSampleLanes osc2) const noexcept;
    template <typename Math>
    void renderLeftSubSamples (const SubSampleSettings& settings, float* left) noexcept;
    struct SubSplit
    {
        float send, direct;
    };
    // How much of the sub goes into the drive and how much past it, this sub-sample; steps the
    // routing fade while one runs.
    [[nodiscard]] SubSplit nextSubSplit (const SubSampleSettings& settings) noexcept;
    void drawNoise() noexcept;
    void copyLeftSideToRight() noexcept;
    template <typename Math>
    [[nodiscard]] float updateLfo() noexcept;

    // After down-sampling (SynthEngineOutputStage.cpp).
    template <typename Math>
    void renderOutputStage (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;
    void applyOutputStageSettings (const HostSampleFrame& frame) noexcept;
    [[nodiscard]] float nextNoteStartFade() noexcept;

    juce::AudioProcessorValueTreeState& parameters;
    RawParameterLookup parameterSource;

    PdOscillator osc1Left, osc1Right, osc2Left, osc2Right;
    SubOscillator subLeft, subRight;

    OnePole preDriveBlockerLeft, preDriveBlockerRight; // 15 Hz at the oversampled rate
    OnePole outputBlockerLeft, outputBlockerRight;     // 10 Hz at the host rate
    OnePole monoLowSide;

    DriveFilterBlock driveFilter;
    NoiseGeneratorPair noise;
    MultibandDrive multibandLeft, multibandRight;
    ModFx modFxLeft, modFxRight;
    PostEq postEqLeft, postEqRight;

    Adsr ampEnvelope, filterEnvelope, dcwSource1, dcwSource2;
    Lfo lfo;

    juce::dsp::Oversampling<float> oversampler; // its block and latency; the down-sampling is ours
    HalfBandDownsampler downsampler;
    SmoothedDestinations smoothed;
    SmoothedValueReader smoothedReads { smoothed };
    VoiceParameters voiceParameters;
    ModulationMatrix matrix;

    std::atomic<float> modWheel { 0.0f };
    std::atomic<float> aftertouch { 0.0f };
    float pitchBendSemitones = 0.0f;
    float tempoBpm = 0.0f;

    double hostRate = 44100.0;
    Precision precision = Precision::fast;

    // The glided pitch in MIDI note units. Held in double: at 192 kHz with a long glide the step
    // per sample falls below a float's resolution and a float glide would stop cents short.
    double currentNote = 69.0, targetNote = 69.0, glideCoefficient = 1.0;
    float velocity = 0.0f, key = 0.0f, filterVelocityFactor = 1.0f, driveVelocityFactor = 1.0f;
    int noteNumber = -1;

    NoteRandom noteRandom;
    RandomWalk smoothRandom = makeSmoothRandom();
    PitchDrift drift;
    BeatPhase beatPhase;

    FeedbackPath feedbackLeft, feedbackRight;

    int subRouting = 0, previousSubRouting = 0, routingFadeRemaining = 0, routingFadeLength = 1;
    int fadeLength = 1, fadeRemaining = 0; // note-start fade, host samples

    AdsrGroup ampGroup, filterGroup, osc1DcwGroup, osc2DcwGroup;

    // Matrix offsets of the last rendered sample that act later: the LFO's rate and depth in
    // the next sample, the oscillator-2 phase at the next phase reset.
    float lfoRateOffset = 0.0f, lfoDepthOffset = 0.0f, osc2PhaseOffsetDegrees = 0.0f;
    bool lfoRateOffsetMoved = true; // in the last sample

    // Read once per chunk.
    int mixMode = 0, detuneMode = 0;
    bool autoMakeup = false;
    ChunkSwitches chunkSwitches;

    // The control path's results as last computed, group by group, and what they were computed
    // from where that is not a smoothed value or a matrix offset (computeControls).
    bool controlsStale = true; // every group is computed at a chunk's start
    // Once settled, the controls stay settled until they are stale again: within a chunk ramps
    // only end, a glide that stopped stays where it stopped and a routing fade only counts down.
    bool controlsStaySettled = false;
    SubSampleSettings controls;
    HostSampleFrame controlFrame;
    double pitchedNote = 0.0;
    // What the pitches are computed from besides the glided note and the drift's walk. The
    // factors and sums are single-precision values held in double, in which the per-sample
    // products take them: converted once when taken instead of at every sample.
    struct PitchSettings
    {
        double bend = 1.0;
        double q = 1.0; // oscillator 2's right copy's share of the detune
        double beat = 0.0;
        double rightBeat = 0.0; // q x beat, in single precision
        bool hertzDetune = false;
        double hertzOffset = 0.0;
        double ratio = 1.0, spreadRatio = 1.0;
        float driftAmount = 0.0f;
        double pitch1 = 1.0, pitch2 = 1.0;
        double subToNote = 1.0;
    } pitchSettings;
    // The filter's smoothed values as last taken (the envelope amount with the velocity's share).
    struct FilterInputs
    {
        float mix = 0.0f, envelopeAmount = 0.0f, cutoffHz = 0.0f, resonance = 0.0f;
        float phaseMix = 0.0f, phaseNotch = 0.0f, phaseSpread = 0.0f;
    } filterInputs;
    DriveFilterBlock::FilterSettings filterSettings; // as last set
    ModulationSourceValues matrixSources;            // this sample's, as the matrix reads them
    bool pitchesDrift = false;
    float beatFrequencyA = 0.0f, beatFrequencyB = 0.0f;
    float filteredEnvelopeValue = 0.0f, gainEnvelopeValue = 0.0f;
    bool filterFollowsEnvelope = true;
    float noiseLevel = 0.0f, noiseRouting = 0.0f;
    bool sendSetWhileFading = false;
    bool sendMayMoveInChunk = true; // a routing fade or a ramping send at the chunk's start

    // Whether the feedback path adds anything to the drive/filter block's input this sample.
    bool feedsBlockInput = false;

    // While every unit of the right side holds the same state as its left twin and both sides
    // get the same input, only the left side is rendered and the right one plays the same
    // samples (the init preset is mono up to its silent noise). The first sample whose sides
    // differ copies the left states over, and both sides run from then on, until the next prepare.
    bool sidesIdentical = true;
    int identicalSidesSamples = 0; // of this chunk, from its start
    bool sidesPartedInChunk = false;
    float driveFilterPhaseSpread = 0.0f; // this host sample's phase spread

    int chunkSize = 64;
    juce::AudioBuffer<float> zeroBlock;            // the oversampler's input, once
    juce::dsp::AudioBlock<float> oversampledBlock; // the oversampler's own block, at twice the rate
    juce::AudioBuffer<float> voiceScratch;         // the down-sampled voice of one chunk
    std::vector<HostSampleFrame> frames;           // one per host sample of a chunk

    // Costly results kept while their arguments stand still.
    CachedResult<double, double> noteFrequency;
    CachedResult<float, float> pitchFactor, osc1PitchFactor, osc2PitchFactor;
    CachedResult<float, float> detuneRatio;
    CachedResult<float, float, float> spreadDetuneRatio;
    CachedResult<float, float, int, float> subRatio;
    CachedResult<float, float> driveShaperGain;
    CachedResult<float, int, float> driveMakeup;
    CachedResult<float, float> cutoffFactor;
    CachedResult<float, float> notchFactor;
    ArgumentsChange<bool, float, float, float> multibandSettingsChange;
    std::array<ArgumentsChange<float, int>, MultibandDrive::numBands> bandSettingsChange;
    ArgumentsChange<float, int> feedbackSettingsChange;
    ArgumentsChange<float> feedbackToneChange;
    ArgumentsChange<float> monoLowFrequencyChange;
    ArgumentsChange<float, float, float> lfoSettingsChange;
    CachedResult<float, float> beatValue;
    CachedResult<std::uint32_t, ModulationDestinationSet, SmoothedDestinationSet> movedGroupsCache; // one bit per group

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthEngine)
};

} // namespace kestrix::dsp
