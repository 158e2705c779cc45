/*
 * Tests the envelope and its group against stage times in samples, against edge cases (zero times,
 * sustain 0, NaN, a sample rate changed later) and, tick by tick and bit by bit, against a
 * reference envelope written out here. The helpers tick until a stage ends or the envelope goes
 * idle, capped so that a stuck envelope fails a length check instead of hanging. Scripted cases
 * play the same steps on the envelope and the reference and compare the stage after every step,
 * then the output bits and stage after every tick, taken singly or in pairs through tickTwice.
 */
#include <dsp/Adsr.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <vector>

using kestrix::dsp::Adsr;
using kestrix::dsp::AdsrGroup;
using kestrix::dsp::AdsrSettings;
using Stage = Adsr::Stage;

namespace
{
// A stage that never ends comes back as this count and fails the length check; at 48000 Hz it is
// over 200 seconds of samples.
constexpr int tickLimit = 10'000'000;

// Settings go in before the sample rate, the same order playScript uses; in the reference below,
// setSampleRate is what computes the rates from the stored settings.
Adsr makeEnvelope (double sampleRate, const AdsrSettings& settings)
{
    Adsr envelope;
    envelope.setSettings (settings);
    envelope.setSampleRate (sampleRate);
    return envelope;
}

// Ticks until the envelope leaves the stage; returns the number of ticks taken.
int ticksInStage (Adsr& envelope, Stage stage)
{
    // Counts the tick that moves the stage on, so a 0.01 s attack at 44100 Hz gives 441.
    int ticks = 0;
    while (envelope.getStage() == stage && ticks < tickLimit)
    {
        envelope.tick();
        ++ticks;
    }
    return ticks;
}

int ticksUntilIdle (Adsr& envelope)
{
    // Counts up to and including the tick after which isActive turns false.
    int ticks = 0;
    while (envelope.isActive() && ticks < tickLimit)
    {
        envelope.tick();
        ++ticks;
    }
    return ticks;
}

void tickTimes (Adsr& envelope, int count)
{
    for (int i = 0; i < count; ++i)
        envelope.tick();
}

int samplesOf (double seconds, double sampleRate)
{
    // Rounded to the nearest sample: 0.005 s at 48000 Hz is 240, 0.001 s at 22050 Hz (22.05) is
    // 22.
    return static_cast<int> (std::lround (seconds * sampleRate));
}

// A stage of n samples ends on tick n. The level is single precision, so each step rounds and
// the rounding adds up over long stages: allow one sample plus 1 %.
void expectStageLength (int ticks, int expectedSamples, const char* what)
{
    // For a 4 s decay at 88200 Hz (352800 samples) the tolerance is 1 + 3528 = 3529 ticks.
    EXPECT_NEAR (ticks, expectedSamples, 1.0 + 0.01 * expectedSamples) << what;
}
} // namespace

// The settings in braces are attack, decay, sustain and release, the order operator<< prints them
// in.
struct StageTimingCase
{
    double sampleRate;
    AdsrSettings settings;
};

// Prints the case in gtest's failure messages, so the failing rate and settings can be read.
std::ostream& operator<< (std::ostream& out, const StageTimingCase& c)
{
    return out << c.sampleRate << " Hz, A " << c.settings.attack << " D " << c.settings.decay << " S " << c.settings.sustain
               << " R " << c.settings.release;
}

class AdsrStageTiming : public ::testing::TestWithParam<StageTimingCase>
{
};

