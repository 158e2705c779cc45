#pragma once

#include "widgets/Knob.h"

#include <array>
#include <vector>

class KestrixAudioProcessor;

// The process-wide register of knobs that are modulation destinations, and the per-tick refresh
// that shows the engine's live modulation on them. Each entry records the processor whose
// editor owns the knob, so that two plug-in instances in one process never touch each other's
// knobs. Message thread only.
namespace kestrix::ui::matrix
{

struct KnobRegistryEntry
{
    juce::Component::SafePointer<dovrel::widgets::Knob> knob; // empties when the knob is deleted
    int destination = 0;                                      // 1 .. 34
    const KestrixAudioProcessor* processor = nullptr;         // outlives its editor's knobs
    juce::String parameterId;                                 // the knob's own parameter
};

// Created on first use, shared by every editor of the process; entries keep the order in which
// knobs were first registered.
[[nodiscard]] std::vector<KnobRegistryEntry>& knobRegistry();

// Removes entries whose knob is gone or whose destination is below 1.
void pruneKnobRegistry();

// Prunes, then updates the entry that already holds the knob or appends one.
void registerKnob (dovrel::widgets::Knob& knob, const KestrixAudioProcessor& processor,
                   const juce::String& parameterId, int destination);

// The amount each matrix slot applied in the last rendered sample, slot 1 first.
using LiveModulationAmounts = std::array<float, 8>;

[[nodiscard]] LiveModulationAmounts readLiveModulation (const KestrixAudioProcessor& processor);

// The editor's per-tick refresh for the knobs of its own processor: the modulated flag, the live
// ring position (sum of the live amounts into the knob's destination, 0.5 + sum / 2) and the
// armed MIDI-learn display.
void refreshKnobModulation (KestrixAudioProcessor& processor);
void refreshKnobModulation (KestrixAudioProcessor& processor, const LiveModulationAmounts& live);

// Sets every registered knob of the processor armed exactly when the processor waits to learn
// a controller for that knob's parameter.
void showMidiLearnState (KestrixAudioProcessor& processor);

// Sets the modulated flag of every registered knob of the tree's processor with that destination
// from whether a slot now routes into it: a drop, an assign or a removal shows at once.
void showRouteOnKnobs (const juce::AudioProcessorValueTreeState& tree, int destination);

// A hovered matrix row of the processor's editor: flashes that processor's knobs with the
// destination, then calls its row-hover hook. Nothing for a destination below 1.
void relayRowHover (const KestrixAudioProcessor& processor, int destination);

} // namespace kestrix::ui::matrix
