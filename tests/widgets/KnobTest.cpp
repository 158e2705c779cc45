/*
 * Exercises Knob from several sides: its size presets and dial geometry, its rotary slider setup,
 * its setters and the mapping of modulation source descriptions to indices. A gesture fixture
 * binds a knob to a host parameter and feeds it hand-built mouse events. It then compares the
 * ordered log of parameter and modulation-amount hook calls for value drags, resets, ring drags,
 * snapping and pasting. Further fixtures check the context menu's items and results, drag-and-drop
 * of sources, and the timer shared by the flash and the MIDI-learn pulse. The last tests cover
 * cross-thread parameter updates and rebinding, and paint every size in every visual state.
 */
#include "WidgetTestSupport.h"

#include "widgets/Knob.h"
#include "widgets/ModulationSource.h"

#include <thread>

using dovrel::widgets::Knob;
namespace widgets = dovrel::widgets;

namespace
{
// Modifier flags combined into Event::modifiers in the gesture tables.
constexpr auto shift = juce::ModifierKeys::shiftModifier;
constexpr auto alt = juce::ModifierKeys::altModifier;
constexpr auto ctrl = juce::ModifierKeys::ctrlModifier;

// Standard knob: dial centre (48, 24), ring radius 23, so (48, 1) lies on the ring.
const juce::Point<float> dialCentre{ 48.0f, 24.0f };
const juce::Point<float> onRing{ 48.0f, 1.0f };

// Flattens a menu into one string so a whole menu, order and nested submenus included, is checked
// by one equality. Items are joined by " | ": headers read "header text", separators "---",
// submenus "sub text [...]" recursively, and ordinary items "id text" with " (disabled)" or "
// (ticked)" appended.
std::string describeMenu (const juce::PopupMenu& menu)
{
    std::string text;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (!text.empty())
            text += " | ";

        if (item.isSectionHeader)
            text += "header " + item.text.toStdString();
        else if (item.isSeparator)
            text += "---";
        else if (item.subMenu != nullptr)
            text += "sub " + item.text.toStdString() + " [" + describeMenu (*item.subMenu) + "]";
        else
            text += std::to_string (item.itemID) + " " + item.text.toStdString() + (item.isEnabled ? "" : " (disabled)") + (item.isTicked ? " (ticked)" : "");
    }
    return text;
}
} // namespace

// Each size index sets the component size, the dial box and the three diameters; indices 4 and -1
// lie outside the four presets and come out the same as standard size 1.
TEST (Knob, SizesAndDialMetrics)
{
    struct Row
    {
        int size, width, height;
        float arc, body, ring;
    };
    const Row rows[] = {
        { 0, 44, 96, 36.0f, 28.0f, 42.0f },
        { 1, 96, 100, 40.0f, 30.0f, 46.0f },
        { 2, 96, 108, 48.0f, 38.0f, 54.0f },
        { 3, 96, 132, 70.0f, 58.0f, 78.0f },
        { 4, 96, 100, 40.0f, 30.0f, 46.0f },
        { -1, 96, 100, 40.0f, 30.0f, 46.0f },
    };
    // Expected dial box sides, one per row above; the compact box is 44 like its width, not its 96
    // px height.
    const int dialBoxes[] = { 44, 48, 56, 80, 48, 48 };

    for (size_t i = 0; i < std::size (rows); ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE ("size " + std::to_string (row.size));
        Knob knob (row.size, false, false);
        EXPECT_EQ (knob.getWidth(), row.width);
        EXPECT_EQ (knob.getHeight(), row.height);

        // The dial is centred horizontally at the top of the component, its centre half a box side
        // down.
        const auto dial = knob.dialGeometry();
        EXPECT_FLOAT_EQ (dial.side, (float) dialBoxes[i]);
        EXPECT_EQ (dial.centre, juce::Point<float> ((float) row.width / 2.0f, (float) dialBoxes[i] / 2.0f));
        EXPECT_FLOAT_EQ (dial.arcDiameter, row.arc);
        EXPECT_FLOAT_EQ (dial.bodyDiameter, row.body);
        EXPECT_FLOAT_EQ (dial.ringDiameter, row.ring);
    }
}

TEST (Knob, DialShrinksWithASmallerComponent)
{
    Knob knob (3, false, false);
    knob.setSize (96, 40); // dial box 80 -> 40: half size
    // Each diameter follows the box: the extra-large 70, 58 and 78 become 35, 29 and 39.
    const auto dial = knob.dialGeometry();
    EXPECT_FLOAT_EQ (dial.side, 40.0f);
    EXPECT_EQ (dial.centre, juce::Point<float> (48.0f, 20.0f));
    EXPECT_FLOAT_EQ (dial.arcDiameter, 35.0f);
    EXPECT_FLOAT_EQ (dial.bodyDiameter, 29.0f);
    EXPECT_FLOAT_EQ (dial.ringDiameter, 39.0f);
}

