#include "LostDeviceCloser.h"

namespace kestrix::standalone
{

LostDeviceCloser::LostDeviceCloser (juce::AudioDeviceManager& managerToWatch)
    : manager (managerToWatch)
{
    startTimer (checkMilliseconds);
}

void LostDeviceCloser::check()
{
    auto* device = manager.getCurrentAudioDevice();

    if (device != nullptr && device == openAtLastCheck && !device->isOpen())
    {
        manager.closeAudioDevice();
        // Closing tells no one: an open settings dialog then shows the device gone.
        manager.sendChangeMessage();
        device = nullptr;
    }

    openAtLastCheck = device != nullptr && device->isOpen() ? device : nullptr;
}

} // namespace kestrix::standalone