TEST_P (AdsrStageTiming, EachStageLastsItsTimeInSamples)
{
    const auto [rate, settings] = GetParam();
    auto envelope = makeEnvelope (rate, settings);

    envelope.start();
    expectStageLength (ticksInStage (envelope, Stage::attack), samplesOf (settings.attack, rate), "attack");
    // The attack ends by setting the level to exactly full, not by an overshooting sum.
    EXPECT_FLOAT_EQ (envelope.getLevel(), 1.0f);

    expectStageLength (ticksInStage (envelope, Stage::decay), samplesOf (settings.decay, rate), "decay");
    EXPECT_EQ (envelope.getStage(), Stage::sustain);
    // The decay ends by taking the sustain value itself, so the float comparison holds exactly.
    EXPECT_FLOAT_EQ (envelope.getLevel(), settings.sustain);

    tickTimes (envelope, 100);
    EXPECT_FLOAT_EQ (envelope.getLevel(), settings.sustain);

    // Released from sustain 0 there is nothing left to fall: idle after one tick.
    envelope.release();
    // The release rate is taken from level 0, so nothing moves, and the first tick's level <= 0
    // check ends the release.
    const auto releaseSamples = settings.sustain > 0.0f ? samplesOf (settings.release, rate) : 1;
    expectStageLength (ticksUntilIdle (envelope), releaseSamples, "release");
    EXPECT_EQ (envelope.getLevel(), 0.0f);
    // Once idle, every tick gives 0.
    EXPECT_EQ (envelope.tick(), 0.0f);
}

// The 1 s attack at 96 kHz (96000 samples) and the 4 s decay and release at 88200 Hz test rounding
// that adds up over long stages; the 22050 Hz case has stages only 22 samples long.
INSTANTIATE_TEST_SUITE_P (Rates, AdsrStageTiming,
                          ::testing::Values (StageTimingCase{ 44100.0, { 0.01f, 0.1f, 0.5f, 0.2f } },
                                             StageTimingCase{ 48000.0, { 0.005f, 0.5f, 0.8f, 0.3f } },
                                             StageTimingCase{ 96000.0, { 1.0f, 0.25f, 0.0f, 0.05f } },
                                             StageTimingCase{ 88200.0, { 0.1f, 4.0f, 0.25f, 4.0f } },
                                             StageTimingCase{ 22050.0, { 0.001f, 0.001f, 0.6f, 0.001f } }));

// Releasing at any point falls linearly from the level reached to 0 in the release time.
class AdsrReleaseFromAnyLevel : public ::testing::TestWithParam<int>
{
};

TEST_P (AdsrReleaseFromAnyLevel, ReachesZeroInTheReleaseTime)
{
    // Attack 4800 samples, decay 9600 (done by tick 14400), release 12000; the parameter ticks
    // fall in each of these stages.
    constexpr double rate = 48000.0;
    const AdsrSettings settings{ 0.1f, 0.2f, 0.4f, 0.25f };
    auto envelope = makeEnvelope (rate, settings);

    envelope.start();
    tickTimes (envelope, GetParam());
    const auto startLevel = envelope.getLevel();
    // A release from 0 would leave no slope to measure.
    ASSERT_GT (startLevel, 0.0f);

    envelope.release();
    const auto releaseSamples = samplesOf (settings.release, rate);
    tickTimes (envelope, releaseSamples / 2);
    // Linear fall: after 6000 of the 12000 release ticks, half the starting level is left.
    EXPECT_NEAR (envelope.getLevel(), startLevel / 2.0f, 1.0e-3f);

    // Adds the ticks already taken to those remaining, so the whole release is measured.
    expectStageLength (releaseSamples / 2 + ticksUntilIdle (envelope), releaseSamples, "release");
}

// Ticks after note-on: early attack, late attack, top of the decay, mid decay, sustain.
INSTANTIATE_TEST_SUITE_P (ReleasePoints, AdsrReleaseFromAnyLevel, ::testing::Values (300, 4000, 4800, 9000, 40000));

// Settings in force at the release, and the ones swapped in a third of the way through it.
struct MidReleaseChange
{
    const char* name;
    AdsrSettings before;
    AdsrSettings after;
};

std::ostream& operator<< (std::ostream& out, const MidReleaseChange& c)
{
    return out << c.name;
}

class AdsrSettingsChangeDuringRelease : public ::testing::TestWithParam<MidReleaseChange>
{
};

