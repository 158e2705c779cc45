#include "dsp/PlateReverb.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>

namespace kestrix::dsp
{
namespace
{
constexpr double kFallbackSampleRate = 44100.0;
constexpr double kReferenceRate = 29761.0;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kMaximumPredelaySeconds = 0.2;
constexpr double kLfoHz = 1.0;
constexpr double kHalf1LfoOffset = 2.094; // a third of a cycle, so the halves sweep apart
constexpr float kModulationReferenceSamples = 8.0f;
constexpr float kOutputGain = 0.6f;
constexpr float kAllpass1Coefficient = -0.7f;
constexpr int kLineHeadroom = 4;
constexpr int kModulatedLineHeadroom = 32;

constexpr std::array<int, 4> kDiffuserReferences { 142, 107, 379, 277 };
constexpr std::array<float, 4> kDiffuserCoefficients { 0.75f, 0.75f, 0.625f, 0.625f };

struct HalfReferences
{
    int allpass1, delay1, allpass2, delay2;
};
constexpr std::array<HalfReferences, 2> kHalfReferences { { { 672, 4453, 1800, 3720 }, { 908, 4217, 2656, 3163 } } };

// Output taps at the reference rate, for the left and the right output in the order wetOutput()
// reads them: four in the output's own half, then three in the other.
constexpr std::array<std::array<int, 7>, 2> kTapReferences { { { 266, 2974, 1913, 1996, 1990, 187, 1066 },
                                                               { 353, 3627, 1228, 2673, 2111, 335, 121 } } };

} // namespace

void PlateReverb::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : kFallbackSampleRate;
    ratio = (float) (sampleRate / kReferenceRate);
    sizeLines();
    for (size_t output = 0; output < tapLengths.size(); ++output)
        for (size_t i = 0; i < tapLengths[output].size(); ++i)
            tapLengths[output][i] = scaledLength (kTapReferences[output][i]);
    outputsCanFollowPass = tapsOutlastAPass();

    setBandwidth (bandwidth);
    setDamping (damping);
    setDecay (decay);
    updatePredelay();
    stepCosine = std::cos (kTwoPi * kLfoHz / sampleRate);
    stepSine = std::sin (kTwoPi * kLfoHz / sampleRate);
    offsetCosine = std::cos (kHalf1LfoOffset);
    offsetSine = std::sin (kHalf1LfoOffset);
    reset();
}

void PlateReverb::sizeLines()
{
    predelayLine.allocate ((int) (kMaximumPredelaySeconds * sampleRate) + kLineHeadroom);

    for (size_t i = 0; i < diffusers.size(); ++i)
    {
        diffusers[i].length = scaledLength (kDiffuserReferences[i]);
        diffusers[i].line.allocate (diffusers[i].length + kLineHeadroom);
        diffusers[i].coefficient = kDiffuserCoefficients[i];
    }

    // The modulated allpass reads up to 8 reference samples beyond its length: 52 samples at
    // 192 kHz, so the fixed headroom alone would not cover the highest rates.
    const int sweepSamples = (int) std::ceil (kModulationReferenceSamples * sampleRate / kReferenceRate);
    const int modulatedHeadroom = std::max (kModulatedLineHeadroom, sweepSamples + 2);

    for (size_t h = 0; h < halves.size(); ++h)
    {
        auto& half = halves[h];
        half.allpass1.length = scaledLength (kHalfReferences[h].allpass1);
        half.allpass1.line.allocate (half.allpass1.length + kLineHeadroom);
        half.delay1.length = scaledLength (kHalfReferences[h].delay1);
        half.delay1.line.allocate (half.delay1.length + kLineHeadroom);
        half.allpass2.length = scaledLength (kHalfReferences[h].allpass2);
        half.allpass2.line.allocate (half.allpass2.length + modulatedHeadroom);
        half.delay2.length = scaledLength (kHalfReferences[h].delay2);
        half.delay2.line.allocate (half.delay2.length + kLineHeadroom);
    }
}

