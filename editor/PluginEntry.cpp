#include "editor/Editor.h"
#include "processor/KestrixAudioProcessor.h"

namespace
{
juce::AudioProcessorEditor* createKestrixEditor (KestrixAudioProcessor& processor)
{
    return new kestrix::ui::Editor (processor);
}
} // namespace

// The plug-in's entry point, for the VST3 wrapper and the standalone program: processors made
// here open the program's own editor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    KestrixAudioProcessor::setEditorFactory (createKestrixEditor);
    return new KestrixAudioProcessor();
}
