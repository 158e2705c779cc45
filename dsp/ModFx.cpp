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
using fastmath::rationalTanhLanes;

namespace
{
constexpr double kFallbackSampleRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;
constexpr double kLineSeconds = 0.04;         // longer than the chorus's deepest sweep, 26 ms
constexpr float kChorusSmoothingHz = 4000.0f; // softens the chorus's interpolated reads
constexpr double kTwoPi = 2.0 * kPi;
constexpr std::array<float, 4> kPhaserStageRatios { 0.5f, 0.85f, 1.2f, 1.6f };

using WideIntLanes = long long __attribute__ ((vector_size (16)));

// The chorus's and the flanger's soft clip: the standard tanh, or on the fast path its rational
// form, which rationalTanhLanes gives lane by lane.
template <typename Math>
float softClip (float x) noexcept
{
    if constexpr (std::is_same_v<Math, FastMath>)
        return fastmath::rationalTanh (x);
    else
        return Math::tanh (x);
}

// Both units' readDelayMs at once, from the given write positions: its steps lane by lane, in
// double where it works in double; the clamp left out where the caller has shown it cannot bind.
// The lines and the settings are taken once, so that a loop of reads keeps them in registers.
// Reads that cannot reach the samples their pass writes take each sample and its neighbour in
// one load: the pass copies each line's first sample past its end before them.
template <bool ClampToLines>
class PairDelayReads
{
    using Reader = std::conditional_t<ClampToLines, FractionalPairReader, NeighbourPairReader>;

public:
    PairDelayReads (const PowerOfTwoDelayLine& leftLine, const PowerOfTwoDelayLine& rightLine, DoubleLanes rates,
                    DoubleLanes longest) noexcept
        : lines (leftLine, rightLine)
        , sampleRates (rates)
        , longestDelays (longest)
    {
    }

    [[nodiscard]] FloatLanes operator() (DoubleLanes writePositions, FloatLanes milliseconds) const noexcept
    {
        auto delay = (DoubleLanes) _mm_cvtps_pd ((__m128) milliseconds) * 0.001 * sampleRates;
        if constexpr (ClampToLines)
        {
            const DoubleLanes zero {};
            delay = delay < zero ? zero : (longestDelays < delay ? longestDelays : delay);
        }
        return lines (writePositions - delay);
    }

private:
    Reader lines;
    DoubleLanes sampleRates, longestDelays;
};

} // namespace

template <bool ClampToLines>
auto ModFx::pairDelayReads (const ModFx& left, const ModFx& right) noexcept
{
    return PairDelayReads<ClampToLines> (left.line, right.line, DoubleLanes { left.sampleRate, right.sampleRate },
                                         DoubleLanes { left.longestDelay, right.longestDelay });
}

void ModFx::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : kFallbackSampleRate;
    line.allocate ((int) std::ceil (kLineSeconds * sampleRate) + 4, true);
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