// A refresh while releasing takes the slope from the level reached: the rest of the release
// lasts the (new) release time, and never stalls above zero, even with sustain 0.
TEST_P (AdsrSettingsChangeDuringRelease, FinishesInTheNewReleaseTimeFromTheChange)
{
    constexpr double rate = 44100.0;
    const auto& change = GetParam();
    auto envelope = makeEnvelope (rate, change.before);

    envelope.start();
    // One second passes every case's attack (0.01 s) and decay (0.05 s), so the note is
    // sustaining.
    tickTimes (envelope, samplesOf (1.0, rate));
    ASSERT_EQ (envelope.getStage(), Stage::sustain);

    envelope.release();
    // For a 0.6 s release at 44100 Hz that is 26460 / 3 = 8820 ticks.
    tickTimes (envelope, samplesOf (change.before.release, rate) / 3);
    const auto levelAtChange = envelope.getLevel();
    ASSERT_GT (levelAtChange, 0.0f);

    envelope.setSettings (change.after);
    // updateRates comes after setSettings, as in the script's newSettings step; in the reference,
    // setSettings only stores the values.
    envelope.updateRates();
    ASSERT_EQ (envelope.getStage(), Stage::release);

    envelope.tick();
    EXPECT_LT (envelope.getLevel(), levelAtChange) << "the release must keep falling";
    // The one tick taken above is counted with the rest, hence the 1.
    expectStageLength (1 + ticksUntilIdle (envelope), samplesOf (change.after.release, rate), change.name);
}

// "attack and decay only" leaves the release at 0.4 s, yet it must still last 0.4 s from the
// change; "longer release, sustain 0" shows the rate comes from the level reached, not from the
// new sustain.
INSTANTIATE_TEST_SUITE_P (
    Changes, AdsrSettingsChangeDuringRelease,
    ::testing::Values (MidReleaseChange{ "sustain to 0", { 0.01f, 0.05f, 0.5f, 0.6f }, { 0.01f, 0.05f, 0.0f, 0.6f } },
                       MidReleaseChange{ "sustain up", { 0.01f, 0.05f, 0.3f, 0.6f }, { 0.01f, 0.05f, 1.0f, 0.6f } },
                       MidReleaseChange{ "shorter release", { 0.01f, 0.05f, 0.7f, 2.0f }, { 0.01f, 0.05f, 0.7f, 0.1f } },
                       MidReleaseChange{ "longer release, sustain 0", { 0.01f, 0.05f, 0.7f, 0.2f }, { 0.01f, 0.05f, 0.0f, 1.5f } },
                       MidReleaseChange{ "attack and decay only", { 0.01f, 0.05f, 0.7f, 0.4f }, { 2.0f, 3.0f, 0.7f, 0.4f } }));

TEST (Adsr, ReleaseSwitchedOffDuringReleaseSilencesAtOnce)
{
    // 2000 ticks pass the 441-sample attack and decay, so the release starts from sustain 0.5.
    auto envelope = makeEnvelope (44100.0, { 0.01f, 0.01f, 0.5f, 1.0f });
    envelope.start();
    tickTimes (envelope, 2000);
    envelope.release();
    tickTimes (envelope, 100);

    envelope.setSettings ({ 0.01f, 0.01f, 0.5f, 0.0f });
    envelope.updateRates();
    // A release time of 0 turns the release off, which silences a running release at once, without
    // a tick.
    EXPECT_EQ (envelope.getStage(), Stage::idle);
    EXPECT_EQ (envelope.getLevel(), 0.0f);
}

TEST (Adsr, ZeroAttackAndDecayJumpToTheSustain)
{
    // Both stages are off, so start goes straight to the sustain, and the first tick gives its
    // value.
    auto envelope = makeEnvelope (44100.0, { 0.0f, 0.0f, 0.35f, 0.1f });
    envelope.start();
    EXPECT_EQ (envelope.getStage(), Stage::sustain);
    EXPECT_FLOAT_EQ (envelope.tick(), 0.35f);
}

