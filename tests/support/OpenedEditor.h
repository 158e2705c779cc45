#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace testsupport
{

// Deletes an editor that its processor made as a host's wrapper does: the processor is told
// first, so that it no longer holds the editor as its active one while the editor goes.
struct EditorDeleter
{
    juce::AudioProcessor* processor = nullptr;

    void operator() (juce::AudioProcessorEditor* editor) const
    {
        if (editor == nullptr)
            return;
        processor->editorBeingDeleted (editor);
        delete editor;
    }
};

using OpenedEditor = std::unique_ptr<juce::AudioProcessorEditor, EditorDeleter>;

// The processor's editor, made (or found) as a host asks for it.
inline OpenedEditor openEditorOf (juce::AudioProcessor& processor)
{
    return OpenedEditor (processor.createEditorIfNeeded(), EditorDeleter { &processor });
}

} // namespace testsupport
