/*
 * Tests the overlay's controls on their own: velocity and note scaling, HOLD latching, value
 * texts, performance controls and PANIC, the Space shortcut, tabs and edit modes, loop shrinking,
 * and layout. The fixture's sender is replaced by one that accepts every event without queuing it,
 * so nothing is ever refused and `sent` records every event the overlay emits.
 */
#include "PlayTestSupport.h"

using namespace playtest;

namespace
{
class PlayControlsTest : public PlayFixture
{
protected:
    void SetUp() override
    {
        PlayFixture::SetUp();
        // Accepts without passing to the processor, so the queue never fills however many events a
        // test sends.
        sender = [] (const UiEvent&)
        { return true; };
    }
};
} // namespace

// Sent velocity is slider × key velocity, with a floor and a clamp. 0.85 × 0.2 = 0.17 and 0.5 ×
// 0.5 = 0.25, but 0.02 × 1.0 is raised to 0.05. Notes outside 0..127 clamp: 200 becomes 127 and -5
// becomes 0.
TEST_F (PlayControlsTest, KeyboardVelocitiesAndNotesAreScaledAndClamped)
{
    struct Case
    {
        float slider;
        int note;
        float keyVelocity;
        std::string expected;
    };
    const std::vector<Case> cases {
        { 0.85f, 60, 1.0f, "on 60 0.85" },
        { 0.85f, 60, 0.2f, "on 60 0.17" },
        { 0.5f, 61, 0.5f, "on 61 0.25" },
        { 0.02f, 62, 1.0f, "on 62 0.05" },
        { 1.0f, 63, 1.0f, "on 63 1.00" },
        { 1.0f, 200, 1.0f, "on 127 1.00" },
        { 1.0f, -5, 1.0f, "on 0 1.00" },
    };

    for (const auto& c : cases)
    {
        sent.clear();
        // `sent` holds exactly one event afterwards, so setting the slider here sends nothing.
        overlay->getVelocitySlider().setValue (c.slider, false);
        overlay->getKeyboard().onNoteOn (c.note, c.keyVelocity);
        ASSERT_EQ (sent.size(), 1u);
        EXPECT_EQ (describe (sent[0].event), c.expected);
    }
}

// Releases for -1 and 128 are ignored. Key 60 ends up neither held by the overlay nor down on the
// keyboard.
TEST_F (PlayControlsTest, KeyReleaseSendsNoteOffOnlyForMidiNotes)
{
    auto& keyboard = overlay->getKeyboard();
    keyboard.onNoteOn (60, 1.0f);
    keyboard.onNoteOff (60);
    keyboard.onNoteOff (-1);
    keyboard.onNoteOff (128);
    EXPECT_EQ (sentTexts(), (std::vector<std::string> { "on 60 0.85", "off 60" }));
    EXPECT_FALSE (overlay->isNoteHeld (60));
    EXPECT_FALSE (keyboard.isNoteDown (60));
}

// With HOLD on, note-ons go out in press order and the keys stay down and marked. Turning HOLD off
// releases them in ascending order: 50, 64, 72.
TEST_F (PlayControlsTest, HoldLatchesKeysAndReleasesThemInAscendingOrder)
{
    auto& keyboard = overlay->getKeyboard();
    clickTab ("HOLD");
    for (int note : { 64, 50, 72 })
    {
        keyboard.onNoteOn (note, 1.0f);
        keyboard.onNoteOff (note);
    }

    EXPECT_EQ (sentTexts(), (std::vector<std::string> { "on 64 0.85", "on 50 0.85", "on 72 0.85" }));
    for (int note : { 64, 50, 72 })
    {
        EXPECT_TRUE (keyboard.isNoteDown (note)) << note;
        EXPECT_TRUE (keyboard.isNoteMarked (note)) << note;
    }

    sent.clear();
    clickTab ("HOLD");
    EXPECT_EQ (sentTexts(), (std::vector<std::string> { "off 50", "off 64", "off 72" }));
    for (int note : { 64, 50, 72 })
    {
        EXPECT_FALSE (keyboard.isNoteDown (note)) << note;
        EXPECT_FALSE (keyboard.isNoteMarked (note)) << note;
    }
}

