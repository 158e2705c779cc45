#pragma once

#include "ui/theme/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrix::ui
{

// How a panel that is not built yet shows itself: a raised surface with its name in the middle,
// so that the layout can be judged before the panel exists.
inline void paintStandIn (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& name)
{
    const auto area = bounds.toFloat().reduced (0.5f);
    g.setColour (theme::Palette::bgSurface);
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (theme::Palette::borderHair);
    g.drawRoundedRectangle (area, 6.0f, 1.0f);
    g.setColour (theme::Palette::textTertiary);
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    g.drawFittedText (name, bounds.reduced (8), juce::Justification::centred, 2);
}

} // namespace kestrix::ui
