/*
 * Checks how refreshKnobModulation turns matrix slots and per-slot live amounts into each wired
 * knob's modulated flag and ring position, and how the knob registry loses entries. Each case
 * writes slots into a real processor with matrixtest::setSlots, makes and wires a knob, then
 * refreshes. The rows expect the flag to follow whether a slot routes a source into the knob's
 * destination. The position starts at 0.5, moves by half the summed live amounts and is clamped to
 * 0..1.
 */
#include "MatrixTestSupport.h"

#include "editor/matrix/KnobRegistry.h"
#include "editor/matrix/KnobWiring.h"

#include <limits>

using namespace kestrix::ui::matrix;
using matrixtest::Slot;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinite = std::numeric_limits<float>::infinity();

// Slots count from 1, so slot 3 lands at index 2. Passing an earlier result as live lets calls
// nest to fill several slots, as the two-slot rows do.
LiveModulationAmounts liveIn (int slot, float amount, LiveModulationAmounts live = {})
{
    live[(size_t) (slot - 1)] = amount;
    return live;
}
} // namespace

TEST (KnobRefresh, RoutesAndLiveAmountsGiveFlagAndRingPosition)
{
    struct Row
    {
        const char* name;
        std::vector<Slot> slots;
        LiveModulationAmounts live;
        int knobDestination;
        bool modulated;
        double position;
    };
    // Position is 0.5 plus half the sum of routed live amounts. 0.4 gives 0.7, and 0.8 + 0.6 gives
    // 1.2, clamped to 1.0. A NaN in slot 1 next to 0.3 in slot 2 gives 0.5 + 0.15 = 0.65.
    const Row rows[] = {
        { "slot 3 from LFO 1 into cutoff at 0.4", { {}, {}, { 5, 1, 0.5f } }, liveIn (3, 0.4f), 1, true, 0.7 },
        { "two slots sum past +1", { { 5, 1, 0.8f }, { 1, 1, 0.6f } }, liveIn (2, 0.6f, liveIn (1, 0.8f)), 1, true, 1.0 },
        { "two slots sum past -1", { { 5, 1, -0.8f }, { 1, 1, -0.6f } }, liveIn (2, -0.6f, liveIn (1, -0.8f)), 1, true, 0.0 },
        { "an LFO crossing zero still shows modulated", { { 5, 1, 0.5f } }, liveIn (1, 0.0f), 1, true, 0.5 },
        { "a live amount below the threshold with a route", { { 5, 1, 0.5f } }, liveIn (1, 0.0005f), 1, true, 0.50025 },
        { "source without destination adds nothing", { { 5, 0, 0.5f } }, liveIn (1, 0.5f), 1, false, 0.5 },
        { "destination without source adds nothing", { { 0, 1, 0.5f } }, liveIn (1, 0.5f), 1, false, 0.5 },
        { "another destination only", { { 5, 2, 0.5f } }, liveIn (1, 0.5f), 1, false, 0.5 },
        { "destination 34, the notch frequency", { { 5, 34, 0.5f } }, liveIn (1, 0.2f), 34, true, 0.6 },
        { "a knob destination past 34 shows no modulation", { { 5, 34, 0.5f } }, liveIn (1, 0.2f), 35, false, 0.5 },
        { "a non-finite live amount counts as 0", { { 5, 1, 0.5f }, { 2, 1, 0.5f } }, liveIn (2, 0.3f, liveIn (1, notANumber)), 1, true, 0.65 },
        { "an infinite live amount counts as 0", { { 5, 1, 0.5f } }, liveIn (1, infinite), 1, true, 0.5 },
    };

    KestrixAudioProcessor processor;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        matrixtest::setSlots (processor, row.slots);
        auto knob = matrixtest::makeKnob (processor, "filterCutoff");
        wireKnob (*knob, processor, "filterCutoff", row.knobDestination);
        // Setting the opposite flag first means the expectation can only pass if the refresh
        // writes the flag itself.
        knob->setModulated (!row.modulated);

        refreshKnobModulation (processor, row.live);

        EXPECT_EQ (knob->isModulated(), row.modulated);
        EXPECT_NEAR (knob->getModulationPosition(), row.position, 1.0e-6);
    }
}

TEST (KnobRefresh, DeletedKnobsAndDestinationsBelowOneLeaveTheRegistry)
{
    KestrixAudioProcessor processor;
    auto kept = matrixtest::makeKnob (processor, "drive");
    auto gone = matrixtest::makeKnob (processor, "filterCutoff");
    auto unrouted = matrixtest::makeKnob (processor, "filterReso");
    wireKnob (*kept, processor, "drive", 2);
    wireKnob (*gone, processor, "filterCutoff", 1);
    wireKnob (*unrouted, processor, "filterReso", 0);
    wireKnob (*kept, processor, "drive", 3); // wiring again updates the entry

    gone.reset();
    // The refresh runs after the knob is destroyed. The check below expects only the kept knob,
    // with the destination from its second wiring.
    refreshKnobModulation (processor, {});

    std::vector<std::pair<juce::String, int>> entries;
    // The registry is walked as a whole, so entries are filtered to this processor's own.
    for (const auto& entry : knobRegistry())
        if (entry.processor == &processor)
            entries.emplace_back (entry.parameterId, entry.destination);
    EXPECT_EQ (entries, (std::vector<std::pair<juce::String, int>> { { "drive", 3 } }));
}

TEST (KnobRefresh, LiveAmountsOfARenderedBlockMoveTheRing)
{
    KestrixAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    matrixtest::setSlots (processor, { { 1, 1, 0.5f } }); // velocity into cutoff
    auto knob = matrixtest::makeKnob (processor, "filterCutoff");
    wireKnob (*knob, processor, "filterCutoff", 1);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    processor.processBlock (buffer, midi);

    // No amounts are passed here, so the expected 0.75 (0.5 plus half of 1 × 0.5) has to come from
    // the note rendered above.
    refreshKnobModulation (processor);
    EXPECT_TRUE (knob->isModulated());
    EXPECT_NEAR (knob->getModulationPosition(), 0.75, 0.01) << "velocity 1 x amount 0.5";
}
