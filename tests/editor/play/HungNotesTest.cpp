/*
 * Checks that notes sounded from the play overlay always end. Each way of stopping sends the
 * releases it owns. Releases that the processor's queue refuses are kept and sent later.
 * Destroying the overlay or the whole editor leaves silence, even onto a full queue. Tests drive
 * the overlay through the PlayFixture helpers, compare the recorded accepted events as texts, and
 * render audio to check what still sounds. A full queue is made by pushing mod-wheel events until
 * one is refused, and a rendered block makes room again; one test instead installs a sender that
 * refuses everything.
 */
#include "PlayTestSupport.h"

#include "editor/Editor.h"
#include "support/UniqueTemporaryFolder.h"
#include "ui/settings/SettingsStore.h"

using namespace playtest;

namespace
{
// Upper bound on a block's peak for "nothing sounds", checked on the last 100 ms that peakAfter
// measures.
constexpr float silence = 1.0e-4f;

class HungNotesTest : public PlayFixture
{
protected:
    // HOLD on with key 48 latched, and the sequencer sounding step note 43.
    void latchKeyAndPlayStepNote()
    {
        clickTab ("HOLD");
        overlay->getKeyboard().onNoteOn (48, 1.0f);
        overlay->getKeyboard().onNoteOff (48);
        // Step 1 repeats 43 with a tie, so both steps hold the same note.
        setStep (0, 43);
        setStep (1, 43, true);
        clickTab ("PLAY");
        // The first tick after PLAY is what starts the step note; the assertions below need it.
        tick();
        ASSERT_EQ (overlay->getStepNote(), 43);
        ASSERT_TRUE (overlay->isNoteHeld (48));
        // A peak above 0.01 shows the accepted note-ons reached the processor and sound.
        ASSERT_GT (peakAfter (0.2), 0.01f);
    }

    // HOLD on with key 48 latched and key 60 still held down.
    void latchOneKeyAndHoldAnother (PlayOverlay& played)
    {
        // Sets the toggle directly rather than through clickTab, because clickTab always acts on
        // the fixture's overlay while `played` may be the editor's.
        played.findTab ("HOLD")->setToggleState (true, juce::sendNotification);
        played.getKeyboard().onNoteOn (48, 1.0f);
        played.getKeyboard().onNoteOff (48);
        played.getKeyboard().onNoteOn (60, 1.0f);
        ASSERT_TRUE (played.isNoteHeld (48));
        ASSERT_TRUE (played.isNoteHeld (60));
        ASSERT_GT (peakAfter (0.2), 0.01f);
    }

    // Fills every slot of the processor's queue, as when the host stopped processing.
    void fillQueue()
    {
        // queueModWheel returns false once the queue is full, so the loop pushes filler until the
        // first refusal.
        while (processor.queueModWheel (0.0f))
        {
        }
    }

    // Leaves exactly one free slot in the processor's queue (it holds 255 events).
    void fillQueueButOne()
    {
        int pushed = 0;
        while (processor.queueModWheel (0.0f))
            ++pushed;
        // At least one push must have been accepted, or the queue was already full and the count
        // below means nothing.
        ASSERT_GE (pushed, 1);
        // The processor consumes the queue during the block, so the 254 pushes that follow start
        // from empty.
        renderBlock();
        for (int i = 0; i < 254; ++i)
            ASSERT_TRUE (processor.queueModWheel (0.0f));
    }

    // Read by a sender that the overlay also calls from its destructor, so it lives as long as
    // the fixture.
    bool queueRefuses = false;
};

// The editor's settings in a folder of their own while an editor is open.
struct ScopedSettingsFolder
{
    // Settings are redirected before any editor is built in the scope that owns this object.
    ScopedSettingsFolder() { kestrix::ui::settings::redirectForTests (folder); }
    ~ScopedSettingsFolder()
    {
        // The settings are pointed away from the folder before it is deleted, so nothing keeps
        // using the removed path.
        kestrix::ui::settings::redirectForTests (folder.getChildFile ("after"));
        folder.deleteRecursively();
    }

