#include "editor/workflow/UndoableCommand.h"

#include <cmath>

namespace kestrix::ui::workflow
{

void pushPendingValues (KestrixAudioProcessor& processor)
{
    // Copying the state flushes every value not yet in the tree.
    [[maybe_unused]] const auto flushed = processor.parameters.copyState();
}

void beginUndoableCommand (KestrixAudioProcessor& processor)
{
    pushPendingValues (processor);
    processor.undoManager.beginNewTransaction();
}

bool undoCommand (KestrixAudioProcessor& processor)
{
    pushPendingValues (processor);
    return processor.undoManager.undo();
}

bool redoCommand (KestrixAudioProcessor& processor)
{
    pushPendingValues (processor);
    return processor.undoManager.redo();
}

juce::ValueTree copyParameterState (KestrixAudioProcessor& processor)
{
    if (const auto xml = processor.copyStateXml())
        return juce::ValueTree::fromXml (*xml);

    return processor.parameters.copyState();
}

void writeNotifyingHost (juce::RangedAudioParameter& parameter, float value)
{
    if (std::isfinite (value))
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
}

} // namespace kestrix::ui::workflow
