#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace kestrix::ui::workflow
{

// The "Themes" folder beside the settings file and the user presets.
[[nodiscard]] juce::File themesFolder();

// The themes folder, created on first use with the template written into it whole or not at all
// (CRLF line ends); a template that could not be written is told to onFailure as a notice that
// gives the reason first. A folder that exists is left as it is, even without its template, but
// for the temporary files that saves cut short left in it more than a minute ago.
juce::File prepareThemesFolder (const std::function<void (const juce::String& notice)>& onFailure = {});

} // namespace kestrix::ui::workflow
