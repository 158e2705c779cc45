#pragma once

#include "processor/KestrixAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace kestrix::ui::workflow
{

// The framework copies parameter values into the tree, and so into the undo history, on its
// own timer. Pushes the values still waiting into the transaction that made them.
void pushPendingValues (KestrixAudioProcessor& processor);

// Starts a new undo transaction for a command, after pushing the values still waiting, so that
// the command neither merges with the last knob drag nor lends it its own values. Each command
// (randomise, morph, a macro's Begin, a matrix assign or clear) calls this first and
// pushPendingValues when it is done.
void beginUndoableCommand (KestrixAudioProcessor& processor);

// Undo or redo one transaction after pushing the values still waiting; false when there was
// nothing to undo or redo.
bool undoCommand (KestrixAudioProcessor& processor);
bool redoCommand (KestrixAudioProcessor& processor);

// A copy of the parameter state with the values the sound uses now, as the processor's state
// copies give it: the tree alone misses values a learned MIDI controller set.
[[nodiscard]] juce::ValueTree copyParameterState (KestrixAudioProcessor& processor);

// Sets a value in the parameter's own range notifying the host, outside any gesture; a value
// that is not finite is dropped.
void writeNotifyingHost (juce::RangedAudioParameter& parameter, float value);

} // namespace kestrix::ui::workflow
