#pragma once

#include "FastMath.h"

#include <algorithm>
#include <array>

namespace kestrix::dsp
{

// The four models of the voice filter. Each keeps its own state so that the voice filter can
// run two of them side by side while it crossfades. The three ladders are cascades of four
// trapezoidal one-pole low-passes with a tanh-bounded resonance feedback; the phase model is
// a six-stage all-pass chain mixed with the dry signal for moving notches.

// What the three ladders share: four trapezoidal one-pole low-passes in series at one cutoff.
// Each ladder puts its own resonance feedback around the cascade and its own output stage after it.
class OnePoleCascade
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    // Only stores the cutoff: the tangent is taken when the model next runs, so the models that
    // are not playing cost nothing while the cutoff moves.
    void setCutoff (float hz) noexcept
    {
        cutoff = hz;
        coefficientsStale = true;
    }
    [[nodiscard]] bool hasFiniteState() const noexcept;

protected:
    template <typename Math>
    void updateCoefficientsIfNeeded() noexcept;
    // The cascade's output without the current input's share, so that feeding it back needs
    // no iteration.
    [[nodiscard]] float feedbackEstimate() const noexcept;
    [[nodiscard]] float lastStageState() const noexcept { return stages[3]; }
    [[nodiscard]] float processStages (float u) noexcept;
    [[nodiscard]] double getSampleRate() const noexcept { return sampleRate; }

private:
    double sampleRate = 44100.0;
    float cutoff = 0.0f;
    bool coefficientsStale = false;
    float g = 0.0f, h = 0.0f; // integrator gain, and g / (1 + g)
    std::array<float, 4> stages {};
};

class LadderModel : public OnePoleCascade
{
public:
    void setResonance (float resonance) noexcept { k = 3.95f * resonance; }
    template <typename Math = ExactMath>
    [[nodiscard]] float process (float x) noexcept;

private:
    float k = 0.0f;
};

// Its prepare, reset and hasFiniteState also cover the low cut after the cascade.
class DiodeModel : public OnePoleCascade
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    void setResonance (float resonance) noexcept { k = 4.2f * resonance; }
    template <typename Math = ExactMath>
    [[nodiscard]] float process (float x) noexcept;
    [[nodiscard]] bool hasFiniteState() const noexcept;

private:
    template <typename Math>
    [[nodiscard]] static float diodeFeedback (float estimate) noexcept;

    float k = 0.0f;
    float lowCut = 0.0f, lowCutCoefficient = 0.0f;
};

class StateModel : public OnePoleCascade
{
public:
    void setResonance (float resonance) noexcept { k = 0.95f * resonance; }
    template <typename Math = ExactMath>
    [[nodiscard]] float process (float x) noexcept;

private:
    float k = 0.0f;
};

class PhaseModel
{
public:
    static constexpr int numStages = 6;

    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    // Cutoff and spread are stored; the six tangents are taken when the model next runs.
    void setCutoff (float hz) noexcept;
    void setResonance (float resonance) noexcept { feedback = 0.95f * resonance; }
    void setMix (float newMix) noexcept
    {
        mix = newMix;
        notchDepth = mix * notch;
    }
    void setNotch (float newNotch) noexcept
    {
        notch = newNotch;
        notchDepth = mix * notch;
    }
    // Spread in octaves (-1..1): shifts the whole all-pass bank by 2^spread.
    void setSpread (float newSpread) noexcept;
    template <typename Math = ExactMath>
    [[nodiscard]] float process (float x) noexcept;
    // One sample of a left and a right model, the two sides in two lanes of one register: operation
    // for operation as process() on each side in turn, so each output is the same float.
    template <typename Math = ExactMath>
    [[nodiscard]] static std::array<float, 2> processPair (PhaseModel& left, PhaseModel& right, std::array<float, 2> x) noexcept;
    // processPair with the inputs and outputs in lanes 0 and 1 of a register, for a caller that
    // holds them there; the other two lanes are ignored.
    template <typename Math = ExactMath>
    [[nodiscard]] static __m128 processPairLanes (PhaseModel& left, PhaseModel& right, __m128 input) noexcept;
    [[nodiscard]] bool hasFiniteState() const noexcept;

