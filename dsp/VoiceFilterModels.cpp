#include "VoiceFilterModels.h"

#include <algorithm>
#include <cmath>

namespace kestrix::dsp
{

namespace
{
constexpr float pi = 3.14159265f;

// The filters stay below 0.45 of their rate, where the bilinear warp is still tame.
float clampCutoff (float hz, double sampleRate) noexcept
{
    return std::clamp (hz, 20.0f, (float) (0.45 * sampleRate));
}

// Bilinear-prewarped integrator gain: the one-pole is exactly -3 dB at the cutoff. In float:
// this runs for every filter once per host sample.
template <typename Math>
float prewarpedGain (float hz, double sampleRate) noexcept
{
    return Math::tanOfRadians (pi * clampCutoff (hz, sampleRate) / (float) sampleRate);
}

// Trapezoidal (zero-delay) one-pole low-pass stage with h = g / (1 + g).
float onePoleStage (float u, float& state, float h) noexcept
{
    const auto v = (u - state) * h;
    const auto y = v + state;
    state = y + v;
    return y;
}

template <typename Container>
bool allFinite (const Container& values) noexcept
{
    return std::all_of (values.begin(), values.end(), [] (float v)
                        { return std::isfinite (v); });
}
} // namespace

//==============================================================================
void OnePoleCascade::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void OnePoleCascade::reset() noexcept
{
    stages = {};
}

void OnePoleCascade::setCutoff (float hz) noexcept
{
    cutoff = hz;
    coefficientsStale = true;
}

template <typename Math>
void OnePoleCascade::updateCoefficientsIfNeeded() noexcept
{
    if (!coefficientsStale)
        return;

    g = prewarpedGain<Math> (cutoff, sampleRate);
    h = g / (1.0f + g);
    coefficientsStale = false;
}

bool OnePoleCascade::hasFiniteState() const noexcept
{
    return allFinite (stages);
}

float OnePoleCascade::feedbackEstimate() const noexcept
{
    const auto& s = stages;
    return (h * h * h * s[0] + h * h * s[1] + h * s[2] + s[3]) / (1.0f + g);
}

float OnePoleCascade::processStages (float u) noexcept
{
    for (auto& state : stages)
        u = onePoleStage (u, state, h);
    return u;
}

//==============================================================================
void LadderModel::setResonance (float resonance) noexcept
{
    k = 3.95f * resonance;
}

template <typename Math>
float LadderModel::process (float x) noexcept
{
    updateCoefficientsIfNeeded<Math>();
    // Without resonance the feedback term is zero: skip its tanh, the costliest step here.
    const auto feedback = k != 0.0f ? k * Math::tanh (feedbackEstimate()) : 0.0f;
    return processStages ((1.0f + 0.5f * k) * x - feedback);
}

//==============================================================================
void DiodeModel::prepare (double newSampleRate) noexcept
{
    OnePoleCascade::prepare (newSampleRate);
    // Forward-Euler one-pole at 30 Hz (2 pi x 30 = 188.49556) that takes some bass out of the output.
    lowCutCoefficient = (float) std::clamp (188.49556 / getSampleRate(), 0.0, 1.0);
    reset();
}

void DiodeModel::reset() noexcept
{
    OnePoleCascade::reset();
    lowCut = 0.0f;
}

void DiodeModel::setResonance (float resonance) noexcept
{
    k = 4.2f * resonance;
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

bool DiodeModel::hasFiniteState() const noexcept
{
    return OnePoleCascade::hasFiniteState() && std::isfinite (lowCut);
}

//==============================================================================
void StateModel::setResonance (float resonance) noexcept
{
    k = 0.95f * resonance;
}

template <typename Math>
float StateModel::process (float x) noexcept
{
    updateCoefficientsIfNeeded<Math>();
    // Feeds back the last stage's stored state: a gentler, one-sample-late resonance.
    const auto y4 = processStages (x - (k != 0.0f ? k * Math::tanh (lastStageState()) : 0.0f));
    return 0.85f * y4;
}

//==============================================================================
void PhaseModel::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void PhaseModel::reset() noexcept
{
    states = {};
    lastOutput = 0.0f;
}

void PhaseModel::setCutoff (float hz) noexcept
{
    cutoff = clampCutoff (hz, sampleRate);
    coefficientsStale = true;
}

void PhaseModel::setResonance (float resonance) noexcept
{
    feedback = 0.95f * resonance;
}

void PhaseModel::setSpread (float newSpread) noexcept
{
    // Recomputing six tangents is the cost: skip movements too small to hear.
    if (std::abs (newSpread - spread) < 1.0e-5f)
        return;

    spread = newSpread;
    spreadFactor = std::exp2 (spread);
    coefficientsStale = true;
}

template <typename Math>
void PhaseModel::updateCoefficients() noexcept
{
    // Six break frequencies spaced geometrically from half to twice the cutoff, times 2^spread.
    const auto lowest = cutoff * 0.5f * spreadFactor;
    const auto ratio = Math::pow (2.0f * cutoff * spreadFactor / std::max (1.0f, lowest), 0.2f);

    auto frequency = lowest;
    for (auto& coefficient : coefficients)
    {
        const auto t = Math::tanOfRadians (pi * clampCutoff (frequency, sampleRate) / (float) sampleRate);
        coefficient = (1.0f - t) / (1.0f + t);
        frequency *= ratio;
    }
}

template <typename Math>
float PhaseModel::process (float x) noexcept
{
    if (coefficientsStale)
    {
        updateCoefficients<Math>();
        coefficientsStale = false;
    }

    auto d = x - feedback * lastOutput;
    for (size_t i = 0; i < states.size(); ++i)
    {
        const auto w = states[i] - coefficients[i] * d;
        states[i] = w * coefficients[i] + d;
        d = w;
    }
    lastOutput = d;
    return x + mix * notch * (lastOutput - x);
}

bool PhaseModel::hasFiniteState() const noexcept
{
    return allFinite (states) && std::isfinite (lastOutput);
}

template float LadderModel::process<ExactMath> (float) noexcept;
template float LadderModel::process<FastMath> (float) noexcept;
template float DiodeModel::process<ExactMath> (float) noexcept;
template float DiodeModel::process<FastMath> (float) noexcept;
template float StateModel::process<ExactMath> (float) noexcept;
template float StateModel::process<FastMath> (float) noexcept;
template float PhaseModel::process<ExactMath> (float) noexcept;
template float PhaseModel::process<FastMath> (float) noexcept;

} // namespace kestrix::dsp
