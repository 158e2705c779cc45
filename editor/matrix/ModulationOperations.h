#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class KestrixAudioProcessor;

// The matrix operations behind a knob that is a modulation destination. They read and write the
// eight matrix slots of the parameter tree by id at the moment they run: "mod" + N + "Source"
// (choice, 0 = off), "mod" + N + "Dest" (choice, 0 = off) and "mod" + N + "Amount" (-1 .. 1).
// Every write is one host gesture. Message thread only.
namespace kestrix::ui::matrix
{

constexpr int numMatrixSlots = 8;
constexpr int numDestinations = 35; // 0 is "off"
constexpr int numSources = 13;      // 0 is "off"
constexpr int numKnobSources = 7;   // a knob offers sources 1 to 7
constexpr float newRouteAmount = 0.35f;
constexpr float noAmountBelow = 0.001f; // a smaller magnitude counts as no amount

[[nodiscard]] juce::String slotSourceId (int slot);
[[nodiscard]] juce::String slotDestinationId (int slot);
[[nodiscard]] juce::String slotAmountId (int slot);

// The rounded index of a choice parameter, or -1 when the id names no choice parameter.
[[nodiscard]] int choiceIndex (const juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId);

// For a choice of at least two entries: one gesture setting it to index / (count - 1), clamped
// to 0 .. 1. Nothing for any other id.
void setChoiceIndex (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, int index);
void setChoiceIndex (KestrixAudioProcessor& processor, const juce::String& parameterId, int index);

// "mod" + slot + "Amount", or null when slot < 1 or there is no such parameter.
[[nodiscard]] juce::RangedAudioParameter* modulationAmountParameter (juce::AudioProcessorValueTreeState& tree, int slot);
[[nodiscard]] juce::RangedAudioParameter* modulationAmountParameter (KestrixAudioProcessor& processor, int slot);

// The parameter's value in its own range, or 0 when it is null.
[[nodiscard]] float amountValue (const juce::RangedAudioParameter* parameter);

// The first slot 1 .. 8 routing a source (index above 0) into the destination, else 0.
[[nodiscard]] int findRouteForDestination (const juce::AudioProcessorValueTreeState& tree, int destination);
[[nodiscard]] int findRouteForDestination (const KestrixAudioProcessor& processor, int destination);

// Routes the source into the destination among slots 1 .. lastSlot: a slot that already has the
// destination takes the source (and the new-route amount when its amount is none); else the
// first slot without a source becomes the route. False, with nothing written, when no slot can
// take it or either index is out of range.
bool routeSource (juce::AudioProcessorValueTreeState& tree, int source, int destination, int lastSlot);

bool assignModulationSource (KestrixAudioProcessor& processor, int source, int destination);

// Every slot into the destination loses its source and its amount; its destination stays, so the
// next assign into that destination reuses the slot.
void clearModulationRoutes (KestrixAudioProcessor& processor, int destination);

// "Modulating: <source> · +35 %" for the first slot into the destination from a knob source
// (1 .. 7), else an empty text.
[[nodiscard]] juce::String describeModulation (KestrixAudioProcessor& processor, int destination);

// The seven knob source names, index = position + 1.
[[nodiscard]] juce::StringArray knobModulationSourceNames();

} // namespace kestrix::ui::matrix
