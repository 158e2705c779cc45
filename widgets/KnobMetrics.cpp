/*
 * Maps a knob size to its pixel metrics; any value other than compact, large or extra-large gets
 * the standard metrics.
 */
#include "widgets/KnobMetrics.h"

namespace dovrel::widgets
{

KnobMetrics knobMetrics (int size) noexcept
{
    switch (size)
    {
        case compactKnob: return { 44, 96, 44, 36.0f, 28.0f, 42.0f };
        case largeKnob: return { 96, 108, 56, 48.0f, 38.0f, 54.0f };
        case extraLargeKnob: return { 96, 132, 80, 70.0f, 58.0f, 78.0f };
        default: return { 96, 100, 48, 40.0f, 30.0f, 46.0f };
    }
}

} // namespace dovrel::widgets
