#include "ui/primitives/Formatting.h"

namespace kestrix::ui::primitives::canonical
{

juce::String formatSignedNumber (double value, int decimals, bool showPlus, bool unicodeMinus, bool plusOnZero)
{
    const auto magnitude = juce::String (std::abs (value), decimals);

    // The sign follows the text as shown: a value that rounds to zero is zero.
    const bool showsZero = magnitude.containsOnly ("0.");
    if (value < 0.0 && !showsZero)
        return (unicodeMinus ? juce::String::fromUTF8 ("\xe2\x88\x92") : juce::String ("-")) + magnitude;

    if (showPlus && (plusOnZero || (value > 0.0 && !showsZero)))
        return "+" + magnitude;
    return magnitude;
}

} // namespace kestrix::ui::primitives::canonical
