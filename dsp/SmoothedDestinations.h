#pragma once

#include "RawParameterLookup.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace kestrix::dsp
{

// The voice's 58 smoothed settings, in order. The matrix offsets are added to these values.
enum class SmoothedDestination
{
    Osc1Level,    // gain
    Osc2Level,    // gain
    SubLevel,     // gain
    Drive,        // dB
    Osc2Detune,   // cents
    Osc2DetuneHz, // Hz
    StereoWidth,
    Osc1DcwDepth,
    Osc2DcwDepth,
    OscDrift,
    SubDcwDepth,
    FilterCutoff, // Hz, multiplicative ramp
    FilterReso,
    FilterEnvAmount, // semitones
    OutputGain,      // gain
    ModWheel,
    Aftertouch,
    PitchBend, // semitones
    Lfo1Rate,  // Hz
    Lfo1Depth,
    Lfo1Phase,  // degrees
    NoiseLevel, // gain
    NoiseRouting,
    Osc1PulseWidth,
    Osc2PulseWidth,
    Osc1Pitch, // semitones
    Osc2Pitch, // semitones
    DriveGain, // gain
    DriveMix,
    FilterEnabled, // 0 or 1
    SubDriveSend,
    MonoLowEnabled, // 0 or 1
    MonoLowFreq,    // Hz
    ReeseBeat,      // Hz
    ReeseSpread,
    PdMorphAmount,
    PhaseMix,
    PhaseStereo,
    PhaseNotch,
    FeedbackAmount,
    FeedbackTone, // Hz
    MbdMix,
    MbdLowAmount,  // dB
    MbdMidAmount,  // dB
    MbdHighAmount, // dB
    MbdLowCross,   // Hz, multiplicative ramp
    MbdHighCross,  // Hz, multiplicative ramp
    ModFxRate,     // Hz
    ModFxDepth,
    ModFxFeedback,
    ModFxMix,
    PostEqTilt,    // dB
    PostEqNotchHz, // Hz, multiplicative ramp
    PostEqNotchDepth,
    FilterAttack, // s
    FilterDecay,  // s
    FilterSustain,
    FilterRelease // s
};

constexpr int numSmoothedDestinations = 58;
static_assert (static_cast<int> (SmoothedDestination::FilterRelease) == numSmoothedDestinations - 1);

// The three control inputs the processor writes into the engine; they are smoothed like the
// parameters.
struct VoiceControlInputs
{
    float modWheel = 0.0f;   // 0..1
    float aftertouch = 0.0f; // 0..1
    float pitchBendSemitones = 0.0f;
};

// Every continuous voice setting as a smoothed value. Once per render chunk the targets are taken
// from the bound parameters (converted and clamped); each value then ramps to its target over
// 5 ms of host samples, in equal steps, or in equal ratios for the four frequencies whose
// ramps should sound even (cutoff, both crossovers, notch frequency).
class SmoothedDestinations
{
public:
    // Binds the parameters that feed the targets. A missing parameter reads the layout's default
    // where the voice needs one to sound right, otherwise 0.
    void bind (const RawParameterLookup& lookup);

    // Ramp length floor(0.005 x host rate); the targets are taken and every value jumps to its
    // target.
    void prepare (double hostSampleRate, const VoiceControlInputs& controls) noexcept;

    // Once per render chunk. A changed target starts a new ramp from the current value; an
    // unchanged target leaves its ramp alone.
    void updateTargets (const VoiceControlInputs& controls) noexcept;

    // A note from silence: every value jumps to its target except the crossovers and the notch
    // frequency, which keep ramping.
    void snapForNoteStart() noexcept;

    // Advances one host sample and returns the value. A value advances only where it is read.
    [[nodiscard]] float next (SmoothedDestination destination) noexcept;

    // The value without advancing it.
    [[nodiscard]] float current (SmoothedDestination destination) const noexcept;
    [[nodiscard]] float target (SmoothedDestination destination) const noexcept;
    [[nodiscard]] bool isRamping (SmoothedDestination destination) const noexcept;

    // Every value without advancing it, and one bit per destination (1 << index) for each value
    // that ramps: all of current and isRamping at once.
    void readAll (std::array<float, numSmoothedDestinations>& values, std::uint64_t& rampingSet) const noexcept;

    // The filter envelope's four values advance by a whole chunk at the chunk's end.
    void advanceFilterEnvelope (int numSamples) noexcept;

    [[nodiscard]] int getRampLengthSamples() const noexcept { return rampLengthSamples; }

    [[nodiscard]] static constexpr bool isMultiplicative (SmoothedDestination destination) noexcept
    {
        return destination == SmoothedDestination::FilterCutoff || destination == SmoothedDestination::MbdLowCross || destination == SmoothedDestination::MbdHighCross || destination == SmoothedDestination::PostEqNotchHz;
    }

private:
    static constexpr int numMultiplicative = 4;
    static constexpr int numLinear = numSmoothedDestinations - numMultiplicative;

    using LinearValue = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    using MultiplicativeValue = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>;

    template <typename Function>
    void forEachValue (Function&& function);

    [[nodiscard]] float targetFromParameters (size_t index, const VoiceControlInputs& controls) const noexcept;
    void setTarget (size_t index, float newTarget) noexcept;
    void snapAll() noexcept;

    std::array<LinearValue, numLinear> linearValues;
    std::array<MultiplicativeValue, numMultiplicative> multiplicativeValues;
    std::array<const std::atomic<float>*, numSmoothedDestinations> primaryParameters {};
    std::array<const std::atomic<float>*, numSmoothedDestinations> fineTuneParameters {};

    // The raw parameter values each target was last converted from.
    struct RawValues
    {
        float primary = 0.0f, fineTune = 0.0f;
    };
    std::array<RawValues, numSmoothedDestinations> lastRawValues {};
    std::array<bool, numSmoothedDestinations> rawValuesKnown {};
    int rampLengthSamples = 0;
};

} // namespace kestrix::dsp
