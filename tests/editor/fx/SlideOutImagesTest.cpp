/*
 * Renders both slide-out views over the full editor canvas in two built-in themes, saving each
 * snapshot as a PNG. Some matrix slots and three effect enables are set first so the rows and
 * cards show their states. The loop yields four images named slide-out-<view>-<theme>.
 */
#include "FxTestSupport.h"

#include "editor/EditorTestSupport.h"

using kestrix::ui::Editor;

namespace
{
class SlideOutImagesTest : public editortest::EditorFixture
{
};
} // namespace

TEST_F (SlideOutImagesTest, PaintsBothSlideOutsOverTheCanvasInTwoThemes)
{
    auto& opened = openEditor();
    // A few routes and effects on, so that the pictures show rows and cards in their states.
    matrixtest::setSlots (processor, { { 1, 1, 0.5f }, { 5, 32, -0.35f }, { 0, 0, 0.0f }, { 7, 4, 1.0f }, { 12, 34, 0.2f } });
    for (const auto* id : { "modFxEnable", "delayEnable", "reverbEnable" })
        matrixtest::setPlain (processor, id, 1.0f);
    // Messages are pumped so that work posted by these parameter changes is handled before the
    // first snapshot.
    matrixtest::runMessageLoop();

    for (const auto* themeId : { "dark", "saveIconSticker" })
        for (const auto& [view, name] : { std::pair { Editor::View::Fx, "fx" }, std::pair { Editor::View::Matrix, "matrix" } })
        {
            opened.chooseBuiltInTheme (themeId);
            opened.showView (view);
            matrixtest::runMessageLoop();
            const auto image = opened.createComponentSnapshot (opened.getLocalBounds(), true, 1.0f);
            matrixtest::saveImage (image, juce::String ("slide-out-") + name + "-" + themeId, kestrix::ui::theme::Palette::bgGround);
        }
}
