#pragma once

namespace dovrel::widgets
{

// Spacing steps 1 to 7 of the library's layout scale; any other step means no gap.
using Spacing = int;

[[nodiscard]] constexpr int spacingGap (Spacing step) noexcept
{
    switch (step)
    {
        case 1: return 4;
        case 2: return 8;
        case 3: return 12;
        case 4: return 16;
        case 5: return 24;
        case 6: return 8;
        case 7: return 12;
        default: return 0;
    }
}

} // namespace dovrel::widgets
