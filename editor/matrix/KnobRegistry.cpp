/*
 * Keeps a process-wide list of the knobs that stand for matrix destinations and pushes the
 * engine's live modulation onto them. registerKnob adds or updates entries. refreshKnobModulation
 * reads each slot's live amount, sums the amounts per destination using the tree's slot routing,
 * and then sets each knob's modulated flag, ring position and MIDI-learn display. showRouteOnKnobs
 * and relayRowHover answer routing edits and row hovers. Every pass filters entries by processor
 * or tree, so instances sharing the process stay apart.
 */
#include "editor/matrix/KnobRegistry.h"

#include "editor/matrix/MatrixHooks.h"
#include "editor/matrix/ModulationOperations.h"
#include "processor/KestrixAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace kestrix::ui::matrix
{
namespace
{
// A sum whose magnitude is at most 0.001 counts as unmodulated, unless a slot still routes to the
// destination.
constexpr float kModulatedAbove = 0.001f;

bool isDestinationIndex (int destination)
{
    // Index 0 is excluded, so a slot whose destination choice is 0 contributes to no sum.
    return destination >= 1 && destination < numDestinations;
}

bool belongsTo (const KnobRegistryEntry& entry, const KestrixAudioProcessor& processor)
{
    return entry.knob != nullptr && entry.processor == &processor;
}

// Per destination, the sum of the live amounts of the slots that route into it.
std::array<float, numDestinations> sumLiveAmounts (const juce::AudioProcessorValueTreeState& tree,
                                                   const LiveModulationAmounts& live)
{
    std::array<float, numDestinations> sums {};
    // Parameter IDs number slots from 1, while the live amounts are indexed from 0, hence slot - 1
    // below.
    for (int slot = 1; slot <= numMatrixSlots; ++slot)
    {
        const auto destination = choiceIndex (tree, slotDestinationId (slot));
        const auto source = choiceIndex (tree, slotSourceId (slot));
        const auto amount = live[(size_t) (slot - 1)];

        // A non-finite amount from the engine counts as none rather than poisoning the sum.
        if (isDestinationIndex (destination) && source > 0 && std::isfinite (amount))
            sums[(size_t) destination] += amount;
    }
    return sums;
}
} // namespace

std::vector<KnobRegistryEntry>& knobRegistry()
{
    static std::vector<KnobRegistryEntry> registry;
    return registry;
}

void pruneKnobRegistry()
{
    auto& registry = knobRegistry();
    registry.erase (std::remove_if (registry.begin(), registry.end(),
                                    [] (const KnobRegistryEntry& entry)
                                    { return entry.knob == nullptr || entry.destination < 1; }),
                    registry.end());
}

void registerKnob (dovrel::widgets::Knob& knob, const KestrixAudioProcessor& processor,
                   const juce::String& parameterId, int destination)
{
    // Pruning on each registration keeps entries of deleted knobs from piling up as editors open
    // and close.
    pruneKnobRegistry();

    auto& registry = knobRegistry();
    const auto existing = std::find_if (registry.begin(), registry.end(),
                                        [&knob] (const KnobRegistryEntry& entry)
                                        { return entry.knob == &knob; });

    // An entry is keyed by the knob alone: wiring the same knob again replaces its destination,
    // processor and parameter, so one knob never has two entries.
    const KnobRegistryEntry entry { &knob, destination, &processor, parameterId };
    if (existing != registry.end())
        *existing = entry;
    else
        registry.push_back (entry);
}

LiveModulationAmounts readLiveModulation (const KestrixAudioProcessor& processor)
{
    LiveModulationAmounts live {};
    for (int slot = 0; slot < numMatrixSlots; ++slot)
        live[(size_t) slot] = processor.engine.getLiveModulation (slot);
    return live;
}

void refreshKnobModulation (KestrixAudioProcessor& processor)
{
    refreshKnobModulation (processor, readLiveModulation (processor));
}

void refreshKnobModulation (KestrixAudioProcessor& processor, const LiveModulationAmounts& live)
{
    pruneKnobRegistry();

    const auto& tree = processor.parameters;
    const auto sums = sumLiveAmounts (tree, live);

    for (const auto& entry : knobRegistry())
    {
        if (!belongsTo (entry, processor))
            continue;

        const auto sum = isDestinationIndex (entry.destination) ? sums[(size_t) entry.destination] : 0.0f;
        // Either condition is enough: a route whose amount is zero still shows as modulated, and
        // so does a live sum with no route.
        const auto modulated = std::abs (sum) > kModulatedAbove || findRouteForDestination (tree, entry.destination) > 0;

        entry.knob->setModulated (modulated);
        // Maps a sum in -1..1 onto the ring's 0..1: 0.4 gives 0.7, and -2 clamps to 0. A knob
        // without a valid destination sits at 0.5.
        entry.knob->setModulationPosition (juce::jlimit (0.0, 1.0, (double) sum * 0.5 + 0.5));
        // The armed display is refreshed every tick as well, so it follows learns that start or
        // end outside the knob.
        entry.knob->setMidiLearnArmed (processor.isMidiLearnPending (entry.parameterId));
    }
}

void showMidiLearnState (KestrixAudioProcessor& processor)
{
    for (const auto& entry : knobRegistry())
        if (belongsTo (entry, processor))
            entry.knob->setMidiLearnArmed (processor.isMidiLearnPending (entry.parameterId));
}

void showRouteOnKnobs (const juce::AudioProcessorValueTreeState& tree, int destination)
{
    const auto routed = findRouteForDestination (tree, destination) > 0;
    for (const auto& entry : knobRegistry())
        if (entry.knob != nullptr && entry.processor != nullptr && &entry.processor->parameters == &tree && entry.destination == destination)
            entry.knob->setModulated (routed);
}

void relayRowHover (const KestrixAudioProcessor& processor, int destination)
{
    if (destination < 1)
        return;

    pruneKnobRegistry();
    for (const auto& entry : knobRegistry())
        if (belongsTo (entry, processor) && entry.destination == destination)
            entry.knob->flash();

    // The hook is called after the flashes, even when no knob has this destination.
    callRowHoverHook (processor, destination);
}

} // namespace kestrix::ui::matrix
