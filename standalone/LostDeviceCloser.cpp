#include "LostDeviceCloser.h"

namespace kestrix::standalone
{
namespace
{

// A JACK device whose server went away before any check saw it open (within half a second of
// its opening) is missed by the rule of the last check. It is told from a device left closed on
// purpose (no channel chosen) by what it offers: with its client gone it has no port at all.
bool offersNoOutputs (juce::AudioIODevice& device)
{
    return device.getOutputChannelNames().isEmpty();
}

} // namespace

LostDeviceCloser::LostDeviceCloser (juce::AudioDeviceManager& managerToWatch)
    : manager (managerToWatch)
{
    startTimer (checkMilliseconds);
}

void LostDeviceCloser::check()
{
    auto* device = manager.getCurrentAudioDevice();

    if (device != nullptr && !device->isOpen() && (device == openAtLastCheck || offersNoOutputs (*device)))
    {
        manager.closeAudioDevice();
        // Closing tells no one: an open settings dialog then shows the device gone.
        manager.sendChangeMessage();
        device = nullptr;
    }

    openAtLastCheck = device != nullptr && device->isOpen() ? device : nullptr;
}

} // namespace kestrix::standalone
