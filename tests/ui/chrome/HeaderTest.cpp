/*
 * Exercises the plugin header against a real KestrixAudioProcessor. The fixture builds the
 * processor, then a Header bound to it at 1284 x 72, plus helpers that set parameters through the
 * host-notifying path, read raw values and render one audio block. Tests cover layout geometry,
 * the text shown for octave, glide, master and tempo values, tempo parsing and edit commits, and
 * the gesture reports counted by GestureCounter. They also cover parameter changes made on another
 * thread, lifetime with posted work still pending, hook callbacks and accessibility strings. Many
 * steps run the message loop after acting, because clicks and cross-thread updates arrive only as
 * posted messages.
 */
#include "ChromeTestSupport.h"

#include "processor/KestrixAudioProcessor.h"
#include "ui/chrome/Header.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <thread>

using kestrix::ui::Header;

namespace
{
const juce::String minus = juce::String::fromUTF8 ("\xe2\x88\x92");
const juce::String infinity = juce::String::fromUTF8 ("\xe2\x88\x9e");

// A host play head that reports a tempo, or none.
struct FakePlayHead : juce::AudioPlayHead
{
    // Builds a fresh PositionInfo on each call and sets its tempo only when the test has supplied
    // one, so an empty optional models a host that reports no tempo.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        if (bpm.has_value())
            info.setBpm (*bpm);
        return info;
    }

    // Written by the test between rendered blocks, never during one.
    std::optional<double> bpm;
};

struct HeaderFixture : ::testing::Test
{
    HeaderFixture()
    {
        // The width 1284 is the right edge of the settings button in the layout table (1240 + 44),
        // and 72 is the full strip height the rows are laid out against.
        header.setBounds (0, 0, 1284, 72);
    }

    // Runs in the destructor body while the header still exists, so calls posted during the test
    // are delivered before the members are destroyed, header first.
    ~HeaderFixture() override { chrometest::runMessageLoop(); }

    // Dereferences without a check, so the id must name an existing parameter.
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameters.getParameter (id); }

    void setParameter (const char* id, float value)
    {
        auto& p = parameter (id);
        // convertTo0to1 turns the plain value (a choice index, a tempo in BPM, 0 or 1 for
        // switches) into the normalised value; this reports a value change to listeners but never
        // a gesture begin or end.
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    // Reads the processor's own atomic value in plain units, independent of what the header shows.
    float rawValue (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); }

    void renderOneBlock()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        // Rendering one block gives the processor the chance to read the play head, which the
        // tempo test relies on before refreshing the display.
        processor.processBlock (buffer, midi);
    }

    KestrixAudioProcessor processor;
    // Declared after the processor, so it is constructed from a live processor and destroyed
    // before it.
    Header header { processor };
};
} // namespace

TEST_F (HeaderFixture, ChildrenAndDividersFollowTheLayoutTable)
{
    const std::pair<juce::Component*, juce::Rectangle<int>> cases[] {
        { &header.getPresetNavStrip(), { 216, 0, 420, 72 } },
        { &header.getOctaveDownChip(), { 648, 25, 28, 44 } },
        { &header.getOctaveChip(), { 676, 25, 40, 44 } },
        { &header.getOctaveUpChip(), { 716, 25, 28, 44 } },
        { &header.getGlideChip(), { 756, 25, 96, 44 } },
        { &header.getLegatoButton(), { 864, 25, 96, 44 } },
        { &header.getTempoDisplay(), { 972, 25, 96, 44 } },
        { &header.getMasterChip(), { 1080, 25, 96, 44 } },
        { &header.getWorkflowButton(), { 1188, 25, 44, 44 } },
        { &header.getSettingsButton(), { 1240, 25, 44, 44 } },
    };
    for (const auto& [component, bounds] : cases)
        EXPECT_EQ (component->getBounds(), bounds) << component->getTitle();

    // Dividers sit 6 px outside each group: 210 is left of the strip at 216, 642 is right of its
    // end at 636 (216 + 420), and 1074 is left of the master chip at 1080.
    EXPECT_EQ (header.getDividers(), (std::vector<int> { 210, 642, 1074 }));
    // The name area is in the strip's own coordinates, not the header's.
    EXPECT_EQ (header.getPresetNavStrip().getNameArea(), juce::Rectangle<int> (52, 22, 220, 44));
}

