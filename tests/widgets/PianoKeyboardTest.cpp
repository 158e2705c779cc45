/*
 * Tests the piano keyboard widget through a fixture that records onNoteOn and onNoteOff calls in
 * order. The default keyboard spans notes 36 to 59 over 616 × 96 pixels, and the tests cover hit
 * testing of black and white keys, key-range and scale clamping, the velocity curve, the exact
 * note sequence for mouse gestures, owner-set pressed and marked flags, the glow timer and painted
 * colours. velocityAt gives the expected velocity at the default height so gesture tables can
 * state it directly, and ticksUntilTimerStops drives the timer by hand instead of waiting on a
 * message loop.
 */
#include "WidgetTestSupport.h"

#include "widgets/PianoKeyboard.h"
#include "widgets/Theme.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using dovrel::ColourToken;
using dovrel::widgets::PianoKeyboard;
using widgettest::mouseAt;

// Formats a colour with its alpha for failure messages.
std::string colourText (juce::Colour colour)
{
    return colour.toDisplayString (true).toStdString();
}

// One hook call: a note-on with its velocity, or a note-off.
struct NoteCall
{
    bool on;
    int note;
    // Note-off entries store velocity 0 so expectCalls can compare both kinds of call the same
    // way.
    float velocity;
};

NoteCall on (int note, float velocity) { return { true, note, velocity }; }
NoteCall off (int note) { return { false, note, 0.0f }; }

std::string describe (const std::vector<NoteCall>& calls)
{
    std::string text;
    for (const auto& call : calls)
        text += (call.on ? "on " + std::to_string (call.note) + "@" + std::to_string (call.velocity)
                         : "off " + std::to_string (call.note))
              + ", ";
    return text.empty() ? "(none)" : text;
}

// The default keyboard (616 x 96, notes 36 to 59: 14 white keys of 44 px) with its hooks recorded.
class PianoKeyboardTest : public ::testing::Test
{
protected:
    PianoKeyboardTest()
    {
        // Each test gets a fresh fixture, so the hooks are in place before any action; the lambdas
        // capture this, which lives as long as the keyboard.
        keyboard.onNoteOn = [this] (int note, float velocity) { calls.push_back (on (note, velocity)); };
        keyboard.onNoteOff = [this] (int note) { calls.push_back (off (note)); };
    }

    void expectCalls (const std::vector<NoteCall>& expected) const
    {
        SCOPED_TRACE ("calls: " + describe (calls) + " expected: " + describe (expected));
        ASSERT_EQ (calls.size(), expected.size());
        for (size_t i = 0; i < calls.size(); ++i)
        {
            EXPECT_EQ (calls[i].on, expected[i].on) << "call " << i;
            EXPECT_EQ (calls[i].note, expected[i].note) << "call " << i;
            EXPECT_NEAR (calls[i].velocity, expected[i].velocity, 1.0e-5f) << "call " << i;
        }
    }

    // The number of fade ticks until the glow timer stops by itself.
    int ticksUntilTimerStops()
    {
        auto ticks = 0;
        // Calls timerCallback directly; the 100-tick cap ends the loop if the timer never stops,
        // and the count then reads 100.
        while (keyboard.isTimerRunning() && ticks < 100)
        {
            keyboard.timerCallback();
            ++ticks;
        }
        return ticks;
    }

    PianoKeyboard keyboard;
    std::vector<NoteCall> calls;
};

// Velocity for a pointer y on the default 96 px keyboard.
float velocityAt (float y)
{
    // 95 is the travel of a 96 px keyboard: y 0 gives 1.0, y 95 gives 0.2 and y 47.5 gives 0.6.
    return (1.0f - y / 95.0f) * 0.8f + 0.2f;
}

//==============================================================================
TEST_F (PianoKeyboardTest, StartsWithItsRangeSizeAndTexts)
{
    EXPECT_EQ (keyboard.getLowestNote(), 36);
    EXPECT_EQ (keyboard.getKeyCount(), 24);
    EXPECT_EQ (keyboard.getWidth(), 616);
    EXPECT_EQ (keyboard.getHeight(), 96);
    EXPECT_EQ (keyboard.getHeldNote(), -1);
    // 4095 sets all twelve low bits, one per pitch class, so every key starts in the scale.
    EXPECT_EQ (keyboard.getScaleMask(), 4095);
    EXPECT_TRUE (keyboard.getWantsKeyboardFocus());
    EXPECT_TRUE (keyboard.getMouseCursor() == juce::MouseCursor::PointingHandCursor);
    EXPECT_EQ (keyboard.getTitle(), "Piano keyboard");
    EXPECT_EQ (keyboard.getHelpText(), "Play audition notes.");
}

