#include "window/EditorHostWindow.h"
#include "window/WindowTestSupport.h"

#include "editor/Editor.h"
#include "editor/matrix/MatrixHooks.h"
#include "ui/settings/SettingsStore.h"

#include "support/UniqueTemporaryFolder.h"
#include <gtest/gtest.h>

#include <algorithm>

// The FX and matrix slide-outs in a real window under a window manager: the views open and close
// from the view switch, the close buttons (by mouse and keyboard) and the reveal hook, focus lands
// in the open panel and Tab stays inside it, clicks on it never reach the canvas beneath, and a
// route assigned from a knob's menu and dragged on its ring shows in its matrix row.
namespace
{
namespace window = kestrix::testing::window;
using kestrix::ui::Editor;
using View = Editor::View;

bool moveMouseTo (juce::Point<int> screen)
{
    const auto moved = window::xdotool ({ "mousemove", "--sync", juce::String (screen.x), juce::String (screen.y) });
    window::runLoopFor (60);
    return moved;
}

// Waits until the framework has heard every button go up again, so that nothing it still takes
// for a drag reaches the next window.
bool buttonsReleased()
{
    return window::runLoopUntil ([]
                                 { return !juce::Desktop::getInstance().getMainMouseSource().isDragging(); });
}

bool clickAt (juce::Point<int> screen, int button = 1)
{
    return moveMouseTo (screen) && window::xdotool ({ "click", juce::String (button) });
}

class FxMatrixWindowTest : public ::testing::Test
{
protected:
    FxMatrixWindowTest()
    {
        folder = testsupport::uniqueTemporaryFolder ("kestrix-fx-window");
        kestrix::ui::settings::redirectForTests (folder);
        editor = std::make_unique<Editor> (processor);
        editorWindow = std::make_unique<window::EditorHostWindow> (*editor);
    }

    ~FxMatrixWindowTest() override
    {
        editorWindow.reset();
        editor.reset();
        kestrix::ui::settings::redirectForTests (folder.getChildFile ("after"));
        folder.deleteRecursively();
    }

    void SetUp() override
    {
        ASSERT_TRUE (window::waitUntilSettledActive (*editorWindow)) << "the window manager did not activate the window";
    }

    bool viewBecomes (View view)
    {
        return window::runLoopUntil ([this, view]
                                     { return editor->getCurrentView() == view; });
    }

    static bool focusInside (juce::Component& panel)
    {
        return window::runLoopUntil ([&panel]
                                     { return panel.hasKeyboardFocus (true); });
    }

    static bool isInside (juce::Component& panel, juce::Component* component)
    {
        return component != nullptr && (component == &panel || panel.isParentOf (component));
    }

    // Presses Tab on a control of an open panel. A focus-in of the window that the manager sends
    // late hands the focus to the editor itself, or takes it away, before the key comes or right
    // after it: a Tab inside the panel never does either, so the press is then made again from
    // the same control. A Tab that moves the focus anywhere else is the one judged.
    window::TabResult tabFromPanelControl (juce::Component& control)
    {
        window::TabResult tab;
        for (int attempt = 0; attempt < 4; ++attempt)
        {
            if (!control.hasKeyboardFocus (false))
            {
                window::waitUntilSettledActive (*editorWindow, 20000);
                window::runLoopUntilFocusStaysPut (300, 10000);
                control.grabKeyboardFocus();
                if (!window::runLoopUntil ([&control]
                                           { return control.hasKeyboardFocus (false); },
                                           10000))
                    return {};
            }

            tab = window::pressTabOn (control);
            const auto passedThroughTheWindow = tab.landed == nullptr || tab.landed == editor.get();
            if (tab.reached && !passedThroughTheWindow)
                return tab;
        }
        return tab;
    }

    juce::File folder;
    KestrixAudioProcessor processor;
    std::unique_ptr<Editor> editor;
    std::unique_ptr<window::EditorHostWindow> editorWindow;
};
} // namespace

