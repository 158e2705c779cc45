#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kestrix
{

// The 157 host-visible parameters, in host order. Their ids are the vocabulary shared by the
// engine, the effects, the editor, presets, the plug-in state and MIDI learn.
[[nodiscard]] juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// Appends the Attack, Decay, Sustain and Release parameters of one envelope.
void addEnvelopeParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                            const juce::String& idPrefix,
                            const juce::String& namePrefix,
                            float attack, float decay, float sustain, float release);

// A continuous range whose geometric mean sits at half travel (skew 0.4 when either end is not positive).
[[nodiscard]] juce::NormalisableRange<float> makeCentreSkewedRange (float min, float max);

} // namespace kestrix
