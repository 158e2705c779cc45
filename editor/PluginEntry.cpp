#include "editor/Editor.h"
#include "editor/UserPresetFiles.h"
#include "processor/KestrixAudioProcessor.h"

namespace
{
juce::AudioProcessorEditor* createKestrixEditor (KestrixAudioProcessor& processor)
{
    return new kestrix::ui::Editor (processor);
}
} // namespace

// The plug-in's entry point, for the VST3 wrapper and the standalone program: processors made
// here open the program's own editor, and a state they restore takes its user preset file as it
// is on disk at that moment.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    KestrixAudioProcessor::setEditorFactory (createKestrixEditor);
    KestrixAudioProcessor::setRestoreObserver (kestrix::ui::presetfiles::rememberRestoredPreset);
    return new KestrixAudioProcessor();
}
