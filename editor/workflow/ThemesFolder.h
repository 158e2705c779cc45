#pragma once

#include <juce_core/juce_core.h>

namespace kestrix::ui::workflow
{

// The "Themes" folder beside the settings file and the user presets.
[[nodiscard]] juce::File themesFolder();

// The themes folder, created on first use with the template written into it (CRLF line ends).
// A folder that exists is left as it is, even without its template.
juce::File prepareThemesFolder();

} // namespace kestrix::ui::workflow