TEST_F (FxMatrixWindowTest, SlideOutsOpenOverTheCanvasTakeTheFocusAndCloseFromMouseAndKeyboard)
{
    struct Panel
    {
        View view;
        juce::Component* panel;
        juce::Button* close;
        juce::Rectangle<int> bounds;
    };
    const Panel panels[] {
        { View::Fx, &editor->getFxSlideOut(), &editor->getFxSlideOut().getCloseButton(), { 24, 114, 1284, 626 } },
        { View::Matrix, &editor->getMatrixSlideOut(), &editor->getMatrixSlideOut().getCloseButton(), { 24, 280, 1284, 460 } },
    };

    for (const auto& entry : panels)
    {
        SCOPED_TRACE (static_cast<int> (entry.view));
        for (const auto byKeyboard : { false, true })
        {
            editor->showView (entry.view);
            ASSERT_TRUE (viewBecomes (entry.view));
            EXPECT_TRUE (entry.panel->isShowing());
            EXPECT_EQ (entry.panel->getBounds(), entry.bounds);
            EXPECT_TRUE (focusInside (*entry.panel)) << "the focus did not move into the panel";
            // A late activation of the window may still pass through the focus: it settles first.
            ASSERT_TRUE (window::waitUntilSettledActive (*editorWindow, 20000)) << "the window did not stay active";
            window::runLoopUntilFocusStaysPut (500, 10000);
            if (!entry.panel->hasKeyboardFocus (true))
                editor->showView (entry.view);
            ASSERT_TRUE (window::runLoopUntil ([&entry]
                                               { return entry.panel->hasKeyboardFocus (true); },
                                               10000));

            // Tab walks the panel's own controls and never leaves it, past its last one too.
            const auto stops = static_cast<int> (juce::KeyboardFocusTraverser().getAllComponents (entry.panel).size());
            juce::Component::SafePointer<juce::Component> current (juce::Component::getCurrentlyFocusedComponent());
            for (int step = 0; step < std::max (12, stops + 1); ++step)
            {
                ASSERT_NE (current, nullptr);
                const auto tab = tabFromPanelControl (*current);
                ASSERT_TRUE (tab.reached) << "Tab did not reach the focused control at step " << step;
                ASSERT_NE (tab.landed, current) << "Tab did not move the focus at step " << step;
                EXPECT_TRUE (isInside (*entry.panel, tab.landed)) << "Tab left the panel at step " << step;
                current = tab.landed;
            }

            // A click on an empty part of the panel reaches nothing beneath it.
            const auto emptySpot = entry.panel->localPointToGlobal (juce::Point<int> (entry.panel->getWidth() / 2, 8));
            ASSERT_TRUE (clickAt (emptySpot));
            window::runLoopFor (100);
            EXPECT_EQ (editor->getCurrentView(), entry.view);
            EXPECT_TRUE (entry.panel->isShowing());

            if (byKeyboard)
            {
                entry.close->grabKeyboardFocus();
                ASSERT_TRUE (window::runLoopUntil ([&entry]
                                                   { return entry.close->hasKeyboardFocus (false); }));
                ASSERT_TRUE (window::pressKeys ("Return"));
            }
            else
            {
                ASSERT_TRUE (clickAt (entry.close->getScreenBounds().getCentre()));
            }

            EXPECT_TRUE (viewBecomes (View::Canvas)) << (byKeyboard ? "Return on the close button" : "a click on the close button");
            EXPECT_FALSE (entry.panel->isVisible());
        }
    }
}

TEST_F (FxMatrixWindowTest, TheFootersChipsAndTheRevealHookSwitchTheViews)
{
    auto& footer = editor->getFooter();
    ASSERT_TRUE ((bool) footer.onFxToggle);
    footer.onFxToggle();
    EXPECT_TRUE (viewBecomes (View::Fx));
    footer.onMatrixToggle();
    EXPECT_TRUE (viewBecomes (View::Matrix));
    EXPECT_TRUE (focusInside (editor->getMatrixSlideOut()));
    footer.onMatrixToggle();
    EXPECT_TRUE (viewBecomes (View::Canvas));

    // "Reveal in matrix" on a knob of the FX panel opens the matrix.
    editor->showView (View::Fx);
    ASSERT_TRUE (viewBecomes (View::Fx));
    editor->getFxSlideOut().getModFxCard().getKnob (0).handleMenuResult (dovrel::widgets::Knob::revealItem);
    EXPECT_TRUE (viewBecomes (View::Matrix)) << "the editor's reveal hook did not show the matrix";
}