TEST_F (PlayControlsTest, ValueTexts)
{
    struct Case
    {
        dovrel::widgets::PerformanceControl* control;
        float value;
        const char* expected;
    };
    const std::vector<Case> cases {
        { &overlay->getBendWheel(), -1.0f, "-2 st" },
        { &overlay->getBendWheel(), -0.6f, "-1 st" },
        { &overlay->getBendWheel(), -0.2f, "0" },
        { &overlay->getBendWheel(), 0.0f, "0" },
        { &overlay->getBendWheel(), 0.3f, "+1 st" },
        { &overlay->getBendWheel(), 1.0f, "+2 st" },
        { &overlay->getModSlider(), 0.0f, "0" },
        { &overlay->getModSlider(), 0.5f, "64" },
        { &overlay->getModSlider(), 1.0f, "127" },
        { &overlay->getVelocitySlider(), 0.85f, "108" },
        { &overlay->getPressurePad(), 0.25f, "32" },
    };

    // The velocity slider's starting value reads 108, the same as the 0.85 case below.
    EXPECT_EQ (overlay->getVelocitySlider().getValueText(), "108");
    for (const auto& c : cases)
    {
        c.control->setValue (c.value, false);
        EXPECT_EQ (c.control->getValueText(), c.expected) << c.control->getCaption() << " " << c.value;
    }
}

TEST_F (PlayControlsTest, PerformanceControlsSendTheirValues)
{
    overlay->getBendWheel().setValue (-0.5f, true);
    overlay->getModSlider().setValue (0.25f, true);
    overlay->getVelocitySlider().setValue (0.4f, true);
    overlay->getPressurePad().setValue (0.75f, true);
    // Velocity is absent: moving that slider sends nothing.
    EXPECT_EQ (sentTexts(), (std::vector<std::string> { "bend -0.50", "mod 0.25", "press 0.75" }));

    sent.clear();
    // PANIC zeroes bend and pressure and sends them, but leaves mod at 0.25.
    clickTab ("PANIC");
    EXPECT_EQ (sentTexts(), (std::vector<std::string> { "all off", "bend 0.00", "press 0.00" }));
    EXPECT_EQ (overlay->getBendWheel().getValue(), 0.0f);
    EXPECT_EQ (overlay->getPressurePad().getValue(), 0.0f);
    EXPECT_EQ (overlay->getModSlider().getValue(), 0.25f);
}

TEST_F (PlayControlsTest, SpaceTogglesPlayOnlyWithoutModifiers)
{
    struct Case
    {
        juce::ModifierKeys modifiers;
        bool consumed;
    };
    const std::vector<Case> cases {
        { juce::ModifierKeys(), true },
        { juce::ModifierKeys (juce::ModifierKeys::shiftModifier), false },
        { juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), false },
        { juce::ModifierKeys (juce::ModifierKeys::altModifier), false },
    };

    // Cases run in order on one overlay, so only the first (no modifier) toggles play. wasPlaying
    // is reread each time, and the PLAY tab must always mirror isPlaying.
    for (const auto& c : cases)
    {
        const auto wasPlaying = overlay->isPlaying();
        EXPECT_EQ (overlay->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, c.modifiers, ' ')), c.consumed);
        EXPECT_EQ (overlay->isPlaying(), c.consumed ? !wasPlaying : wasPlaying);
        EXPECT_EQ (overlay->findTab ("PLAY")->getToggleState(), overlay->isPlaying());
    }

    EXPECT_FALSE (overlay->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (overlay->keyPressed (juce::KeyPress ('p')));
}

TEST_F (PlayControlsTest, SpaceFromAFocusedTabKeyboardOrGridReachesTheOverlay)
{
    const juce::KeyPress space (juce::KeyPress::spaceKey);
    // Each child returns false, leaving Space unconsumed so JUCE passes it up to the overlay.
    for (juce::Component* child : std::initializer_list<juce::Component*> { overlay->findTab ("HOLD"), &overlay->getKeyboard(), &overlay->getGrid(), &overlay->getCloseButton() })
        EXPECT_FALSE (child->keyPressed (space)) << child->getName();

    // A performance control keeps Space for itself (it resets its value).
    overlay->getModSlider().setValue (0.5f, false);
    EXPECT_TRUE (overlay->getModSlider().keyPressed (space));
}

