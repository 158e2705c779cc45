#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestrix::ui::primitives::canonical
{

// A button that paints a control surface and an icon. Size, title and tooltip are the owner's.
// (juce::Button is already a juce::SettableTooltipClient.)
class IconButton : public juce::Button
{
public:
    // Paints the icon into the float bounds in the given colour.
    using IconPainter = std::function<void (juce::Graphics&, juce::Rectangle<float>, juce::Colour)>;

    IconButton (const juce::String& name, IconPainter iconPainter, int surfaceVariant);

    void paintButton (juce::Graphics& g, bool isOver, bool isDown) override;

    [[nodiscard]] int getSurfaceVariant() const noexcept { return surfaceVariant; }

    // text.disabled when disabled, text.primary when over, else text.secondary.
    [[nodiscard]] juce::Colour iconColour (bool isOver) const;

protected:
    IconPainter iconPainter;
    int surfaceVariant;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};

// A button that paints a control surface and its text in a font role's font.
class LabeledChipButton : public juce::Button
{
public:
    LabeledChipButton (const juce::String& text, int fontRole, int surfaceVariant);

    void paintButton (juce::Graphics& g, bool isOver, bool isDown) override;

    [[nodiscard]] int getFontRole() const noexcept { return fontRole; }
    [[nodiscard]] int getSurfaceVariant() const noexcept { return surfaceVariant; }
    [[nodiscard]] const juce::Font& getFont() const noexcept { return font; }

    // text.disabled when disabled, accent.primaryText when toggled, text.primary when over,
    // else text.secondary.
    [[nodiscard]] juce::Colour textColour (bool isOver) const;

protected:
    int fontRole;
    int surfaceVariant;
    juce::Font font; // made once in the constructor

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabeledChipButton)
};

// Marks the button as a command button (variant 0) and sets the framework's colour ids: text
// button backgrounds and combo-box outline transparent, text off/on to the given colours.
// Callers pass text.secondary and text.primary.
void applyCommandButtonStyle (juce::Button& button, juce::Colour textColour, juce::Colour textOnColour);

} // namespace kestrix::ui::primitives::canonical