    // A pair's states, coefficients and settings in the lanes processPairLanes computes in: stages
    // 0 1, 2 3 and 4 5 of both sides as [left, right, next stage's left, next stage's right], the
    // rest in lanes 0 and 1. A caller that runs the same pair sample after sample holds them here,
    // so that they are not gathered from the two models and scattered back at every sample.
    struct PairLanes
    {
        __m128 states[3], coefficients[3], gains[3];
        __m128 lastOutputs, feedbacks, notchDepths;
        // The last stage's input gain g and the input's share (1 - n) + n g of the output, for the
        // notch depth n (see mixWithInput).
        __m128 lastGains, inputShares;

        [[nodiscard]] bool hasFiniteState() const noexcept;
    };
    // The pair's states move into the lanes: the models' own stay behind, out of date, until
    // givePairBack() returns them. Meanwhile only processHeldPair() may run either model.
    static void holdPair (const PhaseModel& left, const PhaseModel& right, PairLanes& lanes) noexcept;
    static void givePairBack (const PairLanes& lanes, PhaseModel& left, PhaseModel& right) noexcept;
    // After a change of either model's resonance, mix or notch while the lanes hold the pair.
    static void holdPairSettings (const PhaseModel& left, const PhaseModel& right, PairLanes& lanes) noexcept;
    // processPairLanes of a pair whose states the lanes hold; the models' coefficients are taken
    // into the lanes whenever either side's are renewed.
    template <typename Math = ExactMath>
    [[nodiscard]] static __m128 processHeldPair (PhaseModel& left, PhaseModel& right, PairLanes& lanes, __m128 input) noexcept;

    // Takes the other model's coefficients when they are up to date and this one's are due for
    // the same cutoff, spread and rate: the same six values, without six tangents.
    void takeCoefficientsOf (const PhaseModel& other) noexcept
    {
        if (coefficientsStale && !other.coefficientsStale && cutoff == other.cutoff && spreadFactor == other.spreadFactor && sampleRate == other.sampleRate)
        {
            coefficients = other.coefficients;
            inputGains = other.inputGains;
            coefficientsStale = false;
        }
    }

private:
    template <typename Math>
    void updateCoefficientsIfStale() noexcept
    {
        if (coefficientsStale)
        {
            updateCoefficients<Math>();
            coefficientsStale = false;
        }
    }
    template <typename Math>
    void updateCoefficients() noexcept;
    void updateInputGains() noexcept;
    // The right side takes the left's fresh coefficients, as when the two run one after the other.
    template <typename Math>
    static void updatePairCoefficientsIfStale (PhaseModel& left, PhaseModel& right) noexcept
    {
        left.updateCoefficientsIfStale<Math>();
        right.takeCoefficientsOf (left);
        right.updateCoefficientsIfStale<Math>();
    }
    // Stages 0 1, 2 3 and 4 5 of both sides' values, laid out as PairLanes holds them.
    static void gatherPairs (const std::array<float, 8>& left, const std::array<float, 8>& right, __m128 (&pairs)[3]) noexcept
    {
        const auto l0123 = _mm_load_ps (left.data()), r0123 = _mm_load_ps (right.data());
        pairs[0] = _mm_unpacklo_ps (l0123, r0123);
        pairs[1] = _mm_unpackhi_ps (l0123, r0123);
        pairs[2] = _mm_unpacklo_ps (_mm_load_ps (left.data() + 4), _mm_load_ps (right.data() + 4));
    }
    static void holdPairCoefficients (const PhaseModel& left, const PhaseModel& right, PairLanes& lanes) noexcept
    {
        gatherPairs (left.coefficients, right.coefficients, lanes.coefficients);
        gatherPairs (left.inputGains, right.inputGains, lanes.gains);
        lanes.lastGains = _mm_movehl_ps (lanes.gains[2], lanes.gains[2]);
        holdInputShares (lanes);
    }
    static void holdInputShares (PairLanes& lanes) noexcept
    {
        const auto n = (fastmath::FloatLanes) lanes.notchDepths;
        lanes.inputShares = (__m128) ((1.0f - n) + n * (fastmath::FloatLanes) lanes.lastGains);
    }

