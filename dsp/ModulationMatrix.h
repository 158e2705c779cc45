#pragma once

#include "ModulationTypes.h"
#include "RawParameterLookup.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <limits>

namespace kestrix::dsp
{

// A set of modulation destinations, one bit each.
using ModulationDestinationSet = std::uint64_t;
static_assert (numModulationDestinations <= 64);

[[nodiscard]] constexpr ModulationDestinationSet destinationSet (std::initializer_list<ModulationDestination> destinations) noexcept
{
    ModulationDestinationSet set = 0;
    for (const auto destination : destinations)
        set |= ModulationDestinationSet { 1 } << static_cast<int> (destination);
    return set;
}

// One matrix slot as taken at the start of a render chunk.
struct MatrixSlot
{
    int source = 0;      // ModulationSource index
    int destination = 0; // ModulationDestination index
    float amount = 0.0f; // -1..1
    int curve = 0;       // 0 "lin", 1 "exp"
};

// This sample's value of every source, indexed by ModulationSource (Off stays 0).
struct ModulationSourceValues
{
    std::array<float, numModulationSources> values {};

    float& operator[] (ModulationSource source) noexcept { return values[static_cast<size_t> (source)]; }

    // A source index outside 1..12 reads 0.
    [[nodiscard]] float read (int sourceIndex) const noexcept;
};

// How far a full-scale slot (amount 1, source 1) moves each destination, in the destination's
// unit: semitones for cutoff, pitch, filter env and eq notch, dB for drive, levels, output and
// noise, cents for detune, Hz for detune hz, reese beat and the rates, degrees for osc2 phase.
// Amp multiplies instead and has no scale.
inline constexpr std::array<float, numModulationDestinations> modulationDestinationScales {
    0.0f,   // off
    48.0f,  // cutoff
    24.0f,  // drive
    0.0f,   // amp
    1.0f,   // osc1 dcw
    1.0f,   // osc2 dcw
    60.0f,  // sub level
    48.0f,  // pitch
    60.0f,  // osc1 level
    60.0f,  // osc2 level
    100.0f, // osc2 detune
    20.0f,  // osc2 detune hz
    180.0f, // osc2 phase
    1.0f,   // sub dcw
    1.0f,   // resonance
    48.0f,  // filter env
    1.0f,   // drift
    20.0f,  // lfo1 rate
    1.0f,   // lfo1 depth
    24.0f,  // output
    60.0f,  // noise level
    0.45f,  // osc1 pw
    0.45f,  // osc2 pw
    1.0f,   // pd morph
    20.0f,  // reese beat
    1.0f,   // reese spread
    1.0f,   // phase mix
    1.0f,   // phase notch
    1.0f,   // feedback
    24.0f,  // mbd low
    24.0f,  // mbd mid
    24.0f,  // mbd high
    8.0f,   // modfx rate
    1.0f,   // modfx depth
    48.0f,  // eq notch hz
};

// The range a destination's modulated value is held to where it is used.
struct ModulationRange
{
    float minimum;
    float maximum;
};

inline constexpr ModulationRange unboundedRange { -std::numeric_limits<float>::infinity(),
                                                  std::numeric_limits<float>::infinity() };

// Cutoff and eq notch hz are held to their ranges after all their factors; the level, output and
// noise destinations act as gain factors and the rest as plain sums without a limit.
inline constexpr std::array<ModulationRange, numModulationDestinations> modulationDestinationRanges {
    unboundedRange,                      // off
    ModulationRange { 20.0f, 20000.0f }, // cutoff, Hz
    ModulationRange { 0.0f, 24.0f },     // drive, dB
    unboundedRange,                      // amp
    ModulationRange { 0.0f, 1.0f },      // osc1 dcw
    ModulationRange { 0.0f, 1.0f },      // osc2 dcw
    unboundedRange,                      // sub level
    unboundedRange,                      // pitch
    unboundedRange,                      // osc1 level
    unboundedRange,                      // osc2 level
    unboundedRange,                      // osc2 detune
    unboundedRange,                      // osc2 detune hz
    unboundedRange,                      // osc2 phase
    ModulationRange { 0.0f, 1.0f },      // sub dcw
    ModulationRange { 0.0f, 1.0f },      // resonance
    unboundedRange,                      // filter env
    ModulationRange { 0.0f, 1.0f },      // drift
    ModulationRange { 0.001f, 200.0f },  // lfo1 rate, Hz
    ModulationRange { 0.0f, 1.0f },      // lfo1 depth
    unboundedRange,                      // output
    unboundedRange,                      // noise level
    ModulationRange { 0.05f, 0.95f },    // osc1 pw
    ModulationRange { 0.05f, 0.95f },    // osc2 pw
    ModulationRange { 0.0f, 1.0f },      // pd morph
    ModulationRange { 0.0f, 40.0f },     // reese beat, Hz
    ModulationRange { 0.0f, 1.0f },      // reese spread
    ModulationRange { 0.0f, 1.0f },      // phase mix
    ModulationRange { 0.0f, 1.0f },      // phase notch
    ModulationRange { 0.0f, 1.0f },      // feedback
    ModulationRange { 0.0f, 24.0f },     // mbd low, dB
    ModulationRange { 0.0f, 24.0f },     // mbd mid, dB
    ModulationRange { 0.0f, 24.0f },     // mbd high, dB
    ModulationRange { 0.05f, 8.0f },     // modfx rate, Hz
    ModulationRange { 0.0f, 1.0f },      // modfx depth
    ModulationRange { 50.0f, 12000.0f }, // eq notch hz, Hz
};

// Holds a value to the destination's range (unchanged where the destination has none).
[[nodiscard]] float clampToDestinationRange (ModulationDestination destination, float value) noexcept;

// The matrix's result for one sample: an offset per destination and the Amp factor.
class ModulationOffsets
{
public:
    [[nodiscard]] float operator[] (ModulationDestination destination) const noexcept
    {
        return offsets[static_cast<size_t> (destination)];
    }