TEST_F (PlayControlsTest, ShrinkingTheLoopPastTheCurrentStepRestartsAtStepZero)
{
    // 32 steps match the default 8-beat loop at four steps per beat.
    for (int i = 0; i < 32; ++i)
        setStep (i, 48);

    clickTab ("PLAY");
    tick();
    // Each 125 ms advance moves one step here, so 20 advances land on step 20.
    for (int i = 0; i < 20; ++i)
        advanceAndTick (125.0);
    ASSERT_EQ (overlay->getCurrentStep(), 20);
    EXPECT_TRUE (overlay->stepCountText().startsWith ("32 STEPS"));

    // A 1-beat loop has 4 steps. Step 20 is past its end, so the next advance restarts at step 0
    // rather than continuing.
    clickTab ("1");
    EXPECT_EQ (overlay->getLoopBeats(), 1);
    EXPECT_EQ (overlay->getGrid().getStepCount(), 4);
    // The separator is built from UTF-8 bytes so the comparison matches the overlay's text
    // exactly.
    EXPECT_EQ (overlay->stepCountText(), "4 STEPS  " + juce::String::fromUTF8 ("\xc2\xb7") + "  C MAJOR");

    advanceAndTick (125.0);
    EXPECT_EQ (overlay->getCurrentStep(), 0);
    EXPECT_EQ (overlay->getGrid().getPlayheadStep(), 0);
}

TEST_F (PlayControlsTest, TabsTogglesAndModes)
{
    struct Case
    {
        const char* text;
        int variant;
        bool toggles;
        const char* tooltip;
    };
    // Variant 0 tabs toggle; variant 1 (CLEAR, PANIC) are momentary.
    const std::vector<Case> cases {
        { "PLAY", 0, true, "Start / stop the phrase grid playback (Space)" },
        { "HOLD", 0, true, "Sustain played notes after key release" },
        { "NOTE", 0, true, "Edit mode: place notes by clicking the grid" },
        { "TIE", 0, true, "Edit mode: toggle ties (sustain across steps)" },
        { "ACC", 0, true, "Edit mode: toggle accents (boosted velocity)" },
        { "ERASE", 0, true, "Edit mode: click steps to erase them" },
        { "1", 0, true, "Loop length: 1 beat" },
        { "2", 0, true, "Loop length: 2 beats" },
        { "4", 0, true, "Loop length: 4 beats" },
        { "8", 0, true, "Loop length: 8 beats" },
        { "CLEAR", 1, false, "Erase every step in the phrase grid" },
        { "PANIC", 1, false, "Force-stop every sounding note (MIDI panic)" },
    };
    for (const auto& c : cases)
    {
        auto* tab = overlay->findTab (c.text);
        ASSERT_NE (tab, nullptr) << c.text;
        EXPECT_EQ (tab->getVariant(), c.variant) << c.text;
        EXPECT_EQ (tab->getClickingTogglesState(), c.toggles) << c.text;
        EXPECT_EQ (tab->getTooltip(), c.tooltip) << c.text;
    }

    EXPECT_TRUE (overlay->findTab ("NOTE")->getToggleState());
    EXPECT_TRUE (overlay->findTab ("8")->getToggleState());

    // ERASE is clicked twice. clickTab flips its toggle off, yet the mode stays 3 and ERASE stays
    // lit, so the edit tabs act as a group with exactly one on.
    const std::vector<std::pair<const char*, int>> modes { { "TIE", 1 }, { "ACC", 2 }, { "ERASE", 3 }, { "ERASE", 3 }, { "NOTE", 0 } };
    for (const auto& [text, mode] : modes)
    {
        clickTab (text);
        EXPECT_EQ ((int) overlay->getGrid().getEditMode(), mode) << text;
        for (auto* other : { "NOTE", "TIE", "ACC", "ERASE" })
            EXPECT_EQ (overlay->findTab (other)->getToggleState(), juce::String (other) == text) << text << " " << other;
    }

    setStep (3, 50);
    // CLEAR empties step 3 (note -1) and does not stay toggled.
    clickTab ("CLEAR");
    EXPECT_EQ (overlay->getGrid().getStep (3).note, -1);
    EXPECT_FALSE (overlay->findTab ("CLEAR")->getToggleState());

    auto& close = overlay->getCloseButton();
    EXPECT_EQ (close.getButtonText(), "x");
    EXPECT_EQ (close.getTooltip(), "Close play overlay");
    EXPECT_EQ (close.getTitle(), "Close play overlay");
    int closed = 0;
    overlay->onClose = [&closed]
    { ++closed; };
    // onClose fires once per click of the close button.
    close.onClick();
    EXPECT_EQ (closed, 1);
}