TEST_F (PianoKeyboardTest, HitTestFindsBlackKeysFirstAndRespectsEveryEdge)
{
    struct Case
    {
        float x, y;
        int note;
        const char* what;
    };
    // Black key 37 spans x 31.24 to 56.76 and y 0 to 59.52 (0.62 of 96).
    const Case cases[] = {
        { 0.0f, 0.0f, 36, "top-left corner" },
        { 31.23f, 10.0f, 36, "just left of black 37" },
        { 31.25f, 10.0f, 37, "left edge of black 37" },
        { 56.75f, 10.0f, 37, "right edge of black 37" },
        { 56.77f, 10.0f, 38, "just right of black 37" },
        { 40.0f, 59.5f, 37, "bottom edge of black 37" },
        { 40.0f, 59.53f, 36, "just below black 37" },
        { 43.99f, 80.0f, 36, "right edge of white 36" },
        { 44.0f, 80.0f, 38, "left edge of white 38" },
        { 88.0f, 0.0f, 39, "centre line of black 39" },
        { 132.0f, 10.0f, 41, "E-F boundary has no black key" },
        { 530.0f, 30.0f, 56, "black 56" },
        { 572.0f, 30.0f, 58, "black 58, the last key" },
        { 615.9f, 10.0f, 59, "right edge of the last white key" },
        { 615.9f, 95.9f, 59, "bottom-right corner" },
        { 616.0f, 50.0f, -1, "right of the keys" },
        { -0.01f, 50.0f, -1, "left of the keys" },
        { 100.0f, 96.0f, -1, "below the keys" },
        { 100.0f, -0.01f, -1, "above the keys" },
    };

    // White keys are 44 px wide; black 37 is 25.52 px wide, 0.58 of a white key, centred on the
    // boundary at x 44 (44 ± 12.76). Where a black key overlaps a white one the black key wins,
    // the boundary at x 132 between 40 and 41 has no black key, and x 616 or y 96 are already
    // outside the keys.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (keyboard.noteAt (c.x, c.y), c.note);
    }
}