    // x + n (y - x) for the chain's output y = b + g (x - f), with g its input gain, b its states'
    // share and f the feedback taken from its input: (1 - n + n g) x + n (b - g f), where only the
    // last multiplication and addition wait for x. For a float and for lanes alike; the lanes may
    // hold the input's share, the same float, from one sample to the next.
    template <typename Value>
    [[nodiscard]] static Value mixWithInput (Value x, Value n, Value g, Value b, Value f) noexcept
    {
        return mixWithInput (x, (1.0f - n) + n * g, n, g, b, f);
    }
    template <typename Value>
    [[nodiscard]] static Value mixWithInput (Value x, Value inputShare, Value n, Value g, Value b, Value f) noexcept
    {
        return inputShare * x + n * (b - g * f);
    }
    template <typename Math>
    [[nodiscard]] float stageRatio (float lowest) const noexcept;
    template <typename Math>
    [[nodiscard]] float stageRatioBelowOneHertz (float lowest) const noexcept;

    double sampleRate = 44100.0;
    // Half the sample period (a break frequency times it is the prewarp angle in cycles) and the
    // highest cutoff (0.45 of the rate) as floats, taken once instead of every sample.
    float halfPeriod = 0.5f / 44100.0f, highestCutoff = 19845.0f;
    // Both again in four lanes, as the fast coefficients take them.
    __m128 halfPeriodLanes = _mm_set1_ps (0.5f / 44100.0f), highestCutoffLanes = _mm_set1_ps (19845.0f);
    float exactStageRatio = 1.0f, fastStageRatio = 1.0f;
    float cutoff = 0.0f, feedback = 0.0f, mix = 0.0f, notch = 0.0f, spread = 0.0f, spreadFactor = 1.0f;
    float notchDepth = 0.0f; // mix x notch, the share of the all-pass chain's output, once per change
    bool coefficientsStale = false;
    float lastOutput = 0.0f;
    // Eight floats each, two registers: the last two stay zero.
    alignas (16) std::array<float, 8> coefficients {};
    // The chain is linear in its input d: stage i's output is its states' share plus
    // inputGains[i] d, with inputGains[i] the product of -coefficients[0..i].
    alignas (16) std::array<float, 8> inputGains {};
    alignas (16) std::array<float, 8> states {};
};

//==============================================================================
// The per-sample code lives here, inline, so that the voice's drive-and-filter block compiles it
// into its own loop instead of calling through four layers of small functions per sample.
namespace voicefilter
{
constexpr float pi = 3.14159265f;

// The filters stay below 0.45 of their rate, where the bilinear warp is still tame.
[[nodiscard]] inline float clampCutoff (float hz, double sampleRate) noexcept
{
    return std::clamp (hz, 20.0f, (float) (0.45 * sampleRate));
}

// Bilinear-prewarped integrator gain: the one-pole is exactly -3 dB at the cutoff. In float:
// this runs for every filter once per host sample.
template <typename Math>
[[nodiscard]] float prewarpedGain (float hz, double sampleRate) noexcept
{
    return Math::tanOfRadians (pi * clampCutoff (hz, sampleRate) / (float) sampleRate);
}

// The phase model's fast all-pass coefficients (1 - tan x) / (1 + tan x) = tan (pi/4 - x) for
// x = 2 pi c, c within 0 .. 0.225 cycles: with z = 1/8 - c, the [5/4] Pade approximant of
// tan (2 pi z), z (1 + n1 z^2 + n2 z^4) / (d0 + d1 z^2 + d2 z^4), whose own error (1.4e-8) lies
// below a float's resolution. One division and a dozen steps, where the sines and cosines of the
// angles took three polynomials of seven terms.
struct AllPassLaneConstants
{
    static constexpr fastmath::FloatLanes lanesOf (float value) noexcept { return fastmath::FloatLanes { value, value, value, value }; }