    // The product of every Amp slot's factor (1 when none).
    [[nodiscard]] float getAmpFactor() const noexcept { return ampFactor; }

    // The smoothed value plus the offset, held to the destination's range.
    [[nodiscard]] float applyTo (ModulationDestination destination, float smoothedValue) const noexcept;

    // For the level, output and noise destinations: 10^(offset/20), exactly 1 at offset 0 and
    // 0 at or below -90 dB.
    [[nodiscard]] float decibelGain (ModulationDestination destination) const noexcept;

    // For cutoff and eq notch hz: 2^(offset/12), exactly 1 at offset 0.
    [[nodiscard]] float semitoneRatio (ModulationDestination destination) const noexcept;

private:
    friend class ModulationMatrix;

    std::array<float, numModulationDestinations> offsets {};
    float ampFactor = 1.0f;
};

// The eight-slot modulation matrix. Once per render chunk it copies its slots from the bound
// parameters; once per host sample it turns the sources into destination offsets and publishes
// each slot's applied amount for the editor's modulation rings.
class ModulationMatrix
{
public:
    // Binds "mod<N>Source", "mod<N>Dest", "mod<N>Amount" and "matrix<N>Curve" for N = 1..8.
    // A missing parameter reads 0.
    void bind (const RawParameterLookup& lookup);

    // Copies the bound parameters into the slots: choices truncated to their index, amounts
    // clamped to -1..1. Changes take effect at once, without a ramp.
    void snapshot() noexcept;

    void setSlot (int slotIndex, const MatrixSlot& slot) noexcept;
    [[nodiscard]] const MatrixSlot& getSlot (int slotIndex) const noexcept { return slots[static_cast<size_t> (slotIndex)]; }

    // One host sample. A slot with source Off, destination Off or amount exactly 0 is skipped.
    // While the slots and the values of the sources they read stay the same, nothing is computed.
    // The "exp" curve squares the source's magnitude and keeps its sign. Each slot adds
    // amount x value x scale to its destination; Amp slots multiply the Amp factor by
    // (1 - |amount|) + |amount| x (amount >= 0 ? value : 1 - value). heldSources (bit
    // 1 << source each) are those the caller knows to hold their values of the last evaluation:
    // they are not compared again.
    const ModulationOffsets& evaluate (const ModulationSourceValues& sources, std::uint32_t heldSources = 0) noexcept;

    // The destinations whose offset in the last evaluation differs from the one before, bit for
    // bit; the Amp bit stands for the Amp factor. After a slot changed, every destination.
    [[nodiscard]] ModulationDestinationSet getChangedDestinations() const noexcept { return changedDestinations; }

    [[nodiscard]] bool readsAnySource() const noexcept { return sourcesRead != 0; }

    // Whether the slots that take part read none but these sources (bit 1 << source each).
    [[nodiscard]] bool readsOnly (std::uint32_t sources) const noexcept { return (sourcesRead & ~sources) == 0; }

    // Whether a slot that takes part reads this source.
    [[nodiscard]] bool readsSource (ModulationSource source) const noexcept
    {
        return (sourcesRead & (1u << static_cast<int> (source))) != 0;
    }

    // The last evaluation: until the next evaluate, the previous sample's offsets.
    [[nodiscard]] const ModulationOffsets& getOffsets() const noexcept { return offsets; }

