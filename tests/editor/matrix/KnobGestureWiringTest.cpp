/*
 * Tests how a knob's ring drags, resets and pastes turn into host gestures. wire() routes the
 * matrix slots, makes a filterCutoff knob, wires it to destination 1 and attaches a fresh
 * HostRecorder, so each row's events start after setup. A ring drag must keep its gesture on the
 * slot found at press, whatever happens to the routes or the knob mid-drag. A reset or a paste
 * must each be one begin, one value and one end. ParameterGesture is also tested alone for
 * ignoring stray calls, clamping values and closing itself when destroyed.
 */
#include "MatrixTestSupport.h"

#include "editor/matrix/KnobWiring.h"
#include "editor/matrix/ParameterGesture.h"

#include <limits>

using namespace kestrix::ui::matrix;
using matrixtest::Slot;

namespace
{
class KnobGestureWiringTest : public ::testing::Test
{
public:
    // Called again for each table row, so the slots, knob and recorder are all replaced and no row
    // sees another row's state.
    void wire (const std::vector<Slot>& slots)
    {
        matrixtest::setSlots (processor, slots);
        knob = matrixtest::makeKnob (processor, "filterCutoff");
        wireKnob (*knob, processor, "filterCutoff", 1);
        // The recorder is created after the slots are written, so those writes are not among its
        // events.
        recorder = std::make_unique<matrixtest::HostRecorder> (processor);
    }

    KestrixAudioProcessor processor;
    std::unique_ptr<dovrel::widgets::Knob> knob;
    std::unique_ptr<matrixtest::HostRecorder> recorder;
};
} // namespace

