/*
 * Checks the kestrix LookAndFeel against the canonical primitives. Button and other fonts must
 * come from fontForRole, combo-box text and chevrons must follow the compactChoice properties, and
 * button text and background colours must track the button state and its surface variant. A sheet
 * of real controls is also rendered per theme and saved as an image. SetUp applies the "dark"
 * theme before each test. The single LookAndFeel is then called directly on throwaway components
 * and images, and the small pixel scans defined here read back what it painted.
 */
#include "../theme/ThemeTestSupport.h"

#include "ui/LookAndFeel.h"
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

class LookAndFeelTest : public themetest::PaletteTest
{
protected:
    // If applyBuiltInTheme returns false, ASSERT_TRUE stops the test before any Palette value is
    // read.
    void SetUp() override { ASSERT_TRUE (kestrix::ui::theme::applyBuiltInTheme ("dark")); }

    // Tests call this object's get and draw methods directly rather than attaching it.
    // ControlSheet is the exception: it attaches the look and feel itself and detaches it again.
    kestrix::ui::LookAndFeel lookAndFeel;
};

// Fonts count as the same when they share the typeface object itself (pointer identity), the
// height and the extra kerning; other font attributes are ignored.
bool sameFont (const juce::Font& a, const juce::Font& b)
{
    return a.getTypefacePtr().get() == b.getTypefacePtr().get() && a.getHeight() == b.getHeight() && a.getExtraKerningFactor() == b.getExtraKerningFactor();
}

// The most opaque pixel of an image painted on transparent ground: the ink colour itself.
juce::Colour inkColour (const juce::Image& image)
{
    // A default juce::Colour has alpha 0, so an all-transparent image returns it. The strict
    // greater-than keeps the first pixel found in row-major order among equally opaque ones.
    juce::Colour best;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt (x, y);
    return best;
}

// The mean x of the pixels in the right-hand part of a painted combo box that carry the chevron
// colour.
float chevronCentreX (const juce::Image& image, juce::Colour chevron, int tolerance = 20)
{
    // Only x from width / 2 to width - 3 is scanned, and each matching pixel adds its centre x +
    // 0.5 with weight one. For the 120-wide boxes below, the expected centres are 106 (plain) and
    // 112 (compact).
    double sum = 0.0;
    double weight = 0.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = image.getWidth() / 2; x < image.getWidth() - 2; ++x)
            if (themetest::coloursClose (image.getPixelAt (x, y), chevron, tolerance))
            {
                sum += x + 0.5;
                weight += 1.0;
            }
    // A result of -1 means no pixel matched, which the disabled check uses to prove a colour is
    // absent.
    return weight > 0.0 ? static_cast<float> (sum / weight) : -1.0f;
}

} // namespace

TEST_F (LookAndFeelTest, TextButtonFontDependsOnHeightAndText)
{
    struct Case
    {
        const char* text;
        int height;
        int role;
        float fontHeight;
    };
    // The role fixes only the typeface and kerning; the height is checked on its own. "Import
    // theme" takes role 6 up to 24 pixels and role 3 at 25 and 44. At 44 pixels "Clear" and
    // "SAVED!" take role 3, while "CLEAR", "OK", "A/B" and the empty text take role 6, so the text
    // matters as well as the height. The height is not monotone either: 19 gives 11, but 22 and 24
    // give 10.
    const Case cases[] = {
        { "Import theme", 22, 6, 10.0f },
        { "Import theme", 44, 3, 14.0f },
        { "Import theme", 16, 6, 8.0f },
        { "Import theme", 19, 6, 11.0f },
        { "Import theme", 25, 3, 14.0f },
        { "Import theme", 24, 6, 10.0f },
        { "OK", 44, 6, 10.0f },
        { "OK", 12, 6, 8.0f },
        { "", 44, 6, 10.0f },
        { "Folder", 44, 3, 14.0f },
        { "CLEAR", 44, 6, 10.0f },
        { "Clear", 44, 3, 14.0f },
        { "A/B", 44, 6, 10.0f },
        { "SAVED!", 44, 3, 14.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.text << " at " << c.height);
        juce::TextButton button (c.text);
        const auto font = lookAndFeel.getTextButtonFont (button, c.height);
        EXPECT_EQ (font.getTypefacePtr().get(), fontForRole (c.role).getTypefacePtr().get());
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), fontForRole (c.role).getExtraKerningFactor());
        EXPECT_FLOAT_EQ (font.getHeight(), c.fontHeight);
    }
}