TEST_F (PianoKeyboardTest, KeyRangeClampsAndForgetsAHeldNoteOutsideIt)
{
    struct Case
    {
        int lowest, count, expectedLowest, expectedCount;
    };
    // 120 with 24 keys is cut to 8 so the range ends at 127; a count below 1 becomes 1, a lowest
    // note above 127 becomes 127, and 500 keys from 0 are cut to 128. The last case leaves notes
    // 37 to 39 for the checks below.
    const Case cases[] = {
        { 36, 24, 36, 24 }, { 120, 24, 120, 8 }, { -5, 0, 0, 1 }, { 60, -3, 60, 1 },
        { 200, 5, 127, 1 }, { 0, 500, 0, 128 },  { 37, 3, 37, 3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("setKeyRange (" + std::to_string (c.lowest) + ", " + std::to_string (c.count) + ")");
        keyboard.setKeyRange (c.lowest, c.count);
        EXPECT_EQ (keyboard.getLowestNote(), c.expectedLowest);
        EXPECT_EQ (keyboard.getKeyCount(), c.expectedCount);
    }

    // A range starting on a black key: the only white key (38) fills the width, 37 sits on its left edge.
    EXPECT_EQ (keyboard.noteAt (10.0f, 10.0f), 37);
    EXPECT_EQ (keyboard.noteAt (200.0f, 10.0f), 38);

    keyboard.setKeyRange (36, 24);
    // On the default range x 100 lies on white key 40 (the third white key: 36, 38, 40) and y 80
    // is below the black keys.
    keyboard.mouseDown (mouseAt (keyboard, { 100.0f, 80.0f }));
    ASSERT_EQ (keyboard.getHeldNote(), 40);
    // Note 40 is outside 48 to 59, so the held note is dropped without an onNoteOff, and the later
    // release has nothing to end.
    keyboard.setKeyRange (48, 12);
    EXPECT_EQ (keyboard.getHeldNote(), -1);
    keyboard.mouseUp (mouseAt (keyboard, { 100.0f, 80.0f }, {}));
    expectCalls ({ on (40, velocityAt (80.0f)) });
}

TEST_F (PianoKeyboardTest, ScaleKeepsAPitchClassRootAndTwelveBits)
{
    struct Case
    {
        int root, mask, expectedRoot, expectedMask;
    };
    // The root wraps into 0..11 (-1 and -13 give 11, 25 gives 1, 12 gives 0) and the mask keeps
    // only its low twelve bits, so 0x1FFFF becomes 4095.
    const Case cases[] = { { -1, 2741, 11, 2741 }, { 25, 0x1FFFF, 1, 4095 }, { 12, 0, 0, 0 }, { -13, 4095, 11, 4095 } };
    for (const auto& c : cases)
    {
        keyboard.setScale (c.root, c.mask);
        EXPECT_EQ (keyboard.getScaleRoot(), c.expectedRoot) << "root " << c.root;
        EXPECT_EQ (keyboard.getScaleMask(), c.expectedMask) << "mask " << c.mask;
    }
}

TEST_F (PianoKeyboardTest, VelocityRisesTowardsTheBottomOfTheKeys)
{
    struct Case
    {
        int height;
        float y, velocity;
    };
    // Travel is height - 1, so height 2 at y 1 gives 0.2, while height 1 or 0 has no travel and
    // gives 0.8. Above the top clamps to 1.0; far below the bottom the formula drops under 0.2 but
    // stops at 0.12.
    const Case cases[] = {
        { 96, 0.0f, 1.0f },   { 96, 95.0f, 0.2f }, { 96, 47.5f, 0.6f }, { 96, -50.0f, 1.0f },
        { 96, 200.0f, 0.12f }, // never below 0.12
        { 2, 1.0f, 0.2f },    { 1, 0.0f, 0.8f },   { 0, 40.0f, 0.8f },
    };
    for (const auto& c : cases)
    {
        keyboard.setSize (616, c.height);
        EXPECT_NEAR (keyboard.velocityForY (c.y), c.velocity, 1.0e-6f) << "height " << c.height << " y " << c.y;
    }
}

// A gesture is a list of mouse actions; each case gives the exact hook calls it makes.
TEST_F (PianoKeyboardTest, MouseGesturesPlayTheExactNoteSequence)
{
    enum class Action
    {
        down,
        drag,
        up,
        exitWithButton,
        exitWithoutButton
    };
    struct Step
    {
        Action action;
        float x, y;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> gesture;
        std::vector<NoteCall> expected;
    };
    const auto v20 = velocityAt (20.0f);
    // A change of key under a held button sends the old key's note-off before the new note-on,
    // with velocity taken from y when each note starts. In the first case x 40 at y 20 is inside
    // black 37, x 70 is white 38 and x 72 stays on 38, so nothing repeats. Dragging below the keys
    // (y 120) ends the note, and dragging back on (y 90) starts it again with the new velocity.
    const Case cases[] = {
        { "legato drag through the black-key zone",
          { { Action::down, 10, 20 }, { Action::drag, 40, 20 }, { Action::drag, 70, 20 }, { Action::drag, 72, 20 },
            { Action::up, 72, 20 } },
          { on (36, v20), off (36), on (37, v20), off (37), on (38, v20), off (38) } },
        { "velocity at top and bottom",
          { { Action::down, 110, 0 }, { Action::drag, 150, 95 }, { Action::up, 150, 95 } },
          { on (40, 1.0f), off (40), on (41, 0.2f), off (41) } },
        { "drag off the keys and back",
          { { Action::down, 100, 80 }, { Action::drag, 100, 120 }, { Action::drag, 100, 130 }, { Action::drag, 100, 90 },
            { Action::up, 100, 90 } },
          { on (40, velocityAt (80)), off (40), on (40, velocityAt (90)), off (40) } },
        { "exit without a button releases",
          { { Action::down, 100, 80 }, { Action::exitWithoutButton, 100, 97 }, { Action::up, 100, 97 } },
          { on (40, velocityAt (80)), off (40) } },
        { "exit while dragging keeps the note",
          { { Action::down, 100, 80 }, { Action::exitWithButton, 100, 97 }, { Action::up, 100, 97 } },
          { on (40, velocityAt (80)), off (40) } },
        { "press beside the keys", { { Action::down, -5, 50 }, { Action::up, -5, 50 } }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        calls.clear();
        for (const auto& step : c.gesture)
        {
            // Exiting with a button held keeps the note sounding until mouseUp; exiting with no
            // button ends it at the exit.
            switch (step.action)
            {
                case Action::down: keyboard.mouseDown (mouseAt (keyboard, { step.x, step.y })); break;
                case Action::drag: keyboard.mouseDrag (mouseAt (keyboard, { step.x, step.y })); break;
                case Action::up: keyboard.mouseUp (mouseAt (keyboard, { step.x, step.y }, {})); break;
                case Action::exitWithButton: keyboard.mouseExit (mouseAt (keyboard, { step.x, step.y })); break;
                case Action::exitWithoutButton: keyboard.mouseExit (mouseAt (keyboard, { step.x, step.y }, {})); break;
            }
        }
        expectCalls (c.expected);
        EXPECT_EQ (keyboard.getHeldNote(), -1);
        // Once a gesture ends no note from 0 to 127 may still read as down.
        for (auto note = 0; note < 128; ++note)
            ASSERT_FALSE (keyboard.isNoteDown (note)) << note;
    }
}

TEST_F (PianoKeyboardTest, AllNotesOffThenReleaseCallsNothing)
{
    keyboard.mouseDown (mouseAt (keyboard, { 100.0f, 80.0f }));
    keyboard.setNoteMarked (45, true);
    keyboard.setNoteDown (47, true);
    calls.clear();

    // allNotesOff clears the mouse-held note, owner-set down and marked flags and the glow timer,
    // all without a hook, so the following mouseUp finds no held note to end.
    keyboard.allNotesOff();
    keyboard.mouseUp (mouseAt (keyboard, { 100.0f, 80.0f }, {}));

    expectCalls ({});
    EXPECT_EQ (keyboard.getHeldNote(), -1);
    EXPECT_FALSE (keyboard.isNoteDown (40));
    EXPECT_FALSE (keyboard.isNoteDown (47));
    EXPECT_FALSE (keyboard.isNoteMarked (45));
    EXPECT_FALSE (keyboard.isTimerRunning());
}

TEST_F (PianoKeyboardTest, OwnerSetFlagsCallNoHookAndIgnoreNotesOutsideMidi)
{
    keyboard.setNoteDown (40, true);
    keyboard.setNoteMarked (40, true);
    // Notes outside 0..127 are ignored rather than stored.
    keyboard.setNoteDown (-1, true);
    keyboard.setNoteDown (128, true);
    keyboard.setNoteMarked (500, true);

    EXPECT_TRUE (keyboard.isNoteDown (40));
    EXPECT_TRUE (keyboard.isNoteMarked (40));
    EXPECT_FALSE (keyboard.isNoteDown (-1));
    EXPECT_FALSE (keyboard.isNoteDown (128));
    EXPECT_FALSE (keyboard.isNoteMarked (500));

    // A mouse press on a key the owner shows pressed still plays it, and its release unpresses it.
    keyboard.mouseDown (mouseAt (keyboard, { 100.0f, 95.0f }));
    keyboard.mouseUp (mouseAt (keyboard, { 100.0f, 95.0f }, {}));
    expectCalls ({ on (40, 0.2f), off (40) });
    EXPECT_FALSE (keyboard.isNoteDown (40));
}

TEST_F (PianoKeyboardTest, GlowFadesOverNineTicksAtThirtyHertzThenTheTimerStops)
{
    EXPECT_FALSE (keyboard.isTimerRunning());

    keyboard.setNoteDown (40, true);
    ASSERT_TRUE (keyboard.isTimerRunning());
    // 1000 / 30 is 33 ms after integer division.
    EXPECT_EQ (keyboard.getTimerInterval(), 1000 / 30);
    EXPECT_EQ (ticksUntilTimerStops(), 9);

    // Releasing lights nothing; a mouse press lights its key again.
    keyboard.setNoteDown (40, false);
    EXPECT_FALSE (keyboard.isTimerRunning());
    // x 200 lands on white key 43, the fifth white key from 36, and its press starts the stopped
    // timer again.
    keyboard.mouseDown (mouseAt (keyboard, { 200.0f, 80.0f }));
    EXPECT_TRUE (keyboard.isTimerRunning());

    // A key lit part-way through keeps the timer going for its own nine ticks.
    for (auto i = 0; i < 5; ++i)
        keyboard.timerCallback();
    keyboard.setNoteDown (50, true);
    // Five of the earlier key's ticks have passed when note 50 lights, so the timer now runs the
    // newer key's full nine ticks.
    EXPECT_EQ (ticksUntilTimerStops(), 9);
}

//==============================================================================
TEST_F (PianoKeyboardTest, OutOfScaleKeysAreDimmedInTheirOwnColour)
{
    dovrel::Theme::setCurrent (dovrel::Theme::makeDefault());
    const auto& theme = dovrel::Theme::current();
    const auto panel = theme.colour (ColourToken::surfacePanel);
    const auto white = theme.colour (ColourToken::textPrimary)
                           .withAlpha (0.92f)
                           .overlaidWith (theme.colour (ColourToken::surfaceRaised).withAlpha (0.06f));
    const auto black = theme.colour (ColourToken::surfaceBase).darker (0.6f);

    // With root 0 and this mask, note 38 is in the scale and note 37 is out of it, as the checks
    // below rely on.
    keyboard.setScale (0, 2741); // C major
    const auto image = widgettest::paintToImage (keyboard);

    // Pitch class 2 (note 38) keeps the white key colour; pitch class 1 (note 37, over white 36)
    // is the black key colour at 0.55.
    const auto whiteKey = image.getPixelAt (66, 70);
    // x 66, y 70 lies on white 38 below the black keys; x 38, y 30 lies inside black 37.
    const auto dimmedBlackKey = image.getPixelAt (38, 30);
    EXPECT_TRUE (widgettest::coloursClose (whiteKey, panel.overlaidWith (white))) << colourText (whiteKey);
    EXPECT_TRUE (widgettest::coloursClose (dimmedBlackKey,
                                            panel.overlaidWith (white).overlaidWith (black.withAlpha (0.55f))))
        << colourText (dimmedBlackKey);
}

TEST_F (PianoKeyboardTest, PaintEachStateIntoImages)
{
    dovrel::Theme::setCurrent (dovrel::Theme::makeDefault());

    widgettest::paintAndSave (keyboard, "PianoKeyboard_rest");

    // 0xAB5 equals 2741, the same mask as in the colour test, on root 0.
    keyboard.setScale (0, 0xAB5);
    widgettest::paintAndSave (keyboard, "PianoKeyboard_scale");

    // Pressed white and black keys (with a C label), marked keys, a glowing key and a hovered key.
    keyboard.setNoteDown (48, true);
    keyboard.setNoteDown (42, true);
    keyboard.setNoteMarked (43, true);
    keyboard.setNoteMarked (44, true);
    keyboard.setNoteDown (45, true);
    keyboard.setNoteDown (45, false);
    // Pressing and releasing 45 starts its glow; one timer tick advances the fade so the image
    // shows it part-way.
    keyboard.timerCallback();
    keyboard.mouseMove (mouseAt (keyboard, { 480.0f, 80.0f }, {}));
    widgettest::paintAndSave (keyboard, "PianoKeyboard_pressedMarkedGlowHover");

    keyboard.mouseDown (mouseAt (keyboard, { 530.0f, 30.0f }));
    // The pointer stays over black 56 (x 530, y 30) after the press, so the image shows a
    // mouse-pressed black key.
    keyboard.mouseMove (mouseAt (keyboard, { 530.0f, 30.0f }, {}));
    widgettest::paintAndSave (keyboard, "PianoKeyboard_mousePressedBlackKey");

    keyboard.allNotesOff();
    // A range starting on black 37 drawn at 400 × 40, then a 5 × 1 keyboard, checks painting at
    // small sizes with a black first key.
    keyboard.setKeyRange (37, 30);
    keyboard.setSize (400, 40);
    widgettest::paintAndSave (keyboard, "PianoKeyboard_rangeFromBlackKeyShort");

    keyboard.setSize (5, 1);
    widgettest::paintAndSave (keyboard, "PianoKeyboard_tiny");
}

} // namespace
