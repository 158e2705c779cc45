/*
 * Maps text role numbers to a font height and weight, and draws role text and rounded surfaces in
 * the current theme's colours. drawRoleText combines roleFont and roleText, so the font and the
 * capitals always follow the same role number.
 */
#include "widgets/TextRoles.h"

namespace dovrel::widgets
{
namespace
{
struct RoleStyle
{
    float height;
    bool bold;
};

// The font only carries size and weight; roleText applies the capitals separately.
RoleStyle styleOf (int role) noexcept
{
    switch (role)
    {
        case displayRole: return { 20.0f, true };
        case titleRole: return { 18.0f, true };
        case headingRole: return { 13.0f, true };
        case bodyRole: return { 14.0f, false };
        case valueRole: return { 11.0f, false };
        case fieldRole: return { 11.0f, false };
        case captionRole: return { 10.0f, true };
        default: return { 14.0f, false };
    }
}
} // namespace

juce::Font roleFont (int role)
{
    const auto style = styleOf (role);
    return juce::Font (style.height, style.bold ? juce::Font::bold : juce::Font::plain);
}

bool roleIsUpperCase (int role) noexcept
{
    return role == headingRole || role == captionRole;
}

juce::String roleText (int role, const juce::String& text)
{
    return roleIsUpperCase (role) ? text.toUpperCase() : text;
}

void drawRoleText (juce::Graphics& g, int role, const juce::String& text, juce::Rectangle<int> area,
                   juce::Colour colour, juce::Justification justification)
{
    g.setColour (colour);
    g.setFont (roleFont (role));
    // The final argument limits the text to one line, so drawFittedText squashes or truncates
    // longer text rather than wrapping it.
    g.drawFittedText (roleText (role, text), area, justification, 1);
}

void drawSurface (juce::Graphics& g, juce::Rectangle<float> area, ColourToken fill, float cornerRadius,
                  ColourToken border, float borderThickness)
{
    const auto& theme = Theme::current();
    g.setColour (theme.colour (fill));
    g.fillRoundedRectangle (area, cornerRadius);

    // A zero or negative thickness leaves only the fill.
    if (borderThickness <= 0.0f)
        return;

    // The stroke is centred on the path, so moving the edge in by half the thickness keeps the
    // whole stroke inside the area. For example, a 1 px border on a 96 x 44 area strokes a 95 x 43
    // rectangle at (0.5, 0.5).
    const auto half = borderThickness * 0.5f;
    const auto inner = juce::Rectangle<float> (area.getX() + half, area.getY() + half,
                                               juce::jmax (0.0f, area.getWidth() - borderThickness),
                                               juce::jmax (0.0f, area.getHeight() - borderThickness));
    g.setColour (theme.colour (border));
    g.drawRoundedRectangle (inner, cornerRadius, borderThickness);
}

} // namespace dovrel::widgets
