#include "FirstStartAudio.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace kestrix::standalone
{

bool chooseJackAtFirstStart (juce::PropertySet& settings)
{
    // The framework stores an empty value when no device was ever chosen.
    if (const auto stored = settings.getXmlValue (audioSetupKey); stored != nullptr && stored->hasTagName ("DEVICESETUP"))
        return false;

    const std::unique_ptr<juce::AudioIODeviceType> jack (juce::AudioIODeviceType::createAudioIODeviceType_JACK());
    if (jack == nullptr)
        return false;

    // Lists the clients that take audio; empty when no server runs (the scan never starts one).
    jack->scanForDevices();
    const auto outputs = jack->getDeviceNames (false);
    if (outputs.isEmpty())
        return false;

    const auto output = outputs.contains ("system") ? juce::String ("system") : outputs[jack->getDefaultDeviceIndex (false)];

    juce::XmlElement setup ("DEVICESETUP");
    setup.setAttribute ("deviceType", jack->getTypeName());
    setup.setAttribute ("audioOutputDeviceName", output);
    setup.setAttribute ("audioInputDeviceName", juce::String());
    settings.setValue (audioSetupKey, &setup);
    return true;
}

} // namespace kestrix::standalone