TEST (Adsr, ZeroAttackJumpsToFullLevelAndDecays)
{
    // With the attack off, start enters the decay at full level; the first tick is below it.
    auto envelope = makeEnvelope (44100.0, { 0.0f, 0.1f, 0.5f, 0.1f });
    envelope.start();
    EXPECT_EQ (envelope.getStage(), Stage::decay);
    EXPECT_EQ (envelope.getLevel(), 1.0f);
    EXPECT_LT (envelope.tick(), 1.0f);
}

TEST (Adsr, ZeroReleaseSilencesAtOnce)
{
    // Here release() alone silences, before any tick.
    auto envelope = makeEnvelope (44100.0, { 0.01f, 0.1f, 0.8f, 0.0f });
    envelope.start();
    tickTimes (envelope, 10000);
    envelope.release();
    EXPECT_EQ (envelope.getStage(), Stage::idle);
    EXPECT_EQ (envelope.getLevel(), 0.0f);
}

TEST (Adsr, RetriggerDuringReleaseClimbsFromTheCurrentLevel)
{
    // 20000 ticks pass attack and decay (4410 samples each) to sustain 0.6, then 5000 of the 22050
    // release ticks.
    const AdsrSettings settings{ 0.1f, 0.1f, 0.6f, 0.5f };
    auto envelope = makeEnvelope (44100.0, settings);
    envelope.start();
    tickTimes (envelope, 20000);
    envelope.release();
    tickTimes (envelope, 5000);
    const auto levelAtRetrigger = envelope.getLevel();

    envelope.start();
    EXPECT_EQ (envelope.getStage(), Stage::attack);
    // start keeps the level reached; the first attack tick adds 1 / (0.1 × 44100) = 1 / 4410.
    EXPECT_NEAR (envelope.tick(), levelAtRetrigger + 1.0f / (0.1f * 44100.0f), 1.0e-6f);
}

TEST (Adsr, ReleasingAnIdleEnvelopeDoesNothing)
{
    // Whatever the default settings are, an envelope never started stays idle.
    auto envelope = makeEnvelope (44100.0, {});
    envelope.release();
    EXPECT_EQ (envelope.getStage(), Stage::idle);
    EXPECT_EQ (envelope.tick(), 0.0f);
}

TEST (Adsr, RatesSwitchedOffMidStageMoveTheStageOn)
{
    // 100 ticks into a 1 s attack; switching the attack off moves to the decay, and switching the
    // decay off too moves to the sustain, whose tick gives 0.5.
    auto envelope = makeEnvelope (44100.0, { 1.0f, 1.0f, 0.5f, 1.0f });
    envelope.start();
    tickTimes (envelope, 100);

    envelope.setSettings ({ 0.0f, 1.0f, 0.5f, 1.0f });
    envelope.updateRates();
    EXPECT_EQ (envelope.getStage(), Stage::decay);

    envelope.setSettings ({ 0.0f, 0.0f, 0.5f, 1.0f });
    envelope.updateRates();
    EXPECT_EQ (envelope.getStage(), Stage::sustain);
    EXPECT_FLOAT_EQ (envelope.tick(), 0.5f);
}

TEST (Adsr, FollowsANewSampleRate)
{
    // The new rate replaces the old one: 0.01 s is 960 samples at 96 kHz, not 441 at 44100 Hz.
    auto envelope = makeEnvelope (44100.0, { 0.01f, 0.1f, 0.5f, 0.1f });
    envelope.setSampleRate (96000.0);
    envelope.start();
    expectStageLength (ticksInStage (envelope, Stage::attack), 960, "attack at 96 kHz");
}

class AdsrGroupTest : public ::testing::Test
{
protected:
    // Both members get the rate before joining the group; they have no settings until a test
    // applies or refreshes some.
    void SetUp() override
    {
        for (auto* envelope : { &first, &second })
        {
            envelope->setSampleRate (rate);
            group.add (*envelope);
        }
    }

