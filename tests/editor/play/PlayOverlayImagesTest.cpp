/*
 * Paints the play overlay in three states (stopped, playing, and latched with a 2-beat loop) for
 * each of two built-in themes, and writes each as a PNG. The only checks are that the playhead
 * reached the expected note and that each file was written. The theme is applied before the
 * fixture builds the overlay and reset to dark after it is destroyed.
 */
#include "PlayTestSupport.h"

#include "ui/theme/BuiltInThemes.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ThemeWalk.h"

using namespace playtest;

namespace
{
struct ThemeCase
{
    const char* fileTag;
    juce::String themeId;
};

// Applies the palette, then syncs the widget library so both use the same theme.
void useTheme (const juce::String& id)
{
    kestrix::ui::theme::applyBuiltInTheme (id);
    kestrix::ui::theme::syncLibraryTheme();
}

// Paints the overlay over the editor's ground, as the Play view shows it, and saves it.
void saveImage (PlayOverlay& overlay, const juce::String& name)
{
    juce::Image image (juce::Image::ARGB, overlay.getWidth(), overlay.getHeight(), true);
    {
        juce::Graphics g (image);
        g.fillAll (kestrix::ui::theme::Palette::bgGround);
        overlay.paintEntireComponent (g, true);
    }

    const juce::File folder (KESTRIX_TEST_IMAGES_DIR);
    folder.createDirectory();
    auto file = folder.getChildFile (name + ".png");
    // Deleted first because a FileOutputStream on an existing file appends to its end.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
}

// A short phrase with a tie and an accent.
void writePhrase (PlayFixture& f)
{
    f.setStep (0, 36, false, true);
    f.setStep (2, 43);
    f.setStep (3, 43, true);
    f.setStep (4, 40);
    f.setStep (6, 45, false, true);
    f.setStep (8, 48);
    f.setStep (10, 47);
    f.setStep (12, 43);
    f.setStep (13, 41, true);
    f.setStep (14, 38);
}
} // namespace

class PlayOverlayImages : public PlayFixture, public ::testing::WithParamInterface<ThemeCase>
{
public:
    void SetUp() override
    {
        // Applied before PlayFixture::SetUp so the overlay is built under the theme.
        useTheme (GetParam().themeId);
        PlayFixture::SetUp();
        sender = [] (const UiEvent&)
        { return true; };
    }

    void TearDown() override
    {
        PlayFixture::TearDown();
        // Restored after the overlay is gone, so later tests start from dark.
        useTheme ("dark");
    }

    void fadeKeyGlows (int ticks)
    {
        // Drives the keyboard's timer directly, as no message loop runs.
        for (int i = 0; i < ticks; ++i)
            overlay->getKeyboard().timerCallback();
    }
};

TEST_P (PlayOverlayImages, StoppedPlayingAndLatched)
{
    const juce::String tag (GetParam().fileTag);
    writePhrase (*this);
    overlay->getModSlider().setValue (0.35f, false);
    saveImage (*overlay, "play-overlay-stopped-" + tag);

    clickTab ("PLAY");
    tick();
    for (int i = 0; i < 6; ++i)
    {
        advanceAndTick (125.0);
        fadeKeyGlows (4); // 125 ms of the keyboard's 30 Hz fade
    }
    // The first tick sits on step 0 and six 125 ms advances reach step 6, which holds note 45.
    ASSERT_EQ (overlay->getStepNote(), 45);
    overlay->getBendWheel().setValue (0.4f, false);
    overlay->getPressurePad().setValue (0.6f, false);
    saveImage (*overlay, "play-overlay-playing-" + tag);

    clickTab ("PLAY");
    overlay->getBendWheel().setValue (0.0f, false);
    overlay->getPressurePad().setValue (0.0f, false);
    clickTab ("HOLD");
    clickTab ("2");
    for (int note : { 48, 52, 55 })
    {
        overlay->getKeyboard().onNoteOn (note, 0.8f);
        overlay->getKeyboard().onNoteOff (note);
    }
    fadeKeyGlows (9);
    saveImage (*overlay, "play-overlay-latched-" + tag);
}

// The test name comes from fileTag. The second case uses the built-in theme at index 15, saved
// under the tag "light".
INSTANTIATE_TEST_SUITE_P (Themes, PlayOverlayImages,
                          ::testing::Values (ThemeCase { "dark", "dark" },
                                             ThemeCase { "light", kestrix::ui::theme::builtInThemes()[15].id }),
                          [] (const auto& info)
                          { return std::string (info.param.fileTag); });
