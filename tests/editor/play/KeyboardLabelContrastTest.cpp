#include "PlayTestSupport.h"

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

    for (const auto& theme : kestrix::ui::theme::builtInThemes())
    {
        ScopedTheme applied (theme.id);
        for (const auto pressed : { false, true })
            for (auto note = firstC; note < firstC + keyboard.getKeyCount(); note += 12)
            {
                keyboard.setNoteDown (note, pressed);
                const auto ratio = contrastRatio (keyboard.getOctaveLabelColour (note), keyboard.getWhiteKeyFill (note));
                EXPECT_GE (ratio, 3.0f) << theme.id << ", C" << note / 12 - 1 << (pressed ? " pressed" : "");
                keyboard.setNoteDown (note, false);
            }
    }
}
