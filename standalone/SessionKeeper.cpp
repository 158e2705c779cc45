#include "SessionKeeper.h"

#include "ui/settings/SettingsStore.h"

namespace kestrix::standalone
{
namespace
{

// The key under which the framework's plug-in holder keeps the state, base64-encoded.
constexpr const char* stateKey = "filterState";

} // namespace

SessionKeeper::SessionKeeper (juce::StandalonePluginHolder& holderToKeep)
    : holder (holderToKeep)
{
    if (holder.settings != nullptr)
        lastState = holder.settings->getValue (stateKey);

    // The device opened at the start sent its change before anyone listened.
    writeAudioSetup();
    holder.deviceManager.addChangeListener (this);
    startTimer (stateCheckMilliseconds);
}

SessionKeeper::~SessionKeeper()
{
    holder.deviceManager.removeChangeListener (this);
}

void SessionKeeper::writeAudioSetup()
{
    auto& store = ui::settings::sharedStore();
    const juce::ScopedLock storeLock (store.getLock());
    store.mergeFromDisk();
    holder.saveAudioDeviceState();
}

void SessionKeeper::writeStateIfChanged()
{
    if (holder.processor == nullptr)
        return;

    juce::MemoryBlock data;
    holder.processor->getStateInformation (data);
    const auto state = data.toBase64Encoding();

    if (state == lastState)
        return;

    lastState = state;
    ui::settings::writeValue (stateKey, state);
}

void SessionKeeper::changeListenerCallback (juce::ChangeBroadcaster*)
{
    writeAudioSetup();
}

void SessionKeeper::timerCallback()
{
    writeStateIfChanged();
}

} // namespace kestrix::standalone
