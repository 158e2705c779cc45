#include "processor/KestrixAudioProcessor.h"

// MIDI learn: the message thread arms a parameter, the audio thread binds the next controller
// to it and moves bound parameters through their raw values at once; the 30 Hz timer then tells
// the host (and through it the controls) on the message thread.
//
// The last change wins. Between the move and the timer's tick a state restore, a preset load, a
// snapshot recall or the host's automation may set the parameter again; the tick must not undo
// that with the controller's older value. A load announces, as part of itself, each parameter
// with a move still pending as it then stands; the tick announces a move only while the raw value
// is still the one the controller wrote: anything that set the parameter since wrote another value
// (or the same one, which changes nothing).

void KestrixAudioProcessor::beginMidiLearn (const juce::String& parameterId)
{
    pendingLearnIndex.store (findParameterIndex (parameterId));
}

void KestrixAudioProcessor::cancelMidiLearn()
{
    pendingLearnIndex.store (-1);
}

bool KestrixAudioProcessor::isMidiLearnPending (const juce::String& parameterId) const
{
    const int index = findParameterIndex (parameterId);
    return index >= 0 && index == pendingLearnIndex.load();
}

int KestrixAudioProcessor::findParameterIndex (const juce::String& parameterId) const
{
    for (size_t i = 0; i < parameterList.size(); ++i)
        if (parameterList[i]->getParameterID() == parameterId)
            return (int) i;
    return -1;
}

int KestrixAudioProcessor::getMidiLearnBinding (int controller) const
{
    return juce::isPositiveAndBelow (controller, 128) ? midiLearnMap[(size_t) controller].load() : -1;
}

void KestrixAudioProcessor::applyMidiLearn (int controller, int value) noexcept
{
    const auto parameterCount = (int) parameterList.size();

    // One exchange reads and disarms, so a learn armed in between is never swallowed.
    const int armed = pendingLearnIndex.exchange (-1);
    if (juce::isPositiveAndBelow (armed, parameterCount))
        midiLearnMap[(size_t) controller].store (armed);

    const int index = midiLearnMap[(size_t) controller].load();
    if (! juce::isPositiveAndBelow (index, parameterCount) || (size_t) index >= rawValues.size())
        return;

    auto* parameter = parameterList[(size_t) index];
    auto* raw = rawValues[(size_t) index];
    if (parameter == nullptr || raw == nullptr)
        return;

    const float normalised = juce::jlimit (0.0f, 1.0f, (float) value * (1.0f / 127.0f));
    const float snapped = parameter->convertFrom0to1 (normalised);
    raw->store (snapped);
    renderValues.write ((size_t) index, snapped);
    // The parameter holds the move too, unannounced: a host compares its next write with this
    // value and drops the write when they match, so a write back to the value before the move
    // must not look like no change.
    parameter->setValue (parameter->convertTo0to1 (snapped));

    if ((size_t) index < pendingNotifyCount)
    {
        pendingNotifyValues[(size_t) index].store (snapped);
        pendingNotifyFlags[(size_t) index].store (1);
    }
}

// The load has set every parameter, so a move not yet announced is older than the value now in
// place. The host hears that value instead: the tree tells it of changes only, and a controller
// that had already moved the parameter to what the load sets leaves it none to tell.
void KestrixAudioProcessor::announcePendingMovesAsTheyStand()
{
    for (size_t i = 0; i < pendingNotifyCount && i < parameterList.size(); ++i)
    {
        if (pendingNotifyFlags[i].exchange (0) == 0)
            continue;

        auto* parameter = parameterList[i];
        if (parameter == nullptr || i >= rawValues.size() || rawValues[i] == nullptr)
            continue;

        parameter->setValueNotifyingHost (parameter->convertTo0to1 (rawValues[i]->load()));
    }
}

// The controller already moved the raw value, so telling the host changes nothing in the tree
// adapter and the dirty tracker never hears of it: count the move as an edit here.
void KestrixAudioProcessor::timerCallback()
{
    bool anyNotified = false;
    for (size_t i = 0; i < pendingNotifyCount && i < parameterList.size(); ++i)
    {
        if (pendingNotifyFlags[i].exchange (0) == 0)
            continue;

        auto* parameter = parameterList[i];
        const float moved = pendingNotifyValues[i].load();
        if (parameter == nullptr || i >= rawValues.size() || rawValues[i] == nullptr || rawValues[i]->load() != moved)
            continue;

        parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, parameter->convertTo0to1 (moved)));
        anyNotified = true;
    }

    if (anyNotified && ! loadingPreset.load())
        presetDirty.store (true);
}
