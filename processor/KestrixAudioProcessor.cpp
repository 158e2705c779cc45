/*
 * Builds the processor around the parameter tree. The constructor collects every parameter,
 * together with its raw atomic value, in one order, binds renderValues to those values by ID so
 * the engine and the effects read the snapshot, registers the dirty tracker and the snapshot as
 * listeners, loads the init preset and starts a 30 Hz timer. prepareToPlay sizes the engine and
 * the effects only for a playable rate, and otherwise leaves processing silent with a reset
 * requested. The editor comes from a factory set at run time, with the framework's generic editor
 * as the fallback.
 */
#include "processor/KestrixAudioProcessor.h"

#include "presets/Catalogue.h"
#include "processor/ParameterLayout.h"

#include <cmath>
#include <new>

namespace
{
constexpr int timerHz = 30;
} // namespace

//==============================================================================
KestrixAudioProcessor::KestrixAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Out", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, &undoManager, "PARAMS", kestrix::createParameterLayout()),
      engine (parameters)
{
    // Every controller's binding starts at -1.
    for (auto& binding : midiLearnMap)
        binding.store (-1);

    for (auto* parameter : getParameters())
    {
        // parameterList and rawValues are filled in the same order, so index i names the same
        // parameter in both, and getRenderedParameterValue uses this order.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        jassert (ranged != nullptr);
        parameterList.push_back (ranged);
        rawValues.push_back (parameters.getRawParameterValue (ranged->getParameterID()));
    }

    juce::StringArray ids;
    // The IDs are collected in that same order, so renderValues pairs each ID with its own raw
    // value.
    for (auto* parameter : parameterList)
        ids.add (parameter->getParameterID());
    renderValues.bind (rawValues, ids);
    engine.readParametersFrom ([this] (const juce::String& id)
                               { return renderValues.find (id); });

    syncBpmValue = renderValues.find ("lfoSyncBpm");
    legatoValue = renderValues.find ("legato");
    bindFxParameters();

    pendingNotifyCount = parameterList.size();
    // One flag per parameter; each one is stored as 0 explicitly below.
    pendingNotifyFlags = std::make_unique<std::atomic<uint8_t>[]> (pendingNotifyCount);
    for (size_t i = 0; i < pendingNotifyCount; ++i)
        pendingNotifyFlags[i].store (0);

    for (auto* parameter : parameterList)
    {
        // Both listeners are in place before loadInitPreset runs.
        parameters.addParameterListener (parameter->getParameterID(), &dirtyTracker);
        parameters.addParameterListener (parameter->getParameterID(), &renderValues);
    }

    loadInitPreset();
    startTimerHz (timerHz);
}

KestrixAudioProcessor::~KestrixAudioProcessor()
{
    // The timer stops before the listeners are removed, so no timer callback runs while they are
    // going away.
    stopTimer();
    for (auto* parameter : parameterList)
    {
        parameters.removeParameterListener (parameter->getParameterID(), &dirtyTracker);
        parameters.removeParameterListener (parameter->getParameterID(), &renderValues);
    }
}

//==============================================================================
bool KestrixAudioProcessor::isPlayableSampleRate (double sampleRate) noexcept
{
    // 44100 passes, while NaN, 0, a negative rate or 2,000,000 fail.
    return std::isfinite (sampleRate) && sampleRate > 0.0 && sampleRate <= maxSampleRate;
}

void KestrixAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // The flag clears only once prepareForRate completes, so a std::bad_alloc thrown partway
    // through leaves the processor silent.
    rateRefused = true;
    if (isPlayableSampleRate (sampleRate))
    {
        try
        {
            prepareForRate (sampleRate, maximumBlockSize);
            rateRefused = false;
        }
        catch (const std::bad_alloc&)
        {
            // A host's process short of memory: silence, until a later preparation succeeds.
        }
    }

    // The silent blocks play no MIDI, note-offs included: what sounded before is let go with the
    // first block at a playable rate, so that no key released meanwhile sounds on.
    if (rateRefused)
        resetRequested.store (true);
}

void KestrixAudioProcessor::prepareForRate (double sampleRate, int maximumBlockSize)
{
    // The engine binds and snaps to the values taken here; a load still running on another
    // thread is cut in by the first block.
    cutPending = !renderValues.takeLoaded();
    outputFade.prepare (sampleRate);
    // With a load still pending, the output starts silent until the first block cuts to the loaded
    // values; otherwise it starts at full level.
    if (cutPending)
        outputFade.jumpToSilence();
    else
        outputFade.jumpToFullLevel();
    bypassed = false;
    noteWaits = false;
    lastOutputPeak = 0.0f;

    engine.prepare (sampleRate, maximumBlockSize);
    // The latency is reported only after the engine has been prepared at this rate.
    setLatencySamples (engine.getLatencySamples());

    // Notes held before this preparation are forgotten.
    heldNotes.clear();

    // Read the effect settings first, so the delay starts at its own time instead of gliding
    // there from the default during the first blocks.
    updateFxParameters();
    delay.prepare (sampleRate);
    reverb.prepare (sampleRate);
    crusher.reset (sampleRate);

    modFxLeft.prepare (sampleRate);
    modFxRight.prepare (sampleRate);
    // The right channel's modulation runs a quarter cycle (π/2) behind the left, so the two sides
    // move out of step.
    modFxLeft.phaseOffset = 0.0f;
    modFxRight.phaseOffset = juce::MathConstants<float>::halfPi;
}

bool KestrixAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

std::atomic<KestrixAudioProcessor::EditorFactory> KestrixAudioProcessor::editorFactory { nullptr };

void KestrixAudioProcessor::setEditorFactory (EditorFactory factory) noexcept
{
    editorFactory.store (factory);
}

juce::AudioProcessorEditor* KestrixAudioProcessor::createEditor()
{
    // The factory is read atomically, and a null factory falls through to the generic editor.
    if (auto* factory = editorFactory.load())
        return factory (*this);

    return new juce::GenericAudioProcessorEditor (*this);
}

float KestrixAudioProcessor::getRenderedParameterValue (int parameterIndex) const noexcept
{
    // A negative index gives 0 without reaching the snapshot.
    return parameterIndex >= 0 ? renderValues.valueAt ((size_t) parameterIndex) : 0.0f;
}

//==============================================================================
void KestrixAudioProcessor::DirtyTracker::parameterChanged (const juce::String&, float)
{
    // Changes made while a preset is loading do not mark the preset as edited.
    if (! owner.loadingPreset.load())
        owner.presetDirty.store (true);
}
