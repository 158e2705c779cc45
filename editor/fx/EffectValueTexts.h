#pragma once

#include <juce_core/juce_core.h>

// The value texts of the effect cards' knobs.
namespace kestrix::ui::widgets::valuetext
{

// The value x 100 rounded to an integer, then " %": 0.42 reads "42 %".
[[nodiscard]] juce::String percent (double value);

// Below 1000 whole hertz ("999 Hz"), from 1000 on kilohertz with one decimal ("44.1 kHz").
[[nodiscard]] juce::String hertzOrKilohertz (double hertz);

// One decimal, a minus for negatives and no plus sign: "-3.5 dB", "6.0 dB".
[[nodiscard]] juce::String decibels (double value);

// Below 100 whole milliseconds ("99 ms"), from 100 on seconds with two decimals ("0.10 s").
[[nodiscard]] juce::String delayTime (double milliseconds);

[[nodiscard]] juce::String wholeHertz (double hertz);        // "%.0f Hz"
[[nodiscard]] juce::String hundredthsOfHertz (double hertz); // "%.2f Hz"
[[nodiscard]] juce::String wholeMilliseconds (double ms);    // "%.0f ms"
[[nodiscard]] juce::String bits (double value);              // "%.1f b"

} // namespace kestrix::ui::widgets::valuetext
