#include "Lfo.h"

#include "LfoShapes.h"
#include "LfoSyncDivisions.h"

namespace kestrix::dsp
{

namespace
{
// Degrees to cycles in two single-precision steps: degrees to radians, radians to cycles.
constexpr float radiansPerDegree = 0.017453292f;
constexpr float cyclesPerRadian = 0.15915494f;

// Limits of a division's length in beats.
constexpr float shortestBeats = 0.03125f;
constexpr float longestBeats = 16.0f;
} // namespace

void Lfo::prepare (double hostSampleRate) noexcept
{
    inverseSampleRate = hostSampleRate > 0.0 ? 1.0 / hostSampleRate : 0.0;
    phase = 0.0f;
    heldValue = 0.0f;
    random.setSeed (sampleAndHoldSeed);
    refreshIncrement();
}

void Lfo::setRateRange (const juce::NormalisableRange<float>& rateKnobRange)
{
    rateRange = rateKnobRange;
}

void Lfo::update (float modulatedRateHz, float unmodulatedRateHz, float phaseDegrees, int shapeIndex, bool synced) noexcept
{
    freeRate = juce::jlimit (minimumRateHz, maximumRateHz, modulatedRateHz);

    const auto knobPosition = juce::jlimit (0.0f, 1.0f, rateRange.convertTo0to1 (unmodulatedRateHz));
    beats = juce::jlimit (shortestBeats, longestBeats, lfoSyncDivisions[static_cast<size_t> (lfoSyncDivisionIndex (knobPosition))].beats);

    const auto newShape = static_cast<Shape> (juce::jlimit (0, 3, shapeIndex));
    if (newShape == Shape::sampleAndHold && shape != Shape::sampleAndHold)
        heldValue = drawHeldValue();
    shape = newShape;

    sync = synced;
    refreshIncrement();
    phaseOffset = phaseDegrees * radiansPerDegree * cyclesPerRadian;
}

void Lfo::setTempo (float beatsPerMinute) noexcept
{
    tempo = beatsPerMinute > 0.0f ? beatsPerMinute : defaultTempo;

    if (sync)
        increment = syncedIncrement();
}

void Lfo::reset() noexcept
{
    phase = 0.0f;
    heldValue = shape == Shape::sampleAndHold ? drawHeldValue() : 0.0f;
}

// ExactMath's sine of cycles is lfoSine's, bit for bit: the same float 2 pi, the same std::sin.
static_assert (ExactMath::twoPi == 6.2831855f);

template <typename Math>
float Lfo::valueAtPhase() const noexcept
{
    const auto x = wrappedToCycle (phase + phaseOffset);
    return shape == Shape::sine ? Math::sinOfCycles (x) : shapeValue (x);
}

template float Lfo::valueAtPhase<ExactMath>() const noexcept;
template float Lfo::valueAtPhase<FastMath>() const noexcept;

// x - floor(x), without the call to floor (SSE2 has no rounding instruction) where floor(x) is
// known: 0 inside (0, 1) and 1 inside [1, 2), where the phase and its offset of under a cycle
// put x. Zeros of either sign take the general path, which returns +0.
float Lfo::wrappedToCycle (float x) noexcept
{
    if (x > 0.0f && x < 1.0f)
        return x;
    if (x >= 1.0f && x < 2.0f)
        return x - 1.0f;
    return x - std::floor (x);
}

void Lfo::wrapPhase() noexcept
{
    phase -= std::floor (phase);
    if (shape == Shape::sampleAndHold)
        heldValue = drawHeldValue();
}

float Lfo::shapeValue (float x) const noexcept
{
    return shape == Shape::sampleAndHold ? heldValue : lfoPeriodicValue (static_cast<int> (shape), x);
}

float Lfo::drawHeldValue() noexcept
{
    return 2.0f * random.nextFloat() - 1.0f;
}

float Lfo::syncedIncrement() const noexcept
{
    const auto cyclesPerSecond = beats > 0.0f ? tempo / 60.0f / beats : 0.0f;
    return static_cast<float> (cyclesPerSecond * inverseSampleRate);
}

void Lfo::refreshIncrement() noexcept
{
    increment = sync ? syncedIncrement() : static_cast<float> (freeRate * inverseSampleRate);
}

} // namespace kestrix::dsp
