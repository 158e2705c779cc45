// Opens the JACK output "system" as the standalone program does, plays into it, and once the
// server has gone away (the script stops it) deletes the device as the program does on seeing it
// closed. The client that the server shut down still runs libjack's threads, and their callbacks
// hold the device: they must be gone once the device is. Counts this process's threads just
// before the device is made and just after it is deleted.
//
// Usage: kestrix_jack_lost_server_probe
// Connects to the server that JACK_DEFAULT_SERVER names. Prints "playing" once blocks arrive,
// then one line "threads before=N after=M". Exits 0 when no thread outlives the device, 1 when
// some do, 3 when the device cannot be opened or never plays, 4 when it stays open for 20 s after
// "playing" (the server was not stopped).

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

int countThreads()
{
    return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
}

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

} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<juce::AudioIODeviceType> jack (juce::AudioIODeviceType::createAudioIODeviceType_JACK());
    if (jack == nullptr)
        return 3;
    jack->scanForDevices();

    const int threadsBefore = countThreads();
    std::unique_ptr<juce::AudioIODevice> device (jack->createDevice ("system", {}));
    BlockCounter counter;
    if (device == nullptr || device->open ({}, 3, 48000.0, 1024).isNotEmpty())
        return 3;
    device->start (&counter);
    if (! waitFor (10000, [&counter] { return counter.blocks.load() > 4; }))
        return 3;
    std::printf ("playing\n");
    std::fflush (stdout);

    if (! waitFor (20000, [&device] { return ! device->isOpen(); }))
        return 4;
    device.reset();

    // A thread that was told to end may take a moment to leave the process.
    waitFor (2000, [threadsBefore] { return countThreads() <= threadsBefore; });
    const int threadsAfter = countThreads();
    std::printf ("threads before=%d after=%d\n", threadsBefore, threadsAfter);
    return threadsAfter <= threadsBefore ? 0 : 1;
}
