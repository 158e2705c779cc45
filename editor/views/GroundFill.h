#pragma once

#include "ui/theme/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrix::ui::views
{

// The ground behind the editor's pages. A themed ground with alpha is laid over black, so that
// the components that fill with it can be marked opaque.
inline void fillWithGround (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
    g.fillAll (theme::Palette::bgGround);
}

} // namespace kestrix::ui::views
