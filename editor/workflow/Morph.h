#pragma once

#include "processor/KestrixAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace kestrix::ui::workflow
{

// The value a morph sets at fraction f from a to b: a choice or a switch takes a below 0.5 and
// b from 0.5 on (an index in between would name an entry neither snapshot holds); any other
// parameter lies on the straight line between them.
[[nodiscard]] float morphedValue (const juce::RangedAudioParameter& parameter, float a, float b, float fraction);

// Sets every parameter that both states hold (children with an "id" and a "value") to its
// morphed value, each as one host gesture, in the order of a. A fraction that is not finite
// changes nothing; others are clamped to 0..1. Parameters only b holds, or that the processor
// lacks, are left alone.
void morphParameters (KestrixAudioProcessor& processor, const juce::ValueTree& a, const juce::ValueTree& b, float fraction);

} // namespace kestrix::ui::workflow
