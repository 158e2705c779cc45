/*
 * Reads and writes the eight matrix slots of the parameter tree by their ids. It maps choice
 * parameters to and from indices and finds, creates or empties the route into one destination.
 * Lookups go through choiceIndex, and writes go through setChoiceIndex and writeAsGesture, so each
 * change is its own host gesture. Assign and clear wrap their writes between beginUndoableCommand
 * and pushPendingValues. The processor overloads only pass its tree on.
 */
#include "editor/matrix/ModulationOperations.h"

#include "editor/matrix/ParameterGesture.h"
#include "editor/workflow/UndoableCommand.h"
#include "processor/KestrixAudioProcessor.h"

#include <cmath>

namespace kestrix::ui::matrix
{
namespace
{
bool isSourceIndex (int source)
{
    // Index 0 is off on both lists, so valid sources are 1 .. 12 and valid destinations are 1 ..
    // 34.
    return source >= 1 && source < numSources;
}
bool isDestinationIndex (int destination)
{
    return destination >= 1 && destination < numDestinations;
}

juce::String slotParameterId (int slot, const char* suffix)
{
    // Slot 3 with "Amount" gives "mod3Amount".
    return "mod" + juce::String (slot) + suffix;
}

// A slot routes into the destination when it has that destination and a source.
bool slotRoutesInto (const juce::AudioProcessorValueTreeState& tree, int slot, int destination)
{
    return choiceIndex (tree, slotDestinationId (slot)) == destination && choiceIndex (tree, slotSourceId (slot)) > 0;
}

void giveNewRouteAmountWhenNone (juce::AudioProcessorValueTreeState& tree, int slot)
{
    auto* amount = modulationAmountParameter (tree, slot);
    if (amount != nullptr && std::abs (amountValue (amount)) < noAmountBelow)
        writeAsGesture (amount, newRouteAmount);
}
} // namespace

juce::String slotSourceId (int slot)
{
    return slotParameterId (slot, "Source");
}
juce::String slotDestinationId (int slot)
{
    return slotParameterId (slot, "Dest");
}
juce::String slotAmountId (int slot)
{
    return slotParameterId (slot, "Amount");
}

int choiceIndex (const juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId)
{
    // A missing id gives a null parameter, and the cast turns that into -1 as well.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (parameterId)))
        return choice->getIndex();
    return -1;
}

void setChoiceIndex (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, int index)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (parameterId));
    // With fewer than two entries there is no step to divide by, so nothing is written.
    if (choice == nullptr || choice->choices.size() < 2)
        return;

    // With 13 sources, index 5 is written as 5 / 12 ≈ 0.417, which the choice maps back to index
    // 5. Indices below 0 or above the last one clamp to the ends.
    const auto normalised = juce::jlimit (0.0f, 1.0f, (float) index / (float) (choice->choices.size() - 1));
    choice->beginChangeGesture();
    choice->setValueNotifyingHost (normalised);
    choice->endChangeGesture();
}

void setChoiceIndex (KestrixAudioProcessor& processor, const juce::String& parameterId, int index)
{
    setChoiceIndex (processor.parameters, parameterId, index);
}

juce::RangedAudioParameter* modulationAmountParameter (juce::AudioProcessorValueTreeState& tree, int slot)
{
    return slot >= 1 ? tree.getParameter (slotAmountId (slot)) : nullptr;
}

juce::RangedAudioParameter* modulationAmountParameter (KestrixAudioProcessor& processor, int slot)
{
    return modulationAmountParameter (processor.parameters, slot);
}

float amountValue (const juce::RangedAudioParameter* parameter)
{
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;
}

int findRouteForDestination (const juce::AudioProcessorValueTreeState& tree, int destination)
{
    // A slot that has the destination but no source is not a route here, so a cleared slot is
    // skipped.
    for (int slot = 1; slot <= numMatrixSlots; ++slot)
        if (slotRoutesInto (tree, slot, destination))
            return slot;
    return 0;
}

