/*
 * Shared helpers and a fixture for the preset file tests. The fixture points the settings store at
 * a fresh temporary folder and replaces the reveal, file chooser, name question and replace
 * question hooks with lambdas. Each lambda records its argument and keeps its callback, so a test
 * can see what a command asked and answer it later through pendingChoice, pendingName or
 * pendingReplace. openEditor creates the processor on first use and a new editor on every call;
 * the destructor drops both before clearing the hooks and deleting the folder. setDistinctValues,
 * rawValues and PresetSnapshot give tests a sound to set and state to compare.
 */
#pragma once

#include "editor/Editor.h"
#include "editor/UserPresetFiles.h"
#include "ui/settings/SettingsStore.h"

#include <gtest/gtest.h>

#include "support/UniqueTemporaryFolder.h"
#include <memory>

namespace presetfilestest
{

inline void runMessageLoop (int milliseconds = 30)
{
    // Runs the JUCE message loop for the given time so that posted callbacks get delivered.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Every parameter set to a value of its own (away from its default), through the host path.
inline void setDistinctValues (KestrixAudioProcessor& processor, float seed)
{
    int i = 0;
    for (auto* parameter : processor.getParameters())
    {
        // Values step by 0.137 and wrap at 1: a seed of 0.41 gives 0.41, 0.547, 0.684, 0.821,
        // 0.958, then 0.095.
        const auto normalised = std::fmod (seed + 0.137f * (float) i++, 1.0f);
        parameter->setValueNotifyingHost (normalised);
    }
}

// Every parameter's raw value, by id.
inline std::map<juce::String, float> rawValues (KestrixAudioProcessor& processor)
{
    std::map<juce::String, float> values;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->getParameterID()] = processor.parameters.getRawParameterValue (ranged->getParameterID())->load();
    return values;
}

// What must not change when a command fails.
struct PresetSnapshot
{
    // Captures the state at construction; comparing two snapshots tells whether a command changed
    // any of it.
    explicit PresetSnapshot (KestrixAudioProcessor& p)
        : values (rawValues (p))
        , name (p.getPresetName())
        , source (p.getPresetSource())
        , dirty (p.presetDirty.load())
    {
    }

    bool operator== (const PresetSnapshot& other) const
    {
        // The dirty flag counts too, so a refused command that only marked the preset dirty still
        // fails the comparison.
        return values == other.values && name == other.name && source == other.source && dirty == other.dirty;
    }

    std::map<juce::String, float> values;
    juce::String name, source;
    bool dirty;
};

// A private application-data folder (settings store and user presets), a processor and an
// editor over it; the reveal and file chooser seams are recorded instead of shown.
class PresetFilesTest : public ::testing::Test
{
protected:
    PresetFilesTest()
    {
        folder = testsupport::uniqueTemporaryFolder ("kestrix-preset-test");
        kestrix::ui::settings::redirectForTests (folder);

        kestrix::ui::presetfiles::setRevealFunction ([this] (const juce::File& f)
                                                     { revealed.add (f.getFullPathName()); });
        kestrix::ui::presetfiles::setFileChooserFunction ([this] (const juce::File& start, std::function<void (const juce::File&)> onChosen)
                                                          {
                                                              chooserStart = start;
                                                              pendingChoice = std::move (onChosen); });
        kestrix::ui::presetfiles::setNameQuestionFunction ([this] (const juce::String& suggested, std::function<void (const juce::String&)> onAnswer)
                                                           {
                                                               suggestedNames.add (suggested);
                                                               pendingName = std::move (onAnswer); });
        kestrix::ui::presetfiles::setReplaceQuestionFunction ([this] (const juce::String& question, std::function<void (bool)> onAnswer)
                                                              {
                                                                  replaceQuestions.add (question);
                                                                  pendingReplace = std::move (onAnswer); });
    }

    ~PresetFilesTest() override
    {
        // The editor is built over the processor, so it goes first. The hooks are cleared and the
        // settings store is pointed away from folder before the folder is deleted.
        editor.reset();
        processor.reset();
        kestrix::ui::presetfiles::setRevealFunction (nullptr);
        kestrix::ui::presetfiles::setFileChooserFunction (nullptr);
        kestrix::ui::presetfiles::setNameQuestionFunction (nullptr);
        kestrix::ui::presetfiles::setReplaceQuestionFunction (nullptr);
        kestrix::ui::settings::redirectForTests (folder.getChildFile ("after"));
        folder.deleteRecursively();
    }

    kestrix::ui::Editor& openEditor()
    {
        // Reuses an existing processor, so a second call replaces only the editor.
        if (processor == nullptr)
            processor = std::make_unique<KestrixAudioProcessor>();
        editor = std::make_unique<kestrix::ui::Editor> (*processor);
        return *editor;
    }

    // The editor and the processor go, as when the program quits; new ones start over.
    void restart()
    {
        editor.reset();
        processor.reset();
        openEditor();
    }

    [[nodiscard]] juce::File userFolder() const { return folder.getChildFile ("Kestrix").getChildFile ("User"); }
    // Empty when the notice label is hidden, so a test can compare against either the expected
    // text or an empty string.
    [[nodiscard]] juce::String notice() { return editor->getNoticeLabel().isVisible() ? editor->getNoticeLabel().getText() : juce::String(); }

    juce::File folder;
    std::unique_ptr<KestrixAudioProcessor> processor;
    std::unique_ptr<kestrix::ui::Editor> editor;
    juce::StringArray revealed;
    juce::File chooserStart;
    // The callback given to the last file chooser; calling it answers the chooser as a user's pick
    // would.
    std::function<void (const juce::File&)> pendingChoice;

    // The questions a save asked, in order, and the answer each one waits for.
    juce::StringArray suggestedNames, replaceQuestions;
    std::function<void (const juce::String&)> pendingName;
    std::function<void (bool)> pendingReplace;
};

} // namespace presetfilestest
