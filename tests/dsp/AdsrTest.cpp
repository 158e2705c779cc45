#include <dsp/Adsr.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

using kestrix::dsp::Adsr;
using kestrix::dsp::AdsrGroup;
using kestrix::dsp::AdsrSettings;
using Stage = Adsr::Stage;

namespace
{
constexpr int tickLimit = 10'000'000;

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
    return static_cast<int> (std::lround (seconds * sampleRate));
}

// A stage of n samples ends on tick n. The level is single precision, so each step rounds and
// the rounding adds up over long stages: allow one sample plus 1 %.
void expectStageLength (int ticks, int expectedSamples, const char* what)
{
    EXPECT_NEAR (ticks, expectedSamples, 1.0 + 0.01 * expectedSamples) << what;
}
} // namespace

struct StageTimingCase
{
    double sampleRate;
    AdsrSettings settings;
};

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
    EXPECT_FLOAT_EQ (envelope.getLevel(), 1.0f);

    expectStageLength (ticksInStage (envelope, Stage::decay), samplesOf (settings.decay, rate), "decay");
    EXPECT_EQ (envelope.getStage(), Stage::sustain);
    EXPECT_FLOAT_EQ (envelope.getLevel(), settings.sustain);

    tickTimes (envelope, 100);
    EXPECT_FLOAT_EQ (envelope.getLevel(), settings.sustain);

    // Released from sustain 0 there is nothing left to fall: idle after one tick.
    envelope.release();
    const auto releaseSamples = settings.sustain > 0.0f ? samplesOf (settings.release, rate) : 1;
    expectStageLength (ticksUntilIdle (envelope), releaseSamples, "release");
    EXPECT_EQ (envelope.getLevel(), 0.0f);
    EXPECT_EQ (envelope.tick(), 0.0f);
}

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
    constexpr double rate = 48000.0;
    const AdsrSettings settings{ 0.1f, 0.2f, 0.4f, 0.25f };
    auto envelope = makeEnvelope (rate, settings);

    envelope.start();
    tickTimes (envelope, GetParam());
    const auto startLevel = envelope.getLevel();
    ASSERT_GT (startLevel, 0.0f);

    envelope.release();
    const auto releaseSamples = samplesOf (settings.release, rate);
    tickTimes (envelope, releaseSamples / 2);
    EXPECT_NEAR (envelope.getLevel(), startLevel / 2.0f, 1.0e-3f);

    expectStageLength (releaseSamples / 2 + ticksUntilIdle (envelope), releaseSamples, "release");
}

// Ticks after note-on: early attack, late attack, top of the decay, mid decay, sustain.
INSTANTIATE_TEST_SUITE_P (ReleasePoints, AdsrReleaseFromAnyLevel, ::testing::Values (300, 4000, 4800, 9000, 40000));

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
    tickTimes (envelope, samplesOf (1.0, rate));
    ASSERT_EQ (envelope.getStage(), Stage::sustain);

    envelope.release();
    tickTimes (envelope, samplesOf (change.before.release, rate) / 3);
    const auto levelAtChange = envelope.getLevel();
    ASSERT_GT (levelAtChange, 0.0f);

    envelope.setSettings (change.after);
    envelope.updateRates();
    ASSERT_EQ (envelope.getStage(), Stage::release);

    envelope.tick();
    EXPECT_LT (envelope.getLevel(), levelAtChange) << "the release must keep falling";
    expectStageLength (1 + ticksUntilIdle (envelope), samplesOf (change.after.release, rate), change.name);
}

INSTANTIATE_TEST_SUITE_P (
    Changes, AdsrSettingsChangeDuringRelease,
    ::testing::Values (MidReleaseChange{ "sustain to 0", { 0.01f, 0.05f, 0.5f, 0.6f }, { 0.01f, 0.05f, 0.0f, 0.6f } },
                       MidReleaseChange{ "sustain up", { 0.01f, 0.05f, 0.3f, 0.6f }, { 0.01f, 0.05f, 1.0f, 0.6f } },
                       MidReleaseChange{ "shorter release", { 0.01f, 0.05f, 0.7f, 2.0f }, { 0.01f, 0.05f, 0.7f, 0.1f } },
                       MidReleaseChange{ "longer release, sustain 0", { 0.01f, 0.05f, 0.7f, 0.2f }, { 0.01f, 0.05f, 0.0f, 1.5f } },
                       MidReleaseChange{ "attack and decay only", { 0.01f, 0.05f, 0.7f, 0.4f }, { 2.0f, 3.0f, 0.7f, 0.4f } }));

