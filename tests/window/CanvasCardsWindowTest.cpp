#include "window/EditorHostWindow.h"
#include "window/WindowTestSupport.h"

#include "editor/Editor.h"
#include "ui/settings/SettingsStore.h"

#include "support/UniqueTemporaryFolder.h"
#include <gtest/gtest.h>

// The canvas in a real window under a window manager: the editor opens on the eight cards at
// their grid places, and a click on a wave cell and a drag on an envelope handle, sent by the
// X server as a user's mouse would, reach the processor.
namespace
{
namespace window = kestrix::testing::window;
using namespace kestrix::ui::widgets;

template <typename Card>
Card* firstCard (juce::Component& canvas, int skip = 0)
{
    for (auto* child : canvas.getChildren())
        if (auto* card = dynamic_cast<Card*> (child))
            if (skip-- == 0)
                return card;
    return nullptr;
}

// Moves the pointer there and lets the window hear of it before anything else is sent.
bool moveMouseTo (juce::Point<int> screen)
{
    const auto moved = window::xdotool ({ "mousemove", "--sync", juce::String (screen.x), juce::String (screen.y) });
    window::runLoopFor (60);
    return moved;
}

class CanvasCardsWindowTest : public ::testing::Test
{
protected:
    CanvasCardsWindowTest()
    {
        folder = testsupport::uniqueTemporaryFolder ("kestrix-canvas-window");
        kestrix::ui::settings::redirectForTests (folder);
        editor = std::make_unique<kestrix::ui::Editor> (processor);
        editorWindow = std::make_unique<window::EditorHostWindow> (*editor);
    }

    ~CanvasCardsWindowTest() override
    {
        // The pointer goes back out of the way, so that no later window opens under it.
        moveMouseTo ({ 2500, 1550 });
        editorWindow.reset();
        editor.reset();
        kestrix::ui::settings::redirectForTests (folder.getChildFile ("after"));
        folder.deleteRecursively();
    }

    void SetUp() override
    {
        moveMouseTo ({ 2500, 1550 });
        ASSERT_TRUE (window::waitUntilSettledActive (*editorWindow)) << "the window manager did not activate the window";
        ASSERT_NE (editor->getCanvasView(), nullptr);
    }

    juce::File folder;
    KestrixAudioProcessor processor;
    std::unique_ptr<kestrix::ui::Editor> editor;
    std::unique_ptr<window::EditorHostWindow> editorWindow;
};
} // namespace

TEST_F (CanvasCardsWindowTest, EditorOpensOnTheEightCardsAndMouseInputReachesTheProcessor)
{
    auto& canvas = *editor->getCanvasView();
    ASSERT_TRUE (canvas.isShowing());

    const std::pair<juce::Component*, juce::Rectangle<int>> placed[] {
        { firstCard<OscCard> (canvas, 0), { 0, 0, 420, 312 } }, { firstCard<DetuneBar> (canvas), { 432, 0, 204, 312 } }, { firstCard<OscCard> (canvas, 1), { 648, 0, 420, 312 } }, { firstCard<SourceUtilityStrip> (canvas), { 1080, 0, 204, 312 } }, { firstCard<VoiceFilterPanel> (canvas), { 0, 324, 528, 312 } }, { firstCard<AmpEnvelopePanel> (canvas), { 540, 324, 312, 312 } }, { firstCard<DriveCard> (canvas), { 864, 324, 204, 312 } }, { firstCard<LfoCard> (canvas), { 1080, 324, 204, 312 } }
    };
    for (const auto& [card, bounds] : placed)
    {
        ASSERT_NE (card, nullptr);
        EXPECT_EQ (card->getBounds(), bounds);
        EXPECT_TRUE (card->isShowing());
    }

    // A click on oscillator 1's resonant-triangle cell.
    auto* wave = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter ("osc1Wave"));
    ASSERT_NE (wave, nullptr);
    ASSERT_EQ (wave->getIndex(), 0);
    auto& cell = firstCard<OscCard> (canvas)->getWaveCell (6);
    // From elsewhere first: the pointer may already rest on the cell from an earlier window.
    ASSERT_TRUE (moveMouseTo (cell.getScreenBounds().getCentre().translated (0, -60)));
    ASSERT_TRUE (moveMouseTo (cell.getScreenBounds().getCentre()));
    ASSERT_TRUE (window::xdotool ({ "click", "1" }));
    EXPECT_TRUE (window::runLoopUntil ([wave]
                                       { return wave->getIndex() == 6; }))
        << "the wave cell click did not arrive";
    EXPECT_TRUE (window::runLoopUntil ([&cell]
                                       { return cell.getToggleState(); }));

    // A drag of the amplitude envelope's release handle to the left.
    auto& graph = firstCard<AmpEnvelopePanel> (canvas)->getEditor().getGraphRow();
    graph.refreshFromParameters();
    auto* release = processor.parameters.getParameter ("ampRelease");
    const auto before = release->getValue();
    const auto handle = graph.localPointToGlobal (graph.envelopePoints()[3].roundToInt());
    ASSERT_TRUE (moveMouseTo (handle));
    ASSERT_TRUE (window::xdotool ({ "mousedown", "1" }));
    window::runLoopFor (50);
    for (int step = 1; step <= 4; ++step)
    {
        ASSERT_TRUE (moveMouseTo (handle.translated (-15 * step, 0)));
        window::runLoopFor (30);
    }
    ASSERT_TRUE (window::xdotool ({ "mouseup", "1" }));
    EXPECT_TRUE (window::runLoopUntil ([release, before]
                                       { return release->getValue() < before - 0.05f; }))
        << "the handle drag did not arrive";
}
