/*
 * Drives a play overlay's step sequencer with a clock the test controls, and checks the note
 * events it sends. The tests cover which notes each step pattern plays, how closely note-ons
 * follow a schedule of fixed step lengths under irregular or periodic ticks, what follows a stall,
 * and where the tempo comes from. Each test sets steps, clicks the PLAY tab to start or stop, then
 * moves nowMs forward and ticks. Every sent event is recorded with the clock time it went out, and
 * noteOnTimes picks the note-ons out of those records for the timing checks.
 */
#include "PlayTestSupport.h"

#include <cmath>
#include <random>

using namespace playtest;

namespace
{
// One step to set: its grid index, its note number, and the tie and accent flags that are passed
// on to setStep.
struct StepSpec
{
    int index;
    int note;
    bool tie = false;
    bool accent = false;
};

class SequencerTest : public PlayFixture
{
protected:
    void SetUp() override
    {
        PlayFixture::SetUp();
        // Replaces the fixture's sender with one that accepts every event without recording it.
        sender = [] (const UiEvent&)
        { return true; };
    }

    // Starts playing and ticks exactly at each due time for `steps` steps.
    void playSteps (int steps, double stepMs)
    {
        clickTab ("PLAY");
        // The click only starts play; step 0 goes out at this first tick, so steps - 1 further
        // advances cover the remaining steps.
        tick();
        for (int i = 1; i < steps; ++i)
            advanceAndTick (stepMs);
    }

    // Clock times of the recorded note-on events, in the order they were sent; note-offs are
    // skipped.
    std::vector<double> noteOnTimes() const
    {
        std::vector<double> times;
        for (const auto& entry : sent)
            if (entry.event.type == UiEvent::Type::NoteOn)
                times.push_back (entry.timeMs);
        return times;
    }

    // Fills every step of the current loop with a note, so each step sends a note-on.
    void fillEveryStep()
    {
        // Notes cycle through 36..47, so every step carries a note and neighbouring steps differ.
        for (int i = 0; i < overlay->getGrid().getStepCount(); ++i)
            setStep (i, 36 + (i % 12));
    }
};

struct PatternCase
{
    const char* name;
    std::vector<StepSpec> steps;
    float velocity;
    std::vector<std::string> expected; // two loops of one beat, then PLAY off
};
} // namespace

TEST_F (SequencerTest, StepPatternsSendExactlyTheirEvents)
{
    // Expected velocities: with the slider at 0.85 an unaccented note goes out at 0.61 and an
    // accented one at the slider value, and neither goes below 0.05 however low the slider is. A
    // tie sustains the note already sounding through its step, so the tie's own note is dropped;
    // with nothing sounding, the tie starts its note.
    const std::vector<PatternCase> cases {
        { "empty loop", {}, 0.85f, {} },
        { "one note", { { 0, 40 } }, 0.85f, { "on 40 0.61", "off 40", "on 40 0.61", "off 40" } },
        { "note then note", { { 0, 40 }, { 1, 43 } }, 0.85f, { "on 40 0.61", "off 40", "on 43 0.61", "off 43", "on 40 0.61", "off 40", "on 43 0.61", "off 43" } },
        { "tie after a note keeps it, even with another note", { { 0, 40 }, { 1, 43, true }, { 2, 45 } }, 0.85f, { "on 40 0.61", "off 40", "on 45 0.61", "off 45", "on 40 0.61", "off 40", "on 45 0.61", "off 45" } },
        { "tie with nothing sounding starts its note", { { 1, 43, true } }, 0.85f, { "on 43 0.61", "off 43", "on 43 0.61", "off 43" } },
        { "accent plays at the slider value", { { 0, 40, false, true } }, 0.85f, { "on 40 0.85", "off 40", "on 40 0.85", "off 40" } },
        { "velocity clamped at 0.05", { { 0, 40 }, { 2, 43, false, true } }, 0.02f, { "on 40 0.05", "off 40", "on 43 0.05", "off 43", "on 40 0.05", "off 40", "on 43 0.05", "off 43" } },
        { "full velocity accent", { { 0, 40, false, true } }, 1.0f, { "on 40 1.00", "off 40", "on 40 1.00", "off 40" } },
        { "note on the last step ends when PLAY stops", { { 3, 47 } }, 0.85f, { "on 47 0.61", "off 47", "on 47 0.61", "off 47" } },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        // A fresh overlay per case, so no step, tie or sounding note carries over; its clock reads
        // nowMs and its sender appends to the fixture's sent list.
        overlay = std::make_unique<PlayOverlay> (processor);
        overlay->setClock ([this]
                           { return nowMs; });
        overlay->setEventSender ([this] (const UiEvent& event)
                                 { sent.push_back ({ nowMs, event }); return true; });
        clickTab ("1");
        overlay->getVelocitySlider().setValue (testCase.velocity, false);
        for (const auto& step : testCase.steps)
            setStep (step.index, step.note, step.tie, step.accent);
        // Setting steps may already send events, so clearing here leaves only what play sends.
        sent.clear();

        // Eight steps of 125 ms cover the two one-beat loops that each expected list describes;
        // the second PLAY click then stops play and must release the last note.
        playSteps (8, 125.0);
        clickTab ("PLAY");

        EXPECT_EQ (sentTexts(), testCase.expected);
        EXPECT_EQ (overlay->getStepNote(), -1);
        // The sender captures this; it is detached before the next case replaces the overlay.
        overlay->setEventSender ({});
    }
}

