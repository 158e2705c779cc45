#pragma once

#include "editor/Editor.h"
#include "ui/settings/SettingsStore.h"
#include "ui/theme/BuiltInThemes.h"
#include "ui/theme/ThemeWalk.h"

#include <gtest/gtest.h>

#include "support/UniqueTemporaryFolder.h"
#include <memory>

namespace editortest
{

// Runs the message loop so that posted calls arrive.
inline void runMessageLoop (int milliseconds = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// The value the settings store holds under a key, as text; empty when absent.
inline juce::String storedValue (const juce::String& key)
{
    return kestrix::ui::settings::sharedStore().getValue (key);
}

// A settings store of its own in a temporary folder, a processor and (on demand) an editor
// over it. The editor goes before the processor and the store is moved away only while no
// editor holds it.
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = testsupport::uniqueTemporaryFolder ("kestrix-editor-test");
        kestrix::ui::settings::redirectForTests (folder);
    }

    void TearDown() override
    {
        editor.reset();
        kestrix::ui::theme::applyBuiltInTheme (kestrix::ui::theme::darkThemeId);
        kestrix::ui::theme::syncLibraryTheme();
        kestrix::ui::settings::redirectForTests (folder.getChildFile ("after"));
        folder.deleteRecursively();
    }

    kestrix::ui::Editor& openEditor()
    {
        editor = std::make_unique<kestrix::ui::Editor> (processor);
        return *editor;
    }

    static void store (const juce::String& key, const juce::var& value)
    {
        kestrix::ui::settings::writeValue (key, value);
    }

    juce::File folder;
    KestrixAudioProcessor processor;
    std::unique_ptr<kestrix::ui::Editor> editor;
};

} // namespace editortest
