/*
 * Turns a surface type and interaction state into colours and geometry, then paints them.
 * baseStyle gives each type its resting look, and surfaceStyle alters that look for one state.
 * drawSurface paints the shadow, fill, inset shade, top highlight, bottom line and border in that
 * order. drawControlSurface reduces a control's flags to one state for the Control surface, then
 * adds the variant's toggle accent, the hover, press and disabled overlays, and its own border.
 */
#include "ui/primitives/Surfaces.h"

#include "ui/theme/Palette.h"

#include <array>

namespace kestrix::ui::primitives::canonical
{

using theme::Palette;

namespace
{
SurfaceStyle baseStyle (SurfaceType type)
{
    const auto black = juce::Colour (0xff000000);

    switch (type)
    {
        // Plot is the only type that starts inset, so drawSurface paints no drop shadow for it and
        // adds the dark band along its top.
        case SurfaceType::Plot:
            return { Palette::bgPanel,
                     Palette::bgPanel.darker (0.4f),
                     Palette::bgSurface.brighter (0.1f),
                     Palette::borderHair.withAlpha (0.7f),
                     black.withAlpha (0.34f),
                     4,
                     0,
                     0,
                     true };
        case SurfaceType::Panel:
            return { Palette::bgSurface,
                     Palette::bgSurface2.brighter (0.06f),
                     Palette::bgPanel,
                     Palette::borderHair,
                     black.withAlpha (0.30f),
                     8,
                     6,
                     4,
                     false };
        // Any type value not listed here falls through to the Control look.
        case SurfaceType::Control:
        default:
            return { Palette::bgSurface2,
                     Palette::bgSurface2.brighter (0.12f),
                     Palette::bgSurface2.darker (0.5f),
                     Palette::borderHair,
                     black.withAlpha (0.24f),
                     4,
                     1,
                     1,
                     false };
    }
}

// Pulls the rectangle in by half a pixel on each side, so a 1-pixel stroke centred on its edge
// lands on whole pixels inside the bounds. Width and height never go below zero. For example,
// 0,0,20,10 becomes 0.5,0.5,19,9.
juce::Rectangle<float> strokeRect (juce::Rectangle<float> b)
{
    return { b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (0.0f, b.getWidth() - 1.0f), juce::jmax (0.0f, b.getHeight() - 1.0f) };
}

// When several flags are set, one state wins in this order: disabled, focused, pressed, toggled,
// hover. A focused control that is also pressed therefore gets the focused look, and
// drawControlSurface adds the press overlay separately.
SurfaceState controlState (bool isOver, bool isDown, bool isToggled, bool isFocused, bool isEnabled)
{
    if (!isEnabled)
        return SurfaceState::Disabled;
    if (isFocused)
        return SurfaceState::Focused;
    if (isDown)
        return SurfaceState::Pressed;
    if (isToggled)
        return SurfaceState::Toggled;
    if (isOver)
        return SurfaceState::Hover;
    return SurfaceState::Normal;
}

struct VariantName
{
    const char* name;
    int variant;
};

// Maps names a component property may hold to their variant numbers; the command variant has no
// name here.
constexpr std::array<VariantName, 8> variantNames { {
    { "choiceField", variant::choiceField },
    { "stepper", variant::stepper },
    { "toggle", variant::toggle },
    { "valueField", variant::valueField },
    { "iconButton", variant::iconButton },
    { "waveCell", variant::waveCell },
    { "plotPanel", variant::plotPanel },
    { "statusChip", variant::statusChip },
} };
} // namespace

// Starts from the type's resting style and changes only the fields the state affects. Pressed also
// makes the surface inset and zeroes its shadow offset. Disabled makes the shadow transparent, so
// drawSurface skips it.
SurfaceStyle surfaceStyle (SurfaceType type, SurfaceState state)
{
    auto s = baseStyle (type);

    switch (state)
    {
        case SurfaceState::Hover:
            s.fill = s.fill.brighter (0.07f);
            break;
        case SurfaceState::Pressed:
            s.fill = s.fill.darker (0.28f);
            s.highlight = s.line.withAlpha (0.78f);
            s.shadowOffsetY = 0;
            s.inset = true;
            break;
        case SurfaceState::Toggled:
            s.fill = Palette::accentSelection;
            s.highlight = Palette::accentPrimary.withAlpha (0.54f);
            break;
        case SurfaceState::Focused:
            s.border = Palette::borderFocus;
            break;
        case SurfaceState::Disabled:
            s.fill = s.fill.darker (0.32f);
            s.highlight = s.highlight.withAlpha (0.22f);
            s.line = s.line.withAlpha (0.22f);
            s.border = s.border.withAlpha (0.28f);
            s.shadow = s.shadow.withAlpha (0.0f);
            break;
        case SurfaceState::Normal:
        default:
            break;
    }
    return s;
}

void drawSurface (juce::Graphics& g, juce::Rectangle<float> bounds, SurfaceType type, SurfaceState state)
{
    const auto s = surfaceStyle (type, state);
    const auto r = static_cast<float> (s.cornerRadius);
    const auto x = bounds.getX();
    const auto y = bounds.getY();
    const auto w = bounds.getWidth();
    const auto h = bounds.getHeight();

    // Nothing is painted for an inset surface, a transparent shadow or zero spread. The shadow
    // grows by the spread on every side and moves down by the offset. With spread 1 and offset 1,
    // a 40x20 control at x,y casts a 42x22 shadow starting at x-1, y.
    if (!s.inset && !s.shadow.isTransparent() && s.shadowSpread > 0)
    {
        const auto spread = static_cast<float> (s.shadowSpread);
        g.setColour (s.shadow);
        g.fillRoundedRectangle (x - spread,
                                y + static_cast<float> (s.shadowOffsetY) - spread,
                                juce::jmax (0.0f, w + 2.0f * spread),
                                juce::jmax (0.0f, h + 2.0f * spread),
                                r);
    }

    g.setColour (s.fill);
    g.fillRoundedRectangle (bounds, r);

    if (s.inset)
    {
        g.setColour (juce::Colour (0xff000000).withAlpha (0.3f));
        g.fillRoundedRectangle (x, y, w, 2.0f, r);
    }

    // The highlight and line are 1-pixel bands along the top and bottom edges, painted over the
    // fill.
    g.setColour (s.highlight);
    g.fillRoundedRectangle (x, y, w, 1.0f, r);

    g.setColour (s.line);
    g.fillRoundedRectangle (x, y + h - 1.0f, w, 1.0f, r);

    g.setColour (s.border);
    g.drawRoundedRectangle (strokeRect (bounds), r, 1.0f);

    // A focused surface gets a second, 2-pixel ring in the focus colour over the 1-pixel border.
    if (state == SurfaceState::Focused)
    {
        g.setColour (Palette::borderFocus);
        g.drawRoundedRectangle (strokeRect (bounds), r, 2.0f);
    }
}

ControlStyle controlStyle (int v)
{
    switch (v)
    {
        case variant::command: return { Palette::borderHair, Palette::accentPrimary, 4, false };
        case variant::choiceField: return { Palette::borderHair, Palette::textPrimary, 2, true };
        case variant::stepper: return { Palette::borderHair, Palette::accentPrimary, 2, false };
        case variant::toggle: return { Palette::borderHair, Palette::textPrimary, 4, true };
        case variant::iconButton: return { Palette::borderHair, Palette::accentPrimary, 2, false };
        case variant::waveCell: return { Palette::borderHair, Palette::textPrimary, 2, true };
        case variant::plotPanel: return { Palette::borderHair, Palette::accentPrimary, 4, false };
        case variant::statusChip: return { Palette::borderHair, Palette::accentPrimary, 2, true };
        case variant::valueField:
        default: return { Palette::controlBorder, Palette::controlValue, 2, false };
    }
}

void drawControlSurface (juce::Graphics& g,
                         juce::Rectangle<float> bounds,
                         bool isOver,
                         bool isDown,
                         bool isToggled,
                         bool isFocused,
                         bool isEnabled,
                         int variant)
{
    const auto c = controlStyle (variant);
    const auto r = static_cast<float> (c.cornerRadius);

    drawSurface (g, bounds, SurfaceType::Control, controlState (isOver, isDown, isToggled, isFocused, isEnabled));

    // A toggled control gets an overlay and a 2-pixel accent bar along its top. Variants with
    // insetAccentBar keep the bar 1 pixel inside the left, top and right edges.
    if (isToggled)
    {
        g.setColour (theme::overlayToggled);
        g.fillRoundedRectangle (bounds, r);

        g.setColour (c.accent);
        if (c.insetAccentBar)
            g.fillRect (bounds.getX() + 1.0f, bounds.getY() + 1.0f, juce::jmax (0.0f, bounds.getWidth() - 2.0f), 2.0f);
        else
            g.fillRect (bounds.getX(), bounds.getY(), bounds.getWidth(), 2.0f);
    }

    // Each overlay that applies is painted in turn, so hover and press together stack.
    const auto overlay = [&] (bool when, juce::Colour colour)
    {
        if (when)
        {
            g.setColour (colour);
            g.fillRoundedRectangle (bounds, r);
        }
    };
    overlay (isOver, theme::overlayHover);
    overlay (isDown, theme::overlayPressed);
    overlay (!isEnabled, theme::overlayDisabled);

    // Skipped when focused, so this 1-pixel border does not cover the focus ring drawSurface drew.
    if (!isFocused)
    {
        g.setColour (isEnabled ? c.border : c.border.withAlpha (0.28f));
        g.drawRoundedRectangle (strokeRect (bounds), r, 1.0f);
    }
}

// Returns the number for the component's variant name, or defaultVariant when the property is
// missing or names no entry in the table.
int surfaceVariantFromProperties (const juce::Component& component, int defaultVariant)
{
    const auto value = component.getProperties()[surfaceVariantProperty].toString();
    for (const auto& entry : variantNames)
        if (value == entry.name)
            return entry.variant;
    return defaultVariant;
}

} // namespace kestrix::ui::primitives::canonical
