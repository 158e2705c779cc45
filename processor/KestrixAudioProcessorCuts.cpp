#include "processor/KestrixAudioProcessor.h"

// The two places where the sound is cut rather than changed: a preset or state load and the
// host's bypass. A load fades the output out with the old values, then takes the whole new set
// at once and starts again from a silent voice and empty effects. The bypass outputs silence
// and keeps the note state, and the return fades in.

namespace
{
// Below -100 dBFS a block counts as silence: a load cuts at once instead of fading.
constexpr float silentPeak = 1.0e-5f;
} // namespace

void KestrixAudioProcessor::followParameterLoads() noexcept
{
    if (!cutPending)
    {
        if (renderValues.takeChanges())
            return;

        cutPending = true;
        if (!isAudible())
            outputFade.jumpToSilence();
    }

    // Until the fade reaches silence the old values keep rendering; after it, the output stays
    // silent until the load has finished.
    outputFade.fadeOut();
    if (!outputFade.isSilent() || !renderValues.takeLoaded())
        return;

    cutToLoadedValues();
}

bool KestrixAudioProcessor::isAudible() const noexcept
{
    return engine.isSounding() || lastOutputPeak > silentPeak;
}

void KestrixAudioProcessor::cutToLoadedValues() noexcept
{
    engine.silence();
    resetEffects();
    outputFade.jumpToFullLevel();
    cutPending = false;
}

void KestrixAudioProcessor::resetEffects() noexcept
{
    updateFxParameters();
    delay.reset();
    reverb.reset();
    crusher.reset (getSampleRate());
    modFxLeft.reset();
    modFxRight.reset();
}

//==============================================================================
void KestrixAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();

    if (rateRefused)
        return;

    if (!bypassed)
        enterBypass();

    if (resetRequested.exchange (false))
        releaseAllNotes();

    // Nothing sounds and the effects are empty: a load is taken whole as soon as it has finished.
    cutPending = !renderValues.takeLoaded();

    drainUiEvents();
    for (const auto metadata : midi)
        applyMidiMessage (metadata.getMessage());

    updateOutputMeter (buffer);
    processedBlocks.fetch_add (1, std::memory_order_relaxed);
}

void KestrixAudioProcessor::enterBypass() noexcept
{
    bypassed = true;
    engine.silence();
    resetEffects();
}

// The note still held when the bypass ends sounds again, from a fade-in, as a new note: at
// once, or after the cut of a load that came in meanwhile.
void KestrixAudioProcessor::leaveBypass() noexcept
{
    bypassed = false;
    outputFade.jumpToSilence();
    outputFade.fadeIn();
    noteWaits = heldNotes.size() > 0;
}

void KestrixAudioProcessor::startWaitingNote() noexcept
{
    if (cutPending || !noteWaits)
        return;

    noteWaits = false;
    if (heldNotes.size() > 0)
    {
        const auto newest = heldNotes.newest();
        engine.noteOn (newest.note, newest.velocity, false);
    }
}
