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

// An Amp slot's factor; a negative amount opens the gain as the source falls.
float ampFactorOf (float amount, float value) noexcept
{
    const auto depth = std::abs (amount);
    return (1.0f - depth) + depth * (amount >= 0.0f ? value : 1.0f - value);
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
    collectActiveSlots();
}

void ModulationMatrix::collectActiveSlots() noexcept
{
    sourcesRead = 0;
    destinationsWritten = 0;
    numActiveSlots = 0;
    for (size_t i = 0; i < slots.size(); ++i)
    {
        const auto& slot = slots[i];
        if (isSkipped (slot))
            continue;

        auto& active = activeSlots[static_cast<size_t> (numActiveSlots++)];
        active = {};
        active.slot = i;
        active.amount = slot.amount;
        active.squares = slot.curve == expCurve;
        active.readsSource = slot.source > 0 && slot.source < numModulationSources;
        if (active.readsSource)
        {
            active.source = static_cast<size_t> (slot.source);
            sourcesRead |= 1u << slot.source;
        }

        if (slot.destination > 0 && slot.destination < numModulationDestinations)
        {
            active.destination = static_cast<size_t> (slot.destination);
            active.target = slot.destination == static_cast<int> (ModulationDestination::Amp) ? ActiveSlot::Target::amp
                                                                                              : ActiveSlot::Target::offset;
            active.scale = modulationDestinationScales[active.destination];
            destinationsWritten |= ModulationDestinationSet { 1 } << slot.destination;
        }
    }

    // The Amp factor is kept apart from the offsets.
    numWrittenOffsets = 0;
    for (auto written = destinationsWritten & ~ampBit; written != 0; written &= written - 1)
        writtenOffsets[static_cast<size_t> (numWrittenOffsets++)] = static_cast<size_t> (__builtin_ctzll (written));

    collectTargetSources();
}

// Which sources and slots each written offset and the Amp factor depend on, and the slots on no
// destination of the list.
void ModulationMatrix::collectTargetSources() noexcept
{
    const auto sourceBit = [] (const ActiveSlot& active)
    { return active.readsSource ? 1u << active.source : 0u; };

    ampSources = 0;
    writtenOffsetSources = {};
    writtenOffsetSlots = {};
    ampSlots = unplacedSlots = offsetSlots = 0;
    for (size_t k = 0; k < static_cast<size_t> (numActiveSlots); ++k)
    {
        const auto& active = activeSlots[k];
        const auto slotBit = static_cast<ActiveSlotSet> (1u << k);
        if (active.target == ActiveSlot::Target::amp)
        {
            ampSources |= sourceBit (active);
            ampSlots |= slotBit;
        }
        if (active.target == ActiveSlot::Target::nowhere)
            unplacedSlots |= slotBit;
        if (active.target == ActiveSlot::Target::offset)
            offsetSlots |= slotBit;
        for (size_t w = 0; w < static_cast<size_t> (numWrittenOffsets); ++w)
            if (active.target == ActiveSlot::Target::offset && writtenOffsets[w] == active.destination)
            {
                writtenOffsetSources[w] |= sourceBit (active);
                writtenOffsetSlots[w] |= slotBit;
            }
    }

    offsetsHaveOneSlotEach = __builtin_popcount (offsetSlots) == numWrittenOffsets;
    collectSoleOwnSlots();
}

void ModulationMatrix::collectSoleOwnSlots() noexcept
{
    std::array<int, numModulationSources> readers {};
    for (size_t k = 0; k < static_cast<size_t> (numActiveSlots); ++k)
        if (activeSlots[k].readsSource)
            ++readers[activeSlots[k].source];

    soleOwnSlotReading = {};
    for (size_t w = 0; w < static_cast<size_t> (numWrittenOffsets); ++w)
    {
        const auto slotsOnOffset = writtenOffsetSlots[w];
        if (__builtin_popcount (slotsOnOffset) != 1)
            continue;

        const auto k = static_cast<size_t> (__builtin_ctz (slotsOnOffset));
        const auto& active = activeSlots[k];
        if (active.readsSource && readers[active.source] == 1)
            soleOwnSlotReading[active.source] = static_cast<std::uint8_t> (k + 1);
    }
}

