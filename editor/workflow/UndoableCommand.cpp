#include "editor/workflow/UndoableCommand.h"

#include <cmath>

namespace kestrix::ui::workflow
{
namespace
{
// A state that lacked a parameter leaves its tree entry without a value, and the framework
// writes the first value into such an entry outside the undo history. Giving each entry the
// value it has now makes the command's own change undoable.
void fillMissingTreeValues (KestrixAudioProcessor& processor)
{
    static const juce::Identifier idProperty { "id" }, valueProperty { "value" };

    for (auto child : processor.parameters.state)
        if (child.hasProperty (idProperty) && !child.hasProperty (valueProperty))
            if (const auto* raw = processor.parameters.getRawParameterValue (child[idProperty].toString()))
                child.setProperty (valueProperty, raw->load(), nullptr);
}

} // namespace

void pushPendingValues (KestrixAudioProcessor& processor)
{
    // Copying the state flushes every value not yet in the tree.
    [[maybe_unused]] const auto flushed = processor.parameters.copyState();
}

void beginUndoableCommand (KestrixAudioProcessor& processor)
{
    fillMissingTreeValues (processor);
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