// The chip row starts at y 25 and is 44 tall when there is room. At height 40 it is cut to 15 (40
// − 25). At height 20 even its top is pulled up to the bottom edge, leaving zero height rather
// than spilling out.
TEST_F (HeaderFixture, ShortHeaderKeepsRowsInsideIt)
{
    header.setSize (1284, 40);
    EXPECT_EQ (header.getGlideChip().getBounds(), juce::Rectangle<int> (756, 25, 96, 15));
    header.setSize (1284, 20);
    EXPECT_EQ (header.getGlideChip().getBounds(), juce::Rectangle<int> (756, 20, 96, 0));
}

TEST_F (HeaderFixture, OctaveTextFollowsTheChoice)
{
    // Indices 0 to 4 map to signed offsets, with zero shown without a sign.
    const char* expected[] { "-2", "-1", "0", "+1", "+2" };
    for (int index = 0; index < 5; ++index)
    {
        setParameter ("octave", (float) index);
        EXPECT_EQ (header.octaveText(), juce::String (expected[index]));
        EXPECT_EQ (header.getOctaveChip().getValueText(), juce::String (expected[index]));
    }
}

TEST (HeaderText, GlideAndMasterAtTheirBoundaries)
{
    // Below one second the text is whole milliseconds; from 1.0 s it switches to seconds with two
    // decimals; NaN reads as zero.
    const std::pair<double, const char*> glide[] {
        { 0.0, "0 ms" },
        { 0.0004, "0 ms" },
        { 0.0005, "1 ms" },
        { 0.0025, "3 ms" }, // halves away from zero
        { 0.25, "250 ms" },
        { 0.999, "999 ms" },
        { 1.0, "1.00 s" },
        { 1.25, "1.25 s" },
        { 2.0, "2.00 s" },
        { std::numeric_limits<double>::quiet_NaN(), "0 ms" },
    };
    for (const auto& [seconds, text] : glide)
        EXPECT_EQ (Header::glideText (seconds), juce::String (text)) << seconds;

    // -59.5 already shows the floor text built from the minus and infinity strings, while -59.4
    // shows its number with a plain hyphen; -0.04 rounds to "0.0 dB" with no sign.
    const std::pair<double, juce::String> master[] {
        { -60.0, minus + infinity + " dB" },
        { -59.5, minus + infinity + " dB" },
        { -59.4, "-59.4 dB" },
        { -6.0, "-6.0 dB" },
        { -0.04, "0.0 dB" },
        { 0.0, "0.0 dB" },
        { 6.0, "6.0 dB" },
    };
    for (const auto& [decibels, text] : master)
        EXPECT_EQ (Header::masterText (decibels), text) << decibels;
}

TEST (HeaderText, TempoShowsOneDecimalBelowAHundred)
{
    KestrixAudioProcessor processor;
    // The display is built from the parameter tree alone, with no header around it.
    Header::TransportBpmDisplay display (processor.parameters);

    // setBpm clamps to 40–240, so 10 reads "40.0" and 300 reads "240". One decimal is chosen from
    // the unclamped-to-integer value below 100, so 99.96 stays in decimal form and shows "100.0",
    // while 100 and above show whole numbers (239.6 → "240").
    const std::pair<double, const char*> cases[] {
        { 40.0, "40.0" },
        { 99.5, "99.5" },
        { 99.94, "99.9" },
        { 99.96, "100.0" },
        { 100.0, "100" },
        { 120.0, "120" },
        { 239.6, "240" },
        { 240.0, "240" },
        { 300.0, "240" },
        { 10.0, "40.0" },
    };
    for (const auto& [bpm, text] : cases)
    {
        display.setBpm (bpm);
        EXPECT_EQ (display.getBpmText(), juce::String (text)) << bpm;
    }
}