namespace
{
// Takes the active slots of a set in slot order.
template <typename Slots, typename Take>
[[gnu::always_inline]] inline void forEachSlotIn (const Slots& activeSlots, std::uint8_t set, Take&& take) noexcept
{
    for (; set != 0; set &= static_cast<std::uint8_t> (set - 1))
        take (activeSlots[static_cast<size_t> (__builtin_ctz (set))]);
}
} // namespace

// Keeps the values of the sources the slots read, but for the held ones; returns those that
// moved, bit for bit (bit 1 << source each).
inline std::uint32_t ModulationMatrix::takeReadSources (const ModulationSourceValues& sources, std::uint32_t heldSources) noexcept
{
    std::uint32_t moved = 0;
    for (auto read = sourcesRead & ~heldSources; read != 0; read &= read - 1)
    {
        const auto index = static_cast<size_t> (__builtin_ctz (read));
        if (!sameBits (sources.values[index], lastSources.values[index]))
            moved |= 1u << index;
        lastSources.values[index] = sources.values[index];
    }
    return moved;
}

const ModulationOffsets& ModulationMatrix::evaluate (const ModulationSourceValues& sources, std::uint32_t heldSources) noexcept
{
    if (slotsChanged)
        return evaluateFromZero (sources);

    // With the same slots and the same values of the sources they read, the result is the last
    // one: most patches leave the matrix empty or read sources that stand still.
    const auto moved = takeReadSources (sources, heldSources);
    if (moved == 0)
    {
        changedDestinations = 0;
        return offsets;
    }

    changedDestinations = evaluateMovedTargets (sources, moved);
    return offsets;
}

// With the same slots only the offsets and the Amp factor that read a moved source can change:
// each starts again from nothing and takes its slots in slot order, the sums and products
// evaluateFromZero makes. Returns the destinations whose offset moved, bit for bit. Inlined into
// evaluate, its one caller, which runs it on every sample while a source the slots read moves.
[[gnu::always_inline]] inline ModulationDestinationSet ModulationMatrix::evaluateMovedTargets (const ModulationSourceValues& sources, std::uint32_t movedSources) noexcept
{
    // One moved source, read by one slot alone that adds to an offset of its own (an LFO on one
    // destination, say): that slot's term is all that can change.
    if ((movedSources & (movedSources - 1)) == 0)
        if (const auto sole = soleOwnSlotReading[static_cast<size_t> (__builtin_ctz (movedSources))]; sole != 0)
            return evaluateOwnOffset (activeSlots[sole - 1u], sources);

    auto changed = offsetsHaveOneSlotEach ? evaluateMovedOwnOffsets (sources, movedSources)
                                          : evaluateMovedSharedOffsets (sources, movedSources);

    if ((ampSources & movedSources) != 0)
    {
        auto factor = 1.0f;
        forEachSlotIn (activeSlots, ampSlots, [&] (const ActiveSlot& slot)
                       { factor *= ampFactorOf (slot.amount, shownValue (slot, sources)); });
        if (!sameBits (factor, offsets.ampFactor))
            changed |= ampBit;
        offsets.ampFactor = factor;
    }

    forEachSlotIn (activeSlots, unplacedSlots, [&] (const ActiveSlot& slot)
                   {
                       if (slot.readsSource && ((movedSources >> slot.source) & 1u) != 0)
                           (void) shownValue (slot, sources); });
    return changed;
}

