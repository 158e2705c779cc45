#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace kestrix::standalone
{

// The key under which the framework's plug-in holder keeps the audio setup.
inline constexpr const char* audioSetupKey = "audioSetup";

// At a first start (no device setup stored yet) with a JACK server running, the program plays
// into JACK, where a musician who runs one connects instruments: this stores a setup that makes
// the plug-in holder open JACK, with its outputs connected to the "system" playback ports (the
// first client that takes audio when there is none of that name), as JACK programs commonly do.
// Without a server nothing is stored, and the holder opens the ALSA default as before. Returns
// whether it stored a setup.
bool chooseJackAtFirstStart (juce::PropertySet& settings);

} // namespace kestrix::standalone