TEST (HeaderText, TempoTextMustBeAPlainNumber)
{
    // Only digits with at most one dot are accepted, with surrounding spaces trimmed. Empty text,
    // a lone dot, signs, exponents, letters and a 400-digit run are rejected. Accepted values are
    // not clamped here, so "300" parses to 300.
    const std::pair<juce::String, std::optional<double>> cases[] {
        { "300", 300.0 },
        { "99.96", 99.96 },
        { " 120 ", 120.0 },
        { "5.", 5.0 },
        { ".5", 0.5 },
        { "", std::nullopt },
        { ".", std::nullopt },
        { "1.2.3", std::nullopt },
        { "-5", std::nullopt },
        { "1e3", std::nullopt },
        { "12a", std::nullopt },
        { juce::String::repeatedString ("9", 400), std::nullopt },
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ (Header::TransportBpmDisplay::parseTempoText (text), value) << text;
}

TEST_F (HeaderFixture, OutputLevelClampsAndReadsNanAsTheFloor)
{
    // Before any level has been set the reading is -120, below the -60 floor that setOutputLevelDb
    // applies.
    EXPECT_EQ (header.getOutputLevelDb(), -120.0f);
    // Stored values are clamped to -60..6 dB: NaN and minus infinity land on -60, and plus
    // infinity on 6.
    const std::pair<float, float> cases[] {
        { -70.0f, -60.0f },
        { -12.5f, -12.5f },
        { 6.0f, 6.0f },
        { 9.0f, 6.0f },
        { std::numeric_limits<float>::quiet_NaN(), -60.0f },
        { std::numeric_limits<float>::infinity(), 6.0f },
        { -std::numeric_limits<float>::infinity(), -60.0f },
    };
    for (const auto& [level, stored] : cases)
    {
        header.setOutputLevelDb (level);
        EXPECT_EQ (header.getOutputLevelDb(), stored) << level;
    }
}

TEST_F (HeaderFixture, OctaveSteppersStopAtBothEnds)
{
    chrometest::GestureCounter counter (processor);
    struct Case
    {
        int startIndex;
        bool up;
        int endIndex;
        int gestures;
    };
    // Each case gives the start index, the direction, the expected index and the gesture count.
    // Stepping past an end (up from 4, down from 0) changes nothing and reports no gesture; a real
    // step reports exactly one begin and one end.
    const Case cases[] { { 4, true, 4, 0 }, { 4, false, 3, 1 }, { 0, false, 0, 0 }, { 0, true, 1, 1 }, { 2, true, 3, 1 } };

    auto& octave = dynamic_cast<juce::AudioParameterChoice&> (parameter ("octave"));
    for (const auto& c : cases)
    {
        setParameter ("octave", (float) c.startIndex);
        // Reset after setting the start value, so only the click's reports are counted.
        counter.reset();
        (c.up ? header.getOctaveUpChip() : header.getOctaveDownChip()).triggerClick();
        // triggerClick posts the click, so nothing happens until the loop runs.
        chrometest::runMessageLoop();

        EXPECT_EQ (octave.getIndex(), c.endIndex);
        EXPECT_EQ (counter.beginsOf ("octave"), c.gestures);
        EXPECT_EQ (counter.endsOf ("octave"), c.gestures);
    }
}

TEST_F (HeaderFixture, TempoCommitsSetTheParameterInOneGestureOrNothing)
{
    struct Case
    {
        juce::String typed;
        bool escape;
        float parameterAfter;
        const char* readout;
        int gestures;
    };
    // Valid text is clamped to the parameter's range and committed in one gesture ("300" → 240).
    // Invalid text or Escape leaves the value at 120 and reports no gesture at all.
    const Case cases[] {
        { "300", false, 240.0f, "240", 1 },
        { "99.96", false, 99.96f, "100.0", 1 },
        { "", false, 120.0f, "120", 0 },
        { ".", false, 120.0f, "120", 0 },
        { "1.2.3", false, 120.0f, "120", 0 },
        { juce::String::repeatedString ("9", 400), false, 120.0f, "120", 0 },
        { "200", true, 120.0f, "120", 0 },
    };

    auto& display = header.getTempoDisplay();
    chrometest::GestureCounter counter (processor);
    for (const auto& c : cases)
    {
        // Truncated so the 400-digit case keeps the trace readable.
        SCOPED_TRACE (c.typed.substring (0, 12));
        setParameter ("lfoSyncBpm", 120.0f);
        // Pushes the freshly set 120 into the readout, so the editor opens from a known value.
        header.refreshSyncDisplay();
        counter.reset();

        display.beginEdit();
        auto* editor = display.getEditor();
        ASSERT_NE (editor, nullptr);
        // The editor always opens with one decimal, even though the readout itself shows "120".
        EXPECT_EQ (editor->getText(), "120.0");
        editor->setText (c.typed);
        editor->keyPressed (juce::KeyPress (c.escape ? juce::KeyPress::escapeKey : juce::KeyPress::returnKey));
        // Follows the key with the focus loss that a real dismissal would cause; this second end
        // of editing must not commit again, or the gesture count would be 2.
        editor->focusLost (juce::Component::focusChangedDirectly);
        chrometest::runMessageLoop();

        EXPECT_FALSE (display.isEditing());
        EXPECT_NEAR (rawValue ("lfoSyncBpm"), c.parameterAfter, 0.01f);
        EXPECT_EQ (display.getBpmText(), juce::String (c.readout));
        EXPECT_EQ (counter.beginsOf ("lfoSyncBpm"), c.gestures);
        EXPECT_EQ (counter.endsOf ("lfoSyncBpm"), c.gestures);
    }
}

TEST_F (HeaderFixture, DoubleClickOpensTheTempoEditor)
{
    auto& display = header.getTempoDisplay();
    EXPECT_TRUE (display.isEditable());
    display.mouseDoubleClick (chrometest::mouseEvent (display, { 20, 20 }, juce::ModifierKeys::leftButtonModifier, 2));
    ASSERT_TRUE (display.isEditing());
    // The editor is inset inside the 96 x 44 display: 8 + 80 + 8 = 96 across and 4 + 36 + 4 = 44
    // down.
    EXPECT_EQ (display.getEditor()->getBounds(), juce::Rectangle<int> (8, 4, 80, 36));
    display.cancelEdit();

    display.setEditable (false);
    display.mouseDoubleClick (chrometest::mouseEvent (display, { 20, 20 }, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_FALSE (display.isEditing());
}

TEST_F (HeaderFixture, TempoFollowsTheHostOrTheParameter)
{
    FakePlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (48000.0, 256);
    setParameter ("lfoSyncBpm", 90.0f);

    // A positive, finite host tempo overrides the parameter and is clamped (400 → "240", 20 →
    // "40.0"). No tempo, NaN, zero or a negative tempo all fall back to the parameter's 90, shown
    // as "90.0".
    const std::pair<std::optional<double>, const char*> cases[] {
        { 150.0, "150" },
        { std::nullopt, "90.0" },
        { std::numeric_limits<double>::quiet_NaN(), "90.0" },
        { 0.0, "90.0" },
        { 400.0, "240" },
        { 20.0, "40.0" },
        { -120.0, "90.0" },
    };
    for (const auto& [bpm, readout] : cases)
    {
        playHead.bpm = bpm;
        renderOneBlock();
        header.refreshSyncDisplay();
        EXPECT_EQ (header.getTempoDisplay().getBpmText(), juce::String (readout)) << (bpm.has_value() ? juce::String (*bpm) : juce::String ("none"));
    }
    // Detaches the local play head before it goes out of scope, since the fixture's processor
    // outlives this test body.
    processor.setPlayHead (nullptr);
}

TEST_F (HeaderFixture, SyncSwitchChangesCaptionAndReadout)
{
    // The caption and the synced flag change only after refreshSyncDisplay pulls the switch state
    // into the header.
    setParameter ("lfo1Sync", 0.0f);
    header.refreshSyncDisplay();
    EXPECT_EQ (header.tempoCaption(), "BPM");
    EXPECT_FALSE (header.getTempoDisplay().isSynced());

    setParameter ("lfo1Sync", 1.0f);
    header.refreshSyncDisplay();
    EXPECT_EQ (header.tempoCaption(), "SYNC BPM");
    EXPECT_TRUE (header.getTempoDisplay().isSynced());
}

TEST_F (HeaderFixture, ChangesOnAnotherThreadShowOnlyAfterTheMessageLoopRuns)
{
    setParameter ("lfo1Sync", 0.0f);
    setParameter ("lfoSyncBpm", 120.0f);
    // Index 2 is the "0" octave, giving a known starting text before the other thread moves it.
    setParameter ("octave", 2.0f);
    chrometest::runMessageLoop();
    ASSERT_FALSE (header.getTempoDisplay().isSynced());

    std::thread audioThread ([this]
                             {
        parameter ("lfo1Sync").setValueNotifyingHost (1.0f);
        parameter ("lfoSyncBpm").setValueNotifyingHost (parameter ("lfoSyncBpm").convertTo0to1 (150.0f));
        parameter ("octave").setValueNotifyingHost (parameter ("octave").convertTo0to1 (4.0f)); });
    // Joining guarantees every write has finished before checking that the header still shows the
    // old state.
    audioThread.join();

    EXPECT_FALSE (header.getTempoDisplay().isSynced());
    EXPECT_EQ (header.getTempoDisplay().getBpmText(), "120");

    chrometest::runMessageLoop();
    EXPECT_TRUE (header.getTempoDisplay().isSynced());
    EXPECT_EQ (header.getTempoDisplay().getBpmText(), "150");
    EXPECT_EQ (header.getOctaveChip().getValueText(), "+2");
    // The chip's value is the choice index (4), while its text is the signed offset.
    EXPECT_EQ (header.getOctaveChip().getValue(), 4.0);
}

// Covers three ways of destroying a header: with cross-thread updates still queued, with the tempo
// editor and a preset rename both open, and right after committing typed text. In each case the
// loop then delivers whatever was posted for it.
TEST (HeaderLifetime, DestroyedBeforeItsPostedUpdatesOrWithItsEditorOpen)
{
    KestrixAudioProcessor processor;
    {
        auto header = std::make_unique<Header> (processor);
        std::thread audioThread ([&processor]
                                 {
            processor.parameters.getParameter ("lfo1Sync")->setValueNotifyingHost (1.0f);
            processor.parameters.getParameter ("octave")->setValueNotifyingHost (0.0f); });
        audioThread.join();
        header.reset();
        chrometest::runMessageLoop();
    }
    {
        auto header = std::make_unique<Header> (processor);
        header->getTempoDisplay().beginEdit();
        header->getPresetNavStrip().beginRename();
        header.reset();
        chrometest::runMessageLoop();
    }
    {
        auto header = std::make_unique<Header> (processor);
        auto& display = header->getTempoDisplay();
        display.beginEdit();
        // The SafePointer turns null once the editor component is deleted, which the end of this
        // block checks.
        juce::Component::SafePointer<juce::TextEditor> editor (display.getEditor());
        editor->setText ("200");
        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        editor->focusLost (juce::Component::focusChangedDirectly);
        header.reset();
        chrometest::runMessageLoop();
        EXPECT_EQ (editor.getComponent(), nullptr);
    }
    // The "200" committed just before destruction never reaches the parameter, because the header
    // was gone before the loop ran.
    EXPECT_NEAR (processor.parameters.getRawParameterValue ("lfoSyncBpm")->load(), 120.0f, 0.01f);
}

TEST_F (HeaderFixture, EachButtonCallsItsOwnHookOnce)
{
    // Position 7 of 68 keeps both arrows enabled; at either end one arrow would report nothing.
    header.setPresetPosition (7, 68); // both arrows lead somewhere
    juce::StringArray calls;
    header.onPrevious = [&]
    { calls.add ("previous"); };
    header.onNext = [&]
    { calls.add ("next"); };
    header.onBrowse = [&]
    { calls.add ("browse"); };
    header.onWorkflow = [&]
    { calls.add ("workflow"); };
    header.onSettings = [&]
    { calls.add ("settings"); };

    auto& strip = header.getPresetNavStrip();
    const std::pair<juce::Button*, const char*> cases[] {
        { &strip.getPreviousButton(), "previous" },
        { &strip.getNextButton(), "next" },
        { &strip.getBrowseButton(), "browse" },
        { &header.getWorkflowButton(), "workflow" },
        { &header.getSettingsButton(), "settings" },
    };
    for (const auto& [button, call] : cases)
    {
        calls.clear();
        button->triggerClick();
        chrometest::runMessageLoop();
        EXPECT_EQ (calls, juce::StringArray (call));
    }

    // With every hook cleared, clicking each button once more must be harmless.
    header.onPrevious = header.onNext = header.onBrowse = header.onWorkflow = header.onSettings = nullptr;
    for (const auto& entry : cases)
        entry.first->triggerClick();
    chrometest::runMessageLoop();
}

TEST_F (HeaderFixture, LegatoButtonFollowsItsParameter)
{
    auto& legato = header.getLegatoButton();
    setParameter ("legato", 0.0f);
    chrometest::runMessageLoop();
    EXPECT_FALSE (legato.getToggleState());

    chrometest::GestureCounter counter (processor);
    legato.triggerClick();
    chrometest::runMessageLoop();
    // A single click turns the switch on in exactly one begin and end pair.
    EXPECT_GT (rawValue ("legato"), 0.5f);
    EXPECT_EQ (counter.beginsOf ("legato"), 1);
    EXPECT_EQ (counter.endsOf ("legato"), 1);

    // A change made outside the header must also turn the button back off once the loop runs.
    setParameter ("legato", 0.0f);
    chrometest::runMessageLoop();
    EXPECT_FALSE (legato.getToggleState());
}

TEST_F (HeaderFixture, AccessibleTitlesAndTooltips)
{
    struct Case
    {
        juce::Component* component;
        const char* title;
        const char* tooltip;
    };
    const Case cases[] {
        { &header.getOctaveDownChip(), "Octave down", "Lower oscillator pitch by one octave" },
        { &header.getOctaveUpChip(), "Octave up", "Raise oscillator pitch by one octave" },
        { &header.getOctaveChip(), "Octave", "Current octave offset." },
        { &header.getGlideChip(), "Glide amount", "" },
        { &header.getLegatoButton(), "Legato", "Legato: held notes glide without retriggering envelopes." },
        { &header.getMasterChip(), "Master volume", "" },
        { &header.getWorkflowButton(), "Workflow menu", "Open workflow tools: undo, compare slots, randomise, matrix, and browser." },
        { &header.getSettingsButton(), "Settings menu", "Open editor settings for display scale, tooltips, themes, and files." },
        { &header.getTempoDisplay(), "", "Standalone tempo for synced modulation. Double-click to edit." },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.component->getTitle(), juce::String (c.title));
        // Components that are not tooltip clients give null here, and the assertion below names
        // the failing title.
        auto* client = dynamic_cast<juce::TooltipClient*> (c.component);
        // For buttons, the client is taken through the Button base so that its settable tooltip is
        // the one read.
        if (auto* button = dynamic_cast<juce::Button*> (c.component))
            client = button;
        ASSERT_NE (client, nullptr) << c.title;
        EXPECT_EQ (client->getTooltip(), juce::String (c.tooltip)) << c.title;
    }
    // Component names are checked separately from titles, since each button's name and title
    // differ.
    EXPECT_EQ (header.getLegatoButton().getName(), "legato");
    EXPECT_EQ (header.getWorkflowButton().getName(), "workflow");
    EXPECT_EQ (header.getSettingsButton().getName(), "settings");
}

TEST_F (HeaderFixture, TooltipWindowFindsTheButtonsTooltips)
{
    // The tooltip window looks its client up from the component under the mouse.
    for (juce::Component* component : std::initializer_list<juce::Component*> { &header.getOctaveUpChip(), &header.getWorkflowButton(), &header.getLegatoButton() })
    {
        auto* client = dynamic_cast<juce::TooltipClient*> (component);
        ASSERT_NE (client, nullptr) << component->getTitle();
        EXPECT_TRUE (client->getTooltip().isNotEmpty()) << component->getTitle();
    }
}
