/*
 * Tests IconButton, LabeledChipButton and applyCommandButtonStyle under the "dark" theme. It
 * covers the name, focus, cursor and variant each constructor sets, and how icon and chip colours
 * follow the enabled, toggled and hover states. Icon colours are observed through a recording
 * painter, chip colours through textColour, and chip text through painted pixels.
 */
#include "../theme/ThemeTestSupport.h"

#include "ui/primitives/CanonicalButtons.h"
#include "ui/primitives/Surfaces.h"
#include "ui/primitives/Typography.h"
#include "ui/theme/BuiltInThemes.h"
#include "ui/theme/Palette.h"

using namespace kestrix::ui::primitives::canonical;
using kestrix::ui::theme::Palette;
using themetest::hex;

namespace
{

class Buttons : public themetest::PaletteTest
{
protected:
    void SetUp() override { ASSERT_TRUE (kestrix::ui::theme::applyBuiltInTheme ("dark")); }
};

// An icon button that records what its painter was given.
struct RecordingIcon
{
    // The painter captures this, so a RecordingIcon must not be copied or moved, or its painter
    // would write into another object's fields.
    IconButton button { "settings",
                        [this] (juce::Graphics&, juce::Rectangle<float> bounds, juce::Colour colour)
                        {
                            lastBounds = bounds;
                            lastColour = colour;
                            ++calls;
                        },
                        variant::iconButton };
    juce::Rectangle<float> lastBounds;
    juce::Colour lastColour;
    int calls = 0;

    // Paints into a discarded 40 by 30 image; only the painter's recorded arguments are checked.
    void paint (bool over, bool down)
    {
        juce::Image image (juce::Image::ARGB, 40, 30, true);
        juce::Graphics g (image);
        button.paintButton (g, over, down);
    }
};

} // namespace

TEST_F (Buttons, IconButtonIsNamedFocusableAndPointing)
{
    RecordingIcon icon;
    EXPECT_EQ (icon.button.getName(), "settings");
    EXPECT_TRUE (icon.button.getWantsKeyboardFocus());
    EXPECT_EQ (icon.button.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_EQ (icon.button.getSurfaceVariant(), variant::iconButton);
    EXPECT_TRUE (icon.button.getTooltip().isEmpty());
    icon.button.setTooltip ("Settings");
    EXPECT_EQ (icon.button.getTooltip(), "Settings");
}

TEST_F (Buttons, IconColourFollowsTheButtonState)
{
    RecordingIcon icon;
    icon.button.setBounds (0, 0, 40, 30);

    icon.paint (false, false);
    EXPECT_EQ (icon.calls, 1);
    // The painter receives the button's full local bounds.
    EXPECT_EQ (icon.lastBounds, juce::Rectangle<float> (0, 0, 40, 30));
    EXPECT_EQ (hex (icon.lastColour), hex (Palette::textSecondary));

    icon.paint (true, false);
    EXPECT_EQ (hex (icon.lastColour), hex (Palette::textPrimary));

    // Toggled and pressed but not hovered still gives textSecondary.
    icon.button.setToggleState (true, juce::dontSendNotification);
    icon.paint (false, true);
    EXPECT_EQ (hex (icon.lastColour), hex (Palette::textSecondary));

    icon.button.setEnabled (false);
    icon.paint (true, false);
    EXPECT_EQ (hex (icon.lastColour), hex (Palette::textDisabled));

    // The painter here is empty, and calling an empty std::function throws. paintButton must
    // therefore skip it, and this call only has to complete.
    IconButton noIcon ("blank", {}, 0);
    noIcon.setBounds (0, 0, 20, 20);
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    juce::Graphics g (image);
    noIcon.paintButton (g, true, false); // paints the surface only
}

TEST_F (Buttons, ChipKeepsItsTextRoleFontAndVariant)
{
    LabeledChipButton chip ("Matrix", 7, variant::statusChip);
    EXPECT_EQ (chip.getButtonText(), "Matrix");
    EXPECT_TRUE (chip.getWantsKeyboardFocus());
    EXPECT_EQ (chip.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_EQ (chip.getFontRole(), 7);
    EXPECT_EQ (chip.getSurfaceVariant(), variant::statusChip);
    EXPECT_EQ (chip.getFont(), fontForRole (7));
}

TEST_F (Buttons, ChipTextColourFollowsTheButtonState)
{
    LabeledChipButton chip ("FX", 7, variant::statusChip);
    // textColour takes the hover flag. Toggled with hover gives accentPrimaryText, and disabled
    // gives textDisabled even while toggled and hovered.
    EXPECT_EQ (hex (chip.textColour (false)), hex (Palette::textSecondary));
    EXPECT_EQ (hex (chip.textColour (true)), hex (Palette::textPrimary));
    chip.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (hex (chip.textColour (true)), hex (Palette::accentPrimaryText));
    chip.setEnabled (false);
    EXPECT_EQ (hex (chip.textColour (true)), hex (Palette::textDisabled));
}

TEST_F (Buttons, ChipPaintsItsTextUpperCasedInItsColour)
{
    LabeledChipButton lower ("play", 7, variant::statusChip), upper ("PLAY", 7, variant::statusChip);
    lower.setBounds (0, 0, 70, 22);
    upper.setBounds (0, 0, 70, 22);
    const auto a = themetest::paintToImage (lower);
    const auto b = themetest::paintToImage (upper);
    // Identical pixels for "play" and "PLAY" mean the chip upper-cases its text before drawing.
    // The ASSERT stops at the first difference and reports its coordinates.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            ASSERT_EQ (a.getPixelAt (x, y), b.getPixelAt (x, y)) << x << "," << y;
}

TEST_F (Buttons, CommandButtonStyleSetsTheVariantNameAndColourIds)
{
    juce::TextButton button ("Import theme");
    applyCommandButtonStyle (button, Palette::textSecondary, Palette::textPrimary);

    EXPECT_EQ (button.getProperties()[surfaceVariantProperty].toString(), "commandButton");
    // surfaceVariantFromProperties does not recognise "commandButton", so the 0 here is the
    // fallback argument.
    EXPECT_EQ (surfaceVariantFromProperties (button, 0), 0);
    // Both background colours and the outline become fully transparent, while the off and on text
    // colours take the two colours passed in.
    EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (button.findColour (juce::ComboBox::outlineColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId), Palette::textSecondary);
    EXPECT_EQ (button.findColour (juce::TextButton::textColourOnId), Palette::textPrimary);
}
