/*
 * Turns raw parameter values into the short strings the effect knobs show. hertzOrKilohertz and
 * delayTime pick a text by a threshold and hand the low range to wholeHertz or wholeMilliseconds.
 */
#include "editor/fx/EffectValueTexts.h"

#include "ui/primitives/Formatting.h"

#include <cmath>

namespace kestrix::ui::widgets::valuetext
{
namespace
{
constexpr double kKilohertzFrom = 1000.0;
constexpr double kSecondsFromMilliseconds = 100.0;
} // namespace

juce::String percent (double value)
{
    // llround rounds halves away from zero: 0.125 gives 12.5, which rounds to 13 and reads "13 %".
    return juce::String ((juce::int64) std::llround (value * 100.0)) + " %";
}

juce::String hertzOrKilohertz (double hertz)
{
    // %.0f rounds, so 999.6 reads "1000 Hz" while 1000 itself reads "1.0 kHz".
    return hertz < kKilohertzFrom ? wholeHertz (hertz) : juce::String::formatted ("%.1f kHz", hertz * 0.001);
}

juce::String decibels (double value)
{
    return primitives::canonical::formatSignedNumber (value, 1) + " dB";
}

juce::String delayTime (double milliseconds)
{
    // The same rounding edge applies here: 99.6 reads "100 ms", and 100 reads "0.10 s".
    return milliseconds < kSecondsFromMilliseconds ? wholeMilliseconds (milliseconds)
                                                   : juce::String::formatted ("%.2f s", milliseconds * 0.001);
}

juce::String wholeHertz (double hertz)
{
    return juce::String::formatted ("%.0f Hz", hertz);
}

juce::String hundredthsOfHertz (double hertz)
{
    return juce::String::formatted ("%.2f Hz", hertz);
}

juce::String wholeMilliseconds (double ms)
{
    return juce::String::formatted ("%.0f ms", ms);
}

juce::String bits (double value)
{
    return juce::String::formatted ("%.1f b", value);
}

} // namespace kestrix::ui::widgets::valuetext