    static constexpr double rate = 44100.0;
    Adsr first, second;
    AdsrGroup group;
};

TEST_F (AdsrGroupTest, FirstRefreshAppliesToEveryMember)
{
    const AdsrSettings settings{ 0.02f, 0.3f, 0.4f, 0.5f };
    // Nothing has been applied before this refresh; both members then take a 0.02 s attack, 882
    // samples each.
    group.refresh (settings);

    for (auto* envelope : { &first, &second })
    {
        envelope->start();
        expectStageLength (ticksInStage (*envelope, Stage::attack), samplesOf (0.02, rate), "attack");
    }
}

TEST_F (AdsrGroupTest, UnchangedSettingsLeaveARunningReleaseAlone)
{
    const AdsrSettings settings{ 0.01f, 0.01f, 0.5f, 0.4f };
    group.apply (settings);
    first.start();
    tickTimes (first, 5000);
    first.release();

    const auto releaseSamples = samplesOf (0.4, rate);
    int ticks = 0;
    // Refreshing with the same values every 64 ticks: if a refresh rewrote the rates, the release
    // would start its full 17640 samples again from the level reached and last too long.
    for (; ticks < releaseSamples / 2; ++ticks)
    {
        if (ticks % 64 == 0)
            group.refresh (settings);
        first.tick();
    }

    expectStageLength (ticks + ticksUntilIdle (first), releaseSamples, "release with unchanged refreshes");
}

TEST_F (AdsrGroupTest, AChangedValueIsApplied)
{
    group.apply ({ 0.01f, 0.01f, 0.5f, 0.4f });
    group.refresh ({ 0.01f, 0.01f, 0.5f, 0.1f });
    // The second member was never started, yet it still takes the new release time.
    EXPECT_EQ (second.getSettings().release, 0.1f);
}

// A NaN never equals the value last applied, so a refresh with it always rewrites the rates:
// seen here as the release restarting its time from the level reached.
TEST_F (AdsrGroupTest, ANanCountsAsAChange)
{
    // Only the release is measured, so how the NaN attack plays out does not matter here.
    const AdsrSettings settings{ std::numeric_limits<float>::quiet_NaN(), 0.01f, 0.5f, 0.4f };
    group.apply (settings);
    first.start();
    tickTimes (first, 5000);
    first.release();

    const auto releaseSamples = samplesOf (0.4, rate);
    tickTimes (first, releaseSamples / 2);
    group.refresh (settings);

    // Counted only from the refresh: the remaining ticks alone make a full release, not a half.
    expectStageLength (ticksUntilIdle (first), releaseSamples, "release restarted by the refresh");
}

namespace
{
// The envelope's rules tested in full on every tick: the reference that the inline tick, which
// mostly counts down and takes one addition, must match bit for bit.
class StageByStageEnvelope
{
public:
    // Public, so the tests compare it with the envelope's getStage directly.
    Stage stage = Stage::idle;

    void setSampleRate (double rate)
    {
        sampleRate = rate;
        updateRates();
    }

    void setSettings (const AdsrSettings& newSettings) { settings = newSettings; }

    // A rate of -1 marks a stage that is off; comparing as !(rate >= 0) treats a NaN rate as off
    // too. While releasing, the rate comes from the level reached, otherwise from the sustain. If
    // the running stage has become off it moves on, and a decay also ends once the sustain is at
    // or above the level.
    void updateRates()
    {
        attackRate = rateFor (1.0f, settings.attack);
        decayRate = rateFor (1.0f - settings.sustain, settings.decay);
        releaseRate = rateFor (stage == Stage::release ? level : settings.sustain, settings.release);
        if (stage == Stage::attack && !(attackRate >= 0.0f))
            stage = decayRate >= 0.0f ? Stage::decay : Stage::sustain;
        else if (stage == Stage::decay && (!(decayRate >= 0.0f) || settings.sustain >= level))
            stage = Stage::sustain;
        else if (stage == Stage::release && !(releaseRate >= 0.0f))
            silence();
    }

