#include "PlayTestSupport.h"

#include "support/PaintedInk.h"

#include "ui/theme/BuiltInThemes.h"
#include "ui/theme/ThemeWalk.h"

using dovrel::widgets::contrastRatio;
using playtest::PlayFixture;

namespace
{
// Applies a theme to the palette and the widget library for one test, then the dark one again.
struct ScopedTheme
{
    explicit ScopedTheme (const juce::String& id)
    {
        kestrix::ui::theme::applyBuiltInTheme (id);
        kestrix::ui::theme::syncLibraryTheme();
    }

    ~ScopedTheme()
    {
        kestrix::ui::theme::applyBuiltInTheme (kestrix::ui::theme::darkThemeId);
        kestrix::ui::theme::syncLibraryTheme();
    }
};

// The octave label of a C key as painted: the key's colour in its label band and, of the
// band's pixels, the one that stands out most from it (the core of a glyph's stroke). Painted at
// twice the size, as on a high-density display: at 11 px the strokes of "C3" cover no pixel
// whole, so the ink colour itself never shows in a picture at the base size.
struct PaintedLabel
{
    juce::Colour key, ink;
};

PaintedLabel paintedLabel (dovrel::widgets::PianoKeyboard& keyboard, int note)
{
    constexpr int pictureScale = 2;
    juce::Image image (juce::Image::ARGB, keyboard.getWidth() * pictureScale, keyboard.getHeight() * pictureScale, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        g.addTransform (juce::AffineTransform::scale ((float) pictureScale));
        keyboard.paintEntireComponent (g, false);
    }

    const auto band = paintedink::octaveLabelBand (keyboard, note) * pictureScale;
    EXPECT_FALSE (band.isEmpty()) << note;

    const auto key = image.getPixelAt (band.getX(), band.getY());
    PaintedLabel label { key, paintedink::strongestInk (image, band, key) };
    return label;
}
} // namespace

TEST (ContrastRatio, FollowsTheWcagFormula)
{
    struct Case
    {
        juce::Colour a, b;
        float ratio;
    };
    const Case cases[] {
        { juce::Colours::black, juce::Colours::white, 21.0f },
        { juce::Colours::white, juce::Colours::black, 21.0f },
        { juce::Colour (0xff777777), juce::Colours::white, 4.48f },
        { juce::Colour (0xff336699), juce::Colour (0xff336699), 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (contrastRatio (c.a, c.b), c.ratio, 0.01f) << c.a.toString() << " on " << c.b.toString();
}

TEST_F (PlayFixture, OctaveLabelsReadOnTheirKeysInEveryBuiltInTheme)
{
    auto& keyboard = overlay->getKeyboard();
    const auto firstC = keyboard.getLowestNote();
    ASSERT_EQ (firstC % 12, 0);
    ASSERT_GT (keyboard.getHeight(), 40);
    // 3:1, less the renderer's rounding: a key's fill lands one 8-bit step from the colour that
    // the label was chosen against, which moves the ratio by up to 0.04.
    constexpr float minimumPaintedContrast = 2.95f;

    for (const auto& theme : kestrix::ui::theme::builtInThemes())
    {
        ScopedTheme applied (theme.id);
        keyboard.allNotesOff(); // no glow left from the last theme's presses
        for (const auto pressed : { false, true })
            for (auto note = firstC; note < firstC + keyboard.getKeyCount(); note += 12)
            {
                keyboard.setNoteDown (note, pressed);
                const auto label = paintedLabel (keyboard, note);
                EXPECT_GE (contrastRatio (label.ink, label.key), minimumPaintedContrast)
                    << theme.id << ", C" << note / 12 - 1 << (pressed ? " pressed" : "") << ": ink " << label.ink.toDisplayString (false)
                    << " on " << label.key.toDisplayString (false);
                keyboard.setNoteDown (note, false);
            }
    }
}
