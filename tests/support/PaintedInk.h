#pragma once

#include "widgets/PianoKeyboard.h"

#include <juce_graphics/juce_graphics.h>

// What a person sees of text in a painted picture: the pixel of an area that stands out most
// from the colour it is drawn on (the core of a glyph's stroke), and its WCAG 2 contrast.
namespace paintedink
{

inline juce::Colour strongestInk (const juce::Image& image, juce::Rectangle<int> area, juce::Colour ground)
{
    auto ink = ground;
    auto best = 1.0f;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto pixel = image.getPixelAt (x, y); dovrel::widgets::contrastRatio (pixel, ground) > best)
            {
                ink = pixel;
                best = dovrel::widgets::contrastRatio (pixel, ground);
            }
    return ink;
}

// 1 for an area that holds nothing but its ground.
inline float inkContrast (const juce::Image& image, juce::Rectangle<int> area, juce::Colour ground)
{
    return dovrel::widgets::contrastRatio (strongestInk (image, area, ground), ground);
}

} // namespace paintedink
