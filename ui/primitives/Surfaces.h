#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrix::ui::primitives::canonical
{

enum class SurfaceType
{
    Control = 1, // every control surface and the header tempo readout
    Plot = 2,    // plot panels (curve displays, previews)
    Panel = 3    // slide-outs and the settings panel
};

enum class SurfaceState
{
    Normal = 0,
    Hover = 1,
    Pressed = 2,
    Toggled = 3,
    Focused = 4,
    Disabled = 5
};

struct SurfaceStyle
{
    juce::Colour fill;
    juce::Colour highlight; // the top 1 px line
    juce::Colour line;      // the bottom 1 px line
    juce::Colour border;
    juce::Colour shadow;
    int cornerRadius = 0;
    int shadowOffsetY = 0;
    int shadowSpread = 0;
    bool inset = false; // no shadow; a dark 2 px strip at the top instead
};

struct ControlStyle
{
    juce::Colour border;
    juce::Colour accent; // the toggled bar
    int cornerRadius = 0;
    bool insetAccentBar = false;
};

// Control variants and the "kestrix.surfaceVariant" values that select them.
namespace variant
{
constexpr int command = 0; // also any value not named below, e.g. "commandButton"
constexpr int choiceField = 1;
constexpr int stepper = 2;
constexpr int toggle = 3;
constexpr int valueField = 4;
constexpr int iconButton = 5;
constexpr int waveCell = 6;
constexpr int plotPanel = 7;
constexpr int statusChip = 8;
} // namespace variant

inline constexpr const char* surfaceVariantProperty = "kestrix.surfaceVariant";

// The style of a surface type in a state, from the palette as it is now.
[[nodiscard]] SurfaceStyle surfaceStyle (SurfaceType type, SurfaceState state);

// Paints shadow, fill, top highlight, bottom line, border and (when focused) the focus ring.
void drawSurface (juce::Graphics& g, juce::Rectangle<float> bounds, SurfaceType type, SurfaceState state);

// The style of a control variant; any number outside 0 to 8 is styled like variant 4.
[[nodiscard]] ControlStyle controlStyle (int variant);

// Paints a control's background: the control surface in its state, then the toggled tint and
// bar, the hover, pressed and disabled overlays and the variant's border (unless focused).
void drawControlSurface (juce::Graphics& g,
                         juce::Rectangle<float> bounds,
                         bool isOver,
                         bool isDown,
                         bool isToggled,
                         bool isFocused,
                         bool isEnabled,
                         int variant);

// The variant named by the component's "kestrix.surfaceVariant" property (exact names), else the
// default variant.
[[nodiscard]] int surfaceVariantFromProperties (const juce::Component& component, int defaultVariant);

} // namespace kestrix::ui::primitives::canonical
