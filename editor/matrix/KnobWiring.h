#pragma once

#include "widgets/Knob.h"

class KestrixAudioProcessor;

namespace kestrix::ui::matrix
{

// Makes the knob a destination of the modulation matrix: registers it, accepts dropped sources,
// offers the knob sources in its menu, shows and removes the route into the destination, drags
// the route's amount on the ring, arms and cancels MIDI learn for the knob's own parameter and
// reveals the matrix in the knob's own editor. Called by the knob's panel after the knob's
// attachment exists; wiring the knob again replaces its destination and hooks (and ends a ring
// drag's open gesture). The hooks keep no slot: each call looks the route up again.
void wireKnob (dovrel::widgets::Knob& knob, KestrixAudioProcessor& processor, const juce::String& parameterId,
               int destination);

// The knob's MIDI-learn command: an armed knob cancels the processor's learning while it still
// waits for this parameter and disarms; an unarmed knob arms learning for its parameter. Other
// knobs of the processor follow at once.
void toggleMidiLearn (dovrel::widgets::Knob& knob, KestrixAudioProcessor& processor, const juce::String& parameterId);

} // namespace kestrix::ui::matrix