    fastmath::FloatLanes eighthTurn = lanesOf (0.125f);
    fastmath::FloatLanes lowestHz = lanesOf (20.0f);
    fastmath::FloatLanes one = lanesOf (1.0f);
    fastmath::FloatLanes n1 = lanesOf (-4.386490844928604f), n2 = lanesOf (1.649254451369353f);
    fastmath::FloatLanes d0 = lanesOf (0.15915494309189535f), d1 = lanesOf (-2.792526803190927f), d2 = lanesOf (3.9373049752761675f);
};

inline constexpr AllPassLaneConstants allPassLaneConstants {};

[[nodiscard, gnu::always_inline]] inline const AllPassLaneConstants& allPassConstants() noexcept
{
    return fastmath::opaqueTable (allPassLaneConstants);
}

[[nodiscard, gnu::always_inline]] inline fastmath::FloatLanes allPassCoefficients (fastmath::FloatLanes cycles) noexcept
{
    const auto& k = allPassConstants();
    const auto z = k.eighthTurn - cycles;
    const auto z2 = z * z;
    const auto numerator = z * (k.one + z2 * (k.n1 + z2 * k.n2));
    const auto denominator = k.d0 + z2 * (k.d1 + z2 * k.d2);
    return numerator / denominator;
}

// Trapezoidal (zero-delay) one-pole low-pass stage with h = g / (1 + g).
[[nodiscard]] inline float onePoleStage (float u, float& state, float h) noexcept
{
    const auto v = (u - state) * h;
    const auto y = v + state;
    state = y + v;
    return y;
}
} // namespace voicefilter

inline void PhaseModel::setCutoff (float hz) noexcept
{
    cutoff = std::clamp (hz, 20.0f, highestCutoff);
    coefficientsStale = true;
}

template <typename Math>
void OnePoleCascade::updateCoefficientsIfNeeded() noexcept
{
    if (!coefficientsStale)
        return;

    g = voicefilter::prewarpedGain<Math> (cutoff, sampleRate);
    h = g / (1.0f + g);
    coefficientsStale = false;
}

inline float OnePoleCascade::feedbackEstimate() const noexcept
{
    const auto& s = stages;
    return (h * h * h * s[0] + h * h * s[1] + h * s[2] + s[3]) / (1.0f + g);
}

inline float OnePoleCascade::processStages (float u) noexcept
{
    // Unrolled: the loop's own counting cost a third as much as the stages.
#pragma GCC unroll 4
    for (auto& state : stages)
        u = voicefilter::onePoleStage (u, state, h);
    return u;
}

template <typename Math>
float LadderModel::process (float x) noexcept
{
    updateCoefficientsIfNeeded<Math>();
    // Without resonance the input is x itself, (1 + 0) x - 0 to the bit: the stages need not wait
    // for those two operations, nor for the tanh, the costliest step here.
    if (k == 0.0f)
        return processStages (x);
    return processStages ((1.0f + 0.5f * k) * x - k * Math::tanh (feedbackEstimate()));
}

template <typename Math>
float DiodeModel::process (float x) noexcept
{
    updateCoefficientsIfNeeded<Math>();
    const auto y4 = processStages (x - (k != 0.0f ? k * diodeFeedback<Math> (feedbackEstimate()) : 0.0f));
    lowCut += (y4 - lowCut) * lowCutCoefficient;
    return (y4 - 0.6f * lowCut) * 0.95f;
}