    // Initialised before the constructor body runs, so the constructor redirects to this folder.
    juce::File folder = testsupport::uniqueTemporaryFolder ("kestrix-hung-notes-test");
};

// One way of stopping: a trace label, the action, the texts it must send, and whether audio must
// be silent afterwards.
struct StopCase
{
    const char* name;
    // Takes the overlay pointer by reference so the "deleted" case can reset the fixture's own
    // pointer; TearDown copes with it being null.
    std::function<void (HungNotesTest&, std::unique_ptr<PlayOverlay>&)> stop;
    std::vector<std::string> expected;
    bool silentAfter;
};
} // namespace

TEST_F (HungNotesTest, EachWayOfStoppingEndsTheNotesItShould)
{
    // Everything a full stop sends: both note-offs (step note 43, latched key 48), all off, and
    // bend and pressure reset to zero.
    const std::vector<std::string> everything { "off 43", "off 48", "all off", "bend 0.00", "press 0.00" };
    // PLAY and Space release only the step note, and HOLD off only the latched key, so the other
    // note keeps sounding. PANIC, hiding and deleting send everything and must leave silence.
    const std::vector<StopCase> cases {
        { "PLAY tab", [] (HungNotesTest& t, auto&)
          { t.clickTab ("PLAY"); },
          { "off 43" },
          false },
        { "Space", [] (HungNotesTest&, auto& o)
          { o->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)); },
          { "off 43" },
          false },
        { "HOLD off", [] (HungNotesTest& t, auto&)
          { t.clickTab ("HOLD"); },
          { "off 48" },
          false },
        { "PANIC", [] (HungNotesTest& t, auto&)
          { t.clickTab ("PANIC"); },
          everything, true },
        { "hidden", [] (HungNotesTest&, auto& o)
          { o->setVisible (false); },
          everything, true },
        { "deleted", [] (HungNotesTest&, auto& o)
          { o.reset(); },
          everything, true },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        // TearDown then SetUp gives each case a fresh overlay over the same processor. SetUp does
        // not clear `sent`, so results are read from `before` on.
        TearDown();
        SetUp();
        latchKeyAndPlayStepNote();
        const auto before = sent.size();

        testCase.stop (*this, overlay);

        EXPECT_EQ (sentTextsSince (before), testCase.expected);
        // Silence is judged on the last 100 ms of 3 s of rendering.
        if (testCase.silentAfter)
            EXPECT_LT (peakAfter (3.0), silence);
        else
            EXPECT_GT (peakAfter (0.2), 0.01f);
    }
}

// With an empty grid, playing for one 125 ms step and stopping sends nothing. PANIC still sends
// all off, bend and pressure, but no note-off.
TEST_F (HungNotesTest, StoppingWithoutAStepNoteSendsNoNoteOff)
{
    clickTab ("PLAY");
    tick();
    advanceAndTick (125.0);
    clickTab ("PLAY");
    EXPECT_TRUE (sent.empty());

    clickTab ("PANIC");
    EXPECT_EQ (sentTexts(), (std::vector<std::string> { "all off", "bend 0.00", "press 0.00" }));
}

TEST_F (HungNotesTest, ARefusedReleaseIsSentAgainAndNothingHangs)
{
    // One free slot: the note-on below takes it and the release is refused.
    fillQueueButOne();

    overlay->getKeyboard().onNoteOn (60, 1.0f);
    overlay->getKeyboard().onNoteOff (60);
    // Only accepted events are recorded, so the refused "off 60" is missing here.
    EXPECT_EQ (sentTexts(), (std::vector<std::string> { "on 60 0.85" }));
    EXPECT_TRUE (overlay->hasPendingEvents());

    // The block plays the note; the next tick sends the release before anything new.
    EXPECT_GT (peakAfter (0.2), 0.01f);
    // peakAfter's blocks emptied the queue. The next key press sends the waiting release first,
    // giving on 60, off 60, on 64.
    overlay->getKeyboard().onNoteOn (64, 1.0f);
    EXPECT_EQ (sentTexts(), (std::vector<std::string> { "on 60 0.85", "off 60", "on 64 0.85" }));
    overlay->getKeyboard().onNoteOff (64);
    tick();

    EXPECT_FALSE (overlay->hasPendingEvents());
    EXPECT_LT (peakAfter (3.0), silence);
}