// The constructor makes a rotary control with no text box, sweeping 1.5π from 1.25π to 2.75π and
// stopping at the ends. It has a continuous 0..1 range, 250 px drag sensitivity without velocity
// mode, keyboard focus and an up-down cursor. The two flags given here come back from isBipolar
// and isModulated.
TEST (Knob, ConstructionSetsTheRotaryDrag)
{
    Knob knob (1, true, true);
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    const auto rotary = knob.getRotaryParameters();
    EXPECT_FLOAT_EQ (rotary.startAngleRadians, 1.25f * juce::MathConstants<float>::pi);
    EXPECT_FLOAT_EQ (rotary.endAngleRadians, 2.75f * juce::MathConstants<float>::pi);
    EXPECT_TRUE (rotary.stopAtEnd);
    EXPECT_DOUBLE_EQ (knob.getMinimum(), 0.0);
    EXPECT_DOUBLE_EQ (knob.getMaximum(), 1.0);
    EXPECT_DOUBLE_EQ (knob.getInterval(), 0.0);
    EXPECT_FALSE (knob.getVelocityBasedMode());
    EXPECT_FALSE (knob.getVelocityModeIsSwappable());
    EXPECT_EQ (knob.getMouseDragSensitivity(), 250);
    EXPECT_TRUE (knob.getWantsKeyboardFocus());
    EXPECT_EQ (knob.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
    EXPECT_TRUE (knob.isBipolar());
    EXPECT_TRUE (knob.isModulated());
}

TEST (Knob, SettersStoreAndClamp)
{
    Knob knob (1, false, false);

    // setCaption also sets the component title.
    knob.setCaption ("Cutoff");
    EXPECT_EQ (knob.getCaption(), "Cutoff");
    EXPECT_EQ (knob.getTitle(), "Cutoff");

    // Value text defaults to two decimals, and a null formatter brings that default back.
    knob.setValue (0.5);
    EXPECT_EQ (knob.getValueText(), "0.50");
    knob.setValueFormatter ([] (double v)
                            { return juce::String (juce::roundToInt (v * 100.0)) + " %"; });
    EXPECT_EQ (knob.getValueText(), "50 %");
    knob.setValueFormatter (nullptr);
    EXPECT_EQ (knob.getValueText(), "0.50");

    // The modulation position is clamped into 0..1, and NaN reads as 0.
    for (auto [in, out] : { std::pair{ -0.5, 0.0 }, { 0.25, 0.25 }, { 7.0, 1.0 }, { std::nan (""), 0.0 } })
    {
        knob.setModulationPosition (in);
        EXPECT_DOUBLE_EQ (knob.getModulationPosition(), out) << in;
    }
}

TEST (ModulationSource, DescriptionsMapToSources)
{
    struct Row
    {
        juce::var description;
        int index;
    };
    // The seven lower-case names map to 1..7, while any other text, including a different case or
    // an empty string, gives 0. Integer vars come back unchanged even outside 1..7, and a double
    // such as 5.0 or a void var gives 0.
    const Row rows[] = {
        { "velocity", 1 },
        { "key", 2 },
        { "modwheel", 3 },
        { "aftertouch", 4 },
        { "lfo1", 5 },
        { "dcw1Env", 6 },
        { "dcw2Env", 7 },
        { "LFO1", 0 },
        { "lfo2", 0 },
        { "", 0 },
        { 3, 3 },
        { 9, 9 },
        { -2, -2 },
        { 5.0, 0 },
        { juce::var(), 0 },
    };

    for (const auto& row : rows)
        EXPECT_EQ (widgets::modulationSourceIndex (row.description), row.index) << row.description.toString();
}

// Drives a knob bound to a parameter with hand-made mouse events and records, in order, what the
// host sees of the parameter and which modulation-amount hooks run.
class KnobGestureTest : public ::testing::Test
{
public:
    // One mouse event; modifiers default to none and clicks to a single click.
    struct Event
    {
        enum Kind
        {
            down,
            drag,
            up,
            doubleClick
        };
        Kind kind;
        juce::Point<float> position;
        int modifiers = 0;
        int clicks = 1;
    };

    // Binds and moves the knob to the start value before the recorder exists, then clears the log,
    // so a row's log holds only what its own events cause.
    void bind (const juce::String& parameterId, double startValue)
    {
        knob.attachToParameter (host.state, parameterId);
        knob.setValue (startValue, juce::sendNotificationSync);
        recorder = std::make_unique<widgettest::HostRecorder> (host.parameter (parameterId));
        recorder->events.clear();
    }

    // Marks the knob modulated and installs the amount hooks. Begin, set and end write into the
    // parameter's recorder, so their order against parameter changes shows. The set hook also
    // stores the amount so the getter returns it, and withGetter false leaves only the getter out.
    // Must follow bind, since the hooks use recorder.
    void installRing (float amount, bool withGetter = true)
    {
        ringAmount = amount;
        knob.setModulated (true);
        knob.setModulationAmountHooks (
            withGetter ? std::function<float()> ([this]
                                                 { return ringAmount; })
                       : nullptr,
            [this]
            { recorder->events.push_back ("amount begin"); },
            [this] (float value)
            {
                ringAmount = value;
                recorder->events.push_back ("amount " + widgettest::HostRecorder::formatValue (value));
            },
            [this]
            { recorder->events.push_back ("amount end"); });
    }

    // A gesture played on a freshly bound knob, and what the host sees of it.
    struct GestureRow
    {
        const char* name;
        std::vector<Event> events;
        std::vector<std::string> expected;
    };

    // Press at one point, move to another with the same modifiers held, release there.
    static std::vector<Event> pressDragRelease (juce::Point<float> from, juce::Point<float> to, int modifiers = 0)
    {
        // The release carries no modifiers, so modifiers count only at the press and the drag.
        return { { Event::down, from, modifiers }, { Event::drag, to, modifiers }, { Event::up, to } };
    }

    // Presses, drags and double clicks get the left button added to their modifiers, while a
    // release gets only the given flags, as at a real mouse-up. The handlers are called directly,
    // and the result is the whole log since the last bind.
    std::vector<std::string> play (const std::vector<Event>& events)
    {
        for (const auto& event : events)
        {
            const auto mods = (event.kind == Event::drag || event.kind == Event::down || event.kind == Event::doubleClick)
                                  ? widgettest::leftButton (event.modifiers)
                                  : juce::ModifierKeys (event.modifiers);
            const auto mouse = widgettest::mouseAt (knob, event.position, mods, event.clicks);
            switch (event.kind)
            {
                case Event::down: knob.mouseDown (mouse); break;
                case Event::drag: knob.mouseDrag (mouse); break;
                case Event::up: knob.mouseUp (mouse); break;
                case Event::doubleClick: knob.mouseDoubleClick (mouse); break;
            }
        }
        return recorder->events;
    }

    widgettest::ParameterHost host;
    Knob knob{ 1, false, false };
    std::unique_ptr<widgettest::HostRecorder> recorder;
    float ringAmount = 0.0f;
};

TEST_F (KnobGestureTest, ValueDragFollowsTheFramework250PixelsPerFullRange)
{
    using E = Event;
    struct Row
    {
        const char* name;
        std::vector<Event> events;
        std::vector<std::string> expected;
        double value;
    };
    // The unit 0..1 range moves at 250 px per full range, both axes counting: 25 px up from 0.5
    // adds 25 / 250 = 0.1 for 0.6, and 50 px right adds 0.2 for 0.7. Sets are logged to four
    // decimals, and a press without movement still opens and closes a gesture.
    const Row rows[] = {
        { "25 px up", pressDragRelease (dialCentre, { 48, -1 }), { "begin", "set 0.6000", "end" }, 0.6 },
        { "50 px right", pressDragRelease (dialCentre, { 98, 24 }), { "begin", "set 0.7000", "end" }, 0.7 },
        { "25 px down, then back", { { E::down, dialCentre }, { E::drag, { 48, 49 } }, { E::drag, dialCentre }, { E::up, dialCentre } }, { "begin", "set 0.4000", "set 0.5000", "end" }, 0.5 },
        { "past the end stops at 1", pressDragRelease (dialCentre, { 48, -500 }), { "begin", "set 1.0000", "end" }, 1.0 },
        { "Ctrl does not switch to velocity drag", { { E::down, dialCentre, ctrl }, { E::drag, { 48, -1 }, ctrl }, { E::up, { 48, -1 }, ctrl } }, { "begin", "set 0.6000", "end" }, 0.6 },
        { "Alt does not switch to velocity drag mid-drag", { { E::down, dialCentre }, { E::drag, { 48, -1 }, alt }, { E::up, { 48, -1 } } }, { "begin", "set 0.6000", "end" }, 0.6 },
        { "a press without movement", { { E::down, dialCentre }, { E::up, dialCentre } }, { "begin", "end" }, 0.5 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Rebinding per row restarts the knob at 0.5 with an empty log.
        bind ("level", 0.5);
        EXPECT_EQ (play (row.events), row.expected);
        EXPECT_NEAR (knob.getValue(), row.value, 1.0e-6);
    }
}

TEST_F (KnobGestureTest, ResetsGoToTheParameterDefaultAndLeaveNoStaleDrag)
{
    using E = Event;
    // Each row starts at 0.9 and ends at the parameter's default 0.5. An Alt press resets at once,
    // so its drag to -60 adds nothing, and a double click inside a press joins that press's
    // gesture. Inside a ring press, the reset gesture nests within the amount gesture, and a drag
    // after a reset opens a fresh gesture from 0.5.
    const GestureRow rows[] = {
        { "Alt-click, then a drag the slider never saw", pressDragRelease (dialCentre, { 48, -60 }, alt), { "begin", "set 0.5000", "end" } },
        { "Alt-click after an ordinary press leaves no stale drag", { { E::down, dialCentre }, { E::up, dialCentre }, { E::down, dialCentre, alt }, { E::drag, { 48, -60 }, alt }, { E::up, { 48, -60 } } }, { "begin", "end", "begin", "set 0.5000", "end" } },
        { "double click inside the second press joins its gesture", { { E::down, dialCentre }, { E::up, dialCentre }, { E::down, dialCentre, 0, 2 }, { E::doubleClick, dialCentre, 0, 2 }, { E::up, dialCentre } }, { "begin", "end", "begin", "set 0.5000", "end" } },
        { "double click on its own", { { E::doubleClick, dialCentre, 0, 2 } }, { "begin", "set 0.5000", "end" } },
        { "double click inside a ring drag's press", { { E::down, onRing }, { E::doubleClick, onRing, 0, 2 }, { E::up, onRing } }, { "amount begin", "begin", "set 0.5000", "end", "amount end" } },
        { "a drag after a reset is a new gesture", { { E::doubleClick, dialCentre, 0, 2 }, { E::down, dialCentre }, { E::drag, { 48, -1 } }, { E::drag, dialCentre }, { E::up, dialCentre } }, { "begin", "set 0.5000", "end", "begin", "set 0.6000", "set 0.5000", "end" } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        bind ("level", 0.9);
        installRing (0.5f);
        EXPECT_EQ (play (row.events), row.expected);
        EXPECT_DOUBLE_EQ (knob.getValue(), 0.5);
    }

    bind ("level", 0.9);
    // The menu's reset item gives the same single begin, set, end gesture.
    knob.handleMenuResult (Knob::resetItem);
    EXPECT_EQ (recorder->events, (std::vector<std::string>{ "begin", "set 0.5000", "end" }));
}

TEST_F (KnobGestureTest, RingDragSetsTheModulationAmountNotTheParameter)
{
    using E = Event;
    // The ring amount moves at 100 px per unit, so 30 px up from 0.5 gives 0.8, and Shift quarters
    // that step to 0.075 for 0.575. The amount stops at -1 and 1. A press 5 px inside the 23 px
    // radius still hits the ring, and a drag with no press before it changes nothing.
    const GestureRow rows[] = {
        { "30 px up", pressDragRelease (onRing, { 48, -29 }), { "amount begin", "amount 0.8000", "amount end" } },
        { "30 px up with Shift", { { E::down, onRing }, { E::drag, { 48, -29 }, shift }, { E::up, { 48, -29 } } }, { "amount begin", "amount 0.5750", "amount end" } },
        { "far up stops at 1", pressDragRelease (onRing, { 48, -300 }), { "amount begin", "amount 1.0000", "amount end" } },
        { "far down stops at -1", pressDragRelease (onRing, { 48, 400 }), { "amount begin", "amount -1.0000", "amount end" } },
        { "press 5 px inside the ring", pressDragRelease ({ 48, 6 }, { 48, -4 }), { "amount begin", "amount 0.6000", "amount end" } },
        { "after an ordinary press, a ring drag leaves the slider alone", { { E::down, dialCentre }, { E::up, dialCentre }, { E::down, onRing }, { E::up, onRing }, { E::drag, { 48, -60 } }, { E::up, { 48, -60 } } }, { "begin", "end", "amount begin", "amount end" } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        bind ("level", 0.5);
        installRing (0.5f);
        EXPECT_EQ (play (row.events), row.expected);
        // No ring drag touches the parameter, and none is left in progress after its release.
        EXPECT_DOUBLE_EQ (knob.getValue(), 0.5);
        EXPECT_FALSE (knob.isRingDragging());
    }
}

TEST_F (KnobGestureTest, AmountThatIsNoNumberStartsTheRingDragAtZero)
{
    bind ("level", 0.5);
    // A NaN amount from the getter starts the drag at 0, so 30 px up gives 0.3; the final paint
    // only has to run with a NaN amount installed.
    installRing (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (play (pressDragRelease (onRing, { 48, -29 })),
               (std::vector<std::string>{ "amount begin", "amount 0.3000", "amount end" }));
    installRing (std::numeric_limits<float>::quiet_NaN());
    widgettest::paintToImage (knob);
}

TEST_F (KnobGestureTest, PressNearTheRingIsAValueDragWithoutTheRing)
{
    // Each case below falls back to a 25 px value drag, from 0.5 to 0.6.
    const auto drag = pressDragRelease (onRing, { 48, -24 });
    const std::vector<std::string> valueDrag{ "begin", "set 0.6000", "end" };

    bind ("level", 0.5);
    installRing (0.5f, false);
    EXPECT_EQ (play (drag), valueDrag) << "no get-amount hook";

    bind ("level", 0.5);
    installRing (0.5f);
    knob.setModulated (false);
    EXPECT_EQ (play (drag), valueDrag) << "not modulated";

    bind ("level", 0.5);
    installRing (0.5f);
    // y 7 is 17 px from the centre, 6 px inside the ring, one pixel past the ring's reach.
    EXPECT_EQ (play (pressDragRelease ({ 48, 7 }, { 48, -18 })), valueDrag)
        << "6 px inside the ring";
}

TEST_F (KnobGestureTest, SnapToZeroWhileDragging)
{
    // 48 units over 250 px: 0.4 is 2.0833 px above 0.
    const auto to04 = juce::Point<float> (48.0f, 24.0f - 250.0f * 0.4f / 48.0f);
    const auto to06 = juce::Point<float> (48.0f, 24.0f - 250.0f * 0.6f / 48.0f);
    struct Row
    {
        const char* name;
        bool snap;
        std::vector<Event> events;
        std::vector<std::string> expected;
    };
    // With a 0.5 half width, 0.4 snaps back to the start value 0, so only begin and end are
    // logged. Shift held at the press narrows the window so 0.4 stays, 0.6 lies outside the
    // window, and with snapping off 0.4 is set.
    const Row rows[] = {
        { "0.4 snaps to 0", true, pressDragRelease (dialCentre, to04), { "begin", "end" } },
        { "Shift at the press narrows the window to 0.1", true, pressDragRelease (dialCentre, to04, shift), { "begin", "set 0.4000", "end" } },
        { "0.6 is outside the window", true, pressDragRelease (dialCentre, to06), { "begin", "set 0.6000", "end" } },
        { "snapping off", false, pressDragRelease (dialCentre, to04), { "begin", "set 0.4000", "end" } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        bind ("gain", 0.0);
        knob.setSnapToZero (row.snap, 0.5);
        EXPECT_EQ (play (row.events), row.expected);
    }

    // A 0.1 px drag on level sets 0.1 / 250 = 0.0004, inside the half width, yet it is kept.
    bind ("level", 0.0);
    knob.setSnapToZero (true, 0.5);
    EXPECT_EQ (play (pressDragRelease (dialCentre, { 48.0f, 23.9f })),
               (std::vector<std::string>{ "begin", "set 0.0004", "end" }))
        << "a range that does not cross 0 never snaps";

    // snapValue leaves a value alone when not dragging.
    EXPECT_DOUBLE_EQ (knob.snapValue (0.3, juce::Slider::notDragging), 0.3);
}

TEST_F (KnobGestureTest, SnapHalfWidthNeverNegative)
{
    bind ("gain", 0.0);
    // A negative half width acts as zero: 0.01 is kept and 0 stays 0.
    knob.setSnapToZero (true, -3.0);
    EXPECT_DOUBLE_EQ (knob.snapValue (0.01, juce::Slider::absoluteDrag), 0.01);
    EXPECT_DOUBLE_EQ (knob.snapValue (0.0, juce::Slider::absoluteDrag), 0.0);
}

TEST_F (KnobGestureTest, PastedTextIsReadAsAFiniteNumberAndClamped)
{
    struct Row
    {
        const char* parameter;
        const char* text;
        std::vector<std::string> expected;
    };
    // Each paste is one begin, set, end gesture, and text is trimmed before reading. On level,
    // text that is no number, NaN or empty gives 0, and overflowing exponents come back as the
    // range ends. Gain keeps an in-range -7.5, and cutoff logs 0.2000 for unreadable text.
    const Row rows[] = {
        { "level", "0.25", { "begin", "set 0.2500", "end" } },
        { "level", " 0.75 ", { "begin", "set 0.7500", "end" } },
        { "level", "abc", { "begin", "set 0.0000", "end" } },
        { "level", "nan", { "begin", "set 0.0000", "end" } },
        { "level", "NaN", { "begin", "set 0.0000", "end" } },
        { "level", "1e30", { "begin", "set 1.0000", "end" } },
        { "level", "-1e400", { "begin", "set 0.0000", "end" } },
        { "level", "", { "begin", "set 0.0000", "end" } },
        { "cutoff", "abc", { "begin", "set 0.2000", "end" } },
        { "cutoff", "nan", { "begin", "set 0.2000", "end" } },
        { "gain", "1e30", { "begin", "set 24.0000", "end" } },
        { "gain", "-7.5", { "begin", "set -7.5000", "end" } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::string (row.parameter) + " <- \"" + row.text + "\"");
        // gain starts at 3.0 and the others at 0.5.
        bind (row.parameter, juce::String (row.parameter) == "gain" ? 3.0 : 0.5);
        knob.pasteValueText (row.text);
        EXPECT_EQ (recorder->events, row.expected);
        // Neither the knob nor the parameter may end up infinite or NaN.
        EXPECT_TRUE (std::isfinite (knob.getValue()));
        EXPECT_TRUE (std::isfinite (host.parameter (row.parameter).getValue()));
    }
}

TEST_F (KnobGestureTest, CopyAndPasteThroughTheClipboard)
{
    // The clipboard needs a display, so the test is skipped without one.
    if (!widgettest::hasDisplay())
        GTEST_SKIP() << "the clipboard needs a display";

    bind ("level", 0.3);
    // Copy writes the value as juce::String formats it; pasted text is read like pasteValueText,
    // so "abc" gives 0 and "1e30" clamps to 1.
    knob.handleMenuResult (Knob::copyItem);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), juce::String (0.3));

    juce::SystemClipboard::copyTextToClipboard ("abc");
    knob.handleMenuResult (Knob::pasteItem);
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.0);

    juce::SystemClipboard::copyTextToClipboard ("1e30");
    knob.handleMenuResult (Knob::pasteItem);
    EXPECT_DOUBLE_EQ (knob.getValue(), 1.0);
}

class KnobMenuTest : public ::testing::Test
{
protected:
    // Installs every menu hook: two source names with an assign hook, a non-empty description with
    // a remove hook, MIDI learn, reveal-in-matrix and an extra item with id 42. Each hook logs
    // into calls.
    void installEverything()
    {
        knob.setModulationSources ({ "LFO", "Env" }, [this] (int source)
                                   { calls.push_back ("assign " + std::to_string (source)); });
        knob.setModulationMenuHooks ([]
                                     { return juce::String ("LFO -> Cutoff 35 %"); },
                                     [this]
                                     { calls.push_back ("remove"); });
        knob.setOnMidiLearn ([this]
                             { calls.push_back ("learn"); });
        knob.setOnRevealInMatrix ([this]
                                  { calls.push_back ("reveal"); });
        knob.setExtraMenuItems ([] (juce::PopupMenu& menu)
                                { menu.addItem (42, "Extra"); });
    }

    Knob knob{ 1, false, false };
    std::vector<std::string> calls;
};

TEST_F (KnobMenuTest, ItemsIdsAndOrderInEachState)
{
    // Reset, copy and paste, ids 3 to 5, appear in every state here, after the modulation and MIDI
    // learn items.
    const std::string common = "3 Reset to default | 4 Copy value | 5 Paste value";
    const std::string sources = "sub Modulate from [101 LFO | 102 Env]";

    EXPECT_EQ (describeMenu (knob.buildContextMenu()), common) << "no hooks";

    // Names alone add nothing: the submenu also needs the assign hook, and its ids are 100 plus
    // the source's 1-based position.
    knob.setModulationSources ({ "LFO", "Env" }, nullptr);
    EXPECT_EQ (describeMenu (knob.buildContextMenu()), common) << "names without the assign hook";

    // With the assign hook and MIDI learn, the submenu comes first and MIDI learn, id 2, follows
    // with no separator.
    knob.setModulationSources ({ "LFO", "Env" }, [] (int) {});
    knob.setOnMidiLearn ([] {});
    EXPECT_EQ (describeMenu (knob.buildContextMenu()), sources + " | 2 MIDI learn | " + common)
        << "empty description: no header, no remove";

    knob.setModulationMenuHooks ([]
                                 { return juce::String(); },
                                 [] {});
    EXPECT_EQ (describeMenu (knob.buildContextMenu()), sources + " | 2 MIDI learn | " + common);

    // A non-empty description adds a header and a separator after the modulation section, but with
    // no remove hook there is no remove item.
    knob.setModulationMenuHooks ([]
                                 { return juce::String ("LFO -> Cutoff"); },
                                 nullptr);
    EXPECT_EQ (describeMenu (knob.buildContextMenu()), "header LFO -> Cutoff | " + sources + " | --- | 2 MIDI learn | " + common);

    // With everything installed, remove (id 8) follows the submenu, and reveal (id 7) and the
    // extra item each follow a separator after the common items.
    installEverything();
    EXPECT_EQ (describeMenu (knob.buildContextMenu()),
               "header LFO -> Cutoff 35 % | " + sources + " | 8 Remove modulation | --- | 2 MIDI learn | " + common + " | --- | 7 Reveal in matrix | --- | 42 Extra");

    // While armed, the MIDI learn item keeps id 2 and reads Cancel MIDI learn.
    knob.setMidiLearnArmed (true);
    EXPECT_EQ (describeMenu (knob.buildContextMenu()),
               "header LFO -> Cutoff 35 % | " + sources + " | 8 Remove modulation | --- | 2 Cancel MIDI learn | " + common + " | --- | 7 Reveal in matrix | --- | 42 Extra");
    knob.setMidiLearnArmed (false);

    // An empty name list drops the header and the remove item along with the submenu.
    knob.setModulationSources ({}, [] (int) {});
    EXPECT_EQ (describeMenu (knob.buildContextMenu()), "2 MIDI learn | " + common + " | --- | 7 Reveal in matrix | --- | 42 Extra")
        << "no names: no modulation section at all";
}

TEST_F (KnobMenuTest, ResultsCallTheirHooks)
{
    installEverything();
    struct Row
    {
        int result;
        std::vector<std::string> calls;
        bool modulatedAfter;
    };
    // The rows run in order on one knob, so the modulated flag carries over. An assign result logs
    // the 1-based source and marks the knob modulated, and remove clears it. 0 and ids outside the
    // names, 100 and 103, do nothing, and id 42 is left to whoever added it.
    const Row rows[] = {
        { 0, {}, false },
        { 101, { "assign 1" }, true },
        { 8, { "remove" }, false },
        { 102, { "assign 2" }, true },
        { 103, {}, true }, // past the names
        { 100, {}, true },
        { 2, { "learn" }, true },
        { 7, { "reveal" }, true },
        { 42, {}, true }, // extra items are the owner's to handle
        { 8, { "remove" }, false },
    };

    for (const auto& row : rows)
    {
        calls.clear();
        knob.handleMenuResult (row.result);
        EXPECT_EQ (calls, row.calls) << "result " << row.result;
        EXPECT_EQ (knob.isModulated(), row.modulatedAfter) << "result " << row.result;
    }
}

TEST_F (KnobMenuTest, ResultsWithoutHooksDoNothing)
{
    // With no hooks, these results call nothing and do not mark the knob modulated.
    for (int result : { 2, 7, 8, 101 })
        knob.handleMenuResult (result);
    EXPECT_FALSE (knob.isModulated());
}

class KnobDropTest : public ::testing::Test
{
protected:
    // Drag details with the given description, the fixture's source component and position (10,
    // 10).
    juce::DragAndDropTarget::SourceDetails drag (const juce::var& description)
    {
        return { description, &source, { 10, 10 } };
    }

    juce::Component source;
    Knob knob{ 1, false, false };
};

TEST_F (KnobDropTest, AcceptsOnlyTheSevenSourcesAndOnlyWhenAllowed)
{
    // Drops are refused until enabled. Then only descriptions that map to 1..7 are accepted, so 9
    // and 0 are refused along with unknown or wrongly cased names and the double 5.0.
    const juce::var descriptions[] = { "lfo1", "velocity", 3, 7, "LFO1", 9, 0, "noise", 5.0 };
    const bool interested[] = { true, true, true, true, false, false, false, false, false };

    for (size_t i = 0; i < std::size (descriptions); ++i)
        EXPECT_FALSE (knob.isInterestedInDragSource (drag (descriptions[i]))) << "drops are off at first";

    knob.setAcceptsModulationDrops (true);
    for (size_t i = 0; i < std::size (descriptions); ++i)
        EXPECT_EQ (knob.isInterestedInDragSource (drag (descriptions[i])), interested[i]) << descriptions[i].toString();
}

TEST_F (KnobDropTest, DropCallsTheHookAndATrueResultModulates)
{
    // The drop hook gets the source index, and its return decides whether the knob becomes
    // modulated.
    std::vector<int> dropped;
    bool answer = false;
    knob.setAcceptsModulationDrops (true);
    knob.setOnSourceDropped ([&] (int index)
                             { dropped.push_back (index); return answer; });

    knob.itemDragEnter (drag ("lfo1"));
    EXPECT_TRUE (knob.isDragHovering());
    knob.itemDropped (drag ("lfo1"));
    EXPECT_FALSE (knob.isDragHovering());
    EXPECT_FALSE (knob.isModulated()) << "the hook said no";

    answer = true;
    knob.itemDropped (drag ("LFO1"));
    // Descriptions outside the seven sources never reach the hook, so only 5 and 7 are recorded.
    knob.itemDropped (drag (9));
    knob.itemDropped (drag ("dcw2Env"));
    EXPECT_EQ (dropped, (std::vector<int>{ 5, 7 }));
    EXPECT_TRUE (knob.isModulated());

    // Hover starts on enter and ends on drop, on exit, or when drops are turned off.
    knob.itemDragEnter (drag ("key"));
    knob.itemDragExit (drag ("key"));
    EXPECT_FALSE (knob.isDragHovering());

    knob.itemDragEnter (drag ("key"));
    knob.setAcceptsModulationDrops (false);
    EXPECT_FALSE (knob.isDragHovering()) << "turning drops off clears the hover";
}

TEST (KnobTimer, FlashRunsTheTimerUntilTheFirstTickAfterItExpires)
{
    Knob knob (1, false, false);
    EXPECT_FALSE (knob.isTimerRunning());

    // flash starts a 33 ms timer, and the flash lasts about a second.
    knob.flash();
    EXPECT_TRUE (knob.isFlashing());
    EXPECT_TRUE (knob.isTimerRunning());
    EXPECT_EQ (knob.getTimerInterval(), 33);

    knob.timerCallback();
    EXPECT_TRUE (knob.isTimerRunning()) << "the flash lasts a second";

    const auto started = juce::Time::getMillisecondCounter();
    // Pumps messages until the timer stops, bounded at 5 s, then expects at least 990 ms to have
    // passed.
    while (knob.isTimerRunning() && juce::Time::getMillisecondCounter() - started < 5000)
        widgettest::runMessageLoop (20);

    EXPECT_GE (juce::Time::getMillisecondCounter() - started, 990u);
    EXPECT_FALSE (knob.isFlashing());
    EXPECT_FALSE (knob.isTimerRunning());
}

TEST (KnobTimer, StopsEvenWhenAPaintClearedTheExpiredFlashFirst)
{
    Knob knob (1, false, false);
    knob.flash();
    // Sleeping past the flash without ticks: a paint clears the expired flag but the timer keeps
    // running, and the next tick stops it.
    juce::Thread::sleep (1020);

    widgettest::paintToImage (knob);
    EXPECT_FALSE (knob.isFlashing());
    EXPECT_TRUE (knob.isTimerRunning());

    knob.timerCallback();
    EXPECT_FALSE (knob.isTimerRunning());
}

TEST (KnobTimer, MidiLearnKeepsTheTimerAndResetsThePulseWhenDisarmed)
{
    Knob knob (1, false, false);
    // Arming alone starts the timer.
    knob.setMidiLearnArmed (true);
    EXPECT_TRUE (knob.isTimerRunning());

    for (int tick = 0; tick < 100; ++tick)
    {
        const auto before = knob.getPulsePhase();
        knob.timerCallback();
        // Each tick adds 1/30 to the phase and subtracts 1 once it passes 1, so after 29 ticks it
        // is 29/30 and the 31st wraps to 1/30.
        const auto expected = before + 1.0f / 30.0f > 1.0f ? before + 1.0f / 30.0f - 1.0f : before + 1.0f / 30.0f;
        EXPECT_NEAR (knob.getPulsePhase(), expected, 1.0e-5f) << "tick " << tick;
        EXPECT_GE (knob.getPulsePhase(), 0.0f);
        EXPECT_LE (knob.getPulsePhase(), 1.0f);
    }
    EXPECT_TRUE (knob.isTimerRunning());

    // A flash ending while armed leaves the timer running for the pulse.
    knob.flash();
    juce::Thread::sleep (1020);
    knob.timerCallback();
    EXPECT_FALSE (knob.isFlashing());
    EXPECT_TRUE (knob.isTimerRunning()) << "still armed";

    // Disarming with no flash stops the timer and puts the phase back to 0.
    knob.setMidiLearnArmed (false);
    EXPECT_FALSE (knob.isTimerRunning());
    EXPECT_FLOAT_EQ (knob.getPulsePhase(), 0.0f);
}

TEST (KnobTimer, DisarmingDuringAFlashLeavesTheTimerToTheFlash)
{
    Knob knob (1, false, false);
    knob.setMidiLearnArmed (true);
    knob.timerCallback();
    knob.flash();
    // Disarming during a flash keeps the timer for the flash and leaves the phase where it was;
    // the tick after the flash expires stops it.
    knob.setMidiLearnArmed (false);
    EXPECT_TRUE (knob.isTimerRunning());
    EXPECT_GT (knob.getPulsePhase(), 0.0f);

    juce::Thread::sleep (1020);
    knob.timerCallback();
    EXPECT_FALSE (knob.isTimerRunning());
}

TEST (KnobThreading, ParameterChangedOnAnotherThreadShowsOnlyAfterTheMessageLoopRuns)
{
    widgettest::ParameterHost host;
    Knob knob (1, false, false);
    knob.attachToParameter (host.state, "level");
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.5);

    auto& level = host.parameter ("level");
    // A change made on another thread reaches the knob only once the message loop runs, so the
    // knob still reads 0.5 right after the join.
    std::thread ([&]
                 { level.setValueNotifyingHost (0.8f); })
        .join();
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.5);

    widgettest::runMessageLoop();
    EXPECT_NEAR (knob.getValue(), 0.8, 1.0e-6);
}

TEST (KnobThreading, KnobDestroyedBeforeTheUpdateArrivesIsNotTouched)
{
    widgettest::ParameterHost host;
    auto knob = std::make_unique<Knob> (1, false, false);
    knob->attachToParameter (host.state, "level");

    auto& level = host.parameter ("level");
    std::thread ([&]
                 { level.setValueNotifyingHost (0.8f); })
        .join();
    // The knob is destroyed while the update is still queued; running the loop afterwards must not
    // reach it, and reaching SUCCEED means the loop ran without touching it.
    knob.reset();
    widgettest::runMessageLoop();
    SUCCEED();
}

TEST (Knob, AttachingAgainReplacesTheBinding)
{
    widgettest::ParameterHost host;
    Knob knob (1, false, false);
    knob.attachToParameter (host.state, "level");
    // Binding gain replaces level: the range becomes gain's, a set reaches only gain, and the
    // double-click value becomes gain's default 0.
    knob.attachToParameter (host.state, "gain");
    EXPECT_DOUBLE_EQ (knob.getMinimum(), -24.0);

    widgettest::HostRecorder level (host.parameter ("level"));
    knob.setValue (5.0, juce::sendNotificationSync);
    EXPECT_TRUE (level.events.empty()) << "the old binding is gone";
    EXPECT_NEAR (host.parameter ("gain").convertFrom0to1 (host.parameter ("gain").getValue()), 5.0, 1.0e-4);
    EXPECT_DOUBLE_EQ (knob.getDoubleClickReturnValue(), 0.0);

    // Binding an unknown id leaves the knob unbound, so later sets reach neither parameter.
    knob.attachToParameter (host.state, "missing");
    knob.setValue (0.5, juce::sendNotificationSync);
    EXPECT_NEAR (host.parameter ("gain").convertFrom0to1 (host.parameter ("gain").getValue()), 5.0, 1.0e-4)
        << "an unknown id unbinds";
}

// Paints each of the four sizes at rest, with the value hidden, bipolar, and modulated without and
// with an amount getter. It also paints mid ring drag, under drag hover, flashing and pulsing for
// MIDI learn, saving each image under a name built from size and state.
TEST (KnobPaint, EverySizeAndState)
{
    const char* sizeNames[] = { "compact", "standard", "large", "xl" };
    float amount = -0.35f;

    for (int size = 0; size < 4; ++size)
    {
        const juce::String prefix = juce::String ("knob_") + sizeNames[size] + "_";
        Knob knob (size, false, false);
        knob.setCaption ("Cutoff");
        knob.setValue (0.65);
        widgettest::paintAndSave (knob, prefix + "rest");

        knob.setShowValue (false);
        widgettest::paintAndSave (knob, prefix + "value_hidden");
        knob.setShowValue (true);

        Knob bipolar (size, true, false);
        bipolar.setCaption ("Pan");
        bipolar.setRange (-1.0, 1.0);
        bipolar.setValue (-0.4);
        widgettest::paintAndSave (bipolar, prefix + "bipolar");

        knob.setModulated (true);
        knob.setModulationPosition (0.8);
        widgettest::paintAndSave (knob, prefix + "modulated_no_amount");

        // The getter and setter share the local amount; the begin and end hooks stay null.
        knob.setModulationAmountHooks ([&]
                                       { return amount; },
                                       nullptr, [&] (float a)
                                       { amount = a; },
                                       nullptr);
        widgettest::paintAndSave (knob, prefix + "modulated");

        // A press at the top of the ring, half the ring diameter above the centre, starts a ring
        // drag; the release at (0, 0) with no buttons ends it.
        knob.mouseDown (widgettest::mouseAt (knob, { knob.dialGeometry().centre.x, knob.dialGeometry().centre.y - knob.dialGeometry().ringDiameter / 2.0f }));
        ASSERT_TRUE (knob.isRingDragging());
        widgettest::paintAndSave (knob, prefix + "ring_drag");
        knob.mouseUp (widgettest::mouseAt (knob, { 0.0f, 0.0f }, juce::ModifierKeys()));

        juce::Component source;
        knob.setAcceptsModulationDrops (true);
        knob.itemDragEnter ({ "lfo1", &source, { 0, 0 } });
        widgettest::paintAndSave (knob, prefix + "drag_hover");
        knob.itemDragExit ({ "lfo1", &source, { 0, 0 } });

        knob.setModulated (false);
        knob.flash();
        widgettest::paintAndSave (knob, prefix + "flashing");

        knob.setMidiLearnArmed (true);
        // 22 ticks move the pulse phase to 22/30 before the paint.
        for (int tick = 0; tick < 22; ++tick)
            knob.timerCallback();
        widgettest::paintAndSave (knob, prefix + "midi_learn");
        knob.setMidiLearnArmed (false);
    }

    // A large modulated knob shrunk to 60 x 40, below its preset size.
    Knob squeezed (2, false, true);
    squeezed.setCaption ("Squeezed");
    squeezed.setSize (60, 40);
    widgettest::paintAndSave (squeezed, "knob_squeezed");
}
