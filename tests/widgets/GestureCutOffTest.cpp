#include "WidgetTestSupport.h"

#include "widgets/BipolarBar.h"
#include "widgets/Knob.h"
#include "widgets/ValueChip.h"

#include <algorithm>
#include <functional>
#include <memory>

// A drag that its control can no longer finish with a release (the control, or a component it sits
// in, is hidden, taken out of its parent or destroyed) ends there: the host sees the gesture's
// end once, the value stays as it stood, and the rest of that press changes nothing.
namespace
{
namespace widgets = dovrel::widgets;

// One control in a panel in a window root, bound to a parameter, with where a drag on it starts
// and where it moves.
struct DraggedControl
{
    std::unique_ptr<juce::Component> control;
    juce::Point<float> press, moved, movedFurther;
    std::string begin = "begin", end = "end";
};

using MakeControl = std::function<DraggedControl (widgettest::ParameterHost&, widgettest::HostRecorder&)>;

DraggedControl knobDial (widgettest::ParameterHost& host, widgettest::HostRecorder&)
{
    auto knob = std::make_unique<widgets::Knob> (1, false, false);
    knob->attachToParameter (host.state, "level");
    return { std::move (knob), { 48, 24 }, { 48, -1 }, { 48, -60 } };
}

DraggedControl knobRing (widgettest::ParameterHost&, widgettest::HostRecorder& recorder)
{
    auto knob = std::make_unique<widgets::Knob> (1, false, true);
    auto& events = recorder.events;
    knob->setModulationAmountHooks ([]
                                    { return 0.0f; },
                                    [&events]
                                    { events.push_back ("amount begin"); },
                                    [&events] (float amount)
                                    { events.push_back ("amount " + widgettest::HostRecorder::formatValue (amount)); },
                                    [&events]
                                    { events.push_back ("amount end"); });
    return { std::move (knob), { 48, 1 }, { 48, -19 }, { 48, -60 }, "amount begin", "amount end" };
}

DraggedControl valueChip (widgettest::ParameterHost& host, widgettest::HostRecorder&)
{
    return { std::make_unique<widgets::ValueChip> (host.state, "level", "Level"), { 48, 22 }, { 48, 2 }, { 48, -118 } };
}

// The bar's owner makes its drag one host gesture, as the matrix's rows do.
DraggedControl bipolarBar (widgettest::ParameterHost& host, widgettest::HostRecorder&)
{
    auto bar = std::make_unique<widgets::BipolarBar>();
    auto& level = host.parameter ("level");
    bar->setInteractive (true);
    bar->setSize (260, 20);
    bar->onDragStart = [&level]
    { level.beginChangeGesture(); };
    bar->onValueChange = [&level] (float value)
    { level.setValueNotifyingHost ((value + 1.0f) / 2.0f); };
    bar->onDragEnd = [&level]
    { level.endChangeGesture(); };
    return { std::move (bar), { 189, 10 }, { 220, 10 }, { 60, 10 } };
}

class GestureCutOffTest : public ::testing::Test
{
protected:
    // The drag begins and moves once; then the cut.
    void beginDrag (const MakeControl& make)
    {
        host.parameter ("level").setValueNotifyingHost (0.5f);
        recorder = std::make_unique<widgettest::HostRecorder> (host.parameter ("level"));
        dragged = make (host, *recorder);
        root.setSize (400, 200);
        panel.setBounds (0, 0, 400, 200);
        root.addAndMakeVisible (panel);
        panel.addAndMakeVisible (*dragged.control);

        auto& control = *dragged.control;
        control.mouseDown (widgettest::mouseAt (control, dragged.press));
        control.mouseDrag (widgettest::mouseAt (control, dragged.moved));
        ASSERT_FALSE (recorder->events.empty());
        ASSERT_EQ (recorder->events.front(), dragged.begin);
        ASSERT_NE (recorder->events.back(), dragged.end) << "the drag is still open";
    }

    // The rest of the press, as the mouse would still send it.
    void finishPress()
    {
        auto& control = *dragged.control;
        control.mouseDrag (widgettest::mouseAt (control, dragged.movedFurther));
        control.mouseUp (widgettest::mouseAt (control, dragged.movedFurther, juce::ModifierKeys()));
    }

    [[nodiscard]] long count (const std::string& event) const
    {
        return std::count (recorder->events.begin(), recorder->events.end(), event);
    }