TEST_F (LookAndFeelTest, OtherFontsComeFromTheirRoles)
{
    juce::ComboBox box;
    juce::Slider slider;
    juce::Label label;
    // This label's own font height of 23 must come back unchanged. The other getters return a role
    // font whatever the component.
    label.setFont (juce::Font (23.0f));

    EXPECT_TRUE (sameFont (lookAndFeel.getAlertWindowTitleFont(), fontForRole (1)));
    EXPECT_TRUE (sameFont (lookAndFeel.getAlertWindowMessageFont(), fontForRole (3)));
    EXPECT_TRUE (sameFont (lookAndFeel.getAlertWindowFont(), fontForRole (3)));
    EXPECT_TRUE (sameFont (lookAndFeel.getPopupMenuFont(), fontForRole (3)));
    EXPECT_TRUE (sameFont (lookAndFeel.getComboBoxFont (box), fontForRole (5)));
    EXPECT_TRUE (sameFont (lookAndFeel.getSliderPopupFont (slider), fontForRole (5)));
    EXPECT_FLOAT_EQ (lookAndFeel.getLabelFont (label).getHeight(), 23.0f);
}

TEST_F (LookAndFeelTest, ComboBoxTextIsPlacedByCompactness)
{
    struct Case
    {
        const char* name;
        const char* property;
        juce::var value;
        bool compact;
    };
    // The last row sets the dovrel flag to false, which must leave the box plain.
    const Case cases[] = {
        { "plain", nullptr, {}, false },
        { "library flag", "dovrel.compactChoice", true, true },
        { "own flag", "kestrix.compactChoice", true, true },
        { "library flag off", "dovrel.compactChoice", false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::ComboBox box;
        box.setBounds (0, 0, 140, 26);
        // A non-default justification proves that positionComboBoxText copies the box's
        // justification onto the label.
        box.setJustificationType (juce::Justification::centredRight);
        if (c.property != nullptr)
            box.getProperties().set (c.property, c.value);
        juce::Label label;
        lookAndFeel.positionComboBoxText (box, label);

        // For a 140 by 26 box, compact text starts at x 4 and plain text at x 8. Compact leaves 10
        // pixels on the right (4 + 126 = 130), plain leaves 22 (8 + 110 = 118). Both lose one
        // pixel top and bottom. Compact also switches the font from role 5 to role 7.
        EXPECT_EQ (label.getBounds(), c.compact ? juce::Rectangle<int> (4, 1, 126, 24) : juce::Rectangle<int> (8, 1, 110, 24));
        EXPECT_TRUE (sameFont (label.getFont(), fontForRole (c.compact ? 7 : 5)));
        EXPECT_EQ (label.getJustificationType(), juce::Justification (juce::Justification::centredRight));
    }

    // Both flags set, the library's off: the own flag decides.
    juce::ComboBox both;
    both.setBounds (0, 0, 140, 26);
    both.getProperties().set ("dovrel.compactChoice", false);
    both.getProperties().set ("kestrix.compactChoice", true);
    juce::Label label;
    lookAndFeel.positionComboBoxText (both, label);
    EXPECT_EQ (label.getX(), 4);
}

TEST_F (LookAndFeelTest, ComboBoxChevronSitsByCompactnessAndGreysWhenDisabled)
{
    // The zero button rectangle and the unpressed state stay fixed, so only the compact property
    // and the enabled state vary between images.
    const auto paintBox = [this] (bool compact, bool enabled)
    {
        juce::ComboBox box;
        box.setBounds (0, 0, 120, 28);
        box.getProperties().set ("kestrix.compactChoice", compact);
        box.setEnabled (enabled);
        juce::Image image (juce::Image::ARGB, 120, 28, true);
        juce::Graphics g (image);
        lookAndFeel.drawComboBox (g, 120, 28, false, 0, 0, 0, 0, box);
        return image;
    };

    // Plain chevrons centre 14 pixels in from the right edge and compact ones 8, within one pixel.
    EXPECT_NEAR (chevronCentreX (paintBox (false, true), Palette::controlText), 120.0f - 14.0f, 1.0f);
    EXPECT_NEAR (chevronCentreX (paintBox (true, true), Palette::controlText), 120.0f - 8.0f, 1.0f);

    const auto disabled = paintBox (false, false);
    EXPECT_NEAR (chevronCentreX (disabled, Palette::textDisabled), 120.0f - 14.0f, 1.0f);
    EXPECT_LT (chevronCentreX (disabled, Palette::controlText), 0.0f) << "no bright chevron when disabled";
}

TEST_F (LookAndFeelTest, ButtonTextColourFollowsTheButtonState)
{
    // Returns the ink colour of a never-pressed "WWWW" button's text, drawn into a 90 by 44
    // transparent image.
    const auto ink = [this] (bool enabled, bool toggled, bool highlighted)
    {
        juce::TextButton button ("WWWW");
        button.setBounds (0, 0, 90, 44);
        button.setEnabled (enabled);
        button.setToggleState (toggled, juce::dontSendNotification);
        juce::Image image (juce::Image::ARGB, 90, 44, true);
        juce::Graphics g (image);
        lookAndFeel.drawButtonText (g, button, highlighted, false);
        return inkColour (image);
    };

    // Enabled idle text is textSecondary, while hovered or toggled text is controlText. Disabled
    // wins over toggled and hovered, giving textDisabled.
    EXPECT_TRUE (themetest::coloursClose (ink (true, false, false), Palette::textSecondary)) << hex (ink (true, false, false));
    EXPECT_TRUE (themetest::coloursClose (ink (true, false, true), Palette::controlText));
    EXPECT_TRUE (themetest::coloursClose (ink (true, true, false), Palette::controlText)) << "toggled, not hovered";
    EXPECT_TRUE (themetest::coloursClose (ink (false, true, true), Palette::textDisabled));
}

TEST_F (LookAndFeelTest, ButtonBackgroundIsTheControlSurfaceOfItsVariant)
{
    // The colour argument goes into drawButtonBackground's background-colour slot. The checks
    // expect the painted result to ignore it and depend only on the variant property and the
    // toggle state.
    const auto paint = [this] (const char* variantName, juce::Colour ignoredBackground)
    {
        juce::TextButton button ("Go");
        button.setBounds (0, 0, 60, 24);
        if (variantName != nullptr)
            button.getProperties().set (surfaceVariantProperty, variantName);
        button.setToggleState (true, juce::dontSendNotification);
        juce::Image image (juce::Image::ARGB, 60, 24, true);
        juce::Graphics g (image);
        lookAndFeel.drawButtonBackground (g, button, ignoredBackground, false, false);
        return image;
    };
    // The reference surface mirrors the button: not hovered, not pressed, toggled, not focused,
    // enabled, at the given variant number.
    const auto expected = [] (int variantNumber)
    {
        juce::Image image (juce::Image::ARGB, 60, 24, true);
        juce::Graphics g (image);
        drawControlSurface (g, { 0, 0, 60, 24 }, false, false, true, false, true, variantNumber);
        return image;
    };
    const auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    // No property and "commandButton" both paint as variant 0, and "toggle" paints as 3. The final
    // negative check shows that variants 0 and 3 really differ, so the matches above prove
    // something.
    EXPECT_TRUE (same (paint (nullptr, juce::Colours::red), expected (0)));
    EXPECT_TRUE (same (paint ("commandButton", juce::Colours::blue), expected (0)));
    EXPECT_TRUE (same (paint ("toggle", juce::Colours::red), expected (3)));
    EXPECT_FALSE (same (paint ("toggle", juce::Colours::red), expected (0)));
}

namespace
{

// A strip of framework buttons and combo boxes and the two primitives, drawn through the look
// and feel in the theme given.
struct ControlSheet : public juce::Component
{
    // Children inherit the look and feel from this parent. The destructor detaches it, so no
    // component keeps a pointer to the fixture's object.
    explicit ControlSheet (kestrix::ui::LookAndFeel& lf)
    {
        setLookAndFeel (&lf);
        for (auto* b : { &importTheme, &ok, &folder, &toggled, &disabled, &small })
            addAndMakeVisible (b);
        toggled.setToggleState (true, juce::dontSendNotification);
        disabled.setEnabled (false);
        applyCommandButtonStyle (importTheme, Palette::textSecondary, Palette::textPrimary);

        for (auto* box : { &plain, &compact, &boxDisabled })
        {
            box->addItemList ({ "Lowpass 24", "Bandpass", "Highpass 12 dB with a long name" }, 1);
            box->setSelectedId (1, juce::dontSendNotification);
            box->setColour (juce::ComboBox::textColourId, Palette::controlText); // as the boxes' owners do
            addAndMakeVisible (box);
        }
        // The compact box carries both flags and shows the longest item at the narrower 110 by 20
        // size.
        compact.getProperties().set ("dovrel.compactChoice", true);
        compact.getProperties().set ("kestrix.compactChoice", true);
        compact.setSelectedId (3, juce::dontSendNotification);
        boxDisabled.setEnabled (false);

        addAndMakeVisible (chip);
        addAndMakeVisible (chipOn);
        addAndMakeVisible (chipOff);
        addAndMakeVisible (icon);
        addAndMakeVisible (iconOff);
        chipOn.setToggleState (true, juce::dontSendNotification);
        chipOff.setEnabled (false);
        chipOff.setToggleState (true, juce::dontSendNotification);
        iconOff.setEnabled (false);

        setSize (620, 170);
    }

    ~ControlSheet() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (Palette::bgGround);
        drawSurface (g, getLocalBounds().reduced (6).toFloat(), SurfaceType::Panel, SurfaceState::Normal);
    }

    void resized() override
    {
        importTheme.setBounds (16, 16, 110, 22);
        ok.setBounds (134, 16, 50, 44);
        folder.setBounds (192, 16, 90, 44);
        toggled.setBounds (290, 16, 90, 44);
        disabled.setBounds (388, 16, 90, 44);
        small.setBounds (486, 16, 110, 16);

        plain.setBounds (16, 72, 170, 28);
        compact.setBounds (196, 76, 110, 20);
        boxDisabled.setBounds (316, 72, 170, 28);

        chip.setBounds (16, 116, 70, 22);
        chipOn.setBounds (94, 116, 70, 22);
        chipOff.setBounds (172, 116, 70, 22);
        icon.setBounds (250, 112, 30, 30);
        iconOff.setBounds (288, 112, 30, 30);
    }

    // Draws a 2-pixel ring inset 9 pixels, in whatever colour the icon button passes for its
    // state.
    static void paintCog (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour colour)
    {
        g.setColour (colour);
        g.drawEllipse (bounds.reduced (9.0f), 2.0f);
    }

    juce::TextButton importTheme { "Import theme" }, ok { "OK" }, folder { "Folder" }, toggled { "Toggled" },
        disabled { "Disabled" }, small { "Small button" };
    juce::ComboBox plain, compact, boxDisabled;
    LabeledChipButton chip { "Matrix", 7, variant::statusChip }, chipOn { "Play", 7, variant::statusChip },
        chipOff { "FX", 7, variant::statusChip };
    IconButton icon { "settings", paintCog, variant::iconButton }, iconOff { "settings", paintCog, variant::iconButton };
};

} // namespace

TEST_F (LookAndFeelTest, ButtonsAndComboBoxesAreSavedUnderADarkAndALightTheme)
{
    // Nothing is asserted on pixels; each theme only writes its own named image. Apply the theme
    // before building ControlSheet, because its constructor reads Palette colours.
    for (const auto* themeId : { "dark", "saveIconSticker" })
    {
        ASSERT_TRUE (kestrix::ui::theme::applyBuiltInTheme (themeId));
        ControlSheet sheet (lookAndFeel);
        themetest::saveImage (themetest::paintToImage (sheet), juce::String ("lookandfeel-controls-") + themeId);
    }
}
