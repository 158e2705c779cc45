/*
 * Places a source chip, a knob wired to filterCutoff and a crushEnable enable chip in a bare
 * desktop window that is also a drag container, then feeds pointer events straight into that
 * window's peer. SetUp skips every test when no window manager is found, and it starts each test
 * with empty slots and crushEnable off. The tests check a drag from the chip onto the knob, one
 * whole gesture for a click on the enable chip and for its accessibility toggle, and that the
 * focused chip paints differently.
 */
#include "editor/matrix/MatrixTestSupport.h"

#include "editor/cards/PanelEnableButton.h"
#include "editor/matrix/KnobWiring.h"
#include "editor/matrix/SourceChip.h"
#include "ui/theme/Palette.h"

// The chips in a real window: a real pointer drag from a chip onto a knob, a real click on an
// enable chip, keyboard focus and what accessibility reads. The framework's X11 windows need a
// window manager (without one, putting a window on the desktop fails), so these run only under
// one, e.g. scripts/with_window_manager.sh build/tests/kestrix_editor_tests --gtest_filter='MatrixWindow*'.

using kestrix::ui::widgets::PanelEnableButton;
using kestrix::ui::widgets::SourceChip;

namespace
{
// Needs DISPLAY set and the root window to carry _NET_SUPPORTING_WM_CHECK. Any failure along the
// way gives false, which skips the test.
bool windowManagerRuns()
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        return false;

    juce::ChildProcess probe;
    if (!probe.start ("xprop -root _NET_SUPPORTING_WM_CHECK"))
        return false;
    return probe.readAllProcessOutput().contains ("window id");
}

// A window that is a drag container, like the editor, holding a chip and a wired knob.
struct MatrixWindow : juce::Component, juce::DragAndDropContainer
{
    // The layout is fixed in a 420×200 window: the chip at (20, 20), the knob at (260, 20) and the
    // enable chip at (20, 120). The tests aim at these bounds.
    explicit MatrixWindow (KestrixAudioProcessor& processor)
        : knob (matrixtest::makeKnob (processor, "filterCutoff"))
        , enable (processor.parameters, "crushEnable", "Bit crush enable", "Enable bit crusher.")
    {
        setSize (420, 200);
        addAndMakeVisible (chip);
        chip.setTopLeftPosition (20, 20);
        addAndMakeVisible (*knob);
        knob->setTopLeftPosition (260, 20);
        addAndMakeVisible (enable);
        enable.setTopLeftPosition (20, 120);
        kestrix::ui::matrix::wireKnob (*knob, processor, "filterCutoff", 1);
    }

    // Records each drag's description; the drag test expects exactly one, "lfo1".
    void dragOperationStarted (const juce::DragAndDropTarget::SourceDetails& details) override
    {
        descriptions.add (details.description.toString());
    }

    SourceChip chip { "lfo1", "LFO 1" };
    std::unique_ptr<dovrel::widgets::Knob> knob;
    PanelEnableButton enable;
    juce::StringArray descriptions;
};

class MatrixWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!windowManagerRuns())
            GTEST_SKIP() << "needs a window manager";

        // Empty slots and crushEnable at 0 give each test the same starting point. The click test
        // relies on the enable chip starting off.
        matrixtest::setSlots (processor, {});
        matrixtest::setPlain (processor, "crushEnable", 0.0f);
        window = std::make_unique<MatrixWindow> (processor);
        window->addToDesktop (0);
        window->setVisible (true);
        // 300 ms lets the window reach the screen before the peer is read.
        matrixtest::runMessageLoop (300);
        peer = window->getPeer();
        ASSERT_NE (peer, nullptr);
    }

    void TearDown() override
    {
        // The window is null when SetUp skipped the test.
        if (window != nullptr)
            window->removeFromDesktop();
    }

    void pointer (juce::Point<float> position, bool buttonDown)
    {
        // Static, so the clock carries over across calls and tests. Adding 20 ms to each event
        // keeps every timestamp later than the one before.
        static juce::int64 time = juce::Time::currentTimeMillis();
        time += 20;
        // The position is in the window's own coordinates, because the window is the peer's
        // component.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position,
                                buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        matrixtest::runMessageLoop (20);
    }

    KestrixAudioProcessor processor;
    std::unique_ptr<MatrixWindow> window;
    juce::ComponentPeer* peer = nullptr;
};
} // namespace

