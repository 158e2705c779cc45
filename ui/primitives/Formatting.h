#pragma once

#include <juce_core/juce_core.h>

namespace kestrix::ui::primitives::canonical
{

// A number with the given decimal places. The sign is chosen after rounding, so a value that
// rounds to zero shows no minus. Negative: "-" (or U+2212 with unicodeMinus) then the magnitude;
// otherwise "+" first when showPlus is set and the rounded value is above 0 or plusOnZero is set.
[[nodiscard]] juce::String formatSignedNumber (double value,
                                               int decimals,
                                               bool showPlus = false,
                                               bool unicodeMinus = false,
                                               bool plusOnZero = false);

} // namespace kestrix::ui::primitives::canonical