// Whether each output tap reads a sample already written that a whole pass cannot overwrite.
bool PlateReverb::tapsOutlastAPass() const noexcept
{
    for (size_t output = 0; output < 2; ++output)
    {
        const auto& own = halves[1 - output];
        const auto& other = halves[output];
        const std::array<int, 7> lineSizes { own.delay1.line.size(), own.delay1.line.size(), own.allpass2.line.size(), own.delay2.line.size(),
                                             other.delay1.line.size(), other.allpass2.line.size(), other.delay2.line.size() };
        for (size_t k = 0; k < lineSizes.size(); ++k)
            if (tapLengths[output][k] < 1 || lineSizes[k] - tapLengths[output][k] < kPassLength)
                return false;
    }
    return true;
}

int PlateReverb::scaledLength (int referenceLength) const noexcept
{
    return std::max (1, (int) std::round ((float) referenceLength * ratio));
}

void PlateReverb::reset() noexcept
{
    predelayLine.clear();
    for (auto& diffuser : diffusers)
        diffuser.line.clear();
    for (auto& half : halves)
    {
        half.allpass1.line.clear();
        half.delay1.line.clear();
        half.allpass2.line.clear();
        half.delay2.line.clear();
        half.dampingState = 0.0f;
    }
    bandwidthState = 0.0f;
    pushes = 0;
    lfoPhase = 0.0;
    phasorFollowsPhase = false;
    crossFeedFromHalf1 = 0.0f;
    crossFeedFromHalf0 = 0.0f;
}

void PlateReverb::setPredelay (double seconds) noexcept
{
    requestedPredelaySeconds = seconds;
    updatePredelay();
}

void PlateReverb::updatePredelay() noexcept
{
    const double longest = std::max (0.0, std::min ((predelayLine.size() - 2) / sampleRate, kMaximumPredelaySeconds));
    predelay = (int) (sampleRate * std::clamp (requestedPredelaySeconds, 0.0, longest));
}

void PlateReverb::setBandwidth (float amount) noexcept
{
    bandwidth = amount;
    bandwidthCoefficient = amount * 0.995f + 0.005f;
}

void PlateReverb::setDecay (float amount) noexcept
{
    decay = amount;
    const float allpass2Coefficient = std::clamp (amount * 0.5f + 0.25f, 0.25f, 0.5f);
    for (auto& half : halves)
    {
        half.allpass1.coefficient = kAllpass1Coefficient;
        half.allpass2.coefficient = allpass2Coefficient;
    }
}

void PlateReverb::setDamping (float amount) noexcept
{
    damping = amount;
    dampingCoefficient = 1.0f - amount * 0.95f;
}

template <typename Math>
void PlateReverb::process (float& left, float& right) noexcept
{
    if (!isActive())
        return;
    float diffused;
    diffuseInput (&left, &right, &diffused, 1);
    const auto [sine0, sine1] = nextLfoSines<Math>();
    processActive (left, right, diffused, sine0, sine1);
}

// Neither the input side nor the LFO takes anything back from the tank, so a pass runs them
// first over its samples, then the tank sample by sample.
template <typename Math>
[[gnu::flatten]] void PlateReverb::process (float* left, float* right, int numSamples) noexcept
{
    if (!isActive())
        return;
    std::array<float, kPassLength> diffused, sines0, sines1;
    for (int start = 0; start < numSamples; start += kPassLength)
    {
        const int count = std::min (kPassLength, numSamples - start);
        diffuseInput (left + start, right + start, diffused.data(), count);
        fillLfoSines<Math> (sines0.data(), sines1.data(), count);
        if (outputsCanFollowPass)
        {
            const unsigned first = pushes;
            for (int i = 0; i < count; ++i)
                runTank (diffused[(size_t) i], sines0[(size_t) i], sines1[(size_t) i]);
            addWetOutputs (left + start, right + start, count, first);
        }
        else
        {
            for (int i = 0; i < count; ++i)
            {
                const auto k = (size_t) i;
                processActive (left[start + i], right[start + i], diffused[k], sines0[k], sines1[k]);
            }
        }
    }
}

inline void PlateReverb::processActive (float& left, float& right, float diffused, float sine0, float sine1) noexcept
{
    runTank (diffused, sine0, sine1);
    left += (wetOutput (0) - left) * mix;
    right += (wetOutput (1) - right) * mix;
}

