#include "processor/KestrixAudioProcessor.h"

// MIDI learn: the message thread arms a parameter, the audio thread binds the next controller
// to it and moves bound parameters through their raw values at once; the 30 Hz timer then tells
// the host (and through it the controls) on the message thread.
//
// The last change wins. Between the move and the timer's tick a state restore, a preset load, a
// snapshot recall or the host's automation may set the parameter again; the tick must not undo
// that with the controller's older value. So a move is announced as the parameter then stands,
// never by setting the controller's value again: by the tick, or by a load as part of itself.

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
        pendingNotifyFlags[(size_t) index].store (1);
}

// Tells the host and the controls the value the parameter holds, without setting it: the audio
// thread may apply a restore or the host's automation while a move is announced, and setting the
// move's value then would undo that newer value. Should the value change while it is announced,
// the newer one is announced after it, so the host hears it last.
void KestrixAudioProcessor::announceAsItStands (juce::AudioProcessorParameter& parameter)
{
    constexpr int maxAnnouncements = 4;
    for (int announcement = 0; announcement < maxAnnouncements; ++announcement)
    {
        const float value = parameter.getValue();
        parameter.sendValueChangedMessageToListeners (value);
        if (parameter.getValue() == value)
            return;
    }
}

// Announces each parameter a controller moved since the last announcement, as it now stands: a
// load, a restore or the host's automation since the move has set a newer value, which stays.
// True when there was any.
bool KestrixAudioProcessor::announcePendingMovesAsTheyStand()
{
    bool anyAnnounced = false;
    for (size_t i = 0; i < pendingNotifyCount && i < parameterList.size(); ++i)
    {
        if (pendingNotifyFlags[i].exchange (0) == 0 || parameterList[i] == nullptr)
            continue;

        announceAsItStands (*parameterList[i]);
        anyAnnounced = true;
    }
    return anyAnnounced;
}

// The controller already moved the raw value, so telling the host changes nothing in the tree
// adapter and the dirty tracker never hears of it: count the move as an edit here. A load
// announces the moves pending at its end itself, as part of the load, which is no edit.
void KestrixAudioProcessor::timerCallback()
{
    if (announcePendingMovesAsTheyStand() && ! loadingPreset.load())
        presetDirty.store (true);
}
