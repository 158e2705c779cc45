#include "ui/primitives/Formatting.h"

#include <cmath>

namespace kestrix::ui::primitives::canonical
{

namespace
{
// Fixed-decimal text of a non-negative value; with no decimals a whole number (the framework's
// text would otherwise fall back to its general format, e.g. "2.5" or "1e+06").
juce::String fixedDecimalText (double magnitude, int decimals)
{
    if (decimals > 0)
        return juce::String (magnitude, decimals);
    return juce::String (static_cast<juce::int64> (std::llround (magnitude)));
}
} // namespace

juce::String formatSignedNumber (double value, int decimals, bool showPlus, bool unicodeMinus, bool plusOnZero)
{
    const auto magnitude = fixedDecimalText (std::abs (value), decimals);

    // The sign follows the text as shown: a value that rounds to zero is zero.
    const bool showsZero = magnitude.containsOnly ("0.");
    if (value < 0.0 && !showsZero)
        return (unicodeMinus ? juce::String::fromUTF8 ("\xe2\x88\x92") : juce::String ("-")) + magnitude;

    if (showPlus && (plusOnZero || (value > 0.0 && !showsZero)))
        return "+" + magnitude;
    return magnitude;
}

} // namespace kestrix::ui::primitives::canonical
