#pragma once

#include "dsp/FastMath.h"
#include "dsp/PowerOfTwoDelayLine.h"

#include <array>
#include <utility>

namespace kestrix::dsp
{

// Stereo plate reverb after Dattorro's plate reverberator (J. Audio Eng. Soc., 1997): a predelay,
// a one-pole bandwidth filter, four input diffusers and a tank of two cross-coupled halves, each
// an allpass, a delay, a damping low-pass, a slowly modulated allpass and a second delay. Every
// length and output tap is Dattorro's figure at his 29761 Hz rate, scaled to the host rate.
// The decay gain acts three times per pass around a half: after the damping, on the half's
// output and where the other half takes it in.
class PlateReverb
{
public:
    // Every line of the reverb is written once a sample: they share the reverb's count of samples
    // written as their write position, so no line keeps or advances its own.
    struct AllpassLine
    {
        [[nodiscard]] float process (float x, unsigned written) noexcept;
        [[nodiscard]] float processModulated (float x, float delay, unsigned written) noexcept;

        PowerOfTwoDelayLine line;
        int length = 1; // samples
        float coefficient = 0.0f;
    };

    struct FixedDelay
    {
        [[nodiscard]] float process (float x, unsigned written) noexcept;

        PowerOfTwoDelayLine line;
        int length = 1; // samples
    };

    struct TankHalf
    {
        AllpassLine allpass1;
        FixedDelay delay1;
        AllpassLine allpass2; // modulated
        FixedDelay delay2;
        float dampingState = 0.0f;
    };

    // Sizes every line for the rate and clears the whole tail (reset).
    void prepare (double newSampleRate);
    void reset() noexcept;

    // Off, or at mix 0, the samples pass untouched and no state advances. The tank's modulation
    // takes the standard sine (the reference) or its fast approximation.
    template <typename Math = ExactMath>
    void process (float& left, float& right) noexcept;
    // The same over a block in place, the switches read once.
    template <typename Math = ExactMath>
    void process (float* left, float* right, int numSamples) noexcept;

    // The requested predelay is kept, so that a later prepare re-applies it at its rate.
    // Clamped to 0..0.2 s and truncated to whole samples.
    void setPredelay (double seconds) noexcept;
    void setBandwidth (float amount) noexcept; // 0..1, 1 lets the most high end in
    void setDecay (float amount) noexcept;     // 0..0.95
    void setDamping (float amount) noexcept;   // 0..1, 1 darkens the tail the most

    bool enabled = false;
    float mix = 0.25f; // 0..1

    // The scaled lines, for inspection.
    [[nodiscard]] const AllpassLine& getDiffuser (size_t index) const noexcept { return diffusers[index]; }
    [[nodiscard]] const TankHalf& getTankHalf (size_t index) const noexcept { return halves[index]; }
    [[nodiscard]] int getPredelayBufferSize() const noexcept { return predelayLine.size(); }

private:
    [[nodiscard]] bool isActive() const noexcept { return enabled && mix > 0.0f && !predelayLine.isEmpty(); }
    static constexpr int kPassLength = 64; // samples a block runs through each stage at a time

    void processActive (float& left, float& right, float diffused, float sine0, float sine1) noexcept;
    void runTank (float diffused, float sine0, float sine1) noexcept;
    [[nodiscard]] bool tapsOutlastAPass() const noexcept;
    void addWetOutputs (float* left, float* right, int numSamples, unsigned firstPushes) const noexcept;
    bool addWetOutputsOfUnbrokenRuns (float* left, float* right, int numSamples, unsigned firstPushes) const noexcept;
    bool addWetOutputsInLanes (unsigned written, float* left, float* right) const noexcept; // false where a tap wraps
    [[nodiscard]] std::array<const PowerOfTwoDelayLine*, 7> tapLines (size_t output) const noexcept;
    void diffuseInput (const float* left, const float* right, float* diffused, int numSamples) noexcept;
    template <typename Math>
    [[nodiscard]] std::pair<float, float> nextLfoSines() noexcept; // of half 0 and half 1
    template <typename Math>
    void fillLfoSines (float* sines0, float* sines1, int numSamples) noexcept;
    [[nodiscard]] double lfoStep() const noexcept; // radians per sample
    bool advanceLfoPhase() noexcept;               // true where the phase wrapped
    void sizeLines();
    void updatePredelay() noexcept;
    [[nodiscard]] int scaledLength (int referenceLength) const noexcept;
    [[nodiscard]] float processHalf (TankHalf& half, float input, float modulation, unsigned written) noexcept;
    [[nodiscard]] float wetOutput (size_t output) const noexcept;
    [[nodiscard]] float wetOutputAt (size_t output, unsigned n) const noexcept;

    double sampleRate = 44100.0;
    float ratio = 1.0f; // sample rate / 29761
    float bandwidth = 0.7f;
    float bandwidthCoefficient = 0.0f;
    float damping = 0.4f;
    float dampingCoefficient = 0.0f;
    float decay = 0.6f;
    double requestedPredelaySeconds = 0.01;
    int predelay = 0; // whole samples
    PowerOfTwoDelayLine predelayLine;
    std::array<AllpassLine, 4> diffusers;
    std::array<TankHalf, 2> halves;
    std::array<std::array<int, 7>, 2> tapLengths {}; // per output: left, right
    bool outputsCanFollowPass = false;
    float bandwidthState = 0.0f;
    unsigned pushes = 0;   // samples written to every line since the last reset
    double lfoPhase = 0.0; // radians
    // The fast path's LFO: cos and sin of lfoPhase, turned by the step's each sample.
    double phasorCosine = 1.0, phasorSine = 0.0;
    bool phasorFollowsPhase = false;
    double stepCosine = 1.0, stepSine = 0.0;     // of the phase step
    double offsetCosine = 1.0, offsetSine = 0.0; // of half 1's phase offset
    float crossFeedFromHalf1 = 0.0f;             // into half 0
    float crossFeedFromHalf0 = 0.0f;             // into half 1
};

} // namespace kestrix::dsp