// Where no tap reaches back as far as a pass writes around its line, every sample's taps still
// hold after the whole pass: the outputs then follow the tank's pass, four samples per lane group
// where no tap's run of four wraps around its line.
void PlateReverb::addWetOutputs (float* left, float* right, int numSamples, unsigned firstPushes) const noexcept
{
    if (addWetOutputsOfUnbrokenRuns (left, right, numSamples, firstPushes))
        return;
    for (int i = 0; i < numSamples;)
    {
        const unsigned written = firstPushes + (unsigned) i + 1; // the count of pushes after sample i
        if (i + 4 <= numSamples && addWetOutputsInLanes (written, left + i, right + i))
        {
            i += 4;
            continue;
        }
        left[i] += (wetOutputAt (0, written) - left[i]) * mix;
        right[i] += (wetOutputAt (1, written) - right[i]) * mix;
        ++i;
    }
}

// The lines of an output's seven taps, in the order of its tap lengths.
std::array<const PowerOfTwoDelayLine*, 7> PlateReverb::tapLines (size_t output) const noexcept
{
    const auto& own = halves[1 - output];
    const auto& other = halves[output];
    return { &own.delay1.line, &own.delay1.line, &own.allpass2.line, &own.delay2.line, &other.delay1.line, &other.allpass2.line, &other.delay2.line };
}

// Where no tap's run over the samples wraps around its line, each tap reads one stretch of
// memory: every group of four then loads its taps with no index work, and the rest as
// wetOutputAt. False, with nothing done, where a run wraps.
bool PlateReverb::addWetOutputsOfUnbrokenRuns (float* left, float* right, int numSamples, unsigned firstPushes) const noexcept
{
    using fastmath::FloatLanes;
    const unsigned firstWritten = firstPushes + 1;
    std::array<std::array<const float*, 7>, 2> runs;
    for (size_t output = 0; output < 2; ++output)
    {
        const auto lines = tapLines (output);
        for (size_t k = 0; k < lines.size(); ++k)
        {
            const auto mask = (unsigned) lines[k]->mask;
            const auto position = (firstWritten - (unsigned) tapLengths[output][k]) & mask;
            if (position + (unsigned) numSamples - 1 > mask)
                return false;
            runs[output][k] = lines[k]->buffer.data() + position;
        }
    }

    int i = 0;
    for (; i + 4 <= numSamples; i += 4)
    {
        for (size_t output = 0; output < 2; ++output)
        {
            std::array<FloatLanes, 7> a;
            for (size_t k = 0; k < a.size(); ++k)
                std::memcpy (&a[k], runs[output][k] + i, sizeof (FloatLanes));
            const auto wet = kOutputGain * ((a[0] + a[1] - a[2] + a[3]) - (a[4] + a[5] + a[6]));
            auto* samples = (output == 0 ? left : right) + i;
            FloatLanes dry;
            std::memcpy (&dry, samples, sizeof (dry));
            const auto mixed = dry + (wet - dry) * mix;
            std::memcpy (samples, &mixed, sizeof (mixed));
        }
    }
    for (; i < numSamples; ++i)
    {
        const unsigned written = firstWritten + (unsigned) i;
        left[i] += (wetOutputAt (0, written) - left[i]) * mix;
        right[i] += (wetOutputAt (1, written) - right[i]) * mix;
    }
    return true;
}

bool PlateReverb::addWetOutputsInLanes (unsigned written, float* left, float* right) const noexcept
{
    using fastmath::FloatLanes;
    std::array<std::array<FloatLanes, 7>, 2> taps;
    for (size_t output = 0; output < 2; ++output)
    {
        const auto lines = tapLines (output);
        for (size_t k = 0; k < lines.size(); ++k)
        {
            const auto mask = (unsigned) lines[k]->mask;
            const auto position = (written - (unsigned) tapLengths[output][k]) & mask;
            if (position + 3 > mask)
                return false;
            std::memcpy (&taps[output][k], lines[k]->buffer.data() + position, sizeof (FloatLanes));
        }
    }
    for (size_t output = 0; output < 2; ++output)
    {
        const auto& a = taps[output];
        const auto wet = kOutputGain * ((a[0] + a[1] - a[2] + a[3]) - (a[4] + a[5] + a[6]));
        auto* samples = output == 0 ? left : right;
        FloatLanes dry;
        std::memcpy (&dry, samples, sizeof (dry));
        const auto mixed = dry + (wet - dry) * mix;
        std::memcpy (samples, &mixed, sizeof (mixed));
    }
    return true;
}

