/*
 * Paints the header, preset navigation strip, status footer and settings panel into PNG files,
 * then checks legibility and warning colours in the pixels. Each parameterised test runs for the
 * dark and the light theme: SetUp applies dark, the piece is built, switchTheme applies the
 * parameter's theme and walks the tree, and save paints with the shared look-and-feel. Text is
 * mostly checked by ink contrast of at least 3 against each box's corner colour, and warnings by
 * counting pixels near the warning colour. Two further tests cover a translucent custom theme over
 * stale pixels and the recolouring of editors already open.
 */
#include "ChromeTestSupport.h"

#include "support/PaintedInk.h"

#include "processor/KestrixAudioProcessor.h"
#include "ui/LookAndFeel.h"
#include "ui/chrome/Header.h"
#include "ui/chrome/SettingsPanel.h"
#include "ui/chrome/StatusFooter.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ThemeJson.h"

#include <gtest/gtest.h>

using kestrix::ui::Header;
using kestrix::ui::theme::Palette;
using kestrix::ui::widgets::PresetNavStrip;
using kestrix::ui::widgets::SettingsPanel;
using kestrix::ui::widgets::StatusFooter;

namespace
{
// Builds the pieces in "dark", then switches the palette the way the editor does (palette,
// library theme, recolouring walk), so the light pictures also show what a theme change reaches.
struct ThemedPictures : ::testing::TestWithParam<const char*>
{
    void SetUp() override { chrometest::ScopedTheme::apply ("dark"); }
    void TearDown() override
    {
        // Pending messages are delivered first, then the theme goes back to dark so the next test
        // starts from the same palette.
        chrometest::runMessageLoop();
        chrometest::ScopedTheme::apply ("dark");
    }

    // The "light" parameter maps to the light theme id that chrometest gives; any other parameter
    // means dark.
    juce::String themeId() const { return juce::String (GetParam()) == "light" ? chrometest::lightThemeId() : juce::String ("dark"); }

    // The order matters: the palette is applied first, then the tree walk copies it onto
    // components that already exist.
    void switchTheme (juce::Component& root) const
    {
        chrometest::ScopedTheme::apply (themeId());
        kestrix::ui::theme::applyThemeToTree (root);
    }

    juce::Image save (juce::Component& component, const juce::String& name)
    {
        // The look-and-feel is set only for the paint and removed afterwards, so no component is
        // left pointing at it.
        component.setLookAndFeel (&lookAndFeel);
        // The file name gets the theme parameter as a suffix, for example strip_idle_light.
        const auto image = chrometest::paintToPng (component, name + "_" + GetParam(), Palette::bgGround);
        component.setLookAndFeel (nullptr);
        return image;
    }

    kestrix::ui::LookAndFeel lookAndFeel;
};

// Pixels of an area within a few steps of a colour.
int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;
    // Clipping to the image first keeps an area that reaches past its edges from reading outside
    // it.
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            // The distance is summed over red, green and blue with alpha ignored: (30, 40, 50)
            // against (20, 40, 60) gives 10 + 0 + 10 = 20, within 24, so it counts.
            const auto distance = std::abs (pixel.getRed() - colour.getRed()) + std::abs (pixel.getGreen() - colour.getGreen()) + std::abs (pixel.getBlue() - colour.getBlue());
            count += distance <= 24 ? 1 : 0;
        }
    return count;
}

// The strongest ink of an area against the colour at its top-left corner.
float inkContrast (const juce::Image& image, juce::Rectangle<int> area)
{
    // The corner pixel stands for the background, so each area must start on background rather
    // than on ink.
    return paintedink::inkContrast (image, area, image.getPixelAt (area.getX(), area.getY()));
}

void drag (StatusFooter& footer, int cell, float value, bool release = true)
{
    const auto bounds = StatusFooter::macroCellBounds (cell, footer.getHeight());
    // The value from 0 to 1 maps onto 44 px from the cell's left edge: 0.5 moves to the left edge
    // + 22.
    const auto x = bounds.getX() + juce::roundToInt (value * 44.0f);
    // The press lands 1 px into the cell at y 28, and the drag moves along the same row.
    footer.mouseDown (chrometest::mouseEvent (footer, { bounds.getX() + 1, 28 }));
    footer.mouseDrag (chrometest::mouseEvent (footer, { x, 28 }));
    // An unreleased press keeps the drag in progress for the picture; the caller must end it
    // later.
    if (release)
        footer.mouseUp (chrometest::mouseEvent (footer, { x, 28 }));
}
} // namespace

