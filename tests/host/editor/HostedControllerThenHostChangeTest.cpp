#include "host/PluginStateSupport.h"
#include "host/editor/HostedEditorSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// A controller learned in the plug-in moves a parameter at once and tells the host on the
// plug-in's next timer tick; whatever the host does to that parameter in between stays.
namespace
{
using kestrix::test::editPluginState;
using kestrix::test::HostedPlugin;
using kestrix::test::learnController;
using kestrix::test::savedAsChanged;
using kestrix::test::savedValue;

// A second instance of the plug-in whose drive follows controller 75. One timer thread in the
// plug-in serves the timers of every instance in the order they fall due, so once the host has
// heard of two moves of this drive, made one after the other, every instance's timer has ticked
// at least once since.
class PluginTimerClock
{
public:
    PluginTimerClock()
    {
        if (plugin.instance == nullptr)
            return;
        plugin.instance->prepareToPlay (48000.0, 512);
        learnController (plugin, 75, "drive");
    }

    ~PluginTimerClock()
    {
        if (plugin.instance != nullptr)
            plugin.instance->releaseResources();
    }

    [[nodiscard]] bool waitForTicks()
    {
        for (int move = 0; move < 2; ++move)
        {
            value = value == 127 ? 0 : 127;
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 75, value), 0);
            plugin.render (512, midi);

            auto* drive = plugin.findParameter ("drive");
            const auto end = juce::Time::getMillisecondCounter() + 5000;
            while (drive != nullptr && drive->getValue() != (float) value / 127.0f)
            {
                if (juce::Time::getMillisecondCounter() >= end)
                    return false;
                juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
            }
        }
        return true;
    }

    HostedPlugin plugin;

private:
    int value = 0;
};

// What the host does to the cutoff after controller 74 has moved it to 20 Hz, before the plug-in's
// timer has announced the move.
struct HostChange
{
    const char* name;
    std::function<void (HostedPlugin&)> change;
    float hostValue;                     // normalised
    float lowestSavedHz, highestSavedHz; // the cutoff the plug-in holds
    bool savedAsChanged;
};

void restoreCutoff (HostedPlugin& plugin, float hz, bool keepLearnMap)
{
    editPluginState (plugin, [hz, keepLearnMap] (juce::XmlElement& state)
                     {
        state.getChildByAttribute ("id", "filterCutoff")->setAttribute ("value", hz);
        state.getChildByName ("UISTATE")->setAttribute ("presetDirty", 0);
        if (! keepLearnMap)
            state.removeChildElement (state.getChildByName ("MIDILEARN"), true); });
}

void automateCutoff (HostedPlugin& plugin, float normalised)
{
    plugin.findParameter ("cutoff")->setValueNotifyingHost (normalised);
    plugin.render (512);
}

const std::vector<HostChange> hostChanges {
    { "nothing", [] (HostedPlugin&) {}, 0.0f, 20.0f, 20.0f, true },
    { "a state restore", [] (HostedPlugin& p)
      { restoreCutoff (p, 20000.0f, true); },
      1.0f, 20000.0f, 20000.0f, false },
    { "a state restore without a learn map", [] (HostedPlugin& p)
      { restoreCutoff (p, 20000.0f, false); },
      1.0f, 20000.0f, 20000.0f, false },
    { "a state restore to the controller's value", [] (HostedPlugin& p)
      { restoreCutoff (p, 20.0f, true); },
      0.0f, 20.0f, 20.0f, false },
    { "automation in the next block", [] (HostedPlugin& p)
      { automateCutoff (p, 0.85f); },
      0.85f, 5000.0f, 19000.0f, true },
    { "automation back to the value the host still shows", [] (HostedPlugin& p)
      { automateCutoff (p, 1.0f); },
      1.0f, 20000.0f, 20000.0f, true },
    { "a state restore, then automation", [] (HostedPlugin& p)
      { restoreCutoff (p, 20000.0f, true); automateCutoff (p, 0.85f); },
      0.85f, 5000.0f, 19000.0f, true },
};

void PrintTo (const HostChange& row, std::ostream* stream)
{
    *stream << row.name;
}

class HostedControllerThenHostChange : public ::testing::TestWithParam<HostChange>
{
protected:
    kestrix::test::ScopedSettingsFolder settingsFolder;
};

// Controller 74, learned to the cutoff, sets it to 20 Hz; within the same timer period the host
// restores a state or automates the cutoff; then the plug-in's timer runs. The editor is open, so
// the plug-in's messages run on the host's message thread, here the test's: the timer runs only
// where the test lets it. The host's value stays, in the host and in the plug-in's saved state,
// which holds what the next notes sound with.
TEST_P (HostedControllerThenHostChange, TheHostsValueStaysOnceThePluginsTimerHasRun)
{
    const auto& row = GetParam();
    HostedPlugin host;
    ASSERT_NE (host.instance, nullptr) << host.error;
    host.instance->prepareToPlay (48000.0, 512);
    auto editor = kestrix::test::openHostedEditor (*host.instance);
    ASSERT_NE (editor, nullptr);
    PluginTimerClock clock;
    ASSERT_NE (clock.plugin.instance, nullptr) << clock.plugin.error;
    learnController (host, 74, "filterCutoff");
    ASSERT_TRUE (clock.waitForTicks());
    ASSERT_FALSE (savedAsChanged (host));

    juce::MidiBuffer controller;
    controller.addEvent (juce::MidiMessage::controllerEvent (1, 74, 0), 0);
    host.render (512, controller);
    ASSERT_FLOAT_EQ (savedValue (host, "filterCutoff"), 20.0f);

    row.change (host);
    ASSERT_TRUE (clock.waitForTicks());
    host.render (512);

    EXPECT_NEAR (host.findParameter ("cutoff")->getValue(), row.hostValue, 1.0e-4f) << "what the host shows";
    const float saved = savedValue (host, "filterCutoff");
    EXPECT_GE (saved, row.lowestSavedHz * 0.9999f);
    EXPECT_LE (saved, row.highestSavedHz * 1.0001f);
    EXPECT_EQ (savedAsChanged (host), row.savedAsChanged);
    kestrix::test::closeHostedEditor (editor);
    host.instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (LearnedController, HostedControllerThenHostChange, ::testing::ValuesIn (hostChanges),
                          [] (const auto& info)
                          {
                              juce::String name (info.param.name);
                              return name.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").toStdString();
                          });
} // namespace