// Asymmetric diode pair: the negative half clips earlier.
template <typename Math>
float DiodeModel::diodeFeedback (float estimate) noexcept
{
    return estimate >= 0.0f ? Math::tanh (estimate) : 0.85f * Math::tanh (estimate / 0.85f);
}

template <typename Math>
float StateModel::process (float x) noexcept
{
    updateCoefficientsIfNeeded<Math>();
    // Feeds back the last stage's stored state: a gentler, one-sample-late resonance.
    const auto y4 = processStages (x - (k != 0.0f ? k * Math::tanh (lastStageState()) : 0.0f));
    return 0.85f * y4;
}

// The chain is linear in its input d: stage i's output is its states' share (what a zero input
// would give) plus inputGains[i] d. The states' share runs stage by stage on the last sample's
// states alone, beside whatever computes this sample's input; d then passes one multiplication
// and one addition instead of six stages in a row.
template <typename Math>
float PhaseModel::process (float x) noexcept
{
    updateCoefficientsIfStale<Math>();

    std::array<float, numStages> fromStates;
    fromStates[0] = states[0];
#pragma GCC unroll 5
    for (size_t i = 1; i < numStages; ++i)
        fromStates[i] = states[i] - coefficients[i] * fromStates[i - 1];

    const auto feedbackShare = feedback * lastOutput;
    const auto d = x - feedbackShare;
    auto previous = d;
#pragma GCC unroll 6
    for (size_t i = 0; i < numStages; ++i)
    {
        const auto output = fromStates[i] + inputGains[i] * d;
        states[i] = output * coefficients[i] + previous;
        previous = output;
    }
    lastOutput = previous;
    return mixWithInput (x, notchDepth, inputGains[numStages - 1], fromStates[numStages - 1], feedbackShare);
}

template <typename Math>
std::array<float, 2> PhaseModel::processPair (PhaseModel& left, PhaseModel& right, std::array<float, 2> x) noexcept
{
    const auto mixed = processPairLanes<Math> (left, right, _mm_setr_ps (x[0], x[1], 0.0f, 0.0f));
    return { _mm_cvtss_f32 (mixed), _mm_cvtss_f32 (_mm_shuffle_ps (mixed, mixed, _MM_SHUFFLE (1, 1, 1, 1))) };
}

template <typename Math>
__m128 PhaseModel::processPairLanes (PhaseModel& left, PhaseModel& right, __m128 input) noexcept
{
    updatePairCoefficientsIfStale<Math> (left, right);
    PairLanes lanes;
    holdPair (left, right, lanes);
    const auto mixed = processHeldPair<Math> (left, right, lanes, input);
    givePairBack (lanes, left, right);
    return mixed;
}

inline void PhaseModel::holdPair (const PhaseModel& left, const PhaseModel& right, PairLanes& lanes) noexcept
{
    gatherPairs (left.states, right.states, lanes.states);
    lanes.lastOutputs = _mm_setr_ps (left.lastOutput, right.lastOutput, 0.0f, 0.0f);
    lanes.feedbacks = _mm_setr_ps (left.feedback, right.feedback, 0.0f, 0.0f);
    lanes.notchDepths = _mm_setr_ps (left.notchDepth, right.notchDepth, 0.0f, 0.0f);
    holdPairCoefficients (left, right, lanes);
}

inline void PhaseModel::holdPairSettings (const PhaseModel& left, const PhaseModel& right, PairLanes& lanes) noexcept
{
    lanes.feedbacks = _mm_setr_ps (left.feedback, right.feedback, 0.0f, 0.0f);
    lanes.notchDepths = _mm_setr_ps (left.notchDepth, right.notchDepth, 0.0f, 0.0f);
    holdInputShares (lanes);
}

