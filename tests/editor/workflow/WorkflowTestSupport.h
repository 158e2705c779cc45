#pragma once

#include "editor/Editor.h"
#include "editor/workflow/WorkflowSeams.h"
#include "processor/KestrixAudioProcessor.h"
#include "ui/settings/SettingsStore.h"
#include "ui/theme/BuiltInThemes.h"
#include "ui/theme/ThemeWalk.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "support/UniqueTemporaryFolder.h"
#include <map>
#include <memory>
#include <string>
#include <vector>

// An editor over a real processor with its settings in a temporary folder, the workflow seams
// replaced, and a recorder of what the host sees of every parameter.
namespace workflowtest
{

using kestrix::ui::Editor;
using kestrix::ui::workflow::seams;
using MacroGesture = kestrix::ui::widgets::StatusFooter::MacroGesture;

// Records "<id> begin", "<id> end" and "<id> = <value in units, two decimals>" in order.
class HostRecorder : private juce::AudioProcessorParameter::Listener
{
public:
    explicit HostRecorder (KestrixAudioProcessor& p)
        : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~HostRecorder() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    std::vector<std::string> calls;

    // Ids that got a gesture begin, each with its count.
    std::map<std::string, int> begins() const
    {
        std::map<std::string, int> counts;
        for (const auto& call : calls)
            if (call.size() > 6 && call.compare (call.size() - 6, 6, " begin") == 0)
                ++counts[call.substr (0, call.size() - 6)];
        return counts;
    }

    int count (const std::string& suffix) const
    {
        int n = 0;
        for (const auto& call : calls)
            if (call.size() >= suffix.size() && call.compare (call.size() - suffix.size(), suffix.size(), suffix) == 0)
                ++n;
        return n;
    }

private:
    std::string idOf (int index) const
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]))
            return ranged->getParameterID().toStdString();
        return "?";
    }

    void parameterValueChanged (int index, float normalised) override
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
        const auto value = ranged != nullptr ? ranged->convertFrom0to1 (normalised) : normalised;
        calls.push_back (idOf (index) + " = " + juce::String (value, 2).toStdString());
    }

    void parameterGestureChanged (int index, bool starting) override
    {
        calls.push_back (idOf (index) + (starting ? " begin" : " end"));
    }

    KestrixAudioProcessor& processor;
};

// One menu row as text: "Undo", "-Undo" when disabled, "---" for a separator, and a sub-menu as
// "Randomise > Oscillators | Filter".
inline std::vector<std::string> menuRows (const juce::PopupMenu& menu)
{
    std::vector<std::string> rows;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
        {
            rows.push_back ("---");
            continue;
        }

        auto text = (item.isEnabled ? "" : "-") + item.text.toStdString();
        if (item.subMenu != nullptr)
        {
            text += " >";
            for (const auto& sub : menuRows (*item.subMenu))
                text += " " + sub;
        }
        rows.push_back (text);
    }
    return rows;
}

// The action of the item with this text, searched in sub-menus too.
inline std::function<void()> menuAction (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == text)
            return it.getItem().action;
    return {};
}

class WorkflowFixture : public ::testing::Test
{
public:
    void SetUp() override
    {
        folder = testsupport::uniqueTemporaryFolder ("kestrix-workflow-test");
        kestrix::ui::settings::redirectForTests (folder);
        kestrix::ui::workflow::seams() = {};
        kestrix::ui::workflow::seams().showMenu = [this] (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options)
        {
            shownMenu = menu;
            menuTarget = options.getTargetComponent();
            ++menusShown;
        };
        kestrix::ui::workflow::seams().reveal = [this] (const juce::File& revealed)
        { revealedFolders.push_back (revealed); };
        processor.prepareToPlay (48000.0, 512);
        editor = std::make_unique<Editor> (processor);
    }

    void TearDown() override
    {
        // The shown menu refers to the editor's look and feel: it goes first.
        shownMenu = {};
        editor.reset();
        kestrix::ui::workflow::seams() = {};
        kestrix::ui::theme::applyBuiltInTheme (kestrix::ui::theme::darkThemeId);
        kestrix::ui::theme::syncLibraryTheme();
        kestrix::ui::settings::redirectForTests (folder.getChildFile ("after"));
        folder.deleteRecursively();
    }

    juce::PopupMenu& openMenu()
    {
        editor->showWorkflowMenu();
        return shownMenu;
    }

    void runMenuItem (const juce::String& text)
    {
        auto action = menuAction (openMenu(), text);
        ASSERT_TRUE (action != nullptr) << text;
        action();
    }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* found = processor.parameters.getParameter (id);
        EXPECT_NE (found, nullptr) << id;
        return *found;
    }

    float value (const juce::String& id) { return processor.parameters.getRawParameterValue (id)->load(); }

    // Sets a value as a plain host write (no gesture, not yet in the tree).
    void setPlain (const juce::String& id, float valueInUnits)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (valueInUnits));
    }

    static juce::String storedValue (const juce::String& key)
    {
        return kestrix::ui::settings::sharedStore().getValue (key);
    }

    juce::File folder;
    KestrixAudioProcessor processor;
    std::unique_ptr<Editor> editor;
    juce::PopupMenu shownMenu;
    juce::Component* menuTarget = nullptr;
    int menusShown = 0;
    std::vector<juce::File> revealedFolders;
};

} // namespace workflowtest
