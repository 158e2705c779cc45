#pragma once

#include "widgets/PianoKeyboard.h"

#include <juce_graphics/juce_graphics.h>

// What a person sees of text in a painted picture: the pixel of an area that stands out most
// from the colour it is drawn on (the core of a glyph's stroke), and its WCAG 2 contrast; and
// where the keyboard draws its octave labels.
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

// Where a C key's octave label is drawn, in the keyboard's own coordinates: the key's columns,
// found where the mouse would play it below the black keys, less its outline; the label's rows,
// the lowest third of the key above its darker bottom edge.
inline juce::Rectangle<int> octaveLabelBand (const dovrel::widgets::PianoKeyboard& keyboard, int note)
{
    const auto bottomRow = keyboard.getHeight() - 3;
    int left = -1, right = -1;
    for (int x = 0; x < keyboard.getWidth(); ++x)
        if (keyboard.noteAt ((float) x + 0.5f, (float) bottomRow) == note)
        {
            left = left < 0 ? x : left;
            right = x;
        }
    const auto top = keyboard.getHeight() - juce::jmax (20, keyboard.getHeight() * 32 / 100);
    return juce::Rectangle<int>::leftTopRightBottom (left + 2, top, right - 1, keyboard.getHeight() - 6);
}

} // namespace paintedink
