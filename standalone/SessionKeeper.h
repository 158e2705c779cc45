#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace kestrix::standalone
{

// Keeps the session on disk while the program runs, so that a crash or a kill loses at most the
// last few seconds: the audio setup is written whenever the device manager reports a change, and
// the plug-in's state within a few seconds of an edit. Both go through the program's one
// settings store, which takes in what other processes wrote first. Message thread only; the
// holder must outlive this object.
class SessionKeeper : private juce::ChangeListener,
                      private juce::Timer
{
public:
    // How often the state is compared with the one last written.
    static constexpr int stateCheckMilliseconds = 2000;

    explicit SessionKeeper (juce::StandalonePluginHolder& holderToKeep);
    ~SessionKeeper() override;

    // Writes the audio setup, and the state when it differs from the one last written.
    void writeAudioSetup();
    void writeStateIfChanged();

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    juce::StandalonePluginHolder& holder;
    // The state as this program last wrote or read it: another instance writing its own state
    // into the shared file is no edit here, and is not written back over.
    juce::String lastState;
};

} // namespace kestrix::standalone