TEST_F (MatrixWindowTest, DraggingAChipOntoAKnobRoutesItsSource)
{
    int activations = 0;
    window->chip.setOnActivate ([&activations]
                                { ++activations; });
    const auto start = window->chip.getBounds().getCentre().toFloat();
    const auto target = window->knob->getBounds().getPosition().toFloat() + matrixtest::dialCentre;

    pointer (start, false);
    pointer (start, true);
    // Ten moves, each a tenth of the way. Step 5 lands halfway between the chip's centre and the
    // dial.
    for (int step = 1; step <= 10; ++step)
        pointer (start + (target - start) * ((float) step / 10.0f), true);
    EXPECT_EQ (window->descriptions, juce::StringArray ("lfo1"));

    pointer (target, false);
    matrixtest::runMessageLoop (300);
    EXPECT_EQ (activations, 0) << "releasing a drag does not activate";
    EXPECT_TRUE (window->knob->isModulated());
    EXPECT_EQ (matrixtest::describeSlot (matrixtest::readSlot (processor, 1)), "5>1 0.35");
}

TEST_F (MatrixWindowTest, AClickOnTheEnableChipIsOneGestureAndAccessibilityReadsIt)
{
    matrixtest::HostRecorder recorder (processor);
    const auto centre = window->enable.getBounds().getCentre().toFloat();
    pointer (centre, false);
    pointer (centre, true);
    pointer (centre, false);
    matrixtest::runMessageLoop();

    // One click must give exactly one gesture: begin, the new value 1.00, end.
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "crushEnable begin", "crushEnable = 1.00", "crushEnable end" }));
    auto* handler = window->enable.getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_TRUE (handler->getCurrentState().isCheckable());
    EXPECT_TRUE (handler->getCurrentState().isChecked());
    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "On");
    EXPECT_EQ (handler->getTitle(), "Bit crush enable");

    recorder.events.clear();
    // The accessibility toggle must switch the chip back off with its own single gesture.
    handler->getActions().invoke (juce::AccessibilityActionType::toggle);
    matrixtest::runMessageLoop();
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "crushEnable begin", "crushEnable = 0.00", "crushEnable end" }));
    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "Off");
}

TEST_F (MatrixWindowTest, FocusedChipPaintsItsFocusRing)
{
    // Paints into a transparent ARGB image, so only the chip's own drawing shows.
    const auto paint = [] (SourceChip& chip)
    {
        juce::Image image (juce::Image::ARGB, chip.getWidth(), chip.getHeight(), true);
        juce::Graphics g (image);
        chip.paintEntireComponent (g, false);
        return image;
    };

    // Never given the focus, so it is the reference for the plain look.
    SourceChip unfocused ("lfo1", "LFO 1");
    window->chip.grabKeyboardFocus();
    matrixtest::runMessageLoop (200);
    ASSERT_TRUE (window->chip.hasKeyboardFocus (false));

    const auto focusedImage = paint (window->chip);
    const auto plainImage = paint (unfocused);
    matrixtest::saveImage (focusedImage, "source_chip_focused", kestrix::ui::theme::Palette::bgGround);

    // Counts every pixel that differs exactly, with no tolerance; more than 100 must differ.
    int differing = 0;
    for (int y = 0; y < focusedImage.getHeight(); ++y)
        for (int x = 0; x < focusedImage.getWidth(); ++x)
            differing += focusedImage.getPixelAt (x, y) != plainImage.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differing, 100) << "the focus ring runs round the chip";
}