// The release waits through a tick while the queue is still full, then goes out on the first tick
// after a block has made room.
TEST_F (HungNotesTest, AReleaseRefusedUntilATickIsSentByTheTick)
{
    fillQueueButOne();
    overlay->getKeyboard().onNoteOn (60, 1.0f);
    overlay->getKeyboard().onNoteOff (60);
    tick(); // still full: nothing goes out and the release keeps waiting
    EXPECT_TRUE (overlay->hasPendingEvents());

    renderBlock();
    tick();
    EXPECT_FALSE (overlay->hasPendingEvents());
    EXPECT_EQ (sentTexts(), (std::vector<std::string> { "on 60 0.85", "off 60" }));
    EXPECT_LT (peakAfter (3.0), silence);
}

TEST_F (HungNotesTest, AWheelReleasedOntoAFullQueueEndsAtBendZero)
{
    // Both moves are accepted while the queue has room, so 0.50 is the last bend sent.
    overlay->getBendWheel().setValue (1.0f, true);
    overlay->getBendWheel().setValue (0.5f, true);
    while (processor.queueModWheel (0.0f))
    {
    }

    // Refused onto the full queue: the recorded last bend stays 0.50 until a block makes room and
    // a tick sends 0.00.
    overlay->getBendWheel().setValue (0.0f, true);
    EXPECT_EQ (sentTexts().back(), "bend 0.50");

    renderBlock();
    tick();
    EXPECT_EQ (sentTexts().back(), "bend 0.00");
    EXPECT_FALSE (overlay->hasPendingEvents());
}

TEST_F (HungNotesTest, RefusedEventsKeepTheirOrderAndOnlyTheLastValue)
{
    // A fixture member rather than a local, so the sender that reads it stays valid when the
    // overlay calls it from its destructor.
    queueRefuses = true;
    sender = [this] (const UiEvent& event)
    { return !queueRefuses && passToQueue (event); };

    overlay->getKeyboard().onNoteOn (50, 1.0f);
    overlay->getModSlider().setValue (0.3f, true);
    overlay->getModSlider().setValue (0.6f, true);
    overlay->getKeyboard().onNoteOff (50);
    overlay->getPressurePad().setValue (0.4f, true);
    clickTab ("PANIC");
    EXPECT_TRUE (sent.empty());

    queueRefuses = false;
    tick();
    // The refused note-on is never sent, as its release followed. Mod collapses to its last value
    // 0.60, and PANIC's 0.00 replaces the pressure of 0.4.
    EXPECT_EQ (sentTexts(), (std::vector<std::string> { "off 50", "all off", "bend 0.00", "mod 0.60", "press 0.00" }));
    EXPECT_FALSE (overlay->hasPendingEvents());
}

TEST_F (HungNotesTest, GoingAwayOntoAFullQueueStillEndsEveryNote)
{
    for (const bool wholeEditor : { false, true })
    {
        SCOPED_TRACE (wholeEditor ? "editor deleted" : "overlay deleted");
        TearDown();
        SetUp();
        // Constructed before the editor, so the editor's settings go to the temporary folder from
        // the start.
        ScopedSettingsFolder settingsFolder;
        auto editor = wholeEditor ? std::make_unique<kestrix::ui::Editor> (processor) : nullptr;
        // The editor's own overlay when the whole editor is tested, otherwise the fixture's.
        auto& played = wholeEditor ? editor->getPlayOverlay() : *overlay;

        latchOneKeyAndHoldAnother (played);
        // Filled after the notes sound, so the releases sent on destruction meet a full queue.
        fillQueue();

        if (wholeEditor)
            editor.reset();
        else
            overlay.reset();

        EXPECT_LT (peakAfter (3.0), silence);
    }
}
