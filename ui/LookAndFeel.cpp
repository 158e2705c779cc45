/*
 * Draws buttons, combo boxes, and the texts of alerts, menus and slider popups with the shared
 * control surface and font roles. Buttons and combo boxes pass their hover, press, toggle, focus
 * and enabled state to drawControlSurface, with a surface variant read from the component's
 * properties. Texts take their font from fontForRole, using one of the role numbers defined at the
 * top. A combo box flagged as compact gets its chevron and label closer to its edges, and a
 * smaller font role.
 */
#include "ui/LookAndFeel.h"

#include "ui/primitives/Surfaces.h"
#include "ui/primitives/Typography.h"
#include "ui/theme/Palette.h"

namespace kestrix::ui
{

using namespace primitives::canonical;
using theme::Palette;

namespace
{
constexpr int captionRole = 6;
constexpr int bodyRole = 3;
constexpr int titleRole = 1;
constexpr int valueRole = 5;
constexpr int compactCaptionRole = 7;

// The widget library's drop-down sets both flags to ask for compact drawing.
bool isCompactChoice (const juce::Component& box)
{
    const auto& properties = box.getProperties();
    // Either property being true makes the box compact; both default to false.
    if (static_cast<bool> (properties.getWithDefault ("dovrel.compactChoice", false)))
        return true;
    return static_cast<bool> (properties.getWithDefault ("kestrix.compactChoice", false));
}

// Short or all-capital texts (and small buttons) read as captions.
bool isCaptionText (const juce::String& text, int buttonHeight)
{
    const auto length = text.length();
    // "OK" (two characters) and "SAVE" (four, all capitals) read as captions and "Save" does not;
    // any text on a button under 25 pixels high does.
    return buttonHeight < 25 || length <= 2 || (length <= 5 && text == text.toUpperCase());
}
} // namespace

void LookAndFeel::drawButtonBackground (juce::Graphics& g,
                                        juce::Button& button,
                                        const juce::Colour&,
                                        bool shouldDrawButtonAsHighlighted,
                                        bool shouldDrawButtonAsDown)
{
    // The colour argument is ignored; the variant falls back to command when the button's
    // properties name none.
    drawControlSurface (g,
                        button.getLocalBounds().toFloat(),
                        shouldDrawButtonAsHighlighted,
                        shouldDrawButtonAsDown,
                        button.getToggleState(),
                        button.hasKeyboardFocus (false),
                        button.isEnabled(),
                        surfaceVariantFromProperties (button, variant::command));
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    auto font = fontForRole (isCaptionText (button.getButtonText(), buttonHeight) ? captionRole : bodyRole);
    // Below 20 pixels, the height is the button height minus 8, at least 8: an 18-pixel button
    // gets 10 and a 14-pixel one gets 8.
    if (buttonHeight < 20)
        font.setHeight (static_cast<float> (juce::jmax (buttonHeight - 8, 8)));
    return font;
}

void LookAndFeel::drawButtonText (juce::Graphics& g,
                                  juce::TextButton& button,
                                  bool shouldDrawButtonAsHighlighted,
                                  bool)
{
    // Disabled takes precedence over highlight and toggle state.
    if (!button.isEnabled())
        g.setColour (Palette::textDisabled);
    else if (shouldDrawButtonAsHighlighted || button.getToggleState())
        g.setColour (Palette::controlText);
    else
        g.setColour (Palette::textSecondary);

    g.setFont (getTextButtonFont (button, button.getHeight()));
    // The text is inset 8 pixels on each side, with sizes clamped at 0 for tiny buttons, and
    // fitted to a single line.
    g.drawFittedText (button.getButtonText(),
                      8,
                      0,
                      juce::jmax (0, button.getWidth() - 16),
                      juce::jmax (0, button.getHeight()),
                      juce::Justification::centred,
                      1,
                      0.0f);
}

juce::Font LookAndFeel::getAlertWindowTitleFont()
{
    return fontForRole (titleRole);
}

juce::Font LookAndFeel::getAlertWindowMessageFont()
{
    return fontForRole (bodyRole);
}

juce::Font LookAndFeel::getAlertWindowFont()
{
    return fontForRole (bodyRole);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return fontForRole (bodyRole);
}

void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int, int, juce::ComboBox& box)
{
    drawControlSurface (g,
                        juce::Rectangle<int> (0, 0, width, height).toFloat(),
                        box.isMouseOver (false),
                        isButtonDown,
                        false,
                        box.hasKeyboardFocus (false),
                        box.isEnabled(),
                        surfaceVariantFromProperties (box, variant::choiceField));

    // The chevron's centre sits 8 pixels from the right edge when compact and 14 otherwise; the
    // path spans 8 pixels across and 4 down around that centre.
    const auto cx = static_cast<float> (isCompactChoice (box) ? width - 8 : width - 14);
    const auto cy = static_cast<float> (height) * 0.5f;

    juce::Path chevron;
    chevron.startNewSubPath (cx - 4.0f, cy - 2.0f);
    chevron.lineTo (cx, cy + 2.0f);
    chevron.lineTo (cx + 4.0f, cy - 2.0f);

    g.setColour (box.isEnabled() ? Palette::controlText : Palette::textDisabled);
    g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return fontForRole (valueRole);
}

void LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const bool compact = isCompactChoice (box);
    // Compact labels start at 4 and are 14 pixels narrower than the box; others start at 8 and are
    // 30 narrower; either way the right end is left for the chevron, with one pixel off top and
    // bottom.
    label.setBounds (compact ? 4 : 8, 1, box.getWidth() - (compact ? 14 : 30), box.getHeight() - 2);
    label.setFont (compact ? fontForRole (compactCaptionRole) : getComboBoxFont (box));
    label.setJustificationType (box.getJustificationType());
}

juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    // Returns the label's own font, so a font set on a label is kept.
    return label.getFont();
}

juce::Font LookAndFeel::getSliderPopupFont (juce::Slider&)
{
    return fontForRole (valueRole);
}

} // namespace kestrix::ui
