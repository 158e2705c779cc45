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
    // With a spare sample past the end, copyFirstPastTheEnd can make each sample's neighbour
    // the one after it in memory (see NeighbourPairReader).
    void allocate (int minimumLength, bool withSpareSample = false)
    {
        int length = 2;
        while (length < minimumLength)
            length *= 2;
        buffer.assign ((size_t) length + (withSpareSample ? 1 : 0), 0.0f);
        mask = length - 1;
        writeIndex = 0;
    }

    // The first sample copied to the spare sample past the end; valid until index 0 is written.
    void copyFirstPastTheEnd() noexcept { buffer[(size_t) mask + 1] = buffer[0]; }

    void clear() noexcept
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        writeIndex = 0;
    }

    [[nodiscard]] bool isEmpty() const noexcept { return buffer.empty(); }
    [[nodiscard]] int size() const noexcept { return isEmpty() ? 0 : mask + 1; }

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

// The whole parts below two positions, masked by each line's mask, and what lies above them as
// floats: readFractionalFrom's double steps in SSE2 lanes, lane for lane its bits.
struct PairPositions
{
    using IndexLanes = unsigned __attribute__ ((vector_size (16)));

    PairPositions (DoubleLanes positions, IndexLanes masks) noexcept
    {
        using WideIntLanes = long long __attribute__ ((vector_size (16)));
        using IntLanes = int __attribute__ ((vector_size (16)));
        const auto truncated = (DoubleLanes) _mm_cvtepi32_pd (_mm_cvttpd_epi32 ((__m128d) positions));
        const DoubleLanes one { 1.0, 1.0 };
        const auto whole = truncated - (DoubleLanes) ((WideIntLanes) (truncated > positions) & (WideIntLanes) one);
        fraction = (fastmath::FloatLanes) _mm_cvtpd_ps ((__m128d) (positions - whole));
        indices = (IndexLanes) (IntLanes) _mm_cvttpd_epi32 ((__m128d) whole) & masks;
    }

    IndexLanes indices;
    fastmath::FloatLanes fraction;
};

// The two lines a pair reader reads, their samples and masks taken when the reader is made, so
// that a loop of reads keeps them in registers: from the lines, they would be loaded again after
// every store the loop makes.
class PairReaderLines
{
public:
    PairReaderLines (const PowerOfTwoDelayLine& first, const PowerOfTwoDelayLine& second) noexcept
        : firstSamples (first.buffer.data())
        , secondSamples (second.buffer.data())
        , masks { (unsigned) first.mask, (unsigned) second.mask, 0, 0 }
    {
    }

protected:
    const float* firstSamples;
    const float* secondSamples;
    PairPositions::IndexLanes masks;
};

// Two non-empty lines' readFractionalFrom at once, at positions (write position - delay) of the
// first and the second: lane for lane its bits.
class FractionalPairReader : public PairReaderLines
{
public:
    using PairReaderLines::PairReaderLines;

    [[nodiscard]] fastmath::FloatLanes operator() (DoubleLanes positions) const noexcept
    {
        // Both indices and the ones after them masked in integer lanes; each pair of samples loaded
        // straight into the two low lanes (the scalar loads clear the others).
        const PairPositions at (positions, masks);
        const auto nextIndices = (at.indices + 1u) & masks;
        const auto loadPair = [] (const float* firstSample, const float* secondSample)
        { return (fastmath::FloatLanes) _mm_unpacklo_ps (_mm_load_ss (firstSample), _mm_load_ss (secondSample)); };
        const auto a = loadPair (firstSamples + at.indices[0], secondSamples + at.indices[1]);
        const auto b = loadPair (firstSamples + nextIndices[0], secondSamples + nextIndices[1]);
        return a + (b - a) * at.fraction;
    }
};

// FractionalPairReader's reads from lines with a spare sample whose first sample has been copied
// past the end: each sample and its neighbour then come in one load. The two upper lanes hold
// no meaning.
class NeighbourPairReader : public PairReaderLines
{
public:
    using PairReaderLines::PairReaderLines;

    [[nodiscard]] fastmath::FloatLanes operator() (DoubleLanes positions) const noexcept
    {
        const PairPositions at (positions, masks);
        const auto loadNeighbours = [] (const float* sample)
        { return _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (sample)); };
        // First a, second a, first b, second b.
        const auto a = (fastmath::FloatLanes) _mm_unpacklo_ps (loadNeighbours (firstSamples + at.indices[0]),
                                                               loadNeighbours (secondSamples + at.indices[1]));
        const auto b = (fastmath::FloatLanes) _mm_movehl_ps ((__m128) a, (__m128) a);
        return a + (b - a) * at.fraction;
    }
};

[[nodiscard]] inline fastmath::FloatLanes readFractionalPair (const PowerOfTwoDelayLine& first, const PowerOfTwoDelayLine& second,
                                                              DoubleLanes positions) noexcept
{
    return FractionalPairReader (first, second) (positions);
}

} // namespace kestrix::dsp