TEST_F (SequencerTest, PlayStartsWithStepZeroAtTheNextTick)
{
    setStep (0, 40);
    setStep (1, 43);
    clickTab ("PLAY");
    // Clicking PLAY sends nothing yet and switches to the playing tick interval; the first step
    // waits for a tick.
    EXPECT_TRUE (sent.empty());
    EXPECT_EQ (overlay->getTickIntervalMs(), PlayOverlay::playingTickMs);

    tick();
    EXPECT_EQ (sentTexts(), (std::vector<std::string> { "on 40 0.61" }));
    EXPECT_EQ (overlay->getGrid().getPlayheadStep(), 0);
    EXPECT_TRUE (overlay->getKeyboard().isNoteDown (40));

    // Stopping clears the playhead and the current step, releases the held key, and returns to the
    // idle interval of 1000 / idleTimerHz ms.
    clickTab ("PLAY");
    EXPECT_EQ (overlay->getGrid().getPlayheadStep(), -1);
    EXPECT_EQ (overlay->getCurrentStep(), -1);
    EXPECT_FALSE (overlay->getKeyboard().isNoteDown (40));
    EXPECT_EQ (overlay->getTickIntervalMs(), 1000 / PlayOverlay::idleTimerHz);
}

TEST_F (SequencerTest, ThousandStepsLandWithinAMillisecondDespiteIrregularTicks)
{
    fillEveryStep();
    // The fixed seed makes the gaps the same on every run; each gap is under a millisecond, so
    // every due time is passed by less than 1 ms.
    std::mt19937 jitter (7);
    std::uniform_real_distribution<double> tickGap (0.1, 0.95);

    clickTab ("PLAY");
    const auto start = nowMs;
    tick();
    while (noteOnTimes().size() < 1000)
        advanceAndTick (tickGap (jitter));

    const auto times = noteOnTimes();
    double worst = 0.0;
    for (size_t k = 0; k < times.size(); ++k)
        worst = std::max (worst, std::abs (times[k] - (start + 125.0 * (double) k)));

    EXPECT_LT (worst, 1.0);
}

TEST_F (SequencerTest, AtTheRealTickPeriodNoStepIsLateByMoreThanAPeriod)
{
    fillEveryStep();
    clickTab ("PLAY");
    const double period = overlay->getTickIntervalMs();
    ASSERT_GT (period, 0.0);
    ASSERT_LE (period, 5.0);

    const auto start = nowMs;
    tick();
    // Ticks at the timer's period from an arbitrary phase: 0.37 ms after the first.
    nowMs += 0.37;
    while (noteOnTimes().size() < 200)
        advanceAndTick (period);

    const auto times = noteOnTimes();
    for (size_t k = 0; k < times.size(); ++k)
    {
        const auto lateness = times[k] - (start + 125.0 * (double) k);
        EXPECT_GE (lateness, 0.0) << "step " << k;
        EXPECT_LE (lateness, period) << "step " << k;
    }
}

TEST_F (SequencerTest, AStallGivesOneStepAndTheScheduleRestartsFromNow)
{
    fillEveryStep();
    playSteps (2, 125.0);
    ASSERT_EQ (noteOnTimes().size(), 2u);

    // A 1000 ms gap passes eight due times but must yield a single note-on, not a burst for the
    // missed steps.
    advanceAndTick (1000.0);
    EXPECT_EQ (noteOnTimes().size(), 3u);
    const auto resumedAt = nowMs;

    // Ten ticks of 12 ms reach only 120 ms past the resume, short of the next step, so nothing
    // plays: the schedule counts from the resumed tick, not from the old grid.
    for (int i = 0; i < 10; ++i)
        advanceAndTick (12.0);
    EXPECT_EQ (noteOnTimes().size(), 3u);

    nowMs = resumedAt + 125.0;
    tick();
    EXPECT_EQ (noteOnTimes().size(), 4u);
    // The fourth note-on belongs to step index 3.
    EXPECT_EQ (overlay->getCurrentStep(), 3);
}

TEST_F (SequencerTest, TempoFollowsTheHostElseTheSyncParameter)
{
    struct TempoCase
    {
        const char* name;
        double hostBpm; // 0: the host gives none
        float syncBpm;
        double expectedBpm;
    };

    // A nonzero host tempo wins and is held to 40..240; with no host tempo, lfoSyncBpm sets it.
    // The last case shows the parameter applies again once the host tempo is back at 0.
    const std::vector<TempoCase> cases {
        { "no host, sync 120", 0.0, 120.0f, 120.0 },
        { "no host, sync at its minimum", 0.0, 40.0f, 40.0 },
        { "no host, sync at its maximum", 0.0, 240.0f, 240.0 },
        { "host 90 over sync 120", 90.0, 120.0f, 90.0 },
        { "host 300 clamped", 300.0, 120.0f, 240.0 },
        { "host 20 clamped", 20.0, 120.0f, 40.0 },
        { "host gone again", 0.0, 100.0f, 100.0 },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        setParameter ("lfoSyncBpm", testCase.syncBpm);
        playHead.bpm = testCase.hostBpm;
        // Each case renders one block before reading the tempo.
        renderBlock();
        EXPECT_NEAR (overlay->currentTempo(), testCase.expectedBpm, 1.0e-3);
    }
}

TEST_F (SequencerTest, StepsFollowTheTempoTheHeaderShows)
{
    fillEveryStep();
    playHead.bpm = 90.0;
    renderBlock();

    // A step is a quarter of a beat: 60000 / 90 / 4 = 166.67 ms, so the ninth note-on lands 8
    // steps (1333.3 ms) after the first.
    const auto stepMs = 60000.0 / 90.0 / 4.0;
    clickTab ("PLAY");
    const auto start = nowMs;
    tick();
    // Ticks every 1 ms keep each note within 1 ms of its due time.
    while (noteOnTimes().size() < 9)
        advanceAndTick (1.0);

    EXPECT_NEAR (noteOnTimes().back() - start, 8.0 * stepMs, 1.0);
}