[[gnu::always_inline]] inline ModulationDestinationSet ModulationMatrix::evaluateMovedSharedOffsets (const ModulationSourceValues& sources, std::uint32_t movedSources) noexcept
{
    ModulationDestinationSet changed = 0;
    for (size_t k = 0; k < static_cast<size_t> (numWrittenOffsets); ++k)
    {
        if ((writtenOffsetSources[k] & movedSources) == 0)
            continue;

        auto offset = 0.0f;
        forEachSlotIn (activeSlots, writtenOffsetSlots[k], [&] (const ActiveSlot& slot)
                       { offset += slot.amount * shownValue (slot, sources) * slot.scale; });

        const auto index = writtenOffsets[k];
        if (!sameBits (offset, offsets.offsets[index]))
            changed |= ModulationDestinationSet { 1 } << index;
        offsets.offsets[index] = offset;
    }
    return changed;
}

// Each offset is its one slot's term added to nothing: the slots that read a moved source are
// taken one by one, without looking their offsets up.
[[gnu::always_inline]] inline ModulationDestinationSet ModulationMatrix::evaluateMovedOwnOffsets (const ModulationSourceValues& sources, std::uint32_t movedSources) noexcept
{
    ModulationDestinationSet changed = 0;
    forEachSlotIn (activeSlots, offsetSlots, [&] (const ActiveSlot& slot)
                   {
                       if (slot.readsSource && ((movedSources >> slot.source) & 1u) != 0)
                           changed |= evaluateOwnOffset (slot, sources); });
    return changed;
}

// A slot's term added to nothing, as its offset's whole sum; returns the offset's bit if it moved.
[[gnu::always_inline]] inline ModulationDestinationSet ModulationMatrix::evaluateOwnOffset (const ActiveSlot& slot, const ModulationSourceValues& sources) noexcept
{
    const auto offset = 0.0f + slot.amount * shownValue (slot, sources) * slot.scale;
    const auto moved = !sameBits (offset, offsets.offsets[slot.destination]);
    offsets.offsets[slot.destination] = offset;
    return moved ? ModulationDestinationSet { 1 } << slot.destination : 0;
}

const ModulationOffsets& ModulationMatrix::evaluateFromZero (const ModulationSourceValues& sources) noexcept
{
    lastSources = sources;
    offsets.offsets.fill (0.0f);
    offsets.ampFactor = 1.0f;

    // A skipped slot applies nothing: its live amount stays 0 until the slots change.
    for (auto& amount : liveAmounts)
        amount.store (0.0f, std::memory_order_relaxed);

    for (size_t k = 0; k < static_cast<size_t> (numActiveSlots); ++k)
        applyAndShow (activeSlots[k], sources);
    changedDestinations = everyDestination;
    slotsChanged = false;
    return offsets;
}

void ModulationMatrix::applyAndShow (const ActiveSlot& slot, const ModulationSourceValues& sources) noexcept
{
    liveAmounts[slot.slot].store (applySlot (slot, sources), std::memory_order_relaxed);
}

float ModulationMatrix::curvedValue (const ActiveSlot& slot, const ModulationSourceValues& sources) noexcept
{
    auto value = slot.readsSource ? sources.values[slot.source] : 0.0f;
    if (slot.squares)
        value *= std::abs (value);
    return value;
}

float ModulationMatrix::shownValue (const ActiveSlot& slot, const ModulationSourceValues& sources) noexcept
{
    const auto value = curvedValue (slot, sources);
    liveAmounts[slot.slot].store (slot.amount * value, std::memory_order_relaxed);
    return value;
}

float ModulationMatrix::applySlot (const ActiveSlot& slot, const ModulationSourceValues& sources) noexcept
{
    const auto value = curvedValue (slot, sources);
    const auto amount = slot.amount;

    if (slot.target == ActiveSlot::Target::amp)
    {
        offsets.ampFactor *= ampFactorOf (amount, value);
    }
    else if (slot.target == ActiveSlot::Target::offset)
    {
        offsets.offsets[slot.destination] += amount * value * slot.scale;
    }

    return amount * value;
}

float ModulationMatrix::getLiveAmount (int slotIndex) const noexcept
{
    return liveAmounts[static_cast<size_t> (slotIndex)].load (std::memory_order_relaxed);
}

} // namespace kestrix::dsp