    // amount x curved source value of a slot in the last evaluation (0 for a skipped slot).
    // Safe to read from any thread.
    [[nodiscard]] float getLiveAmount (int slotIndex) const noexcept;

private:
    struct SlotParameters
    {
        const std::atomic<float>* source = nullptr;
        const std::atomic<float>* destination = nullptr;
        const std::atomic<float>* amount = nullptr;
        const std::atomic<float>* curve = nullptr;
    };

    // What applying a slot that takes part needs, looked up once when the slots change.
    struct ActiveSlot
    {
        enum class Target
        {
            offset,  // adds to its destination's offset
            amp,     // multiplies the Amp factor
            nowhere, // a destination outside the list: only its live amount shows
        };

        std::size_t slot = 0;
        std::size_t source = 0;
        bool readsSource = false; // false for a source outside the list, which reads 0
        bool squares = false;     // the "exp" curve
        Target target = Target::nowhere;
        std::size_t destination = 0;
        float amount = 0.0f;
        float scale = 0.0f;
    };

    void collectActiveSlots() noexcept;
    void collectTargetSources() noexcept;
    void collectSoleOwnSlots() noexcept;
    const ModulationOffsets& evaluateFromZero (const ModulationSourceValues& sources) noexcept;
    [[nodiscard]] std::uint32_t takeReadSources (const ModulationSourceValues& sources, std::uint32_t heldSources) noexcept;
    float applySlot (const ActiveSlot& slot, const ModulationSourceValues& sources) noexcept;
    void applyAndShow (const ActiveSlot& slot, const ModulationSourceValues& sources) noexcept;
    [[nodiscard]] ModulationDestinationSet evaluateMovedTargets (const ModulationSourceValues& sources, std::uint32_t movedSources) noexcept;
    [[nodiscard]] ModulationDestinationSet evaluateMovedSharedOffsets (const ModulationSourceValues& sources, std::uint32_t movedSources) noexcept;
    [[nodiscard]] ModulationDestinationSet evaluateMovedOwnOffsets (const ModulationSourceValues& sources, std::uint32_t movedSources) noexcept;
    [[nodiscard]] ModulationDestinationSet evaluateOwnOffset (const ActiveSlot& slot, const ModulationSourceValues& sources) noexcept;
    // The slot's source value through its curve; shownValue also publishes amount x value.
    [[nodiscard]] static float curvedValue (const ActiveSlot& slot, const ModulationSourceValues& sources) noexcept;
    [[nodiscard]] float shownValue (const ActiveSlot& slot, const ModulationSourceValues& sources) noexcept;

    // A slot with source Off, destination Off or amount exactly 0 adds nothing (a NaN amount
    // is not skipped).
    [[nodiscard]] static bool isSkipped (const MatrixSlot& slot) noexcept
    {
        return slot.source == 0 || slot.destination == 0 || slot.amount == 0.0f;
    }

    std::array<SlotParameters, numMatrixSlots> parameters {};
    std::array<MatrixSlot, numMatrixSlots> slots {};
    ModulationOffsets offsets;
    std::array<std::atomic<float>, numMatrixSlots> liveAmounts {};

    // The slots that take part, in slot order, the sources they read (as a set) and the offsets
    // they write (as a set and as a list of indices), whether a slot changed since the last
    // evaluation, and the sources that evaluation read.
    std::array<ActiveSlot, numMatrixSlots> activeSlots {};
    int numActiveSlots = 0;
    std::uint32_t sourcesRead = 0;
    ModulationDestinationSet destinationsWritten = 0;
    std::array<std::size_t, numMatrixSlots> writtenOffsets {};
    std::array<std::uint32_t, numMatrixSlots> writtenOffsetSources {}; // the sources each one reads
    int numWrittenOffsets = 0;
    std::uint32_t ampSources = 0; // the sources the Amp slots read
    // The active slots on each written offset, on the Amp factor and on no destination of the
    // list (bit k for activeSlots[k]: in slot order as k rises).
    using ActiveSlotSet = std::uint8_t;
    static_assert (numMatrixSlots <= 8);
    std::array<ActiveSlotSet, numMatrixSlots> writtenOffsetSlots {};
    ActiveSlotSet ampSlots = 0, unplacedSlots = 0, offsetSlots = 0;
    // No two slots add to the same offset.
    bool offsetsHaveOneSlotEach = false;
    // For each source, 1 + the index in activeSlots of the one slot that reads it, when no other
    // slot reads it and that slot alone adds to its offset; otherwise 0.
    std::array<std::uint8_t, numModulationSources> soleOwnSlotReading {};
    bool slotsChanged = true;
    ModulationDestinationSet changedDestinations = ~ModulationDestinationSet { 0 };
    ModulationSourceValues lastSources;
};

} // namespace kestrix::dsp