int findRouteForDestination (const KestrixAudioProcessor& processor, int destination)
{
    return findRouteForDestination (processor.parameters, destination);
}

bool routeSource (juce::AudioProcessorValueTreeState& tree, int source, int destination, int lastSlot)
{
    if (!isSourceIndex (source) || !isDestinationIndex (destination))
        return false;

    // A lastSlot of 0 or less runs neither loop and returns false.
    lastSlot = juce::jmin (lastSlot, numMatrixSlots);

    // First pass: a slot already set to the destination is reused whatever its source, which also
    // revives a slot emptied by clearModulationRoutes. The source it had is replaced.
    for (int slot = 1; slot <= lastSlot; ++slot)
    {
        if (choiceIndex (tree, slotDestinationId (slot)) == destination)
        {
            setChoiceIndex (tree, slotSourceId (slot), source);
            giveNewRouteAmountWhenNone (tree, slot);
            return true;
        }
    }

    // Second pass: the first slot with no source is taken, whatever destination it had, and it
    // always starts at newRouteAmount. A slot whose source id is missing gives -1 and is skipped.
    for (int slot = 1; slot <= lastSlot; ++slot)
    {
        if (choiceIndex (tree, slotSourceId (slot)) == 0)
        {
            setChoiceIndex (tree, slotSourceId (slot), source);
            setChoiceIndex (tree, slotDestinationId (slot), destination);
            writeAsGesture (modulationAmountParameter (tree, slot), newRouteAmount);
            return true;
        }
    }

    return false;
}

// An assign or a clear is one undo step of its own, never merged with the last knob drag.
bool assignModulationSource (KestrixAudioProcessor& processor, int source, int destination)
{
    workflow::beginUndoableCommand (processor);
    const auto assigned = routeSource (processor.parameters, source, destination, numMatrixSlots);
    workflow::pushPendingValues (processor);
    return assigned;
}

void clearModulationRoutes (KestrixAudioProcessor& processor, int destination)
{
    workflow::beginUndoableCommand (processor);
    auto& tree = processor.parameters;
    for (int slot = 1; slot <= numMatrixSlots; ++slot)
    {
        if (choiceIndex (tree, slotDestinationId (slot)) != destination)
            continue;

        setChoiceIndex (tree, slotSourceId (slot), 0);
        writeAsGesture (modulationAmountParameter (tree, slot), 0.0f);
    }
    workflow::pushPendingValues (processor);
}

juce::String describeModulation (KestrixAudioProcessor& processor, int destination)
{
    auto& tree = processor.parameters;
    const auto names = knobModulationSourceNames();

    for (int slot = 1; slot <= numMatrixSlots; ++slot)
    {
        if (choiceIndex (tree, slotDestinationId (slot)) != destination)
            continue;

        // Sources above the knob range (8 .. 12) are passed over, so a later slot into the same
        // destination may still be described.
        const auto source = choiceIndex (tree, slotSourceId (slot));
        if (source < 1 || source > numKnobSources)
            continue;

        // An amount of 0.35 becomes 35 and reads "+35 %". An amount of -0.2 becomes -20; its minus
        // comes from the number, so the sign text is empty. An amount of 0 reads "+0 %".
        const auto percent = std::lround ((double) amountValue (modulationAmountParameter (tree, slot)) * 100.0);
        const auto sign = percent >= 0 ? "+" : "";
        const auto middleDot = juce::String::fromUTF8 ("\xc2\xb7");
        return "Modulating: " + names[source - 1] + " " + middleDot + " " + sign + juce::String ((int) percent) + " %";
    }

    return {};
}

juce::StringArray knobModulationSourceNames()
{
    // The order matters: describeModulation reads names[source - 1], so source 1 is "Velocity" and
    // source 7 is the last name.
    return { "Velocity", "Key", "Mod wheel", "Aftertouch", "LFO 1", "DCW env osc 1", "DCW env osc 2" };
}

} // namespace kestrix::ui::matrix