    // The level is not reset, so a retrigger climbs from where the release left it; with the
    // attack off it jumps to full level in the decay, or to the sustain.
    void start()
    {
        if (attackRate >= 0.0f)
            stage = Stage::attack;
        else if (decayRate >= 0.0f)
            enter (Stage::decay, 1.0f);
        else
            enter (Stage::sustain, settings.sustain);
    }

    // The rate is taken from the level reached, so the fall lasts the release time from any level:
    // 0.4 over 0.25 s at 48000 Hz is 0.4 / 12000 per tick.
    void release()
    {
        if (stage == Stage::idle)
            return;
        if (settings.release > 0.0f)
        {
            stage = Stage::release;
            releaseRate = rateFor (level, settings.release);
        }
        else
        {
            silence();
        }
    }

    // The attack and decay end on the tick that crosses their bound, taking the exact bound value;
    // the sustain reads settings.sustain on every tick, so a stored sustain shows without
    // updateRates.
    float tick()
    {
        switch (stage)
        {
            case Stage::idle: return 0.0f;
            case Stage::attack:
                level += attackRate;
                if (level >= 1.0f)
                    enter (decayRate >= 0.0f ? Stage::decay : Stage::sustain, 1.0f);
                break;
            case Stage::decay:
                level -= decayRate;
                if (settings.sustain >= level)
                    enter (Stage::sustain, settings.sustain);
                break;
            case Stage::sustain: level = settings.sustain; break;
            case Stage::release:
                level -= releaseRate;
                if (level <= 0.0f)
                    silence();
                break;
        }
        return level;
    }

private:
    // Divides in double and rounds to float once, so the envelope under test must round the same
    // way to match bit for bit. A NaN time is not <= 0 and gives a NaN rate. Example: 1 over 0.01
    // s at 48000 Hz is 1 / 480.
    float rateFor (float change, float seconds) const
    {
        return seconds <= 0.0f || sampleRate <= 0.0 ? -1.0f : static_cast<float> (static_cast<double> (change) / (static_cast<double> (seconds) * sampleRate));
    }

    void enter (Stage newStage, float newLevel)
    {
        stage = newStage;
        level = newLevel;
    }

    // Idle at exactly 0, never at a small leftover.
    void silence() { enter (Stage::idle, 0.0f); }

    AdsrSettings settings;
    double sampleRate = 44100.0;
    float level = 0.0f;
    float attackRate = 0.0f, decayRate = 0.0f, releaseRate = 0.0f;
};

// One step of a script: count is read only for ticks, settings only for the two settings steps,
// sampleRate only for newSampleRate.
struct EnvelopeStep
{
    enum Kind
    {
        start,
        release,
        ticks,
        newSettings,
        storedSettings, // without new rates
        newSampleRate
    } kind;
    int count = 0;
    AdsrSettings settings {};
    double sampleRate = 0.0;
};

EnvelopeStep ticks (int count) { return { EnvelopeStep::ticks, count }; }
EnvelopeStep settingsTo (const AdsrSettings& settings) { return { EnvelopeStep::newSettings, 0, settings }; }
EnvelopeStep storing (const AdsrSettings& settings) { return { EnvelopeStep::storedSettings, 0, settings }; }
EnvelopeStep sampleRateTo (double rate) { return { EnvelopeStep::newSampleRate, 0, {}, rate }; }
// start and release carry no data, so each is one shared constant.
const EnvelopeStep start { EnvelopeStep::start };
const EnvelopeStep release { EnvelopeStep::release };

// Compares the bit patterns, so -0 differs from 0 and two like NaNs compare equal, where == would
// fail both.
std::uint32_t bitsOf (float value)
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
} // namespace

