#include "ModulationMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kestrix::dsp
{

namespace
{
// Level offsets at or below this act as silence.
constexpr float silenceDecibels = -90.0f;

constexpr int expCurve = 1;

constexpr auto everyDestination = ~ModulationDestinationSet { 0 };
constexpr auto ampBit = destinationSet ({ ModulationDestination::Amp });

bool sameBits (float a, float b) noexcept
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

int truncatedChoice (const std::atomic<float>* rawValue) noexcept
{
    return static_cast<int> (readRawValue (rawValue, 0.0f));
}
} // namespace

float ModulationSourceValues::read (int sourceIndex) const noexcept
{
    if (sourceIndex < 1 || sourceIndex >= numModulationSources)
        return 0.0f;

    return values[static_cast<size_t> (sourceIndex)];
}

float clampToDestinationRange (ModulationDestination destination, float value) noexcept
{
    const auto& range = modulationDestinationRanges[static_cast<size_t> (destination)];
    return juce::jlimit (range.minimum, range.maximum, value);
}

float ModulationOffsets::applyTo (ModulationDestination destination, float smoothedValue) const noexcept
{
    return clampToDestinationRange (destination, smoothedValue + (*this)[destination]);
}

float ModulationOffsets::decibelGain (ModulationDestination destination) const noexcept
{
    const auto offset = (*this)[destination];
    if (offset == 0.0f)
        return 1.0f;

    return offset > silenceDecibels ? std::pow (10.0f, offset / 20.0f) : 0.0f;
}

float ModulationOffsets::semitoneRatio (ModulationDestination destination) const noexcept
{
    const auto offset = (*this)[destination];
    return offset == 0.0f ? 1.0f : std::exp2 (offset / 12.0f);
}

void ModulationMatrix::bind (const RawParameterLookup& lookup)
{
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const auto number = juce::String (static_cast<int> (i) + 1);
        parameters[i] = { lookup ("mod" + number + "Source"),
                          lookup ("mod" + number + "Dest"),
                          lookup ("mod" + number + "Amount"),
                          lookup ("matrix" + number + "Curve") };
    }
}

void ModulationMatrix::snapshot() noexcept
{
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const auto& bound = parameters[i];
        setSlot (static_cast<int> (i),
                 { truncatedChoice (bound.source),
                   truncatedChoice (bound.destination),
                   readRawValue (bound.amount, 0.0f),
                   truncatedChoice (bound.curve) });
    }
}

void ModulationMatrix::setSlot (int slotIndex, const MatrixSlot& slot) noexcept
{
    auto& stored = slots[static_cast<size_t> (slotIndex)];
    const auto clamped = MatrixSlot { slot.source, slot.destination, juce::jlimit (-1.0f, 1.0f, slot.amount), slot.curve };
    if (stored.source == clamped.source && stored.destination == clamped.destination && sameBits (stored.amount, clamped.amount) && stored.curve == clamped.curve)
        return;

    stored = clamped;
    slotsChanged = true;

    anySlotActive = false;
    sourcesRead = 0;
    destinationsWritten = 0;
    numActiveSlots = 0;
    for (size_t i = 0; i < slots.size(); ++i)
    {
        const auto& active = slots[i];
        if (isSkipped (active))
            continue;

        anySlotActive = true;
        activeSlots[static_cast<size_t> (numActiveSlots++)] = i;
        if (active.source > 0 && active.source < numModulationSources)
            sourcesRead |= 1u << active.source;
        if (active.destination > 0 && active.destination < numModulationDestinations)
            destinationsWritten |= ModulationDestinationSet { 1 } << active.destination;
    }
}

const ModulationOffsets& ModulationMatrix::evaluate (const ModulationSourceValues& sources) noexcept
{
    // With the same slots and the same values of the sources they read, the result is the last
    // one: most patches leave the matrix empty or read sources that stand still.
    if (!slotsChanged && readSourcesEqual (sources))
    {
        changedDestinations = 0;
        return offsets;
    }

    if (slotsChanged)
    {
        lastSources = sources;
        offsets.offsets.fill (0.0f);
        offsets.ampFactor = 1.0f;

        // A skipped slot applies nothing: its live amount stays 0 until the slots change.
        for (auto& amount : liveAmounts)
            amount.store (0.0f, std::memory_order_relaxed);

        applyActiveSlots (sources);
        changedDestinations = everyDestination;
        slotsChanged = false;
        return offsets;
    }

    // With the same slots only the destinations they write and the Amp factor can change.
    for (auto read = sourcesRead; read != 0; read &= read - 1)
    {
        const auto index = static_cast<size_t> (__builtin_ctz (read));
        lastSources.values[index] = sources.values[index];
    }

    std::array<float, numMatrixSlots> before {};
    size_t k = 0;
    for (auto written = destinationsWritten; written != 0; written &= written - 1)
    {
        auto& offset = offsets.offsets[static_cast<size_t> (__builtin_ctzll (written))];
        before[k++] = offset;
        offset = 0.0f;
    }
    const auto ampFactorBefore = offsets.ampFactor;
    offsets.ampFactor = 1.0f;

    applyActiveSlots (sources);

    changedDestinations = sameBits (ampFactorBefore, offsets.ampFactor) ? 0 : ampBit;
    k = 0;
    for (auto written = destinationsWritten; written != 0; written &= written - 1)
    {
        const auto index = static_cast<size_t> (__builtin_ctzll (written));
        if (!sameBits (before[k++], offsets.offsets[index]))
            changedDestinations |= ModulationDestinationSet { 1 } << index;
    }
    return offsets;
}

// In slot order, as the sums always were.
void ModulationMatrix::applyActiveSlots (const ModulationSourceValues& sources) noexcept
{
    for (int k = 0; k < numActiveSlots; ++k)
    {
        const auto i = activeSlots[static_cast<size_t> (k)];
        liveAmounts[i].store (applySlot (slots[i], sources), std::memory_order_relaxed);
    }
}

bool ModulationMatrix::readSourcesEqual (const ModulationSourceValues& sources) const noexcept
{
    for (auto read = sourcesRead; read != 0; read &= read - 1)
    {
        const auto index = static_cast<size_t> (__builtin_ctz (read));
        if (!sameBits (sources.values[index], lastSources.values[index]))
            return false;
    }
    return true;
}

float ModulationMatrix::applySlot (const MatrixSlot& slot, const ModulationSourceValues& sources) noexcept
{
    if (isSkipped (slot))
        return 0.0f;

    auto value = sources.read (slot.source);
    if (slot.curve == expCurve)
        value *= std::abs (value);

    const auto amount = slot.amount;

    if (slot.destination == static_cast<int> (ModulationDestination::Amp))
    {
        // A negative amount opens the gain as the source falls.
        const auto depth = std::abs (amount);
        offsets.ampFactor *= (1.0f - depth) + depth * (amount >= 0.0f ? value : 1.0f - value);
    }
    else if (slot.destination > 0 && slot.destination < numModulationDestinations)
    {
        const auto index = static_cast<size_t> (slot.destination);
        offsets.offsets[index] += amount * value * modulationDestinationScales[index];
    }

    return amount * value;
}

float ModulationMatrix::getLiveAmount (int slotIndex) const noexcept
{
    return liveAmounts[static_cast<size_t> (slotIndex)].load (std::memory_order_relaxed);
}

} // namespace kestrix::dsp
