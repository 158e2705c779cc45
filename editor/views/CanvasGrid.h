#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kestrix::ui::views
{

// The canvas grid: 12 columns and 6 rows of 96 px cells with 12 px gutters, in logical pixels.
namespace canvasGrid
{
constexpr int columns = 12;
constexpr int rows = 6;
constexpr int cellSize = 96;
constexpr int gutter = 12;
constexpr int step = cellSize + gutter;
constexpr int width = columns * step - gutter; // 1284
constexpr int height = rows * step - gutter;   // 636

// The bounds of a card placed at column, row with a span of columnSpan x rowSpan cells;
// a span of 0 or less gives a size of 0.
inline juce::Rectangle<int> cellBounds (int column, int row, int columnSpan, int rowSpan)
{
    return { step * column,
             step * row,
             columnSpan > 0 ? step * columnSpan - gutter : 0,
             rowSpan > 0 ? step * rowSpan - gutter : 0 };
}
} // namespace canvasGrid

} // namespace kestrix::ui::views
