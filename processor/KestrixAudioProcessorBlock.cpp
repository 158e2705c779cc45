/*
 * Renders one block: it clears the buffer, takes pending resets, the end of the bypass and loads,
 * and drains the editor's queued events. It then walks the host MIDI, rendering the engine up to
 * each event's sample before applying that event, so every change lands at its own sample. After
 * that it runs the effects, the output fade, the meter and the load estimate. The editor's queue*
 * methods only push events. Notes from either source go through heldNotes and applyVoiceCommand,
 * which holds them back while bypassed or while a cut is pending.
 */
#include "processor/KestrixAudioProcessor.h"

#include "processor/BlockMeasures.h"

#include <cmath>

// Block processing: the editor's queued events, the MIDI walk with the render split at every
// event, the effects chain, the output meter and the processing load. Loads and the bypass are
// cut in KestrixAudioProcessorCuts.cpp.

using namespace kestrix::measures;

void KestrixAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const auto startTicks = juce::Time::getHighResolutionTicks();
    const int numSamples = buffer.getNumSamples();

    // The render and effects start from a zeroed buffer, so host input or leftover data never
    // reaches the output.
    if (! buffer.hasBeenCleared())
        buffer.clear();

    // A refused rate leaves the block silent, and nothing else advances, not even processedBlocks.
    if (rateRefused)
        return;

    // The exchange reads and clears in one step, so a request raised between a read and a clear is
    // never lost.
    if (resetRequested.exchange (false))
        releaseAllNotes();

    // Reaching processBlock while still marked bypassed means the host has just ended the bypass.
    if (bypassed)
        leaveBypass();

    // Loads are followed before startWaitingNote, which does nothing while cutPending is set, so a
    // waiting note never sounds with values a load is replacing.
    followParameterLoads();
    startWaitingNote();
    drainUiEvents();
    updateTempo();

    int renderedUpTo = 0;
    for (const auto metadata : midi)
    {
        // Positions outside the block are clamped rather than dropped. With 512 samples, an event
        // at 600 becomes 512: the whole block renders first, then the event applies and the tail
        // render is skipped.
        const int position = juce::jlimit (0, numSamples, metadata.samplePosition);
        // Several events at the same sample render nothing between them and apply in buffer order.
        if (position > renderedUpTo)
        {
            engine.render (buffer, renderedUpTo, position - renderedUpTo);
            renderedUpTo = position;
        }
        applyMidiMessage (metadata.getMessage());
    }

    // Renders whatever follows the last event, or the whole block when there was no MIDI.
    if (numSamples - renderedUpTo > 0)
        engine.render (buffer, renderedUpTo, numSamples - renderedUpTo);

    updateFxParameters();
    processFxChain (buffer);
    // The fade runs after the effects, so a cut also silences the delay and reverb tails.
    outputFade.process (buffer);

    updateOutputMeter (buffer);
    updateCpuLoad (startTicks, numSamples);
    processedBlocks.fetch_add (1, std::memory_order_relaxed);
}

void KestrixAudioProcessor::applyUiEvent (const kestrix::UiEvent& event) noexcept
{
    using Type = kestrix::UiEvent::Type;
    switch (event.type)
    {
        case Type::NoteOn:      handleNoteOn (event.note, event.value); break;
        case Type::NoteOff:     handleNoteOff (event.note); break;
        // The editor's bend goes through the same wheel-to-semitones path as a MIDI pitch wheel.
        case Type::PitchBend:   engine.setPitchBend (semitonesFromWheelPosition (wheelPositionFromBend (event.value))); break;
        case Type::ModWheel:    engine.setModWheel (juce::jlimit (0.0f, 1.0f, event.value)); break;
        case Type::Aftertouch:  engine.setAftertouch (juce::jlimit (0.0f, 1.0f, event.value)); break;
        case Type::AllNotesOff: releaseAllNotes(); break;
    }
}

void KestrixAudioProcessor::applyMidiMessage (const juce::MidiMessage& message) noexcept
{
    // Order matters: controllers 123 and 120 release the voice before MIDI learn can see them.
    if (message.isNoteOn())
        handleNoteOn (message.getNoteNumber(), (float) message.getVelocity() / 127.0f);
    else if (message.isNoteOff (true))
        handleNoteOff (message.getNoteNumber());
    else if (message.isAllNotesOff() || message.isAllSoundOff())
        releaseAllNotes();
    else if (message.isPitchWheel())
        engine.setPitchBend (semitonesFromWheelPosition (message.getPitchWheelValue()));
    else if (message.isController())
        handleController (message.getControllerNumber(), message.getControllerValue());
    else if (message.isChannelPressure())
        engine.setAftertouch (juce::jlimit (0.0f, 1.0f, (float) message.getChannelPressureValue() / 127.0f));
}

void KestrixAudioProcessor::handleController (int controller, int value) noexcept
{
    // The range check guards the 128-entry midiLearnMap.
    if (controller < 0 || controller > 127)
        return;

    // Learn runs first, so a controller 1 bound to a parameter moves both that parameter and the
    // mod wheel.
    applyMidiLearn (controller, value);

    if (controller == 1)
        engine.setModWheel (juce::jlimit (0.0f, 1.0f, (float) value / 127.0f));
}

void KestrixAudioProcessor::handleNoteOn (int note, float velocity) noexcept
{
    // Without a legato parameter, legato counts as off.
    const bool legatoSwitch = legatoValue != nullptr && legatoValue->load() > 0.5f;
    applyVoiceCommand (heldNotes.press (note, velocity, legatoSwitch));
}