void ModFx::reset() noexcept
{
    line.clear();
    for (auto& stage : stages)
        stage.lastInput = stage.lastOutput = 0.0f;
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
// the sweep, the lines and the low-passes sample by sample, then clips and mixes in lanes: the
// same steps as processPairSampleInLanes, a quarter of the clips. Values of the two sides are
// kept side by side (left, right, left, right...). Where the phasors turn together through the
// pass and no value they can reach sweeps a read into the pass or out of a line, the sweep comes
// straight from them; otherwise the pass's LFO values are stored first and their extremes tell.
[[gnu::flatten]] void ModFx::processChorusPairPass (ModFx& left, ModFx& right, float* leftSamples, float* rightSamples, int numSamples) noexcept
{
    if (left.line.isEmpty() || right.line.isEmpty())
    {
        for (int i = 0; i < numSamples; ++i)
            processPairSampleInLanes<chorus> (left, right, leftSamples[i], rightSamples[i]);
        return;
    }

    alignas (16) std::array<float, 2 * kChorusPassLength> smoothed;
    left.line.copyFirstPastTheEnd();
    right.line.copyFirstPastTheEnd();
    const auto bound = phasorBound (left, right);
    if (phasorsTurnTogetherThrough (left, right, numSamples) && chorusSweepMissesThePass (left, right, -bound, bound, numSamples))
    {
        readChorusPassTurningPhasors (left, right, smoothed.data(), numSamples);
        left.line.pushAll (leftSamples, numSamples);
        right.line.pushAll (rightSamples, numSamples);
        return mixChorusPass (left.mix, smoothed.data(), leftSamples, rightSamples, numSamples);
    }

    alignas (16) std::array<float, 2 * kChorusPassLength + 2> lfo;
    fillPairLfoValues (left, right, lfo.data(), numSamples);
    if (chorusReadsMissThePass (left, right, lfo.data(), numSamples))
    {
        readChorusPass (
            left, right, [&lfo] (int i)
            { return (FloatLanes) _mm_loadl_pi (_mm_setzero_ps(), (const __m64*) (lfo.data() + 2 * i)); },
            smoothed.data(), numSamples);
        left.line.pushAll (leftSamples, numSamples);
        right.line.pushAll (rightSamples, numSamples);
    }
    else
    {
        readAndWriteChorusPassClamped (left, right, lfo.data(), smoothed.data(), leftSamples, rightSamples, numSamples);
    }
    mixChorusPass (left.mix, smoothed.data(), leftSamples, rightSamples, numSamples);
}

// readChorusPass with the LFO values taken from the phasors as they turn, which fillPairLfoValues
// would have stored: the phasors' chain of steps then runs beside the reads'.
void ModFx::readChorusPassTurningPhasors (ModFx& left, ModFx& right, float* smoothed, int numSamples) noexcept
{
    const auto increment = left.lfoIncrement;
    const auto stepCosine = left.stepCosine, stepSine = left.stepSine;
    double phase = left.lfoPhase;
    DoubleLanes cosine { left.phasorCosine, right.phasorCosine }, sine { left.phasorSine, right.phasorSine };
    readChorusPass (
        left, right, [&] (int)
        {
                        const auto values = (FloatLanes) _mm_cvtpd_ps ((__m128d) sine);
                        phase += increment;
                        const auto turnedCosine = cosine * stepCosine - sine * stepSine;
                        sine = sine * stepCosine + cosine * stepSine;
                        cosine = turnedCosine;
                        return values; },
        smoothed, numSamples);
    left.lfoPhase = right.lfoPhase = phase;
    left.phasorCosine = cosine[0];
    right.phasorCosine = cosine[1];
    left.phasorSine = sine[0];
    right.phasorSine = sine[1];
}

// The pass's reads, sweep and low-passes, where no read reaches a sample the pass writes: the
// lines are then pushed after all of them. The write positions count on in double lanes; the
// LFO values of sample i come from lfoValuesAt (i), the left's in lane 0 and the right's in lane 1.
template <typename LfoValues>
void ModFx::readChorusPass (ModFx& left, ModFx& right, LfoValues&& lfoValuesAt, float* smoothed, int numSamples) noexcept
{
    const DoubleLanes lengths { (double) left.line.size(), (double) right.line.size() };
    auto writePositions = DoubleLanes { (double) left.line.writeIndex, (double) right.line.writeIndex };
    auto lowpass = pairLanes (left.lowpassState, right.lowpassState);
    const float sweepDepth = left.depth * 8.0f, lowpassCoefficient = left.lowpassCoefficient;
    const auto readDelays = pairDelayReads<false> (left, right);
    for (int i = 0; i < numSamples;)
    {
        // The write positions count on unwrapped up to the nearer end of a line.
        const auto samplesToEnds = lengths - writePositions;
        const int runEnd = std::min (numSamples, i + (int) std::min (samplesToEnds[0], samplesToEnds[1]));
        for (; i < runEnd; ++i)
        {
            const auto sweep = sweepDepth * lfoValuesAt (i) + 18.0f;
            const auto delayed = readDelays (writePositions, sweep);
            writePositions += 1.0;
            lowpass = (delayed - lowpass) * lowpassCoefficient + lowpass;
            std::memcpy (smoothed + 2 * i, &lowpass, 2 * sizeof (float));
        }
        writePositions = (DoubleLanes) ((writePositions != lengths) & (WideIntLanes) writePositions);
    }
    left.lowpassState = lowpass[0];
    right.lowpassState = lowpass[1];
}

// Each sample read, then pushed, with readDelayMs's clamp: for sweeps that reach an end of a line
// or into the pass's own samples.
void ModFx::readAndWriteChorusPassClamped (ModFx& left, ModFx& right, const float* lfo, float* smoothed,
                                           const float* leftSamples, const float* rightSamples, int numSamples) noexcept
{
    auto lowpass = pairLanes (left.lowpassState, right.lowpassState);
    // The write indices and the settings are kept in registers through the pass, each line pushed
    // as push() would: as members, the settings would be loaded again after every store to a line.
    int leftWrite = left.line.writeIndex, rightWrite = right.line.writeIndex;
    const float sweepDepth = left.depth * 8.0f, lowpassCoefficient = left.lowpassCoefficient;
    const auto readDelays = pairDelayReads<true> (left, right);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto sweep = sweepDepth * pairLanes (lfo[2 * i], lfo[2 * i + 1]) + 18.0f;
        const auto writePositions = DoubleLanes { (double) leftWrite, (double) rightWrite };
        const auto delayed = readDelays (writePositions, sweep);
        left.line.buffer[(size_t) leftWrite] = leftSamples[i];
        right.line.buffer[(size_t) rightWrite] = rightSamples[i];
        leftWrite = (leftWrite + 1) & left.line.mask;
        rightWrite = (rightWrite + 1) & right.line.mask;
        lowpass = (delayed - lowpass) * lowpassCoefficient + lowpass;
        std::memcpy (smoothed + 2 * i, &lowpass, 2 * sizeof (float));
    }
    left.line.writeIndex = leftWrite;
    right.line.writeIndex = rightWrite;
    left.lowpassState = lowpass[0];
    right.lowpassState = lowpass[1];
}

