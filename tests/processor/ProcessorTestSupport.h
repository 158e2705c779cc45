/*
 * Helpers let a test drive the processor the way a host does: state goes out and back in as the
 * binary block that getStateInformation and setStateInformation use, and encodeState wraps XML
 * into that same block form. Parameters are read as their raw values and set in their own units
 * through a host-notified gesture. Audio comes one stereo block at a time, with MIDI such as a
 * single controller event built by controllerAt.
 */
#pragma once

#include "processor/KestrixAudioProcessor.h"

namespace kestrix::test
{

inline juce::MemoryBlock saveState (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline void restoreState (juce::AudioProcessor& processor, const juce::MemoryBlock& block)
{
    // The size is narrowed to int as setStateInformation takes it, so a block from encodeState is
    // restored by the same path as one saved by saveState.
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

inline juce::MemoryBlock encodeState (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

inline float rawValue (KestrixAudioProcessor& processor, const char* id)
{
    // getRawParameterValue gives a null pointer for an id the layout lacks, so the id must name an
    // existing parameter.
    return processor.parameters.getRawParameterValue (id)->load();
}

// Sets a parameter as a control would: one gesture, the host notified.
inline void setAsUser (KestrixAudioProcessor& processor, const char* id, float valueInUnits)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->beginChangeGesture();
    // convertTo0to1 maps the value in the parameter's own units onto the normalised range the host
    // sees.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (valueInUnits));
    parameter->endChangeGesture();
}

// Renders one block of MIDI; the processor must be prepared.
inline juce::AudioBuffer<float> renderBlock (KestrixAudioProcessor& processor, int numSamples, juce::MidiBuffer midi = {})
{
    // The buffer is cleared first so the processor starts from silence rather than uninitialised
    // memory.
    juce::AudioBuffer<float> buffer (2, numSamples);
    buffer.clear();
    processor.processBlock (buffer, midi);
    return buffer;
}

inline juce::MidiBuffer controllerAt (int controller, int value, int sample = 0)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), sample);
    return midi;
}

} // namespace kestrix::test