inline void PlateReverb::runTank (float diffused, float sine0, float sine1) noexcept
{
    const unsigned written = pushes;
    const float sweep = ratio * kModulationReferenceSamples;
    const auto modulation0 = sine0 * sweep;
    const auto modulation1 = sine1 * sweep;

    const float input0 = diffused + decay * crossFeedFromHalf1;
    const float input1 = diffused + decay * crossFeedFromHalf0;
    crossFeedFromHalf0 = processHalf (halves[0], input0, modulation0, written) * decay;
    crossFeedFromHalf1 = processHalf (halves[1], input1, modulation1, written) * decay;
    pushes = written + 1;
}

// The predelay, the bandwidth filter and the diffusers for the next samples, which the tank will
// write at pushes, pushes + 1...: each diffuser runs over all of them before the next one.
void PlateReverb::diffuseInput (const float* left, const float* right, float* diffused, int numSamples) noexcept
{
    const unsigned first = pushes;
    for (int i = 0; i < numSamples; ++i)
    {
        const unsigned written = first + (unsigned) i;
        predelayLine.writeAt (written, (left[i] + right[i]) * 0.5f);
        const float predelayed = predelayLine.tapAt (written + 1, predelay + 1); // predelay 0 reads the sample just written
        bandwidthState = (predelayed - bandwidthState) * bandwidthCoefficient + bandwidthState;
        diffused[i] = bandwidthState;
    }
    for (auto& diffuser : diffusers)
    {
        // Copied out, as the stores to diffused could otherwise be taken to change them.
        float* const buffer = diffuser.line.buffer.data();
        const auto mask = (unsigned) diffuser.line.mask;
        const auto length = (unsigned) diffuser.length;
        const float coefficient = diffuser.coefficient;
        for (int i = 0; i < numSamples;)
        {
            const unsigned written = first + (unsigned) i;
            const unsigned readIndex = (written - length) & mask;
            const unsigned writeIndex = written & mask;
            // Four samples at once where none of them reads what another writes and neither
            // run of four wraps around the line.
            if (length >= 4 && i + 4 <= numSamples && readIndex + 3 <= mask && writeIndex + 3 <= mask)
            {
                fastmath::FloatLanes delayed, x;
                std::memcpy (&delayed, buffer + readIndex, sizeof (delayed));
                std::memcpy (&x, diffused + i, sizeof (x));
                const auto v = x - coefficient * delayed;
                std::memcpy (buffer + writeIndex, &v, sizeof (v));
                const auto out = v * coefficient + delayed;
                std::memcpy (diffused + i, &out, sizeof (out));
                i += 4;
            }
            else
            {
                const float delayed = buffer[readIndex];
                const float v = diffused[i] - coefficient * delayed;
                buffer[writeIndex] = v;
                diffused[i] = v * coefficient + delayed;
                ++i;
            }
        }
    }
}

// The reference takes both halves' sines from the standard library. The fast path turns a
// phasor in double by the LFO's step each sample (its drift over a second, below 1e-12, is
// cleared where the phase wraps) and shifts it by the halves' offset: no sine per sample.
template <>
std::pair<float, float> PlateReverb::nextLfoSines<ExactMath>() noexcept
{
    advanceLfoPhase();
    phasorFollowsPhase = false;
    return { (float) std::sin (lfoPhase), (float) std::sin (lfoPhase + kHalf1LfoOffset) };
}

template <>
std::pair<float, float> PlateReverb::nextLfoSines<FastMath>() noexcept
{
    const bool wrapped = advanceLfoPhase();
    if (wrapped || !phasorFollowsPhase)
    {
        phasorCosine = std::cos (lfoPhase);
        phasorSine = std::sin (lfoPhase);
        phasorFollowsPhase = true;
    }
    else
    {
        const auto cosine = phasorCosine * stepCosine - phasorSine * stepSine;
        phasorSine = phasorSine * stepCosine + phasorCosine * stepSine;
        phasorCosine = cosine;
    }
    return { (float) phasorSine, (float) (phasorSine * offsetCosine + phasorCosine * offsetSine) };
}