// The soft clip and the mix of a pass, four stereo samples a turn: each side's samples are loaded
// four at once and laid side by side to meet the low-passes' values (16-byte aligned), then
// parted again.
void ModFx::mixChorusPass (float mix, const float* smoothed, float* leftSamples, float* rightSamples, int numSamples) noexcept
{
    const auto wetOf = [mix] (FloatLanes state, FloatLanes x)
    { return x + (rationalTanhLanes (state * 1.2f) * 0.85f - x) * mix; };

    int i = 0;
    for (; i + 3 < numSamples; i += 4)
    {
        const auto lefts = _mm_loadu_ps (leftSamples + i), rights = _mm_loadu_ps (rightSamples + i);
        const auto first = (__m128) wetOf ((FloatLanes) _mm_load_ps (smoothed + 2 * i), (FloatLanes) _mm_unpacklo_ps (lefts, rights));
        const auto second = (__m128) wetOf ((FloatLanes) _mm_load_ps (smoothed + 2 * i + 4), (FloatLanes) _mm_unpackhi_ps (lefts, rights));
        _mm_storeu_ps (leftSamples + i, _mm_shuffle_ps (first, second, _MM_SHUFFLE (2, 0, 2, 0)));
        _mm_storeu_ps (rightSamples + i, _mm_shuffle_ps (first, second, _MM_SHUFFLE (3, 1, 3, 1)));
    }
    for (; i < numSamples; ++i)
    {
        FloatLanes state {};
        std::memcpy (&state, smoothed + 2 * i, 2 * sizeof (float));
        const auto out = wetOf (state, pairLanes (leftSamples[i], rightSamples[i]));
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
        wet = rationalTanhLanes (state * 1.2f) * 0.85f;
    }
    else if constexpr (Mode == flanger)
    {
        const auto sweep = left.depth * 3.5f * lfo + 4.0f;
        wet = pairLanes (left.readDelayMs (sweep[0]), right.readDelayMs (sweep[1]));
        const auto fedBack = rationalTanhLanes (wet * left.feedback) + x;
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
        if (phasorTurnsFreely())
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

bool ModFx::phasorTurnsFreely() const noexcept
{
    return phasorFollowsPhase && rate == rateOfIncrement && phaseOffset == phaseOffsetOfPhasor;
}

// Units that have run side by side share their phase and step, and differ only in their offset.
bool ModFx::phasorsTurnTogether (const ModFx& left, const ModFx& right) noexcept
{
    return left.phasorTurnsFreely() && right.phasorTurnsFreely() && left.lfoPhase == right.lfoPhase && left.lfoIncrement == right.lfoIncrement && left.stepCosine == right.stepCosine && left.stepSine == right.stepSine;
}

// Turning together through a whole pass, the phase wrapping nowhere within it: each step's sum
// falls short of a turn by far more than a pass's steps can round (a few 1e-14 radians).
bool ModFx::phasorsTurnTogetherThrough (const ModFx& left, const ModFx& right, int numSamples) noexcept
{
    return phasorsTurnTogether (left, right) && left.lfoIncrement >= 0.0 && left.lfoPhase + left.lfoIncrement * numSamples + 1.0e-9 < kTwoPi;
}

// No LFO value of a pass's turning phasors above this nor below its negative: their radius,
// which each turn keeps to within rounding (a few 1e-16 of it), with a margin far above that,
// as the float at or above it.
float ModFx::phasorBound (const ModFx& left, const ModFx& right) noexcept
{
    const auto radiusSquared = [] (const ModFx& unit)
    { return unit.phasorCosine * unit.phasorCosine + unit.phasorSine * unit.phasorSine; };
    const auto radius = std::sqrt (std::max (radiusSquared (left), radiusSquared (right)));
    return std::nextafter ((float) (radius * (1.0 + 1.0e-9)), 2.0f);
}

// Sample for sample what each unit's fillLfoValuesFromPhasor gives, side by side (left, right,
// left, right...). Units that have run side by side share their phase and step, and differ only
// in their offset: their phasors then turn together in double lanes until the phase wraps.
void ModFx::fillPairLfoValues (ModFx& left, ModFx& right, float* values, int numSamples) noexcept
{
    int i = 0;
    if (phasorsTurnTogether (left, right))
    {
        const auto increment = left.lfoIncrement;
        const auto stepCosine = left.stepCosine, stepSine = left.stepSine;
        double phase = left.lfoPhase;
        DoubleLanes cosine { left.phasorCosine, right.phasorCosine }, sine { left.phasorSine, right.phasorSine };
        for (; i < numSamples && phase + increment < kTwoPi; ++i)
        {
            const auto pair = _mm_cvtpd_ps ((__m128d) sine);
            std::memcpy (values + 2 * i, &pair, 2 * sizeof (float));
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
    if (i == numSamples)
        return;

    std::array<float, kChorusPassLength> leftValues, rightValues;
    const int rest = numSamples - i;
    left.fillLfoValuesFromPhasor (leftValues.data(), rest);
    right.fillLfoValuesFromPhasor (rightValues.data(), rest);
    for (int k = 0; k < rest; ++k, ++i)
    {
        values[2 * i] = leftValues[(size_t) k];
        values[2 * i + 1] = rightValues[(size_t) k];
    }
}

// True where every read of a chorus pass stays inside both lines (clear of readDelayMs's clamp)
// and behind the samples the pass writes: each delay above the pass's length. The sweep and its
// conversion to samples are rounded steps that keep the LFO values' order (or reverse it all),
// and both sides share the sweep's depth and the sample rate: the delays then lie between those
// of the pass's lowest and highest LFO value. A NaN delay gives a NaN sample whatever it reads.
bool ModFx::chorusReadsMissThePass (const ModFx& left, const ModFx& right, float* lfo, int numSamples) noexcept
{
    // The scan runs whole lane groups: the last one is padded with the first values, which
    // leave the extremes as they are.
    for (int i = 2 * numSamples; (i & 3) != 0; ++i)
        lfo[i] = lfo[i & 1];
    FloatLanes lowest, highest;
    std::memcpy (&lowest, lfo, sizeof (lowest));
    highest = lowest;
    for (int i = 0; i < 2 * numSamples; i += 4)
    {
        FloatLanes values;
        std::memcpy (&values, lfo + i, sizeof (values));
        lowest = values < lowest ? values : lowest;
        highest = values > highest ? values : highest;
    }
    const auto low = std::min ({ lowest[0], lowest[1], lowest[2], lowest[3] });
    const auto high = std::max ({ highest[0], highest[1], highest[2], highest[3] });
    return chorusSweepMissesThePass (left, right, low, high, numSamples);
}

// True where the delays of the LFO values low and high, and so of every value between them, stay
// inside both lines and above the pass's length.
bool ModFx::chorusSweepMissesThePass (const ModFx& left, const ModFx& right, float low, float high, int numSamples) noexcept
{
    const auto sweeps = left.depth * 8.0f * pairLanes (low, high) + 18.0f;
    const auto delays = (DoubleLanes) _mm_cvtps_pd ((__m128) sweeps) * 0.001 * left.sampleRate;
    const auto longest = std::min (left.longestDelay, right.longestDelay);
    const auto shortest = (double) numSamples;
    return delays[0] > shortest && delays[1] > shortest && delays[0] <= longest && delays[1] <= longest;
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
    return softClip<Math> (lowpassState * 1.2f) * 0.85f;
}

// 4 ms centre, swept +-3.5 ms; the fed-back echo is soft-clipped so full feedback cannot run away.
template <typename Math>
float ModFx::processFlanger (float x, float lfo) noexcept
{
    const float wet = readDelayMs (depth * 3.5f * lfo + 4.0f);
    writeLine (softClip<Math> (wet * feedback) + x);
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
