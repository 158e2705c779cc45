#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestrix::ui::hidden
{

// Appends a submenu of a choice parameter's choices, titled title + "  ·  " + the current
// choice, with the current one ticked; choosing an item writes its index in one host gesture
// and then calls afterWrite (when set). Nothing is added for an id that names no choice.
void addChoiceSubmenu (juce::PopupMenu& menu, juce::AudioProcessorValueTreeState& parameters,
                       const juce::String& parameterId, const juce::String& title,
                       std::function<void()> afterWrite = {});

// Writes a choice index as one host gesture: index / (count - 1), clamped to 0..1. Nothing for a
// missing id or a choice of fewer than two entries.
void writeChoiceIndex (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId, int index);

} // namespace kestrix::ui::hidden
