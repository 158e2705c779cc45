#include "dsp/StereoDelay.h"

#include "dsp/FastMathPairLanes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kestrix::dsp
{
namespace
{
constexpr double kFallbackSampleRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;
constexpr double kMinimumSeconds = 0.001;
constexpr double kMaximumSeconds = 1.5;
constexpr double kGlideSeconds = 0.03;
constexpr double kHighPassHz = 120.0;

// The feedback's clipper on both channels. The fast path takes both in one lane group: the
// scalar tanh's bits with one division and no branch that the signal's level could mispredict.
template <typename Math>
std::pair<float, float> clipBoth (float left, float right) noexcept
{
    return { Math::tanh (left), Math::tanh (right) };
}

template <>
std::pair<float, float> clipBoth<FastMath> (float left, float right) noexcept
{
    const auto clipped = fastmath::tanhLanes (fastmath::pairLanes (left, right));
    return { clipped[0], clipped[1] };
}

template <typename Math>
fastmath::FloatLanes clipLanes (fastmath::FloatLanes x) noexcept
{
    return fastmath::FloatLanes { Math::tanh (x[0]), Math::tanh (x[1]), 0.0f, 0.0f };
}

template <>
fastmath::FloatLanes clipLanes<FastMath> (fastmath::FloatLanes x) noexcept
{
    return fastmath::tanhLanes (x);
}

// readFractionalFrom's index and fraction for a delay that holds: write position - delay is taken
// exactly in double, so its fraction is that of -delay at every write position and its whole part
// the write position plus floor (-delay).
struct HeldRead
{
    explicit HeldRead (double delay) noexcept
        : offset (PowerOfTwoDelayLine::wholePartBelow (-delay))
        , fraction ((float) (-delay - offset))
    {
    }

    int offset;
    float fraction;
};
} // namespace

void StereoDelay::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : kFallbackSampleRate;
    const int minimumLength = (int) std::ceil (kMaximumSeconds * sampleRate) + 4;
    leftLine.allocate (minimumLength);
    rightLine.allocate (minimumLength);
    updateCoefficients();
    leftFilter = {};
    rightFilter = {};
    pushes = 0;
    updateTargets();
    remainingLeft = remainingRight = 0.0;
}

void StereoDelay::reset() noexcept
{
    leftLine.clear();
    rightLine.clear();
    pushes = 0;
    leftFilter = {};
    rightFilter = {};
    remainingLeft = remainingRight = 0.0;
}

void StereoDelay::setDelayTime (double seconds) noexcept
{
    requestedSeconds = seconds;
    updateTargets();
}

void StereoDelay::setTone (float hz) noexcept
{
    if (hz == tone)
        return;
    tone = hz;
    updateCoefficients();
}

void StereoDelay::updateCoefficients() noexcept
{
    glideKeep = std::exp (-1.0 / (kGlideSeconds * sampleRate));
    highPassCoefficient = (float) std::exp (-2.0 * kPi * kHighPassHz / sampleRate);
    toneCoefficient = (float) (1.0 - std::exp (-2.0 * kPi * tone / sampleRate));
}

void StereoDelay::updateTargets() noexcept
{
    // Two samples inside the line, so both samples of the interpolated read are still held.
    const double longest = std::max (kMinimumSeconds, std::min ((leftLine.size() - 2) / sampleRate, kMaximumSeconds));
    const double seconds = std::clamp (requestedSeconds, kMinimumSeconds, longest);
    const auto target = (float) (sampleRate * seconds);
    // The current time stays where it is; the glide starts from there.
    remainingLeft += target - targetDelayLeft;
    remainingRight += target - targetDelayRight;
    targetDelayLeft = targetDelayRight = target;
}

template <typename Math>
void StereoDelay::process (float& left, float& right) noexcept
{
    if (isActive())
        processActive<Math> (left, right);
}

template <typename Math>
void StereoDelay::process (float* left, float* right, int numSamples) noexcept
{
    if (!isActive())
        return;
    for (int i = 0; i < numSamples; ++i)
    {
        if (remainingLeft == 0.0 && remainingRight == 0.0)
        {
            processHeld<Math> (left + i, right + i, numSamples - i);
            return;
        }
        processActive<Math> (left[i], right[i]);
    }
}

