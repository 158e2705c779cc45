#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace dovrel::widgets
{

// Equal within one unit of relative precision of the larger magnitude. JUCE 7's own
// approximatelyEqual scales by max (a, b) without magnitudes, so two negative values never
// compare as close; the controls need the same answer on both sides of zero.
template <typename Type>
[[nodiscard]] bool approximatelyEqual (Type a, Type b) noexcept
{
    if (!(std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const auto difference = std::abs (a - b);
    return difference <= std::numeric_limits<Type>::min() || difference <= std::numeric_limits<Type>::epsilon() * std::max (std::abs (a), std::abs (b));
}

// A value clamped into a range, with NaN read as 0 first so that it never reaches a
// parameter; infinities clamp to the ends.
template <typename Type>
[[nodiscard]] Type clampToRange (Type value, Type minimum, Type maximum) noexcept
{
    if (std::isnan (value))
        value = Type (0);

    return std::clamp (value, minimum, maximum);
}

// Text read as a number: text that is no number, or reads as NaN, gives 0.
[[nodiscard]] inline double numberFromText (const juce::String& text)
{
    const auto value = text.trim().getDoubleValue();
    return std::isnan (value) ? 0.0 : value;
}

// The two-decimal value text the controls show until an owner installs its own formatter.
[[nodiscard]] inline juce::String twoDecimalText (double value)
{
    return juce::String (value, 2);
}

} // namespace dovrel::widgets
