#include "processor/KestrixAudioProcessor.h"

#include "presets/Catalogue.h"
#include "processor/ParameterLayout.h"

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
    for (auto& binding : midiLearnMap)
        binding.store (-1);

    for (auto* parameter : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        jassert (ranged != nullptr);
        parameterList.push_back (ranged);
        rawValues.push_back (parameters.getRawParameterValue (ranged->getParameterID()));
    }

    syncBpmValue = parameters.getRawParameterValue ("lfoSyncBpm");
    legatoValue = parameters.getRawParameterValue ("legato");
    bindFxParameters();

    pendingNotifyCount = parameterList.size();
    pendingNotifyValues = std::make_unique<std::atomic<float>[]> (pendingNotifyCount);
    pendingNotifyFlags = std::make_unique<std::atomic<uint8_t>[]> (pendingNotifyCount);
    for (size_t i = 0; i < pendingNotifyCount; ++i)
    {
        pendingNotifyValues[i].store (0.0f);
        pendingNotifyFlags[i].store (0);
    }

    for (auto* parameter : parameterList)
        parameters.addParameterListener (parameter->getParameterID(), &dirtyTracker);

    loadInitPreset();
    startTimerHz (timerHz);
}

KestrixAudioProcessor::~KestrixAudioProcessor()
{
    stopTimer();
    for (auto* parameter : parameterList)
        parameters.removeParameterListener (parameter->getParameterID(), &dirtyTracker);
}

//==============================================================================
void KestrixAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    engine.prepare (sampleRate, maximumBlockSize);
    setLatencySamples (engine.getLatencySamples());

    heldNotes.clear();

    // Read the effect settings first, so the delay starts at its own time instead of gliding
    // there from the default during the first blocks.
    updateFxParameters();
    delay.prepare (sampleRate);
    reverb.prepare (sampleRate);
    crusher.reset (sampleRate);

    modFxLeft.prepare (sampleRate);
    modFxRight.prepare (sampleRate);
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
    if (auto* factory = editorFactory.load())
        return factory (*this);

    return new juce::GenericAudioProcessorEditor (*this);
}

//==============================================================================
void KestrixAudioProcessor::DirtyTracker::parameterChanged (const juce::String&, float)
{
    if (! owner.loadingPreset.load())
        owner.presetDirty.store (true);
}
