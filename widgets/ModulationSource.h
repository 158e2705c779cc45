#pragma once

#include <juce_core/juce_core.h>

namespace dovrel::widgets
{

// The modulation sources a knob accepts as drops, numbered as the program's sources 1 to 7.
constexpr int firstDroppableSource = 1;
constexpr int lastDroppableSource = 7;

// Maps a drag description to a source: an integer is taken as it is; one of "velocity", "key",
// "modwheel", "aftertouch", "lfo1", "dcw1Env", "dcw2Env" (exact case) gives 1 to 7; anything
// else gives 0.
[[nodiscard]] int modulationSourceIndex (const juce::var& description);

[[nodiscard]] constexpr bool isDroppableSource (int index) noexcept
{
    return index >= firstDroppableSource && index <= lastDroppableSource;
}

} // namespace dovrel::widgets