TEST_P (ThemedPictures, PresetNavigationStrip)
{
    PresetNavStrip strip;
    strip.setBounds (0, 0, 420, 72);
    strip.setPresetName ("Bass Impact");
    strip.setPresetPosition (7, 68);
    switchTheme (strip);
    auto image = save (strip, "strip_idle");
    // The text boxes come from the strip's own layout, so the checks follow any change in where
    // the text is placed.
    EXPECT_GE (inkContrast (image, strip.getTextBoxes().name), 3.0f) << "the name reads";
    EXPECT_GE (inkContrast (image, strip.getTextBoxes().counter), 3.0f) << "the counter reads";

    strip.setDirty (true);
    image = save (strip, "strip_dirty");
    EXPECT_GE (inkContrast (image, strip.getTextBoxes().mark), 3.0f) << "the mark reads";

    strip.setPresetName ("Sustained Acid Pad With A Very Long Name");
    strip.setPresetPosition (123, 456);
    image = save (strip, "strip_long_name");
    // The long name and the three-digit counter must force shortening, or the checks that follow
    // would not cover the shortened layout.
    ASSERT_TRUE (strip.getTextBoxes().nameShortened);
    for (const auto& box : { strip.getTextBoxes().name, strip.getTextBoxes().mark, strip.getTextBoxes().counter })
        EXPECT_GE (inkContrast (image, box), 3.0f) << "the shortened name, its mark and the counter all read";

    strip.setPresetName ("Bass Impact");
    strip.beginRename();
    image = save (strip, "strip_renaming");
    EXPECT_GE (inkContrast (image, strip.getRenameEditor()->getBounds().reduced (3)), 3.0f) << "the name being renamed reads";
    // The box is reduced by 4 px to keep its edges out; a contrast under 1.05 means the area is
    // almost one flat colour.
    EXPECT_LT (inkContrast (image, strip.getTextBoxes().counter.reduced (4)), 1.05f) << "the counter gives way to the editor";
    strip.cancelRename();
}

TEST_P (ThemedPictures, HeaderBar)
{
    KestrixAudioProcessor processor;
    Header header (processor);
    header.setBounds (0, 0, 1284, 72);
    header.setPresetName ("Reese Classic");
    header.setPresetPosition (12, 68);
    header.setPresetDirty (true);
    switchTheme (header);

    // The meter runs along the header's lowest rows: warning-coloured from -1 dB.
    const auto meterRows = header.getLocalBounds().withTop (header.getHeight() - 3);
    // At -70 dB the meter rows show no warning or accent pixels at all.
    header.setOutputLevelDb (-70.0f);
    auto image = save (header, "header_meter_empty");
    EXPECT_EQ (pixelsNear (image, meterRows, Palette::semanticWarn), 0);
    EXPECT_EQ (pixelsNear (image, meterRows, Palette::accentPrimary), 0);

    header.setOutputLevelDb (-0.5f);
    image = save (header, "header_meter_warn");
    // Kept to compare with the full meter below, which must show more warning pixels.
    const auto warnAtHalfDb = pixelsNear (image, meterRows, Palette::semanticWarn);
    EXPECT_GT (warnAtHalfDb, 0);

    auto& sync = *processor.parameters.getParameter ("lfo1Sync");
    sync.setValueNotifyingHost (1.0f);
    processor.parameters.getParameter ("legato")->setValueNotifyingHost (1.0f);
    // The parameter changes are delivered through the message loop before the header is refreshed
    // and painted in its synced state.
    chrometest::runMessageLoop();
    header.setOutputLevelDb (6.0f);
    header.refreshSyncDisplay();
    image = save (header, "header_meter_full_synced");
    EXPECT_GT (pixelsNear (image, meterRows, Palette::semanticWarn), warnAtHalfDb) << "a full meter is longer";

    sync.setValueNotifyingHost (0.0f);
    header.refreshSyncDisplay();
    header.getTempoDisplay().beginEdit();
    // The theme is switched again after the edit begins, so the tempo editor, which exists only
    // from here on, is recoloured too.
    switchTheme (header);
    image = save (header, "header_tempo_editing");
    auto& tempoEditor = *header.getTempoDisplay().getEditor();
    // The editor's bounds are converted into header coordinates, because the image is the
    // header's.
    EXPECT_GE (inkContrast (image, header.getLocalArea (&tempoEditor, tempoEditor.getLocalBounds())), 3.0f) << "the tempo being typed reads";
    header.getTempoDisplay().cancelEdit();
}

