/*
 * Paints the editor into images and writes them as PNG files under the test image folder. There is
 * one image for each view at each display scale, plus images of the debug grid, notices and a
 * transparent ground. Along the way it checks image sizes and a few pixels. writePng replaces each
 * file by name, so each run overwrites the last. ScopedGround changes the shared palette ground
 * colour for one case and restores it when the case ends.
 */
#include "EditorTestSupport.h"

#include "ui/theme/Palette.h"

using editortest::EditorFixture;
using kestrix::ui::Editor;
using View = Editor::View;

namespace
{

juce::File imageFolder()
{
    // The editor subfolder of the configured image directory is created on every call, so writing
    // never depends on an earlier run.
    auto folder = juce::File (KESTRIX_TEST_IMAGES_DIR).getChildFile ("editor");
    folder.createDirectory();
    return folder;
}

void writePng (const juce::Image& image, const juce::String& name)
{
    auto file = imageFolder().getChildFile (name + ".png");
    // The old file is deleted first, because a FileOutputStream writes after whatever a file
    // already holds.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    // ASSERT in a void helper leaves only the helper; the test goes on.
    ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
}

juce::Image paintEditor (Editor& editor)
{
    // The snapshot includes child components and is taken at scale 1, so its pixel size is the
    // editor's own size.
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}

// Each view with the name used in its file name.
const std::pair<View, const char*> views[] {
    { View::Canvas, "canvas" },
    { View::Browse, "browse" },
    { View::Settings, "settings" },
    { View::Matrix, "matrix" },
    { View::Play, "play" },
    { View::Fx, "fx" },
};

// Restores the palette's ground colour when a test is done with it.
struct ScopedGround
{
    explicit ScopedGround (juce::Colour colour) { kestrix::ui::theme::Palette::bgGround = colour; }
    ~ScopedGround() { kestrix::ui::theme::Palette::bgGround = saved; }
    // Initialised before the constructor body runs, so it holds the old colour before the body
    // replaces it.
    juce::Colour saved = kestrix::ui::theme::Palette::bgGround;
};

} // namespace

TEST_F (EditorFixture, PaintsEachViewAtEachScale)
{
    auto& opened = openEditor();
    // The processor gets a rate and buffer size, and one timer tick runs, before any image is
    // taken.
    processor.setRateAndBufferSizeDetails (44100.0, 512);
    opened.timerCallback();

    for (auto scale : kestrix::ui::displayScaleSteps)
    {
        opened.setDisplayScale (scale);

        for (const auto& [view, name] : views)
        {
            opened.showView (view);
            const auto image = paintEditor (opened);
            // The editor's size tracks the scale: at 0.75, for example, the image is 999 × 621.
            EXPECT_EQ (image.getWidth(), juce::roundToInt (1332.0f * scale));
            EXPECT_EQ (image.getHeight(), juce::roundToInt (828.0f * scale));
            // For example, the canvas at scale 1.25 is written as view-canvas-125.
            writePng (image, juce::String ("view-") + name + "-" + juce::String (juce::roundToInt (scale * 100.0f)));
        }
    }
}

TEST_F (EditorFixture, PaintsTheDebugGridOverTheCanvas)
{
    auto& opened = openEditor();
    // Ctrl+Shift+G toggles the debug grid.
    opened.keyPressed (juce::KeyPress ('G', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'G'));
    ASSERT_TRUE (opened.isDebugGridShown());

    for (auto scale : { 1.0f, 1.5f })
    {
        opened.setDisplayScale (scale);
        const auto withGrid = paintEditor (opened);
        writePng (withGrid, "canvas-debug-grid-" + juce::String (juce::roundToInt (scale * 100.0f)));

        // The frame of the first cell, at logical (24, 104), is drawn over the cards.
        opened.keyPressed (juce::KeyPress ('G', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'G'));
        const auto withoutGrid = paintEditor (opened);
        opened.keyPressed (juce::KeyPress ('G', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'G'));

        // One logical pixel inside the cell's corner, scaled; at 1.5 this is (37.5, 157.5) before
        // rounding.
        const auto corner = juce::Point<float> (25.0f, 105.0f) * scale;
        const auto x = juce::roundToInt (corner.x);
        const auto y = juce::roundToInt (corner.y);
        EXPECT_NE (withGrid.getPixelAt (x, y), withoutGrid.getPixelAt (x, y)) << "scale " << scale;
        // Outside the canvas the grid leaves the picture alone.
        EXPECT_EQ (withGrid.getPixelAt (5, 5), withoutGrid.getPixelAt (5, 5));
    }
}

