#pragma once

namespace dovrel::widgets
{

// The knob's sizes; every other number reads as standard.
enum KnobSize : int
{
    compactKnob = 0,
    standardKnob = 1,
    largeKnob = 2,
    extraLargeKnob = 3
};

// Component size and dial metrics of one knob size, in pixels at full size. The dial box is the
// square at the top of the component that holds the dial; the diameters shrink with it.
struct KnobMetrics
{
    int width;
    int height;
    int dialBox;
    float arcDiameter;
    float bodyDiameter;
    float ringDiameter;
};

[[nodiscard]] KnobMetrics knobMetrics (int size) noexcept;

} // namespace dovrel::widgets
