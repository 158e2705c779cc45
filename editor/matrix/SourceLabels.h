#pragma once

#include <juce_core/juce_core.h>

namespace kestrix::ui::matrix
{

// The short text of a modulation source's display name for badges: "Mod Wheel" gives "MW",
// "lfo 1" gives "LFO1"; a name not in the table is upper-cased with every blank removed.
[[nodiscard]] juce::String shortSourceLabel (const juce::String& sourceName);

// A time readout: below one second whole milliseconds ("250ms"), else seconds with the given
// number of decimals ("1.3s").
[[nodiscard]] juce::String formatTime (double seconds, int decimals);

} // namespace kestrix::ui::matrix
