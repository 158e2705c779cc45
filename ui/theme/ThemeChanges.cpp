/*
 * Holds one process-wide listener list, created on first use; add and remove change it, and
 * announceThemeApplied calls each listener on it but the announcer.
 */
#include "ui/theme/ThemeChanges.h"

namespace kestrix::ui::theme
{
namespace
{
juce::ListenerList<ThemeChangeListener>& listeners()
{
    static juce::ListenerList<ThemeChangeListener> list;
    return list;
}
} // namespace

void addThemeChangeListener (ThemeChangeListener& listener)
{
    listeners().add (&listener);
}

void removeThemeChangeListener (ThemeChangeListener& listener)
{
    listeners().remove (&listener);
}

void announceThemeApplied (const juce::String& themeId, const ThemeChangeListener* announcer)
{
    listeners().call ([&] (ThemeChangeListener& listener)
                      {
                          // Announcers are told apart by address; a null announcer skips nobody.
                          if (&listener != announcer)
                              listener.themeApplied (themeId); });
}

} // namespace kestrix::ui::theme
