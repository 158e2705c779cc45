#pragma once

#include "dsp/FastMath.h"
#include "dsp/PowerOfTwoDelayLine.h"

#include <array>

namespace kestrix::dsp
{

// One channel of chorus, flanger or phaser, driven by its own sine LFO. A stereo pair runs two
// units, the right one with a phase offset of a quarter cycle so that the channels sweep apart.
// The owner writes the public settings directly; they are read on every sample.
class ModFx
{
public:
    enum Mode
    {
        chorus = 0,
        flanger = 1,
        phaser = 2
    };

    // Sizes the line to 40 ms (beyond the deepest sweep) and clears every memory; keeps the phase offset.
    void prepare (double newSampleRate);

    // Clears every memory of the sound, keeping the line's size and the LFO where it is.
    void reset() noexcept;

    // Off, or at mix 0, returns x untouched and leaves the LFO and every memory where they were.
    // With the standard functions (the reference) or their fast approximations.
    template <typename Math = ExactMath>
    [[nodiscard]] float process (float x) noexcept;

    // The same, over a block in place: sample for sample what process (x) returns, with the
    // switches and the mode, which cannot change within the block, read once.
    template <typename Math = ExactMath>
    void process (float* samples, int numSamples) noexcept;

    // A left/right pair with the same settings (all but the phase offset), sample for sample what
    // each unit's own process returns; on the fast path the work the two share runs in SSE lanes.
    // A pair whose settings differ runs one unit after the other.
    template <typename Math = ExactMath>
    static void processPair (ModFx& left, ModFx& right, float* leftSamples, float* rightSamples, int numSamples) noexcept;
    template <typename Math = ExactMath>
    static void processPair (ModFx& left, ModFx& right, float& leftSample, float& rightSample) noexcept;

    bool enabled = false;
    int mode = chorus;
    float rate = 0.6f;        // LFO rate, Hz
    float depth = 0.5f;       // 0..1
    float feedback = 0.0f;    // 0..0.95, flanger and phaser only
    float mix = 0.5f;         // 0..1
    float phaseOffset = 0.0f; // radians added to the LFO phase

private:
    // First-order allpass; four in series make the phaser's sweeping notches.
    struct PhaserStage
    {
        void prepare (double newSampleRate) noexcept;
        void setFrequency (float hz) noexcept;
        [[nodiscard]] float process (float v) noexcept;

        double sampleRate = 44100.0;
        float coefficient = 0.0f;
        float lastInput = 0.0f;
        float lastOutput = 0.0f;
    };

    [[nodiscard]] bool sharesSettingsWith (const ModFx& other) const noexcept;
    template <int Mode>
    static void processPairSampleInLanes (ModFx& left, ModFx& right, float& leftSample, float& rightSample) noexcept;
    template <int Mode>
    static void processPairBlockInLanes (ModFx& left, ModFx& right, float* leftSamples, float* rightSamples, int numSamples) noexcept;

    static constexpr int kChorusPassLength = 64;
    static void processChorusPairPass (ModFx& left, ModFx& right, float* leftSamples, float* rightSamples, int numSamples) noexcept;
    template <typename LfoValues>
    static void readChorusPass (ModFx& left, ModFx& right, LfoValues&& lfoValuesAt, float* smoothed, int numSamples) noexcept;
    static void readChorusPassTurningPhasors (ModFx& left, ModFx& right, float* smoothed, int numSamples) noexcept;
    static void readAndWriteChorusPassClamped (ModFx& left, ModFx& right, const float* lfo, float* smoothed,
                                               const float* leftSamples, const float* rightSamples, int numSamples) noexcept;
    static void mixChorusPass (float mix, const float* smoothed, float* leftSamples, float* rightSamples, int numSamples) noexcept;

    template <typename Math, typename Wet>
    void processBlockWith (float* samples, int numSamples, Wet&& wet) noexcept;
    template <typename Math>
    [[nodiscard]] float nextLfoValue() noexcept;
    [[nodiscard]] float nextLfoValueFromPhasor() noexcept;
    void fillLfoValuesFromPhasor (float* values, int numSamples) noexcept;
    static void fillPairLfoValues (ModFx& left, ModFx& right, float* values, int numSamples) noexcept;
    [[nodiscard]] bool phasorTurnsFreely() const noexcept;
    [[nodiscard]] static bool phasorsTurnTogether (const ModFx& left, const ModFx& right) noexcept;
    [[nodiscard]] static bool phasorsTurnTogetherThrough (const ModFx& left, const ModFx& right, int numSamples) noexcept;
    [[nodiscard]] static float phasorBound (const ModFx& left, const ModFx& right) noexcept;
    [[nodiscard]] static bool chorusReadsMissThePass (const ModFx& left, const ModFx& right, float* lfo, int numSamples) noexcept;
    [[nodiscard]] static bool chorusSweepMissesThePass (const ModFx& left, const ModFx& right, float low, float high, int numSamples) noexcept;
    // Both units' readDelayMs at once, for a loop of reads: called as (write positions, milliseconds).
    template <bool ClampToLines>
    [[nodiscard]] static auto pairDelayReads (const ModFx& left, const ModFx& right) noexcept;
    bool advanceLfoPhase() noexcept; // true where the phase wrapped
    void seedPhasor() noexcept;
    template <typename Math>
    void setPhaserCentre (float centreHz) noexcept;
    template <typename Math>
    [[nodiscard]] float processWet (float x, float lfo) noexcept;
    template <typename Math>
    [[nodiscard]] float processChorus (float x, float lfo) noexcept;
    template <typename Math>
    [[nodiscard]] float processFlanger (float x, float lfo) noexcept;
    template <typename Math>
    [[nodiscard]] float processPhaser (float x, float lfo) noexcept;
    [[nodiscard]] float readDelayMs (float milliseconds) const noexcept;
    void writeLine (float x) noexcept;

    double sampleRate = 44100.0;
    double lfoPhase = 0.0; // radians, 0..2 pi; double so slow rates at high sample rates keep their speed
    // The phase step follows the rate, which the engine writes on every sample: recomputed only
    // when the rate moves.
    float rateOfIncrement = 0.0f;
    double lfoIncrement = 0.0;
    // The fast path's LFO: cos and sin of lfoPhase + phaseOffset, turned by the phase step each
    // sample. Seeded from the standard functions while the rate and the offset hold still; the
    // sample a rate moves, the phase wraps or the reference ran, it stops following the phase.
    double phasorCosine = 1.0, phasorSine = 0.0;
    double stepCosine = 1.0, stepSine = 0.0;
    float phaseOffsetOfPhasor = 0.0f;
    bool phasorFollowsPhase = false;
    float phaserMemory = 0.0f;
    float lowpassState = 0.0f;
    float lowpassCoefficient = 0.0f;
    PowerOfTwoDelayLine line;
    double longestDelay = 0.0; // samples, the line's length less one
    std::array<PhaserStage, 4> stages;
};

} // namespace kestrix::dsp