TEST (Adsr, ReleaseSwitchedOffDuringReleaseSilencesAtOnce)
{
    auto envelope = makeEnvelope (44100.0, { 0.01f, 0.01f, 0.5f, 1.0f });
    envelope.start();
    tickTimes (envelope, 2000);
    envelope.release();
    tickTimes (envelope, 100);

    envelope.setSettings ({ 0.01f, 0.01f, 0.5f, 0.0f });
    envelope.updateRates();
    EXPECT_EQ (envelope.getStage(), Stage::idle);
    EXPECT_EQ (envelope.getLevel(), 0.0f);
}

TEST (Adsr, ZeroAttackAndDecayJumpToTheSustain)
{
    auto envelope = makeEnvelope (44100.0, { 0.0f, 0.0f, 0.35f, 0.1f });
    envelope.start();
    EXPECT_EQ (envelope.getStage(), Stage::sustain);
    EXPECT_FLOAT_EQ (envelope.tick(), 0.35f);
}

TEST (Adsr, ZeroAttackJumpsToFullLevelAndDecays)
{
    auto envelope = makeEnvelope (44100.0, { 0.0f, 0.1f, 0.5f, 0.1f });
    envelope.start();
    EXPECT_EQ (envelope.getStage(), Stage::decay);
    EXPECT_EQ (envelope.getLevel(), 1.0f);
    EXPECT_LT (envelope.tick(), 1.0f);
}

TEST (Adsr, ZeroReleaseSilencesAtOnce)
{
    auto envelope = makeEnvelope (44100.0, { 0.01f, 0.1f, 0.8f, 0.0f });
    envelope.start();
    tickTimes (envelope, 10000);
    envelope.release();
    EXPECT_EQ (envelope.getStage(), Stage::idle);
    EXPECT_EQ (envelope.getLevel(), 0.0f);
}

TEST (Adsr, RetriggerDuringReleaseClimbsFromTheCurrentLevel)
{
    const AdsrSettings settings{ 0.1f, 0.1f, 0.6f, 0.5f };
    auto envelope = makeEnvelope (44100.0, settings);
    envelope.start();
    tickTimes (envelope, 20000);
    envelope.release();
    tickTimes (envelope, 5000);
    const auto levelAtRetrigger = envelope.getLevel();

    envelope.start();
    EXPECT_EQ (envelope.getStage(), Stage::attack);
    EXPECT_NEAR (envelope.tick(), levelAtRetrigger + 1.0f / (0.1f * 44100.0f), 1.0e-6f);
}

TEST (Adsr, ReleasingAnIdleEnvelopeDoesNothing)
{
    auto envelope = makeEnvelope (44100.0, {});
    envelope.release();
    EXPECT_EQ (envelope.getStage(), Stage::idle);
    EXPECT_EQ (envelope.tick(), 0.0f);
}

TEST (Adsr, RatesSwitchedOffMidStageMoveTheStageOn)
{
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
    auto envelope = makeEnvelope (44100.0, { 0.01f, 0.1f, 0.5f, 0.1f });
    envelope.setSampleRate (96000.0);
    envelope.start();
    expectStageLength (ticksInStage (envelope, Stage::attack), 960, "attack at 96 kHz");
}

class AdsrGroupTest : public ::testing::Test
{
protected:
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
    EXPECT_EQ (second.getSettings().release, 0.1f);
}

// A NaN never equals the value last applied, so a refresh with it always rewrites the rates:
// seen here as the release restarting its time from the level reached.
TEST_F (AdsrGroupTest, ANanCountsAsAChange)
{
    const AdsrSettings settings{ std::numeric_limits<float>::quiet_NaN(), 0.01f, 0.5f, 0.4f };
    group.apply (settings);
    first.start();
    tickTimes (first, 5000);
    first.release();

    const auto releaseSamples = samplesOf (0.4, rate);
    tickTimes (first, releaseSamples / 2);
    group.refresh (settings);

    expectStageLength (ticksUntilIdle (first), releaseSamples, "release restarted by the refresh");
}
