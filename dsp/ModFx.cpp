#include "dsp/ModFx.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace kestrix::dsp
{
namespace
{
constexpr double kFallbackSampleRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;
constexpr double kLineSeconds = 0.04;         // longer than the chorus's deepest sweep, 26 ms
constexpr float kChorusSmoothingHz = 4000.0f; // softens the chorus's interpolated reads
constexpr double kTwoPi = 2.0 * kPi;
constexpr std::array<float, 4> kPhaserStageRatios { 0.5f, 0.85f, 1.2f, 1.6f };
} // namespace

void ModFx::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : kFallbackSampleRate;
    line.allocate ((int) std::ceil (kLineSeconds * sampleRate) + 4);
    longestDelay = (double) (line.size() - 1);
    for (auto& stage : stages)
        stage.prepare (sampleRate);
    lowpassCoefficient = (float) (1.0 - std::exp (-2.0 * kPi * kChorusSmoothingHz / sampleRate));
    lfoPhase = 0.0;
    rateOfIncrement = 0.0f;
    lfoIncrement = 0.0;
    phasorFollowsPhase = false;
    phaserMemory = 0.0f;
    lowpassState = 0.0f;
}

template <typename Math>
float ModFx::process (float x) noexcept
{
    if (!enabled || mix <= 0.0f)
        return x;

    const float wet = processWet<Math> (x, nextLfoValue<Math>());
    return x + (wet - x) * mix;
}

template <typename Math>
void ModFx::process (float* samples, int numSamples) noexcept
{
    if (!enabled || mix <= 0.0f)
        return;

    switch (mode)
    {
        case chorus:
            processBlockWith<Math> (samples, numSamples, [this] (float x, float lfo)
                                    { return processChorus<Math> (x, lfo); });
            break;
        case flanger:
            processBlockWith<Math> (samples, numSamples, [this] (float x, float lfo)
                                    { return processFlanger<Math> (x, lfo); });
            break;
        case phaser:
            processBlockWith<Math> (samples, numSamples, [this] (float x, float lfo)
                                    { return processPhaser<Math> (x, lfo); });
            break;
        default:
            processBlockWith<Math> (samples, numSamples, [] (float, float)
                                    { return 0.0f; });
            break;
    }
}

template <typename Math, typename Wet>
void ModFx::processBlockWith (float* samples, int numSamples, Wet&& wet) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float x = samples[i];
        const float lfo = nextLfoValue<Math>();
        samples[i] = x + (wet (x, lfo) - x) * mix;
    }
}

template <typename Math>
float ModFx::nextLfoValue() noexcept
{
    if constexpr (std::is_same_v<Math, FastMath>)
    {
        return nextLfoValueFromPhasor();
    }
    else
    {
        phasorFollowsPhase = false;
        const float value = Math::sinOfRadians ((float) (lfoPhase + phaseOffset));
        if (rate != rateOfIncrement)
        {
            rateOfIncrement = rate;
            lfoIncrement = rate * kTwoPi / sampleRate;
        }
        advanceLfoPhase();
        return value;
    }
}

// The same steps as the reference's, with the sine taken from the phasor where it follows the
// phase (in double, closer to the true sine than a float argument allows) and from the fast sine
// where it does not.
float ModFx::nextLfoValueFromPhasor() noexcept
{
    if (phaseOffset != phaseOffsetOfPhasor)
        phasorFollowsPhase = false;
    const float value = phasorFollowsPhase ? (float) phasorSine : FastMath::sinOfRadians ((float) (lfoPhase + phaseOffset));

    const bool rateMoved = rate != rateOfIncrement;
    if (rateMoved)
    {
        rateOfIncrement = rate;
        lfoIncrement = rate * kTwoPi / sampleRate;
    }
    const bool wrapped = advanceLfoPhase();

    if (rateMoved || wrapped)
    {
        phasorFollowsPhase = false;
    }
    else if (phasorFollowsPhase)
    {
        const auto cosine = phasorCosine * stepCosine - phasorSine * stepSine;
        phasorSine = phasorSine * stepCosine + phasorCosine * stepSine;
        phasorCosine = cosine;
    }
    else
    {
        seedPhasor();
    }
    return value;
}

bool ModFx::advanceLfoPhase() noexcept
{
    lfoPhase += lfoIncrement;
    if (lfoPhase < kTwoPi)
        return false;
    lfoPhase -= kTwoPi;
    return true;
}