TEST_P (ThemedPictures, StatusFooter)
{
    StatusFooter footer;
    footer.setBounds (0, 0, 1284, 56);
    footer.setSampleRate (48000.0);
    footer.setCpuPercent (12.3f);
    footer.setVoiceText ("RETRIG / GLIDE 0 ms");
    switchTheme (footer);
    auto image = save (footer, "footer_idle");
    EXPECT_EQ (pixelsNear (image, footer.getLocalBounds(), Palette::semanticWarn), 0) << "nothing to warn of";

    // Three macro drags: cells 1 and 2 released at half and full, cell 3 still held at 0.3 while
    // painted.
    drag (footer, 1, 0.5f);
    drag (footer, 2, 1.0f);
    drag (footer, 3, 0.3f, false);
    // The 82.4 % CPU load and the dirty status are expected to bring warning colour into the
    // footer.
    footer.setCpuPercent (82.4f);
    footer.setSampleRate (44100.0);
    footer.setDirty (true);
    footer.setMatrixOpen (true);
    footer.setVoiceText ("LEG / GLIDE 250 ms");
    image = save (footer, "footer_macros_active_warn_dirty");
    EXPECT_GT (pixelsNear (image, footer.getLocalBounds(), Palette::semanticWarn), 0) << "the CPU load and the dirty status warn";
    footer.endMacroDrag();
}

TEST_P (ThemedPictures, StatusFooterWithoutAudio)
{
    StatusFooter footer;
    footer.setBounds (0, 0, 1284, 56);
    footer.setSampleRate (48000.0);
    footer.setCpuPercent (12.3f);
    switchTheme (footer);
    // The area holding the load and rate, which give way to NO AUDIO while audio is stopped.
    const juce::Rectangle<int> audioLine { 972, 28, 204, 22 };

    footer.setAudioRunning (false);
    auto image = save (footer, "footer_no_audio");
    // Requiring more than 20 warning pixels rules out a stray pixel or two near the warning
    // colour.
    EXPECT_GT (pixelsNear (image, audioLine, Palette::semanticWarn), 20) << "NO AUDIO stands out";
    EXPECT_GE (inkContrast (image, audioLine), 3.0f) << "NO AUDIO reads";

    footer.setAudioRunning (true);
    image = save (footer, "footer_audio_back");
    EXPECT_EQ (pixelsNear (image, audioLine, Palette::semanticWarn), 0) << "the load and rate again, nothing to warn of";
}

TEST_P (ThemedPictures, SettingsPanel)
{
    SettingsPanel panel;
    panel.setBounds (0, 0, 420, 636);
    panel.setScale (1.25f);
    panel.setTooltipsEnabled (true);
    panel.setCurrentTheme (themeId());
    switchTheme (panel);
    const auto image = save (panel, "settings_panel");
    // Each label is measured within its own bounds, so a label too close to the panel's colour
    // fails under its own text.
    for (auto* label : panel.getLabels())
        EXPECT_GE (inkContrast (image, label->getBounds()), 3.0f) << dynamic_cast<juce::Label*> (label)->getText();
}

// The two parameter values select the theme and become the suffix of every PNG name.
INSTANTIATE_TEST_SUITE_P (Chrome, ThemedPictures, ::testing::Values ("dark", "light"));