inline void PhaseModel::givePairBack (const PairLanes& lanes, PhaseModel& left, PhaseModel& right) noexcept
{
    const auto& states = lanes.states;
    _mm_store_ps (left.states.data(), _mm_shuffle_ps (states[0], states[1], _MM_SHUFFLE (2, 0, 2, 0)));
    _mm_store_ps (right.states.data(), _mm_shuffle_ps (states[0], states[1], _MM_SHUFFLE (3, 1, 3, 1)));
    const auto lastStates = _mm_shuffle_ps (states[2], states[2], _MM_SHUFFLE (3, 1, 2, 0)); // left 4 5, right 4 5
    _mm_storel_pi (reinterpret_cast<__m64*> (left.states.data() + 4), lastStates);
    _mm_storeh_pi (reinterpret_cast<__m64*> (right.states.data() + 4), lastStates);
    _mm_store_ss (&left.lastOutput, lanes.lastOutputs);
    _mm_store_ss (&right.lastOutput, _mm_shuffle_ps (lanes.lastOutputs, lanes.lastOutputs, _MM_SHUFFLE (1, 1, 1, 1)));
}

template <typename Math>
__m128 PhaseModel::processHeldPair (PhaseModel& left, PhaseModel& right, PairLanes& lanes, __m128 input) noexcept
{
    if (left.coefficientsStale || right.coefficientsStale)
    {
        updatePairCoefficientsIfStale<Math> (left, right);
        holdPairCoefficients (left, right, lanes);
    }

    // Stage i of both sides in lanes 0 and 1.
    const auto stage = [] (const __m128 (&pairs)[3], size_t i)
    { return i % 2 == 0 ? pairs[i / 2] : _mm_movehl_ps (pairs[i / 2], pairs[i / 2]); };
    const auto& states = lanes.states;
    const auto& coefficients = lanes.coefficients;

    __m128 fromStates[numStages];
    fromStates[0] = states[0];
#pragma GCC unroll 5
    for (size_t i = 1; i < numStages; ++i)
        fromStates[i] = _mm_sub_ps (stage (states, i), _mm_mul_ps (stage (coefficients, i), fromStates[i - 1]));

    const auto feedbackShare = _mm_mul_ps (lanes.feedbacks, lanes.lastOutputs);
    const auto d = _mm_sub_ps (input, feedbackShare);
    const auto dTwice = _mm_movelh_ps (d, d);
    // The gains and, below, the coefficients are read where they are used, as memory operands: held
    // in registers from the start, some would be spilled.
    const auto& outputGains = fastmath::opaqueTable (lanes.gains);
    __m128 outputs[3];
#pragma GCC unroll 3
    for (size_t j = 0; j < 3; ++j)
        outputs[j] = _mm_add_ps (_mm_movelh_ps (fromStates[2 * j], fromStates[2 * j + 1]), _mm_mul_ps (outputGains[j], dTwice));

    // Each stage's input: d, then the stage before's output.
    const __m128 previous[3] = { _mm_movelh_ps (d, outputs[0]), _mm_shuffle_ps (outputs[0], outputs[1], _MM_SHUFFLE (1, 0, 3, 2)), _mm_shuffle_ps (outputs[1], outputs[2], _MM_SHUFFLE (1, 0, 3, 2)) };
    const auto& stateCoefficients = fastmath::opaqueTable (lanes.coefficients);
#pragma GCC unroll 3
    for (size_t j = 0; j < 3; ++j)
        lanes.states[j] = _mm_add_ps (_mm_mul_ps (outputs[j], stateCoefficients[j]), previous[j]);

    lanes.lastOutputs = _mm_movehl_ps (outputs[2], outputs[2]);
    using fastmath::FloatLanes;
    return (__m128) mixWithInput ((FloatLanes) input, (FloatLanes) lanes.inputShares, (FloatLanes) lanes.notchDepths, (FloatLanes) lanes.lastGains, (FloatLanes) fromStates[numStages - 1], (FloatLanes) feedbackShare);
}

} // namespace kestrix::dsp