void ModFx::seedPhasor() noexcept
{
    const double phase = lfoPhase + phaseOffset;
    phasorCosine = std::cos (phase);
    phasorSine = std::sin (phase);
    stepCosine = std::cos (lfoIncrement);
    stepSine = std::sin (lfoIncrement);
    phaseOffsetOfPhasor = phaseOffset;
    phasorFollowsPhase = true;
}

template <typename Math>
float ModFx::processWet (float x, float lfo) noexcept
{
    switch (mode)
    {
        case chorus: return processChorus<Math> (x, lfo);
        case flanger: return processFlanger<Math> (x, lfo);
        case phaser: return processPhaser<Math> (x, lfo);
        default: return 0.0f;
    }
}

// 18 ms centre, swept +-8 ms at full depth; the low-pass and soft clip give it a darker, warmer tone.
template <typename Math>
float ModFx::processChorus (float x, float lfo) noexcept
{
    const float y = readDelayMs (depth * 8.0f * lfo + 18.0f);
    writeLine (x);
    lowpassState = (y - lowpassState) * lowpassCoefficient + lowpassState;
    return Math::tanh (lowpassState * 1.2f) * 0.85f;
}

// 4 ms centre, swept +-3.5 ms; the fed-back echo is soft-clipped so full feedback cannot run away.
template <typename Math>
float ModFx::processFlanger (float x, float lfo) noexcept
{
    const float wet = readDelayMs (depth * 3.5f * lfo + 4.0f);
    writeLine (Math::tanh (wet * feedback) + x);
    return wet;
}

// Four allpasses spread around exp(6.765), about 867 Hz, swept by up to 1.245 natural-log units
// (a factor of 3.5 either way); summing with the dry signal turns their phase shift into notches.
template <typename Math>
float ModFx::processPhaser (float x, float lfo) noexcept
{
    setPhaserCentre<Math> (Math::exp (depth * 1.245f * lfo + 6.765f));
    float v = x + feedback * phaserMemory;
    for (auto& stage : stages)
        v = stage.process (v);
    phaserMemory = v;
    return v + x;
}

// The reference takes each stage's tangent from the standard library.
template <>
void ModFx::setPhaserCentre<ExactMath> (float centreHz) noexcept
{
    for (size_t k = 0; k < stages.size(); ++k)
        stages[k].setFrequency (centreHz * kPhaserStageRatios[k]);
}

// The fast path takes the four tangents at once, in SSE lanes: the same clamp and coefficient
// as PhaserStage::setFrequency, four times per sample being most of the phaser's cost.
template <>
void ModFx::setPhaserCentre<FastMath> (float centreHz) noexcept
{
    using fastmath::FloatLanes;
    const FloatLanes ratios { kPhaserStageRatios[0], kPhaserStageRatios[1], kPhaserStageRatios[2], kPhaserStageRatios[3] };
    const auto highest = (float) (0.45 * sampleRate);
    auto hz = centreHz * ratios;
    hz = hz < 20.0f ? 20.0f : hz;
    hz = hz > highest ? highest : hz;
    const auto t = fastmath::tanOfRadiansLanes ((float) (kPi / sampleRate) * hz);
    const auto coefficients = (1.0f - t) / (1.0f + t);
    for (size_t k = 0; k < stages.size(); ++k)
        stages[k].coefficient = coefficients[k];
}

float ModFx::readDelayMs (float milliseconds) const noexcept
{
    if (line.isEmpty())
        return 0.0f;
    const double delay = milliseconds * 0.001 * sampleRate;
    return line.readFractional (std::clamp (delay, 0.0, longestDelay));
}

void ModFx::writeLine (float x) noexcept
{
    if (!line.isEmpty())
        line.push (x);
}

//==============================================================================
void ModFx::PhaserStage::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    coefficient = 0.0f;
    lastInput = 0.0f;
    lastOutput = 0.0f;
}

void ModFx::PhaserStage::setFrequency (float hz) noexcept
{
    const auto clamped = (float) std::clamp ((double) hz, 20.0, 0.45 * sampleRate);
    const float t = ExactMath::tanOfRadians ((float) (kPi / sampleRate) * clamped);
    coefficient = (1.0f - t) / (1.0f + t);
}

float ModFx::PhaserStage::process (float v) noexcept
{
    const float y = lastInput - coefficient * v + coefficient * lastOutput;
    lastInput = v;
    lastOutput = y;
    return y;
}

template float ModFx::process<ExactMath> (float) noexcept;
template float ModFx::process<FastMath> (float) noexcept;
template void ModFx::process<ExactMath> (float*, int) noexcept;
template void ModFx::process<FastMath> (float*, int) noexcept;

} // namespace kestrix::dsp
