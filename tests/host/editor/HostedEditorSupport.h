#pragma once

#include "host/PluginHost.h"
#include "ui/settings/SettingsStore.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>

// What the tests of the editor in a host share: the message loop, a host's audio thread, a
// settings folder of their own, and opening and closing the built VST3's editor in a window.
namespace kestrix::test
{

inline void runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Renders blocks with a held note on its own thread, as a host's audio thread would, until
// it is stopped; remembers whether every sample stayed finite.
class RenderThread
{
public:
    explicit RenderThread (juce::AudioProcessor& processorToRender)
        : processor (processorToRender)
        , thread ([this]
                  { run(); })
    {
    }

    ~RenderThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    [[nodiscard]] int blocksRendered() const { return blocks.load(); }
    [[nodiscard]] bool allFinite() const { return finite.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (juce::jmax (2, processor.getTotalNumOutputChannels()), 256);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), 0);

        while (running)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            midi.clear();

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (!std::isfinite (buffer.getSample (channel, i)))
                        finite = false;

            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    juce::AudioProcessor& processor;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> finite { true };
    std::thread thread;
};

// Keeps the settings of every editor opened here out of the user's own folder: the plug-in's
// copy of the store lives below HOME, this process's copy is redirected.
class ScopedSettingsFolder
{
public:
    ScopedSettingsFolder()
    {
        previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        setenv ("HOME", folder.getFile().getFullPathName().toRawUTF8(), 1);
        kestrix::ui::settings::redirectForTests (folder.getFile().getChildFile (".config"));
    }

    ~ScopedSettingsFolder() { setenv ("HOME", previousHome.toRawUTF8(), 1); }

    [[nodiscard]] juce::File settingsFile() const { return folder.getFile().getChildFile (".config/Kestrix/Kestrix.settings"); }

private:
    juce::TemporaryFile folder { "", juce::TemporaryFile::useHiddenFile };
    juce::String previousHome;
};

// Runs every call posted to the message thread so far: a call of its own, posted last, has run.
inline void runPostedCalls()
{
    bool reached = false;
    juce::MessageManager::callAsync ([&reached]
                                     { reached = true; });
    while (!reached)
        runMessageLoop (5);
}

// Opens the editor in a window on the desktop, as a host shows it.
inline std::unique_ptr<juce::AudioProcessorEditor> openHostedEditor (juce::AudioPluginInstance& instance,
                                                                     juce::Point<int> topLeft = {})
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
    if (editor != nullptr)
    {
        editor->setTopLeftPosition (topLeft);
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
    }
    return editor;
}

// The host's embedding component answers each resize of the plug-in's window with a call it
// posts holding a plain pointer to itself. The window closes as a careful host closes it: it
// lets go of the plug-in's window first, so that nothing more is posted, and is deleted only
// once what was already posted has run.
inline void closeHostedEditor (std::unique_ptr<juce::AudioProcessorEditor>& editor)
{
    for (auto* child : editor->getChildren())
        if (auto* embedding = dynamic_cast<juce::XEmbedComponent*> (child))
            embedding->removeClient();

    runPostedCalls();
    editor.reset();
}

} // namespace kestrix::test
