#include "dsp/ModFx.h"

#include "dsp/FastMathPairLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace kestrix::dsp
{
using fastmath::expLanes;
using fastmath::FloatLanes;
using fastmath::pairLanes;
using fastmath::tanhLanes;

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

template <typename Math>
void ModFx::processPair (ModFx& left, ModFx& right, float* leftSamples, float* rightSamples, int numSamples) noexcept
{
    if (std::is_same_v<Math, FastMath> && left.sharesSettingsWith (right))
    {
        switch (left.mode)
        {
            case chorus: return processPairBlockInLanes<chorus> (left, right, leftSamples, rightSamples, numSamples);
            case flanger: return processPairBlockInLanes<flanger> (left, right, leftSamples, rightSamples, numSamples);
            case phaser: return processPairBlockInLanes<phaser> (left, right, leftSamples, rightSamples, numSamples);
            default: break;
        }
    }
    left.process<Math> (leftSamples, numSamples);
    right.process<Math> (rightSamples, numSamples);
}

template <typename Math>
void ModFx::processPair (ModFx& left, ModFx& right, float& leftSample, float& rightSample) noexcept
{
    if (std::is_same_v<Math, FastMath> && left.sharesSettingsWith (right))
    {
        switch (left.mode)
        {
            case chorus: return processPairSampleInLanes<chorus> (left, right, leftSample, rightSample);
            case flanger: return processPairSampleInLanes<flanger> (left, right, leftSample, rightSample);
            case phaser: return processPairSampleInLanes<phaser> (left, right, leftSample, rightSample);
            default: break;
        }
    }
    leftSample = left.process<Math> (leftSample);
    rightSample = right.process<Math> (rightSample);
}

// Both on, at the same mode, mix and sweep: then each sample's steps are the same on both sides.
bool ModFx::sharesSettingsWith (const ModFx& other) const noexcept
{
    return enabled && other.enabled && mix > 0.0f && mode == other.mode && mix == other.mix && depth == other.depth && feedback == other.feedback && sampleRate == other.sampleRate;
}

template <int Mode>
void ModFx::processPairBlockInLanes (ModFx& left, ModFx& right, float* leftSamples, float* rightSamples, int numSamples) noexcept
{
    if constexpr (Mode == chorus)
    {
        for (int start = 0; start < numSamples; start += kChorusPassLength)
            processChorusPairPass (left, right, leftSamples + start, rightSamples + start,
                                   std::min (kChorusPassLength, numSamples - start));
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
            processPairSampleInLanes<Mode> (left, right, leftSamples[i], rightSamples[i]);
    }
}

// The chorus's soft clip and mix need nothing of the samples after them, so a pass first runs
// the sweep, the lines and the low-passes sample by sample, then clips and mixes two stereo
// samples per four lanes: the same steps as processPairSampleInLanes, half the clips.
[[gnu::flatten]] void ModFx::processChorusPairPass (ModFx& left, ModFx& right, float* leftSamples, float* rightSamples, int numSamples) noexcept
{
    if (left.line.isEmpty() || right.line.isEmpty())
    {
        for (int i = 0; i < numSamples; ++i)
            processPairSampleInLanes<chorus> (left, right, leftSamples[i], rightSamples[i]);
        return;
    }

    std::array<float, kChorusPassLength> leftLfo, rightLfo;
    fillPairLfoValues (left, right, leftLfo.data(), rightLfo.data(), numSamples);

    alignas (16) std::array<float, 2 * kChorusPassLength> smoothed; // left, right, left, right...
    auto lowpass = pairLanes (left.lowpassState, right.lowpassState);
    // The write indices and the settings are kept in registers through the pass, each line pushed
    // as push() would: as members, the settings would be loaded again after every store to a line.
    int leftWrite = left.line.writeIndex, rightWrite = right.line.writeIndex;
    const float sweepDepth = left.depth * 8.0f, lowpassCoefficient = left.lowpassCoefficient;
    const auto runLines = [&] (auto clampToLines)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto k = (size_t) i;
            const auto sweep = sweepDepth * pairLanes (leftLfo[k], rightLfo[k]) + 18.0f;
            const auto writePositions = DoubleLanes { (double) leftWrite, (double) rightWrite };
            const auto delayed = readPairDelaysMs<decltype (clampToLines)::value> (left, right, writePositions, sweep);
            left.line.buffer[(size_t) leftWrite] = leftSamples[i];
            right.line.buffer[(size_t) rightWrite] = rightSamples[i];
            leftWrite = (leftWrite + 1) & left.line.mask;
            rightWrite = (rightWrite + 1) & right.line.mask;
            lowpass = (delayed - lowpass) * lowpassCoefficient + lowpass;
            std::memcpy (smoothed.data() + 2 * k, &lowpass, 2 * sizeof (float));
        }
    };
    if (chorusSweepStaysInLines (left, right, leftLfo.data(), rightLfo.data(), numSamples))
        runLines (std::false_type {});
    else
        runLines (std::true_type {});
    left.line.writeIndex = leftWrite;
    right.line.writeIndex = rightWrite;
    left.lowpassState = lowpass[0];
    right.lowpassState = lowpass[1];

    const float mix = left.mix;
    int i = 0;
    for (; i + 1 < numSamples; i += 2)
    {
        FloatLanes state;
        std::memcpy (&state, smoothed.data() + 2 * i, sizeof (state));
        const FloatLanes x { leftSamples[i], rightSamples[i], leftSamples[i + 1], rightSamples[i + 1] };
        const auto out = x + (tanhLanes (state * 1.2f) * 0.85f - x) * mix;
        leftSamples[i] = out[0];
        rightSamples[i] = out[1];
        leftSamples[i + 1] = out[2];
        rightSamples[i + 1] = out[3];
    }
    if (i < numSamples)
    {
        const auto x = pairLanes (leftSamples[i], rightSamples[i]);
        const auto state = pairLanes (smoothed[(size_t) (2 * i)], smoothed[(size_t) (2 * i + 1)]);
        const auto out = x + (tanhLanes (state * 1.2f) * 0.85f - x) * mix;
        leftSamples[i] = out[0];
        rightSamples[i] = out[1];
    }
}

