#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace kestrix::standalone
{

// Closes an audio device that stopped by itself: the JACK server went away and took the
// device's client with it. The device manager would otherwise keep the dead device as the
// current one and take choosing it again as no change; once it is closed the audio settings show
// no device, and choosing it again when the server is back opens it anew. Message thread only;
// the manager must outlive this object.
class LostDeviceCloser : private juce::Timer
{
public:
    static constexpr int checkMilliseconds = 500;

    explicit LostDeviceCloser (juce::AudioDeviceManager& managerToWatch);

    // Closes the current device when it was open at the last check and is not now, or when it is
    // not open and offers no output at all (its server went away before a check saw it open).
    void check();

private:
    void timerCallback() override { check(); }

    juce::AudioDeviceManager& manager;
    juce::AudioIODevice* openAtLastCheck = nullptr;
};

} // namespace kestrix::standalone