TEST_F (FxMatrixWindowTest, ARouteAssignedFromTheModFxRateMenuAndDraggedOnItsRingShowsInItsRow)
{
    for (int slot = 1; slot <= 8; ++slot)
    {
        processor.parameters.getParameter ("mod" + juce::String (slot) + "Source")->setValueNotifyingHost (0.0f);
        processor.parameters.getParameter ("mod" + juce::String (slot) + "Dest")->setValueNotifyingHost (0.0f);
    }
    editor->showView (View::Fx);
    ASSERT_TRUE (viewBecomes (View::Fx));
    auto& rate = editor->getFxSlideOut().getModFxCard().getKnob (0);
    ASSERT_EQ (rate.getCaption(), "RATE");
    auto& row = editor->getMatrixSlideOut().getRow (0);
    ASSERT_TRUE (window::runLoopUntil ([&row]
                                       { return row.getSourceChip().getLabel() == "OFF"; }));

    // Right-click opens the knob's menu; "Modulate from" > "LFO 1" is chosen with the keys.
    ASSERT_TRUE (clickAt (rate.getScreenBounds().getCentre().translated (0, -26), 3));
    ASSERT_TRUE (window::runLoopUntil ([]
                                       { return window::isMenuOpen(); }))
        << "the knob's menu did not open";
    window::runLoopFor (200);
    for (const auto* key : { "Down", "Right", "Down", "Down", "Down", "Down", "Return" })
    {
        ASSERT_TRUE (window::pressKeys (key));
        window::runLoopFor (120);
    }
    ASSERT_TRUE (window::runLoopUntil ([]
                                       { return !window::isMenuOpen(); }));

    auto* source = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter ("mod1Source"));
    auto* destination = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter ("mod1Dest"));
    auto* amount = processor.parameters.getParameter ("mod1Amount");
    EXPECT_TRUE (window::runLoopUntil ([source, destination]
                                       { return source->getIndex() == 5 && destination->getIndex() == 32; }))
        << "the menu did not route LFO 1 into the mod FX rate";
    EXPECT_TRUE (window::runLoopUntil ([&row]
                                       { return row.getSourceChip().getLabel() == "LFO 1" && row.getAmountBar().isVisible(); }));
    EXPECT_EQ (row.getDestinationChoice().getSelectedId(), 33);

    // A drag upwards on the ring raises the route's amount, and the row's bar follows.
    ASSERT_TRUE (window::runLoopUntil ([&rate]
                                       { return rate.isModulated(); }));
    const auto dial = rate.dialGeometry();
    const auto onRing = rate.localPointToGlobal (dial.centre.translated (0.0f, -dial.ringDiameter / 2.0f).roundToInt());
    const auto before = amount->convertFrom0to1 (amount->getValue());
    ASSERT_TRUE (moveMouseTo (onRing));
    ASSERT_TRUE (window::xdotool ({ "mousedown", "1" }));
    window::runLoopFor (60);
    for (int step = 1; step <= 5; ++step)
        ASSERT_TRUE (moveMouseTo (onRing.translated (0, -8 * step)));
    ASSERT_TRUE (window::xdotool ({ "mouseup", "1" }));
    ASSERT_TRUE (buttonsReleased());

    EXPECT_TRUE (window::runLoopUntil ([amount, before]
                                       { return amount->convertFrom0to1 (amount->getValue()) > before + 0.05f; }))
        << "the ring drag did not change the amount";
    EXPECT_TRUE (window::runLoopUntil ([&row, amount]
                                       { return std::abs (row.getAmountBar().getValue() - amount->convertFrom0to1 (amount->getValue())) < 1.0e-4f; }))
        << "the row did not follow the ring";

    editor->showView (View::Matrix);
    ASSERT_TRUE (viewBecomes (View::Matrix));
    EXPECT_TRUE (row.isShowing());
}

TEST_F (FxMatrixWindowTest, HoveringARowFlashesTheKnobsOfItsDestination)
{
    processor.parameters.getParameter ("mod2Source")->setValueNotifyingHost (1.0f / 12.0f);
    processor.parameters.getParameter ("mod2Dest")->setValueNotifyingHost (32.0f / 34.0f);
    editor->showView (View::Matrix);
    ASSERT_TRUE (viewBecomes (View::Matrix));
    auto& row = editor->getMatrixSlideOut().getRow (1);
    auto& rate = editor->getFxSlideOut().getModFxCard().getKnob (0);
    ASSERT_FALSE (rate.isFlashing());
    ASSERT_TRUE (buttonsReleased());
    std::vector<int> reported;
    row.onHover = [relay = row.onHover, &reported] (int destination)
    {
        reported.push_back (destination);
        relay (destination);
    };

    // Over the destination drop-down, a child of the row.
    ASSERT_TRUE (moveMouseTo (row.getDestinationChoice().getScreenBounds().getCentre().translated (0, -40)));
    ASSERT_TRUE (moveMouseTo (row.getDestinationChoice().getScreenBounds().getCentre()));
    EXPECT_TRUE (window::runLoopUntil ([&reported]
                                       { return !reported.empty(); }))
        << "the row did not report the hover";
    if (!reported.empty())
        EXPECT_EQ (reported.front(), 32);
    EXPECT_TRUE (window::runLoopUntil ([&rate]
                                       { return rate.isFlashing(); }))
        << "hovering the row did not flash the MOD FX RATE knob";
}