// Each unit keeps its own LFO and delay line (the rates may differ, the reads are single
// loads); the soft clip, the sweep's exponential and the mix run in lanes.
template <int Mode>
void ModFx::processPairSampleInLanes (ModFx& left, ModFx& right, float& leftSample, float& rightSample) noexcept
{
    const auto x = pairLanes (leftSample, rightSample);
    const auto lfo = pairLanes (left.nextLfoValueFromPhasor(), right.nextLfoValueFromPhasor());
    FloatLanes wet;
    if constexpr (Mode == chorus)
    {
        const auto sweep = left.depth * 8.0f * lfo + 18.0f;
        const auto y = pairLanes (left.readDelayMs (sweep[0]), right.readDelayMs (sweep[1]));
        left.writeLine (x[0]);
        right.writeLine (x[1]);
        auto state = pairLanes (left.lowpassState, right.lowpassState);
        state = (y - state) * left.lowpassCoefficient + state;
        left.lowpassState = state[0];
        right.lowpassState = state[1];
        wet = tanhLanes (state * 1.2f) * 0.85f;
    }
    else if constexpr (Mode == flanger)
    {
        const auto sweep = left.depth * 3.5f * lfo + 4.0f;
        wet = pairLanes (left.readDelayMs (sweep[0]), right.readDelayMs (sweep[1]));
        const auto fedBack = tanhLanes (wet * left.feedback) + x;
        left.writeLine (fedBack[0]);
        right.writeLine (fedBack[1]);
    }
    else
    {
        const auto centre = expLanes (left.depth * 1.245f * lfo + 6.765f);
        left.setPhaserCentre<FastMath> (centre[0]);
        right.setPhaserCentre<FastMath> (centre[1]);
        auto v = x + left.feedback * pairLanes (left.phaserMemory, right.phaserMemory);
        for (size_t k = 0; k < left.stages.size(); ++k)
        {
            auto& l = left.stages[k];
            auto& r = right.stages[k];
            const auto coefficient = pairLanes (l.coefficient, r.coefficient);
            const auto y = pairLanes (l.lastInput, r.lastInput) - coefficient * v + coefficient * pairLanes (l.lastOutput, r.lastOutput);
            l.lastInput = v[0];
            r.lastInput = v[1];
            l.lastOutput = y[0];
            r.lastOutput = y[1];
            v = y;
        }
        left.phaserMemory = v[0];
        right.phaserMemory = v[1];
        wet = v + x;
    }
    const auto out = x + (wet - x) * left.mix;
    leftSample = out[0];
    rightSample = out[1];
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

// Sample for sample what nextLfoValueFromPhasor gives, over samples whose rate and offset hold:
// between the samples that seed or leave the phasor, it turns in registers.
void ModFx::fillLfoValuesFromPhasor (float* values, int numSamples) noexcept
{
    int i = 0;
    while (i < numSamples)
    {
        if (phasorFollowsPhase && rate == rateOfIncrement && phaseOffset == phaseOffsetOfPhasor)
        {
            double phase = lfoPhase, cosine = phasorCosine, sine = phasorSine;
            for (; i < numSamples && phase + lfoIncrement < kTwoPi; ++i)
            {
                values[i] = (float) sine;
                phase += lfoIncrement;
                const auto turnedCosine = cosine * stepCosine - sine * stepSine;
                sine = sine * stepCosine + cosine * stepSine;
                cosine = turnedCosine;
            }
            lfoPhase = phase;
            phasorCosine = cosine;
            phasorSine = sine;
            if (i == numSamples)
                break;
        }
        values[i++] = nextLfoValueFromPhasor();
    }
}

// Sample for sample what each unit's fillLfoValuesFromPhasor gives. Units that have run side by
// side share their phase and step, and differ only in their offset: their phasors then turn
// together in double lanes until the phase wraps.
void ModFx::fillPairLfoValues (ModFx& left, ModFx& right, float* leftValues, float* rightValues, int numSamples) noexcept
{
    const auto turnsFreely = [] (const ModFx& unit)
    { return unit.phasorFollowsPhase && unit.rate == unit.rateOfIncrement && unit.phaseOffset == unit.phaseOffsetOfPhasor; };

    int i = 0;
    if (turnsFreely (left) && turnsFreely (right) && left.lfoPhase == right.lfoPhase && left.lfoIncrement == right.lfoIncrement && left.stepCosine == right.stepCosine && left.stepSine == right.stepSine)
    {
        const auto increment = left.lfoIncrement;
        const auto stepCosine = left.stepCosine, stepSine = left.stepSine;
        double phase = left.lfoPhase;
        DoubleLanes cosine { left.phasorCosine, right.phasorCosine }, sine { left.phasorSine, right.phasorSine };
        for (; i < numSamples && phase + increment < kTwoPi; ++i)
        {
            leftValues[i] = (float) sine[0];
            rightValues[i] = (float) sine[1];
            phase += increment;
            const auto turnedCosine = cosine * stepCosine - sine * stepSine;
            sine = sine * stepCosine + cosine * stepSine;
            cosine = turnedCosine;
        }
        left.lfoPhase = right.lfoPhase = phase;
        left.phasorCosine = cosine[0];
        right.phasorCosine = cosine[1];
        left.phasorSine = sine[0];
        right.phasorSine = sine[1];
    }
    left.fillLfoValuesFromPhasor (leftValues + i, numSamples - i);
    right.fillLfoValuesFromPhasor (rightValues + i, numSamples - i);
}

// True where no delay of a chorus pass can reach readDelayMs's clamp, on either line. The sweep
// and its conversion to samples are rounded steps that keep the LFO values' order (or reverse it
// all), and both sides share the sweep's depth and the sample rate: the delays then lie between
// those of the pass's lowest and highest LFO value. A NaN delay, which the clamp passes through
// unchanged, needs no check.
bool ModFx::chorusSweepStaysInLines (const ModFx& left, const ModFx& right, float* leftLfo, float* rightLfo,
                                     int numSamples) noexcept
{
    // The scan runs whole lane groups: the last one is padded with the first values, which
    // leave the extremes as they are.
    for (int i = numSamples; (i & 3) != 0; ++i)
    {
        leftLfo[i] = leftLfo[0];
        rightLfo[i] = rightLfo[0];
    }
    FloatLanes lowest, highest;
    std::memcpy (&lowest, leftLfo, sizeof (lowest));
    highest = lowest;
    for (int i = 0; i < numSamples; i += 4)
    {
        FloatLanes l, r;
        std::memcpy (&l, leftLfo + i, sizeof (l));
        std::memcpy (&r, rightLfo + i, sizeof (r));
        const auto lower = l < r ? l : r;
        const auto higher = l > r ? l : r;
        lowest = lower < lowest ? lower : lowest;
        highest = higher > highest ? higher : highest;
    }
    const auto low = std::min ({ lowest[0], lowest[1], lowest[2], lowest[3] });
    const auto high = std::max ({ highest[0], highest[1], highest[2], highest[3] });

    const auto sweeps = left.depth * 8.0f * pairLanes (low, high) + 18.0f;
    const auto delays = (DoubleLanes) _mm_cvtps_pd ((__m128) sweeps) * 0.001 * left.sampleRate;
    const auto longest = std::min (left.longestDelay, right.longestDelay);
    return delays[0] >= 0.0 && delays[1] >= 0.0 && delays[0] <= longest && delays[1] <= longest;
}

// Both units' readDelayMs at once, from the given write positions: its steps lane by lane, in
// double where it works in double; the clamp left out where the caller has shown it cannot bind.
template <bool ClampToLines>
FloatLanes ModFx::readPairDelaysMs (const ModFx& left, const ModFx& right, DoubleLanes writePositions, FloatLanes milliseconds) noexcept
{
    auto delay = (DoubleLanes) _mm_cvtps_pd ((__m128) milliseconds) * 0.001 * DoubleLanes { left.sampleRate, right.sampleRate };
    if constexpr (ClampToLines)
    {
        const DoubleLanes zero {}, longest { left.longestDelay, right.longestDelay };
        delay = delay < zero ? zero : (longest < delay ? longest : delay);
    }
    return readFractionalPair (left.line, right.line, writePositions - delay);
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
template void ModFx::processPair<ExactMath> (ModFx&, ModFx&, float*, float*, int) noexcept;
template void ModFx::processPair<FastMath> (ModFx&, ModFx&, float*, float*, int) noexcept;
template void ModFx::processPair<ExactMath> (ModFx&, ModFx&, float&, float&) noexcept;
template void ModFx::processPair<FastMath> (ModFx&, ModFx&, float&, float&) noexcept;

} // namespace kestrix::dsp