// processActive's steps while both times sit on their targets: each read's index follows the
// write count and its fraction holds, and both channels run side by side in lanes, each lane
// with its channel's own steps.
template <typename Math>
void StereoDelay::processHeld (float* left, float* right, int numSamples) noexcept
{
    using fastmath::FloatLanes;
    const HeldRead readLeft ((double) targetDelayLeft), readRight ((double) targetDelayRight);
    const FloatLanes fraction { readLeft.fraction, readRight.fraction, 0.0f, 0.0f };
    const auto mask = (unsigned) leftLine.mask;
    float* const leftBuffer = leftLine.buffer.data();
    float* const rightBuffer = rightLine.buffer.data();
    FloatLanes lowpass { leftFilter.lowpassState, rightFilter.lowpassState, 0.0f, 0.0f };
    FloatLanes highPassInput { leftFilter.highPassInput, rightFilter.highPassInput, 0.0f, 0.0f };
    FloatLanes highPassOutput { leftFilter.highPassOutput, rightFilter.highPassOutput, 0.0f, 0.0f };
    // Copied out, as the stores to the lines and the samples could otherwise be taken to change them.
    const float lowpassGain = toneCoefficient, highPass = highPassCoefficient, feedbackGain = feedback, wet = mix;
    const bool crossed = pingPong;
    unsigned written = pushes;
    for (int i = 0; i < numSamples; ++i, ++written)
    {
        const auto leftIndex = (written + (unsigned) readLeft.offset) & mask;
        const auto rightIndex = (written + (unsigned) readRight.offset) & mask;
        const FloatLanes a { leftBuffer[leftIndex], rightBuffer[rightIndex], 0.0f, 0.0f };
        const FloatLanes b { leftBuffer[(leftIndex + 1) & mask], rightBuffer[(rightIndex + 1) & mask], 0.0f, 0.0f };
        const auto read = a + (b - a) * fraction;

        lowpass = (read - lowpass) * lowpassGain + lowpass;
        highPassOutput = (lowpass + highPassOutput - highPassInput) * highPass;
        highPassInput = lowpass;
        const auto back = feedbackGain * clipLanes<Math> (highPassOutput);

        const auto writeIndex = written & mask;
        leftBuffer[writeIndex] = crossed ? back[1] + right[i] : back[0] + left[i];
        rightBuffer[writeIndex] = crossed ? back[0] + left[i] : back[1] + right[i];
        left[i] += (read[0] - left[i]) * wet;
        right[i] += (read[1] - right[i]) * wet;
    }
    pushes = written;
    leftFilter = { lowpass[0], highPassInput[0], highPassOutput[0] };
    rightFilter = { lowpass[1], highPassInput[1], highPassOutput[1] };
}

template <typename Math>
inline void StereoDelay::processActive (float& left, float& right) noexcept
{
    glideTowardsTargets();
    const float readLeft = leftLine.readFractionalAt (pushes, currentDelayLeft());
    const float readRight = rightLine.readFractionalAt (pushes, currentDelayRight());
    const auto [clippedLeft, clippedRight] = clipBoth<Math> (leftFilter.process (readLeft, toneCoefficient, highPassCoefficient),
                                                             rightFilter.process (readRight, toneCoefficient, highPassCoefficient));
    const float backLeft = feedback * clippedLeft;
    const float backRight = feedback * clippedRight;

    if (pingPong)
    {
        leftLine.writeAt (pushes, backRight + right);
        rightLine.writeAt (pushes, backLeft + left);
    }
    else
    {
        leftLine.writeAt (pushes, backLeft + left);
        rightLine.writeAt (pushes, backRight + right);
    }
    ++pushes;

    // The output taps the unfiltered reads: only the repeats after the first are coloured.
    left += (readLeft - left) * mix;
    right += (readRight - right) * mix;
}

// current += (target - current) x (1 - keep), a 30 ms exponential glide. The remaining distance is
// dropped once it is far below any audible or interpolation-visible offset, so the time then
// sits on the target exactly (and the distance never turns denormal).
void StereoDelay::glideTowardsTargets() noexcept
{
    constexpr double negligibleSamples = 1.0e-9;
    if (remainingLeft == 0.0 && remainingRight == 0.0)
        return;
    for (auto* remaining : { &remainingLeft, &remainingRight })
    {
        *remaining *= glideKeep;
        if (std::abs (*remaining) < negligibleSamples)
            *remaining = 0.0;
    }
}

float StereoDelay::FeedbackFilter::process (float x, float toneCoefficient, float highPassCoefficient) noexcept
{
    lowpassState = (x - lowpassState) * toneCoefficient + lowpassState;
    const float h = (lowpassState + highPassOutput - highPassInput) * highPassCoefficient;
    highPassInput = lowpassState;
    highPassOutput = h;
    return h;
}

template void StereoDelay::process<ExactMath> (float&, float&) noexcept;
template void StereoDelay::process<FastMath> (float&, float&) noexcept;
template void StereoDelay::process<ExactMath> (float*, float*, int) noexcept;
template void StereoDelay::process<FastMath> (float*, float*, int) noexcept;

} // namespace kestrix::dsp