TEST_F (KnobGestureWiringTest, RingDragsKeepTheirGestureOnTheSlotFoundAtTheStart)
{
    using Action = std::function<void (KnobGestureWiringTest&)>;
    struct Row
    {
        const char* name;
        Action midDrag;
        std::vector<std::string> expected;
    };
    // Route edits made mid-drag appear as plain writes, yet the amount writes stay on mod2Amount.
    // Deleting the knob or wiring it again closes the open gesture, and a rewired knob writes
    // nothing for the rest of that drag.
    const Row rows[] = {
        { "an undisturbed drag", [] (auto&) {}, { "mod2Amount begin", "mod2Amount = 0.60", "mod2Amount = 0.80", "mod2Amount end" } },
        { "the route removed mid-drag",
          [] (auto& t)
          { matrixtest::setPlain (t.processor, "mod2Source", 0.0f); },
          { "mod2Amount begin", "mod2Amount = 0.60", "mod2Source = 0", "mod2Amount = 0.80", "mod2Amount end" } },
        { "the route moved to slot 5 mid-drag",
          [] (auto& t)
          {
              matrixtest::setPlain (t.processor, "mod2Source", 0.0f);
              matrixtest::setPlain (t.processor, "mod5Source", 5.0f);
              matrixtest::setPlain (t.processor, "mod5Dest", 1.0f);
          },
          { "mod2Amount begin", "mod2Amount = 0.60", "mod2Source = 0", "mod5Source = 5", "mod5Dest = 1", "mod2Amount = 0.80", "mod2Amount end" } },
        { "the knob deleted mid-drag",
          [] (auto& t)
          { t.knob.reset(); },
          { "mod2Amount begin", "mod2Amount = 0.60", "mod2Amount end" } },
        { "the knob wired again mid-drag",
          [] (auto& t)
          { wireKnob (*t.knob, t.processor, "filterCutoff", 1); },
          { "mod2Amount begin", "mod2Amount = 0.60", "mod2Amount end" } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Slot 2 routes to destination 1, the one the knob is wired to, so the drags land on
        // mod2Amount; slot 1 routes to destination 2.
        wire ({ { 5, 2, 0.5f }, { 5, 1, 0.5f } });

        matrixtest::pressOnRing (*knob);
        // A drag to -9 adds 0.1 to the amount held at press (0.5 to 0.60 here, -0.2 to -0.10 in
        // the move test), and -29 adds 0.3 (0.80).
        matrixtest::dragRingTo (*knob, -9.0f);
        row.midDrag (*this);
        // The deletion row leaves knob null, so only the rows that still have a knob finish the
        // drag.
        if (knob != nullptr)
        {
            matrixtest::dragRingTo (*knob, -29.0f);
            matrixtest::releaseRing (*knob, -29.0f);
        }

        EXPECT_EQ (recorder->events, row.expected);
        EXPECT_TRUE (recorder->gesturesBalanced());
    }
}

TEST_F (KnobGestureWiringTest, AfterAMoveTheNextDragGoesToTheNewSlot)
{
    // Slot 1 is left empty and slot 2 routes to destination 1. The calls below then move the route
    // to slot 4 with amount -0.2 before any drag starts.
    wire ({ {}, { 5, 1, 0.5f } });
    matrixtest::setPlain (processor, "mod2Source", 0.0f);
    matrixtest::setPlain (processor, "mod4Source", 3.0f);
    matrixtest::setPlain (processor, "mod4Dest", 1.0f);
    matrixtest::setPlain (processor, "mod4Amount", -0.2f);
    // Clearing drops the setup writes, so only the drag's gesture is compared.
    recorder->events.clear();

    matrixtest::pressOnRing (*knob);
    matrixtest::dragRingTo (*knob, -9.0f);
    matrixtest::releaseRing (*knob, -9.0f);
    EXPECT_EQ (recorder->events, (std::vector<std::string> { "mod4Amount begin", "mod4Amount = -0.10", "mod4Amount end" }));
}

TEST_F (KnobGestureWiringTest, WithoutARouteTheRingWritesNothing)
{
    // The only slot routes to destination 2, so the knob, wired to destination 1, has no route at
    // press.
    wire ({ { 5, 2, 0.5f } });
    knob->setModulated (true); // as a stale tick could leave it
    matrixtest::pressOnRing (*knob);
    matrixtest::setPlain (processor, "mod3Source", 5.0f); // a route appears mid-drag
    matrixtest::setPlain (processor, "mod3Dest", 1.0f);
    matrixtest::dragRingTo (*knob, -29.0f);
    matrixtest::releaseRing (*knob, -29.0f);

    // Only the two setPlain writes are recorded: neither the forced modulated flag nor the route
    // added after the press gives the drag a slot to write.
    EXPECT_EQ (recorder->writes(), (std::vector<std::string> { "mod3Source = 5", "mod3Dest = 1" }));
    EXPECT_TRUE (recorder->gesturesBalanced());
}

TEST_F (KnobGestureWiringTest, ResetAndPasteAreOneGestureEach)
{
    auto* cutoff = processor.parameters.getParameter ("filterCutoff");
    // The default is formatted to two decimals, as the recorder's values are, so each action must
    // write exactly the default.
    const auto defaultText = "filterCutoff = " + juce::String (cutoff->convertFrom0to1 (cutoff->getDefaultValue()), 2).toStdString();
    const auto wholeGesture = std::vector<std::string> { "filterCutoff begin", defaultText, "filterCutoff end" };

    using Action = std::function<void (dovrel::widgets::Knob&)>;
    const std::pair<const char*, Action> rows[] = {
        { "Alt-click", [] (auto& k)
          {
              k.mouseDown (matrixtest::mouseAt (k, matrixtest::dialCentre, matrixtest::leftButton (juce::ModifierKeys::altModifier)));
              k.mouseUp (matrixtest::mouseAt (k, matrixtest::dialCentre, juce::ModifierKeys()));
          } },
        { "double click on its own", [] (auto& k)
          { k.mouseDoubleClick (matrixtest::mouseAt (k, matrixtest::dialCentre, matrixtest::leftButton(), 2)); } },
        { "double click inside the second press", [] (auto& k)
          {
              k.mouseDown (matrixtest::mouseAt (k, matrixtest::dialCentre, matrixtest::leftButton(), 2));
              k.mouseDoubleClick (matrixtest::mouseAt (k, matrixtest::dialCentre, matrixtest::leftButton(), 2));
              k.mouseUp (matrixtest::mouseAt (k, matrixtest::dialCentre, juce::ModifierKeys(), 2));
          } },
        { "Reset to default", [] (auto& k)
          { k.handleMenuResult (dovrel::widgets::Knob::resetItem); } },
    };

    for (const auto& [name, action] : rows)
    {
        SCOPED_TRACE (name);
        wire ({});
        // Moving the cutoff off its default first gives the reset a value to move back from.
        matrixtest::setPlain (processor, "filterCutoff", 500.0f);
        recorder->events.clear();
        action (*knob);
        EXPECT_EQ (recorder->events, wholeGesture);
    }

    // The expected values show text without a number landing at 20.00 and 1e9 landing at 20000.00,
    // each still as one whole gesture.
    const std::pair<const char*, const char*> pastes[] = {
        { "1000", "filterCutoff = 1000.00" },
        { "no number", "filterCutoff = 20.00" },
        { "1e9", "filterCutoff = 20000.00" },
    };
    for (const auto& [text, expected] : pastes)
    {
        SCOPED_TRACE (std::string ("Paste value ") + text);
        wire ({});
        matrixtest::setPlain (processor, "filterCutoff", 500.0f);
        recorder->events.clear();
        knob->pasteValueText (text);
        EXPECT_EQ (recorder->events, (std::vector<std::string> { "filterCutoff begin", expected, "filterCutoff end" }));
    }
}

TEST (ParameterGesture, BeginsOnceAndEndsOnTheSameParameter)
{
    KestrixAudioProcessor processor;
    matrixtest::HostRecorder recorder (processor);
    auto* first = processor.parameters.getParameter ("mod1Amount");
    auto* second = processor.parameters.getParameter ("mod2Amount");
    {
        // No end() follows the begin below, so the final end in the expected events comes from the
        // gesture being destroyed at this block's closing brace.
        ParameterGesture gesture;
        gesture.setValue (0.3f); // no gesture open: nothing
        gesture.end();
        // setValue and end with nothing open, and begin with a null parameter, record nothing and
        // leave the gesture closed.
        gesture.begin (nullptr);
        EXPECT_FALSE (gesture.isOpen());
        gesture.begin (first);
        // The second begin is ignored, so the gesture stays on mod1Amount, as checked below.
        gesture.begin (second); // a second begin: nothing
        gesture.setValue (0.25f);
        // The NaN write records nothing, and the 7.0 write that follows is recorded as 1.00, the
        // top of the range.
        gesture.setValue (std::numeric_limits<float>::quiet_NaN());
        gesture.setValue (7.0f); // clamped into the range
        EXPECT_EQ (gesture.getParameter(), first);
    }
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "mod1Amount begin", "mod1Amount = 0.25", "mod1Amount = 1.00", "mod1Amount end" }));
}