template <>
void PlateReverb::fillLfoSines<ExactMath> (float* sines0, float* sines1, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        std::tie (sines0[i], sines1[i]) = nextLfoSines<ExactMath>();
}

// Sample for sample what nextLfoSines gives: between the samples where the phase wraps, the
// phasor turns in registers.
template <>
void PlateReverb::fillLfoSines<FastMath> (float* sines0, float* sines1, int numSamples) noexcept
{
    const double step = lfoStep();
    int i = 0;
    while (i < numSamples)
    {
        if (phasorFollowsPhase)
        {
            double phase = lfoPhase, cosine = phasorCosine, sine = phasorSine;
            for (; i < numSamples && phase + step < kTwoPi; ++i)
            {
                phase += step;
                const auto turnedCosine = cosine * stepCosine - sine * stepSine;
                sine = sine * stepCosine + cosine * stepSine;
                cosine = turnedCosine;
                sines0[i] = (float) sine;
                sines1[i] = (float) (sine * offsetCosine + cosine * offsetSine);
            }
            lfoPhase = phase;
            phasorCosine = cosine;
            phasorSine = sine;
            if (i == numSamples)
                break;
        }
        std::tie (sines0[i], sines1[i]) = nextLfoSines<FastMath>();
        ++i;
    }
}

double PlateReverb::lfoStep() const noexcept
{
    return kTwoPi * kLfoHz / sampleRate;
}

bool PlateReverb::advanceLfoPhase() noexcept
{
    lfoPhase += lfoStep();
    if (lfoPhase < kTwoPi)
        return false;
    lfoPhase -= kTwoPi;
    return true;
}

float PlateReverb::processHalf (TankHalf& half, float input, float modulation, unsigned written) noexcept
{
    const float diffused = half.allpass1.process (input, written);
    const float delayed = half.delay1.process (diffused, written);
    half.dampingState = (delayed - half.dampingState) * dampingCoefficient + half.dampingState;
    const float swept = half.allpass2.processModulated (half.dampingState * decay,
                                                        (float) half.allpass2.length + modulation, written);
    return half.delay2.process (swept, written);
}

// Taps from both halves with alternating signs keep the two outputs decorrelated. Output 0 (left)
// takes its own taps from half 1, output 1 (right) from half 0.
float PlateReverb::wetOutput (size_t output) const noexcept
{
    return wetOutputAt (output, pushes);
}

// As it reads after n pushes (addWetOutputsInLanes takes the same taps, four samples at a time).
float PlateReverb::wetOutputAt (size_t output, unsigned n) const noexcept
{
    const auto& own = halves[1 - output];
    const auto& other = halves[output];
    const auto& t = tapLengths[output];
    const float fromOwn = own.delay1.line.tapAt (n, t[0]) + own.delay1.line.tapAt (n, t[1]) - own.allpass2.line.tapAt (n, t[2]) + own.delay2.line.tapAt (n, t[3]);
    const float fromOther = other.delay1.line.tapAt (n, t[4]) + other.allpass2.line.tapAt (n, t[5]) + other.delay2.line.tapAt (n, t[6]);
    return kOutputGain * (fromOwn - fromOther);
}

//==============================================================================
float PlateReverb::AllpassLine::process (float x, unsigned written) noexcept
{
    const float delayed = line.tapAt (written, length);
    const float v = x - coefficient * delayed;
    line.writeAt (written, v);
    return v * coefficient + delayed;
}

float PlateReverb::AllpassLine::processModulated (float x, float delay, unsigned written) noexcept
{
    const float delayed = line.readFractionalAt (written, delay);
    const float v = x - coefficient * delayed;
    line.writeAt (written, v);
    return v * coefficient + delayed;
}

float PlateReverb::FixedDelay::process (float x, unsigned written) noexcept
{
    line.writeAt (written, x);
    return line.tapAt (written + 1, length);
}

template void PlateReverb::process<ExactMath> (float&, float&) noexcept;
template void PlateReverb::process<FastMath> (float&, float&) noexcept;
template void PlateReverb::process<ExactMath> (float*, float*, int) noexcept;
template void PlateReverb::process<FastMath> (float*, float*, int) noexcept;

} // namespace kestrix::dsp