TEST_F (PlayControlsTest, LayoutAtTheEditorsSize)
{
    struct Case
    {
        juce::Component* child;
        juce::Rectangle<int> expected;
    };
    // At 1284 × 636 every edge keeps a 16 px margin: the close button, grid and pressure pad end
    // at 1268, and the keyboard row ends at 620. Controls in a group sit 8 px apart (PLAY 16..112,
    // HOLD 120), groups 16 px apart (HOLD ends 216, NOTE 232). Rows go captions 46, tabs 68..112,
    // grid 128..540, keyboard 556..620.
    const std::vector<Case> cases {
        { &overlay->getCloseButton(), { 1224, 16, 44, 22 } },
        { overlay->findTab ("PLAY"), { 16, 68, 96, 44 } },
        { overlay->findTab ("HOLD"), { 120, 68, 96, 44 } },
        { overlay->findTab ("NOTE"), { 232, 68, 44, 44 } },
        { overlay->findTab ("TIE"), { 284, 68, 44, 44 } },
        { overlay->findTab ("ACC"), { 336, 68, 44, 44 } },
        { overlay->findTab ("ERASE"), { 388, 68, 44, 44 } },
        { overlay->findTab ("1"), { 448, 68, 44, 44 } },
        { overlay->findTab ("2"), { 500, 68, 44, 44 } },
        { overlay->findTab ("4"), { 552, 68, 44, 44 } },
        { overlay->findTab ("8"), { 604, 68, 44, 44 } },
        { overlay->findTab ("CLEAR"), { 1068, 68, 96, 44 } },
        { overlay->findTab ("PANIC"), { 1172, 68, 96, 44 } },
        { &overlay->getGrid(), { 16, 128, 1252, 412 } },
        { &overlay->getKeyboard(), { 16, 556, 984, 64 } },
        { &overlay->getBendWheel(), { 1016, 556, 44, 64 } },
        { &overlay->getModSlider(), { 1068, 556, 44, 64 } },
        { &overlay->getVelocitySlider(), { 1120, 556, 44, 64 } },
        { &overlay->getPressurePad(), { 1172, 556, 96, 64 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.child->getBounds(), c.expected) << c.child->getName() << " " << c.child->getTitle();

    // Each caption spans one tab group: 16..216 covers PLAY and HOLD, 232..432 NOTE to ERASE,
    // 448..648 the loop tabs, 1068..1268 CLEAR and PANIC.
    const auto& captions = overlay->getCaptionAreas();
    EXPECT_EQ (captions[0], juce::Rectangle<int> (16, 46, 200, 22));
    EXPECT_EQ (captions[1], juce::Rectangle<int> (232, 46, 200, 22));
    EXPECT_EQ (captions[2], juce::Rectangle<int> (448, 46, 200, 22));
    EXPECT_EQ (captions[3], juce::Rectangle<int> (1068, 46, 200, 22));
}

TEST_F (PlayControlsTest, ASmallOverlayClipsEverySliceToWhatIsLeft)
{
    // At 300 × 120 the 16 px margin leaves a right edge of 284 and a bottom of 104. Children must
    // fit inside it with no negative size.
    overlay->setBounds (0, 0, 300, 120);
    for (auto* child : overlay->getChildren())
    {
        EXPECT_GE (child->getWidth(), 0);
        EXPECT_GE (child->getHeight(), 0);
        EXPECT_LE (child->getRight(), 284) << child->getTitle();
        EXPECT_LE (child->getBottom(), 104) << child->getTitle();
    }
}