struct EnvelopeScript
{
    const char* name;
    AdsrSettings settings;
    std::vector<EnvelopeStep> steps;
};

std::ostream& operator<< (std::ostream& out, const EnvelopeScript& script)
{
    return out << script.name;
}

class AdsrAgainstStageByStage : public ::testing::TestWithParam<EnvelopeScript>
{
protected:
    // Plays the script on both envelopes; each run of ticks goes to tickRun (count, first tick's
    // number), and the stages must agree after every step.
    void playScript (const std::function<void (int count, int firstTick)>& tickRun)
    {
        // Both envelopes get the same settings and then 48000 Hz before the first step.
        const auto& script = GetParam();
        envelope.setSettings (script.settings);
        reference.setSettings (script.settings);
        envelope.setSampleRate (48000.0);
        reference.setSampleRate (48000.0);

        int tickNumber = 0;
        for (const auto& step : script.steps)
        {
            switch (step.kind)
            {
                case EnvelopeStep::start: envelope.start(), reference.start(); break;
                case EnvelopeStep::release: envelope.release(), reference.release(); break;
                case EnvelopeStep::newSettings:
                    envelope.setSettings (step.settings), reference.setSettings (step.settings);
                    envelope.updateRates(), reference.updateRates();
                    break;
                // Stored without updateRates: the new values reach the level only through the
                // tick's own checks, such as the sustain read each tick.
                case EnvelopeStep::storedSettings: envelope.setSettings (step.settings), reference.setSettings (step.settings); break;
                case EnvelopeStep::newSampleRate: envelope.setSampleRate (step.sampleRate), reference.setSampleRate (step.sampleRate); break;
                case EnvelopeStep::ticks:
                    tickRun (step.count, tickNumber);
                    tickNumber += step.count;
                    break;
            }
            // An ASSERT inside tickRun returns only from that helper, so the script stops here.
            if (::testing::Test::HasFatalFailure())
                return;
            // The stage is compared after every kind of step, not only after ticks.
            ASSERT_EQ (envelope.getStage(), reference.stage) << "after the step before tick " << tickNumber;
        }
    }

    // One tick of each, compared bit for bit and by stage.
    void expectOneTickAlike (int tickNumber)
    {
        const auto expected = reference.tick();
        ASSERT_EQ (bitsOf (envelope.tick()), bitsOf (expected)) << "tick " << tickNumber;
        ASSERT_EQ (envelope.getStage(), reference.stage) << "tick " << tickNumber;
    }

    Adsr envelope;
    StageByStageEnvelope reference;
};

TEST_P (AdsrAgainstStageByStage, EveryTickGivesTheSameBitsAndStage)
{
    playScript ([this] (int count, int firstTick)
                {
                    // Stops at the first failed tick, since the ASSERTs return only from
                    // expectOneTickAlike.
                    for (int i = 0; i < count && !HasFatalFailure(); ++i)
                        expectOneTickAlike (firstTick + i); });
}

// Ticks taken two at a time (an odd run ends with a single tick) give the reference's bits too,
// where a pair straddles a bound as where both stay inside.
TEST_P (AdsrAgainstStageByStage, TicksTakenInTwosGiveTheSameBitsAndStage)
{
    playScript ([this] (int count, int firstTick)
                {
                    // A run of 5 ticks makes pairs at 0 and 2 and a single tick at 4.
                    for (int i = 0; i + 1 < count && !HasFatalFailure(); i += 2)
                    {
                        const auto expectedFirst = reference.tick();
                        const auto expectedSecond = reference.tick();
                        const auto [first, second] = envelope.tickTwice();
                        ASSERT_EQ (bitsOf (first), bitsOf (expectedFirst)) << "tick " << firstTick + i;
                        ASSERT_EQ (bitsOf (second), bitsOf (expectedSecond)) << "tick " << firstTick + i + 1;
                        ASSERT_EQ (envelope.getStage(), reference.stage) << "tick " << firstTick + i + 1;
                    }
                    if (count % 2 != 0 && !HasFatalFailure())
                        expectOneTickAlike (firstTick + count - 1); });
}

