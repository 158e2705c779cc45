#include "editor/matrix/SourceLabels.h"

#include <cmath>

namespace kestrix::ui::matrix
{

juce::String shortSourceLabel (const juce::String& sourceName)
{
    struct ShortLabel
    {
        const char* name;
        const char* label;
    };
    static constexpr ShortLabel table[] {
        { "MOD WHEEL", "MW" },
        { "AFTERTOUCH", "AT" },
        { "VELOCITY", "VEL" },
        { "DCW ENV OSC 1", "DCW1" },
        { "DCW ENV OSC 2", "DCW2" },
        { "FILTER ENV", "FENV" },
        { "AMP ENV", "AENV" },
        { "NOTE RANDOM", "NRND" },
        { "SMOOTH RANDOM", "SRND" },
        { "BEAT PHASE", "BEAT" },
    };

    const auto upper = sourceName.trim().toUpperCase();
    for (const auto& row : table)
        if (upper == row.name)
            return row.label;

    return upper.removeCharacters (" \t\r\n");
}

juce::String formatTime (double seconds, int decimals)
{
    // A time that is no number reads as none rather than as "nan".
    if (!std::isfinite (seconds))
        seconds = 0.0;

    if (seconds < 1.0)
        return juce::String ((juce::int64) std::llround (seconds * 1000.0)) + "ms";

    // The framework writes a double with 0 decimals in its own default form, so whole seconds
    // are rounded here.
    if (decimals <= 0)
        return juce::String ((juce::int64) std::llround (seconds)) + "s";

    return juce::String (seconds, decimals) + "s";
}

} // namespace kestrix::ui::matrix
