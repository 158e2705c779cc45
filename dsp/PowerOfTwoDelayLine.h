#pragma once

#include "dsp/FastMath.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrix::dsp
{

// A circular float buffer whose length is a power of two, so that every index wraps with a mask.
// Memory is taken in allocate() only; the other calls never allocate.
struct PowerOfTwoDelayLine
{
    // Smallest power of two at least minimumLength (and at least 2), zero-filled, write index 0.
    void allocate (int minimumLength)
    {
        int length = 2;
        while (length < minimumLength)
            length *= 2;
        buffer.assign ((size_t) length, 0.0f);
        mask = length - 1;
        writeIndex = 0;
    }

    void clear() noexcept
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        writeIndex = 0;
    }

    [[nodiscard]] bool isEmpty() const noexcept { return buffer.empty(); }
    [[nodiscard]] int size() const noexcept { return (int) buffer.size(); }

    void push (float x) noexcept
    {
        buffer[(size_t) writeIndex] = x;
        writeIndex = (writeIndex + 1) & mask;
    }

    // push() of each sample in turn, copied in at most two runs (before and after the wrap).
    void pushAll (const float* samples, int numSamples) noexcept
    {
        while (numSamples > 0)
        {
            const auto count = std::min (numSamples, size() - writeIndex);
            std::copy (samples, samples + count, buffer.begin() + writeIndex);
            writeIndex = (writeIndex + count) & mask;
            samples += count;
            numSamples -= count;
        }
    }

    // The sample at (write index - delay): before this sample's push, delay 1 is the newest sample.
    [[nodiscard]] float tap (int delay) const noexcept { return buffer[(size_t) ((writeIndex - delay) & mask)]; }

    // Linear interpolation between the two samples around (write index - delay); an empty line reads 0.
    [[nodiscard]] float readFractional (double delay) const noexcept { return readFractionalFrom (writeIndex, delay); }

    // Lines that are all pushed once a sample can share one running count of pushes in place of
    // their own write indices: after n pushes the write index is n masked. The line's own write
    // index then stays where it is.
    void writeAt (unsigned pushes, float x) noexcept { buffer[(size_t) (pushes & (unsigned) mask)] = x; }
    [[nodiscard]] float tapAt (unsigned pushes, int delay) const noexcept
    {
        return buffer[(size_t) ((pushes - (unsigned) delay) & (unsigned) mask)];
    }
    [[nodiscard]] float readFractionalAt (unsigned pushes, double delay) const noexcept
    {
        return readFractionalFrom ((int) (pushes & (unsigned) mask), delay);
    }

    [[nodiscard]] float readFractionalFrom (int writePosition, double delay) const noexcept
    {
        if (buffer.empty())
            return 0.0f;

        const double position = writePosition - delay;
        const auto whole = wholePartBelow (position);
        const auto index = whole & mask;
        const auto fraction = (float) (position - whole);
        const float a = buffer[(size_t) index];
        const float b = buffer[(size_t) ((index + 1) & mask)];
        return a + (b - a) * fraction;
    }

    // std::floor for |x| < 2^31, as an int: the truncation, one lower for a negative fraction.
    // Without SSE4.1's rounding instruction, std::floor takes a longer sequence.
    [[nodiscard]] static int wholePartBelow (double x) noexcept
    {
        const auto truncated = (int) x;
        return (double) truncated > x ? truncated - 1 : truncated;
    }

    std::vector<float> buffer;
    int mask = 0;
    int writeIndex = 0;
};

using DoubleLanes = double __attribute__ ((vector_size (16)));

// Two non-empty lines' readFractionalFrom at once, at positions (write position - delay) of the
// first and the second: the double steps run in SSE2 lanes and give, lane for lane, its bits. The
// lines' samples and masks are taken when the reader is made, so that a loop of reads keeps them
// in registers: from the lines, they would be loaded again after every store the loop makes.
class FractionalPairReader
{
public:
    FractionalPairReader (const PowerOfTwoDelayLine& first, const PowerOfTwoDelayLine& second) noexcept
        : firstSamples (first.buffer.data())
        , secondSamples (second.buffer.data())
        , masks { (unsigned) first.mask, (unsigned) second.mask, 0, 0 }
    {
    }

    [[nodiscard]] fastmath::FloatLanes operator() (DoubleLanes positions) const noexcept
    {
        using WideIntLanes = long long __attribute__ ((vector_size (16)));
        using IntLanes = int __attribute__ ((vector_size (16)));
        const auto truncated = (DoubleLanes) _mm_cvtepi32_pd (_mm_cvttpd_epi32 ((__m128d) positions));
        const DoubleLanes one { 1.0, 1.0 };
        const auto whole = truncated - (DoubleLanes) ((WideIntLanes) (truncated > positions) & (WideIntLanes) one);
        const auto fraction = (fastmath::FloatLanes) _mm_cvtpd_ps ((__m128d) (positions - whole));
        const auto wholeInts = (IntLanes) _mm_cvttpd_epi32 ((__m128d) whole);

        // Both indices and the ones after them masked in integer lanes; each pair of samples loaded
        // straight into the two low lanes (the scalar loads clear the others).
        const auto indices = (IndexLanes) wholeInts & masks;
        const auto nextIndices = (indices + 1u) & masks;
        const auto loadPair = [] (const float* firstSample, const float* secondSample)
        { return (fastmath::FloatLanes) _mm_unpacklo_ps (_mm_load_ss (firstSample), _mm_load_ss (secondSample)); };
        const auto a = loadPair (firstSamples + indices[0], secondSamples + indices[1]);
        const auto b = loadPair (firstSamples + nextIndices[0], secondSamples + nextIndices[1]);
        return a + (b - a) * fraction;
    }

private:
    using IndexLanes = unsigned __attribute__ ((vector_size (16)));

    const float* firstSamples;
    const float* secondSamples;
    IndexLanes masks;
};

[[nodiscard]] inline fastmath::FloatLanes readFractionalPair (const PowerOfTwoDelayLine& first, const PowerOfTwoDelayLine& second,
                                                              DoubleLanes positions) noexcept
{
    return FractionalPairReader (first, second) (positions);
}

} // namespace kestrix::dsp