TEST (ChromePictures, SettingsPanelWithATranslucentThemeOverStalePixels)
{
    juce::String error;
    // The custom theme is parsed from text and synced to the library before the panel is built, so
    // the panel starts in it.
    ASSERT_TRUE (kestrix::ui::theme::parseThemeJsonText (chrometest::translucentPanelTheme, &error)) << error;
    kestrix::ui::theme::syncLibraryTheme();
    kestrix::ui::LookAndFeel lookAndFeel;
    SettingsPanel panel;
    panel.setBounds (0, 0, 420, 636);
    panel.setScale (1.0f);
    panel.setTooltipsEnabled (true);
    panel.setCurrentTheme ("custom");
    kestrix::ui::theme::applyThemeToTree (panel);
    panel.setLookAndFeel (&lookAndFeel);

    // What an earlier frame left where the opaque panel is painted: bright stripes and text.
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        g.setColour (juce::Colour (0xffff00ff));
        // Diagonal stripes every 40 px, starting a full height to the left so they cover the whole
        // area.
        for (int x = -panel.getHeight(); x < panel.getWidth(); x += 40)
            g.drawLine ((float) x, (float) panel.getHeight(), (float) (x + panel.getHeight()), 0.0f, 12.0f);
        g.setFont (48.0f);
        g.drawText ("STALE", panel.getLocalBounds(), juce::Justification::centred);
        // The panel paints into the same context, on top of the stale content, with nothing
        // cleared first.
        panel.paintEntireComponent (g, true);
    }
    panel.setLookAndFeel (nullptr);

    const auto folder = chrometest::imagesFolder();
    folder.createDirectory();
    const auto file = folder.getChildFile ("settings_panel_translucent_theme.png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
    // The image is written before the checks, so it exists even when they fail; the theme is reset
    // here because this test has no fixture to do it.
    chrometest::ScopedTheme::apply ("dark");

    // Any pixel near magenta or white means the panel let the stale picture through somewhere.
    EXPECT_EQ (pixelsNear (image, image.getBounds(), juce::Colour (0xffff00ff)), 0) << "no stale stripe shows through";
    EXPECT_EQ (pixelsNear (image, image.getBounds(), juce::Colours::white), 0) << "no stale white shows through";
}

TEST (ChromeThemeChange, RecoloursOpenEditorsAndLabels)
{
    chrometest::ScopedTheme::apply ("dark");
    KestrixAudioProcessor processor;
    Header header (processor);
    SettingsPanel panel;
    auto& strip = header.getPresetNavStrip();
    strip.setPresetName ("Bass");
    // Both editors are opened under the dark theme, before the switch, so the test covers editors
    // that already exist.
    strip.beginRename();
    header.getTempoDisplay().beginEdit();

    chrometest::ScopedTheme::apply (chrometest::lightThemeId());
    kestrix::ui::theme::applyThemeToTree (header);
    kestrix::ui::theme::applyThemeToTree (panel);

    auto& rename = *strip.getRenameEditor();
    // The rename editor takes the surface, primary text and accent colours of the light palette.
    EXPECT_EQ (rename.findColour (juce::TextEditor::backgroundColourId), Palette::bgSurface);
    EXPECT_EQ (rename.findColour (juce::TextEditor::textColourId), Palette::textPrimary);
    EXPECT_EQ (rename.findColour (juce::TextEditor::outlineColourId), Palette::accentPrimary);

    auto& tempo = *header.getTempoDisplay().getEditor();
    EXPECT_EQ (tempo.findColour (juce::TextEditor::textColourId), Palette::textPrimary);
    // The tempo editor keeps a transparent background and takes only the new text colour.
    EXPECT_EQ (tempo.findColour (juce::TextEditor::backgroundColourId), juce::Colours::transparentBlack);

    EXPECT_EQ (panel.getVersionLabel().findColour (juce::Label::textColourId), Palette::textTertiary);
    EXPECT_EQ (dynamic_cast<juce::Label*> (panel.getLabels()[1])->findColour (juce::Label::textColourId), Palette::textSecondary);

    // The text typed before the change is drawn in the new colour too: paint the editor alone
    // (nothing selected) and look for glyph pixels near the new text colour.
    rename.setHighlightedRegion ({});
    // With bounds of its own, the editor can be painted by itself into a 220 by 44 image.
    rename.setBounds (0, 0, 220, 44);
    juce::Image image (juce::Image::ARGB, 220, 44, true);
    {
        juce::Graphics g (image);
        rename.paintEntireComponent (g, true);
    }
    bool foundNewTextColour = false;
    for (int y = 0; y < image.getHeight() && !foundNewTextColour; ++y)
        for (int x = 0; x < image.getWidth() && !foundNewTextColour; ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            const auto distance = std::abs (pixel.getRed() - Palette::textPrimary.getRed()) + std::abs (pixel.getGreen() - Palette::textPrimary.getGreen()) + std::abs (pixel.getBlue() - Palette::textPrimary.getBlue());
            // Stops at the first pixel within 24 of the new text colour; here the bound is strict,
            // unlike pixelsNear.
            foundNewTextColour = distance < 24;
        }
    EXPECT_TRUE (foundNewTextColour);

    // The editors are closed and pending messages delivered before the theme goes back to dark for
    // later tests.
    strip.cancelRename();
    header.getTempoDisplay().cancelEdit();
    chrometest::runMessageLoop();
    chrometest::ScopedTheme::apply ("dark");
}