TEST_F (EditorFixture, PaintsANoticeOverTheCanvasAndHidesItAfterAWhile)
{
    auto& opened = openEditor();
    opened.showNotice ("Theme not imported: the colour of accent.primary is not 6 or 8 hex digits.");
    ASSERT_TRUE (opened.getNoticeLabel().isVisible());
    writePng (paintEditor (opened), "canvas-notice");

    // Four seconds of 20 Hz ticks.
    for (int tick = 0; tick < 79; ++tick)
        opened.timerCallback();
    EXPECT_TRUE (opened.getNoticeLabel().isVisible());
    opened.timerCallback();
    EXPECT_FALSE (opened.getNoticeLabel().isVisible());
}

TEST_F (EditorFixture, PaintsAFailedSaveNoticeWithItsReasonInView)
{
    auto& opened = openEditor();
    // A plain file where the preset folder should be: no save can go in.
    const auto notAFolder = folder.getChildFile ("not-a-folder");
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));

    // The name is long enough that the notice label may cut it off.
    const auto longName = juce::String ("Evening pad for the second verse, ") + juce::String::repeatedString ("slow and wide, ", 12);
    EXPECT_FALSE (opened.writeUserPreset (notAFolder, longName));
    // The reason comes before the name, which the label may cut at its end.
    EXPECT_TRUE (opened.getNoticeLabel().getText().startsWith ("Preset not saved: its folder cannot be created (Evening pad"));
    writePng (paintEditor (opened), "canvas-notice-failed-save");
}

TEST_F (EditorFixture, PaintsOpaqueUnderATransparentGround)
{
    auto& opened = openEditor();
    EXPECT_TRUE (opened.isOpaque());

    struct Case
    {
        juce::Colour ground;
        juce::Colour expected;
    };

    // A fully transparent ground must paint black. A half-transparent white gives mid grey: 0x80
    // over black is 128 in each channel, or 0xff808080. An opaque ground stays as it is.
    const Case cases[] {
        { juce::Colours::transparentBlack, juce::Colours::black },
        { juce::Colour (0x00ff0000), juce::Colours::black },
        { juce::Colour (0x80ffffff), juce::Colour (0xff808080) },
        { juce::Colour (0xff203040), juce::Colour (0xff203040) },
    };

    for (const auto& c : cases)
    {
        ScopedGround ground (c.ground);

        // The editor on its own, as a host window shows it: nothing behind it.
        juce::Image image (juce::Image::ARGB, opened.getWidth(), opened.getHeight(), true);
        juce::Graphics g (image);
        opened.paint (g);

        // Samples two pixels near opposite corners.
        for (auto point : { juce::Point<int> (2, 2), juce::Point<int> (opened.getWidth() - 3, opened.getHeight() - 3) })
        {
            const auto pixel = image.getPixelAt (point.x, point.y);
            // The painted result must be fully opaque, with each channel within 1 of the expected
            // value.
            EXPECT_EQ (pixel.getAlpha(), 255) << c.ground.toString();
            EXPECT_NEAR (pixel.getRed(), c.expected.getRed(), 1) << c.ground.toString();
            EXPECT_NEAR (pixel.getGreen(), c.expected.getGreen(), 1) << c.ground.toString();
            EXPECT_NEAR (pixel.getBlue(), c.expected.getBlue(), 1) << c.ground.toString();
        }

        // Only zero-alpha grounds count as transparent, so both of the first two cases write this
        // file and the second overwrites the first.
        if (c.ground.isTransparent())
            writePng (paintEditor (opened), "canvas-transparent-ground");
    }
}