// The slow case has 3 s stages of 144000 samples, each passed within one 150000-tick run; the
// sustain of 1000 makes the decay end on its first tick; a 0.5 s release from 1e-30 lasts 24000
// samples, all inside the 30000 ticks; "released before the note starts" releases an idle
// envelope.
INSTANTIATE_TEST_SUITE_P (
    Scripts, AdsrAgainstStageByStage,
    ::testing::Values (
        EnvelopeScript { "every stage in turn", { 0.01f, 0.05f, 0.5f, 0.02f }, { start, ticks (4000), release, ticks (1200), ticks (10) } },
        EnvelopeScript { "sustain moved while held", { 0.001f, 0.01f, 0.5f, 0.1f }, { start, ticks (1000), settingsTo ({ 0.001f, 0.01f, 0.7f, 0.1f }), ticks (10), settingsTo ({ 0.001f, 0.01f, 0.2f, 0.1f }), ticks (10), release, ticks (100) } },
        EnvelopeScript { "sustain stored without new rates", { 0.001f, 0.2f, 0.5f, 0.1f }, { start, ticks (12000), storing ({ 0.001f, 0.2f, 0.9f, 0.1f }), ticks (10), start, ticks (200), storing ({ 0.001f, 0.2f, 0.6f, 0.1f }), ticks (20000) } },
        EnvelopeScript { "sustain raised above the decaying level", { 0.001f, 1.0f, 0.2f, 0.1f }, { start, ticks (2000), settingsTo ({ 0.001f, 1.0f, 0.9f, 0.1f }), ticks (10) } },
        EnvelopeScript { "attack straight into the sustain", { 0.002f, 0.0f, 0.6f, 0.05f }, { start, ticks (200), release, ticks (3000) } },
        EnvelopeScript { "rates switched off mid stage", { 1.0f, 1.0f, 0.5f, 1.0f }, { start, ticks (100), settingsTo ({ 0.0f, 1.0f, 0.5f, 1.0f }), ticks (100), settingsTo ({ 0.0f, 0.0f, 0.5f, 1.0f }), ticks (10), release, ticks (100), settingsTo ({ 0.0f, 0.0f, 0.5f, 0.0f }), ticks (10) } },
        EnvelopeScript { "retriggered while releasing", { 0.01f, 0.02f, 0.6f, 0.5f }, { start, ticks (3000), release, ticks (500), start, ticks (3000) } },
        EnvelopeScript { "a sustain of -0", { 0.001f, 0.001f, -0.0f, 0.01f }, { start, ticks (200), release, ticks (10) } },
        EnvelopeScript { "a NaN sustain, then a number", { 0.001f, 0.01f, notANumber, 0.01f }, { start, ticks (1000), settingsTo ({ 0.001f, 0.01f, 0.5f, 0.01f }), ticks (1000), release, ticks (1000) } },
        EnvelopeScript { "a new sample rate mid decay", { 0.001f, 0.5f, 0.3f, 0.1f }, { start, ticks (1000), sampleRateTo (96000.0), ticks (2000) } },
        EnvelopeScript { "released before the note starts", { 0.01f, 0.05f, 0.5f, 0.02f }, { release, ticks (10), start, ticks (10) } },
        EnvelopeScript { "slow stages, whose sums round the same way tick after tick", { 3.0f, 3.0f, 0.3f, 3.0f }, { start, ticks (150000), ticks (150000), release, ticks (150000) } },
        EnvelopeScript { "a sustain far above full level", { 0.001f, 0.01f, 1000.0f, 0.02f }, { start, ticks (200), release, ticks (1200) } },
        EnvelopeScript { "a release from a tiny level", { 0.001f, 0.001f, 1.0e-30f, 0.5f }, { start, ticks (200), release, ticks (30000) } }));
