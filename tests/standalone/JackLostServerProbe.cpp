// Opens the JACK output "system" as the standalone program does and plays into it; the script
// then stops the server, while the device plays or, with "closed", once the device has been
// closed again. The device must see the server go either way: one that stays blind to it calls
// libjack on the dead client when it is opened again or deleted. It is then deleted as the program
// does on seeing it closed, and the process lives on for a second beside the threads of the client
// that the server shut down: a call from them into the deleted device would crash it (or, in the
// sanitizer build, be reported).
//
// Usage: kestrix_jack_lost_server_probe [closed]
// Connects to the server that JACK_DEFAULT_SERVER names. Prints "playing" once blocks arrive (and
// "closed" once closed again), then "deleted". Exits 0 when all went well, 3 when the device
// cannot be opened or never plays, 4 when it does not see the server go within 20 s, 5 when it
// opens again without a server.

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <cstdio>
#include <memory>

namespace
{

struct BlockCounter : juce::AudioIODeviceCallback
{
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        for (int channel = 0; channel < numOutputs; ++channel)
            juce::FloatVectorOperations::clear (outputs[channel], numSamples);
        ++blocks;
    }
    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

    std::atomic<int> blocks { 0 };
};

template <typename Condition>
bool waitFor (int milliseconds, Condition condition)
{
    for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds; ! condition();)
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        juce::Thread::sleep (10);
    }
    return true;
}

// A device that was told its server went away has no client left: no rate, no output, and it
// cannot be opened again. (Asking the dead server for its ports fails sooner, before libjack has
// told the device, so the ports say nothing here.)
bool sawTheServerGo (juce::AudioIODevice& device, bool wasClosed)
{
    return wasClosed ? device.getCurrentSampleRate() <= 0.0 : ! device.isOpen();
}

} // namespace

int main (int argc, char* argv[])
{
    const bool closeBeforeTheServerGoes = argc > 1 && juce::String (argv[1]) == "closed";
    const juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<juce::AudioIODeviceType> jack (juce::AudioIODeviceType::createAudioIODeviceType_JACK());
    if (jack == nullptr)
        return 3;
    jack->scanForDevices();

    std::unique_ptr<juce::AudioIODevice> device (jack->createDevice ("system", {}));
    BlockCounter counter;
    if (device == nullptr || device->open ({}, 3, 48000.0, 1024).isNotEmpty())
        return 3;
    device->start (&counter);
    if (! waitFor (10000, [&counter] { return counter.blocks.load() > 4; }))
        return 3;
    std::printf ("playing\n");
    if (closeBeforeTheServerGoes)
    {
        device->close();
        std::printf ("closed\n");
    }
    std::fflush (stdout);

    if (! waitFor (20000, [&] { return sawTheServerGo (*device, closeBeforeTheServerGoes); }))
        return 4;
    if (closeBeforeTheServerGoes && device->open ({}, 3, 48000.0, 1024).isEmpty())
        return 5;
    device.reset();
    std::printf ("deleted\n");
    std::fflush (stdout);

    // Long enough for the client's threads, which a deleted device once had call back into it, to
    // have called many times over (a block is 21 ms).
    juce::Thread::sleep (1000);
    return 0;
}