    // The control goes first, while what its hooks write to still exists.
    widgettest::ParameterHost host;
    std::unique_ptr<widgettest::HostRecorder> recorder;
    juce::Component root, panel;
    DraggedControl dragged;
};

struct ControlRow
{
    const char* name;
    MakeControl make;
    bool endsItsOwnGestureWhenDestroyed;
};

const ControlRow controls[] {
    { "knob dial", knobDial, true },
    { "knob modulation ring", knobRing, true },
    { "value chip", valueChip, true },
    { "bipolar bar", bipolarBar, false },
};

struct CutRow
{
    const char* name;
    std::function<void (juce::Component& root, juce::Component& panel, juce::Component& control)> cut;
};

const CutRow cuts[] {
    { "control hidden", [] (juce::Component&, juce::Component&, juce::Component& control)
      { control.setVisible (false); } },
    { "its panel hidden", [] (juce::Component&, juce::Component& panel, juce::Component&)
      { panel.setVisible (false); } },
    { "the window root hidden", [] (juce::Component& root, juce::Component&, juce::Component&)
      { root.setVisible (false); } },
    { "taken out of its panel", [] (juce::Component&, juce::Component& panel, juce::Component& control)
      { panel.removeChildComponent (&control); } },
    { "its panel taken out of the root", [] (juce::Component& root, juce::Component& panel, juce::Component&)
      { root.removeChildComponent (&panel); } },
};

TEST_F (GestureCutOffTest, ADragCutOffEndsOnceWithTheValueAsItStands)
{
    for (const auto& control : controls)
    {
        for (const auto& cut : cuts)
        {
            SCOPED_TRACE (std::string (control.name) + ", " + cut.name);
            root.setVisible (true);
            beginDrag (control.make);
            const auto valueAtTheCut = host.parameter ("level").getValue();

            cut.cut (root, panel, *dragged.control);
            EXPECT_EQ (recorder->events.back(), dragged.end);

            const auto eventsAtTheCut = recorder->events;
            finishPress();
            EXPECT_EQ (recorder->events, eventsAtTheCut) << "the rest of the press does nothing";
            EXPECT_EQ (count (dragged.begin), 1);
            EXPECT_EQ (count (dragged.end), 1);
            EXPECT_FLOAT_EQ (host.parameter ("level").getValue(), valueAtTheCut);

            // The next press is a gesture of its own again.
            dragged.control->setVisible (true);
            panel.setVisible (true);
            auto& again = *dragged.control;
            recorder->events.clear();
            again.mouseDown (widgettest::mouseAt (again, dragged.press));
            again.mouseUp (widgettest::mouseAt (again, dragged.press, juce::ModifierKeys()));
            EXPECT_EQ (count (dragged.begin), 1);
            EXPECT_EQ (count (dragged.end), 1);

            root.removeAllChildren();
            panel.removeAllChildren();
            dragged = {};
        }
    }
}

TEST_F (GestureCutOffTest, AControlDestroyedMidDragEndsItsGesture)
{
    for (const auto& control : controls)
    {
        if (!control.endsItsOwnGestureWhenDestroyed)
            continue;

        SCOPED_TRACE (control.name);
        beginDrag (control.make);
        const auto valueAtTheCut = host.parameter ("level").getValue();

        dragged.control.reset();
        ASSERT_FALSE (recorder->events.empty());
        EXPECT_EQ (recorder->events.back(), dragged.end);
        EXPECT_EQ (count (dragged.begin), 1);
        EXPECT_EQ (count (dragged.end), 1);
        EXPECT_FLOAT_EQ (host.parameter ("level").getValue(), valueAtTheCut);
        dragged = {};
    }
}

// A double click inside a ring drag's press resets the value in a gesture of its own; the ring's
// drag stays open, and is still ended when the knob is hidden.
TEST_F (GestureCutOffTest, AResetInsideARingDragLeavesTheRingDragWatched)
{
    beginDrag (knobRing);
    auto& knob = *dragged.control;
    knob.mouseDoubleClick (widgettest::mouseAt (knob, dragged.press, widgettest::leftButton(), 2));
    ASSERT_EQ (count (dragged.end), 0);

    panel.setVisible (false);
    EXPECT_EQ (recorder->events.back(), dragged.end);
    EXPECT_EQ (count (dragged.end), 1);
}

TEST_F (GestureCutOffTest, AReleaseEndsTheDragAsBeforeAndAHideAfterwardsAddsNothing)
{
    for (const auto& control : controls)
    {
        SCOPED_TRACE (control.name);
        root.setVisible (true);
        beginDrag (control.make);
        auto& dragging = *dragged.control;
        dragging.mouseUp (widgettest::mouseAt (dragging, dragged.moved, juce::ModifierKeys()));
        dragging.setVisible (false);
        dragged.control.reset();

        EXPECT_EQ (recorder->events.back(), dragged.end);
        EXPECT_EQ (count (dragged.begin), 1);
        EXPECT_EQ (count (dragged.end), 1);
        dragged = {};
    }
}

} // namespace
