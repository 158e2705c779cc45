#include "ModulationMatrix.h"

#include <algorithm>
#include <cmath>

namespace kestrix::dsp
{

namespace
{
// Level offsets at or below this act as silence.
constexpr float silenceDecibels = -90.0f;

constexpr int expCurve = 1;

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
    stored = slot;
    stored.amount = juce::jlimit (-1.0f, 1.0f, slot.amount);

    anySlotActive = std::any_of (slots.begin(), slots.end(), [] (const MatrixSlot& s)
                                 { return !isSkipped (s); });
}

const ModulationOffsets& ModulationMatrix::evaluate (const ModulationSourceValues& sources) noexcept
{
    // With every slot skipped the result is all zeros and a factor of 1, as the last one was
    // once it has been written: most patches leave the matrix empty.
    if (!anySlotActive && resultIsEmpty)
        return offsets;

    offsets.offsets.fill (0.0f);
    offsets.ampFactor = 1.0f;

    for (size_t i = 0; i < slots.size(); ++i)
        liveAmounts[i].store (applySlot (slots[i], sources), std::memory_order_relaxed);

    resultIsEmpty = !anySlotActive;
    return offsets;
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