void KestrixAudioProcessor::handleNoteOff (int note) noexcept
{
    // The engine's current note lets the stack decide whether releasing this key changes what
    // sounds.
    applyVoiceCommand (heldNotes.release (note, engine.getNoteNumber()));
}

void KestrixAudioProcessor::applyVoiceCommand (const kestrix::VoiceCommand& command) noexcept
{
    // While bypassed, or cut for a load, only the held-note stack follows the keys; the newest
    // key still held sounds once the sound is back.
    using Kind = kestrix::VoiceCommand::Kind;
    if (bypassed || cutPending)
    {
        // The flag is sticky: once any note-on arrives while held back, it stays set until
        // startWaitingNote clears it.
        noteWaits = noteWaits || command.kind == Kind::NoteOn;
        return;
    }

    if (command.kind == Kind::NoteOn)
        engine.noteOn (command.note, command.velocity, command.legato);
    else if (command.kind == Kind::ReleaseAll)
        engine.releaseAll();
}

void KestrixAudioProcessor::releaseAllNotes() noexcept
{
    heldNotes.clear();
    engine.releaseAll();
}

void KestrixAudioProcessor::drainUiEvents() noexcept
{
    uiEvents.drain ([this] (const kestrix::UiEvent& event)
                    { applyUiEvent (event); },
                    [this]
                    { applyEditorNotesEnd(); });
}

void KestrixAudioProcessor::applyEditorNotesEnd() noexcept
{
    // What the play overlay's panic sends through the queue when there is room.
    using Type = kestrix::UiEvent::Type;
    for (const auto type : { Type::AllNotesOff, Type::PitchBend, Type::Aftertouch })
        applyUiEvent ({ type, 0, 0.0f });
}

void KestrixAudioProcessor::updateTempo() noexcept
{
    // The parameter is held to 40 to 240 BPM, so 300 becomes 240. A finite, positive host tempo
    // overrides it unclamped.
    float tempo = syncBpmValue != nullptr ? juce::jlimit (40.0f, 240.0f, syncBpmValue->load()) : 120.0f;
    float fromHost = 0.0f;

    if (auto* currentPlayHead = getPlayHead())
        if (const auto position = currentPlayHead->getPosition())
            if (const auto bpm = position->getBpm())
                if (std::isfinite (*bpm) && *bpm > 0.0)
                    fromHost = (float) *bpm;

    if (fromHost > 0.0f)
        tempo = fromHost;

    // Stores 0 when the host reports no usable tempo.
    hostTempo.store (fromHost, std::memory_order_relaxed);
    engine.setTempo (tempo);
}

void KestrixAudioProcessor::updateOutputMeter (const juce::AudioBuffer<float>& buffer) noexcept
{
    float peak = 0.0f;
    // A buffer flagged as cleared is known silent, so its peak is 0 without a scan.
    if (! buffer.hasBeenCleared())
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            peak = juce::jmax (peak, buffer.getMagnitude (channel, 0, buffer.getNumSamples()));
    // A block of no samples says nothing about what is still ringing.
    if (buffer.getNumSamples() > 0)
        lastOutputPeak = peak;

    // The smoothed level depends on the block's length and the sample rate, so meter speed does
    // not change with block size.
    outputLevelDb.store (nextMeterLevelDb (outputLevelDb.load (std::memory_order_relaxed), peak,
                                           buffer.getNumSamples(), getSampleRate()),
                         std::memory_order_relaxed);
}

void KestrixAudioProcessor::updateCpuLoad (int64_t startTicks, int numSamples) noexcept
{
    // Early returns skip this, so a refused-rate block never updates the load.
    const double elapsed = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks);
    cpuLoad.store (nextCpuLoad (cpuLoad.load (std::memory_order_relaxed), elapsed, numSamples, getSampleRate()),
                   std::memory_order_relaxed);
}

//==============================================================================
bool KestrixAudioProcessor::queueNoteOn (int note, float velocity)
{
    // The queue methods only clamp and push; they return the push's result, and the event applies
    // at the start of a later block.
    return uiEvents.push ({ kestrix::UiEvent::Type::NoteOn, juce::jlimit (0, 127, note), juce::jlimit (0.0f, 1.0f, velocity) });
}

bool KestrixAudioProcessor::queueNoteOff (int note)
{
    return uiEvents.push ({ kestrix::UiEvent::Type::NoteOff, juce::jlimit (0, 127, note), 0.0f });
}

bool KestrixAudioProcessor::queuePitchBend (float bend)
{
    return uiEvents.push ({ kestrix::UiEvent::Type::PitchBend, 0, juce::jlimit (-1.0f, 1.0f, bend) });
}

bool KestrixAudioProcessor::queueModWheel (float value)
{
    return uiEvents.push ({ kestrix::UiEvent::Type::ModWheel, 0, juce::jlimit (0.0f, 1.0f, value) });
}

bool KestrixAudioProcessor::queueAftertouch (float value)
{
    return uiEvents.push ({ kestrix::UiEvent::Type::Aftertouch, 0, juce::jlimit (0.0f, 1.0f, value) });
}

bool KestrixAudioProcessor::queueAllNotesOff()
{
    return uiEvents.push ({ kestrix::UiEvent::Type::AllNotesOff, 0, 0.0f });
}
