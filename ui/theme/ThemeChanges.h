#pragma once

#include <juce_core/juce_core.h>

namespace kestrix::ui::theme
{

// The palette is one for the whole process: every open editor paints with the theme applied
// last. An editor that applies a theme announces it here, and every other open editor re-themes
// all of itself to match, so none is left half in the old theme. Message thread only.
class ThemeChangeListener
{
public:
    virtual ~ThemeChangeListener() = default;

    // The palette now holds this theme.
    virtual void themeApplied (const juce::String& themeId) = 0;
};

void addThemeChangeListener (ThemeChangeListener& listener);
void removeThemeChangeListener (ThemeChangeListener& listener);

// Tells every listener but the announcer (which re-themed itself already).
void announceThemeApplied (const juce::String& themeId, const ThemeChangeListener* announcer);

} // namespace kestrix::ui::theme
