/*
 * Checks the three-band drive and the crossover split it is built from, against measured gains,
 * against the input itself, and against references assembled from the same parts. makeDrive gives
 * every test a prepared, enabled, fully wet drive at one fixed rate. Sines are measured through
 * gainAt and decibels, while seeded noise drives the exact comparisons. The later tests run two
 * drives together through processSides or processSidesTwice. Settings, mode switches, copies and
 * resets land between calls, and each output must equal, bit for bit, the same drive processed
 * alone or rebuilt from two splits, three DriveStage objects and the dry blend.
 */
#include "dsp/MultibandDrive.h"

#include "SignalTestSupport.h"
#include "VoiceBlockMeasurements.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace kestrix::dsp
{
namespace
{
using namespace blocktest;
using namespace signaltest;

// Every prepare call uses this rate. The clamp check derives its ceiling from it: 0.45 × 88200 =
// 39690 Hz.
constexpr double sampleRate = 88200.0;

// A fixed seed keeps the noise, and so the sample index printed on a failure, the same from run to
// run.
constexpr unsigned noiseSeed = 777u;

// Band drives, modes and crossovers not passed here keep the drive's own defaults.
// UndrivenBandsSumBackToTheInput expects those defaults to pass the signal at 0 dB.
MultibandDrive makeDrive (float lowHz = 200.0f, float highHz = 2200.0f)
{
    MultibandDrive drive;
    drive.prepare (sampleRate);
    drive.setEnabled (true);
    drive.setMix (1.0f);
    drive.setCrossovers (lowHz, highHz);
    return drive;
}

// The case runs at both default crossovers. At the crossover each band must sit near 20·log10(0.5)
// = -6.02 dB. The sum must stay within 0.05 dB of flat from a decade below to a decade above. Two
// octaves away, each band must be more than 45 dB down.
TEST (LinkwitzRileySplit, BandsMeetAtMinusSixDecibelsAndSumFlat)
{
    for (const auto crossover : { 200.0f, 2200.0f })
    {
        auto measure = [crossover] (double frequency, int which)
        {
            // A fresh split for every measurement keeps filter state from one frequency out of the
            // next.
            LinkwitzRileySplit split { crossover };
            split.prepare (sampleRate);
            return decibels (gainAt ([&] (float x)
                                     {
                                             const auto bands = split.split (x);
                                             // which picks the output: 0 is the low band, 1 is the
                                             // high band, and any other value is their sum.
                                             return which == 0 ? bands.low : which == 1 ? bands.high : bands.low + bands.high; },
                                     frequency, sampleRate));
        };

        EXPECT_NEAR (measure (crossover, 0), -6.02, 0.1) << crossover;
        EXPECT_NEAR (measure (crossover, 1), -6.02, 0.1) << crossover;
        for (const auto ratio : { 0.1, 0.5, 1.0, 2.0, 10.0 })
            EXPECT_NEAR (measure (crossover * ratio, 2), 0.0, 0.05) << crossover << " x " << ratio;
        // At 24 dB per octave, two octaves give about 48 dB, so -45 dB leaves a few dB of margin.
        EXPECT_LT (measure (crossover * 4.0, 0), -45.0) << "fourth order: 24 dB per octave";
        EXPECT_LT (measure (crossover / 4.0, 1), -45.0);
    }
}

// Each render builds the split at one frequency, moves it to another before the first sample, and
// returns only the low band. Bit-equal outputs prove the two settings produced the same
// coefficients.
TEST (LinkwitzRileySplit, HoldsItsFrequencyAndIgnoresTinyChanges)
{
    const auto input = congruentialNoise (4000, noiseSeed);
    auto render = [&input] (float initial, float changedTo)
    {
        LinkwitzRileySplit split { initial };
        split.prepare (sampleRate);
        split.setFrequency (changedTo);
        std::vector<float> out;
        for (const auto x : input)
            out.push_back (split.split (x).low);
        return out;
    };

    // A 0.005 Hz move must leave the output bit-identical to no move. A 0.5 Hz move must not.
    EXPECT_EQ (render (500.0f, 500.005f), render (500.0f, 500.0f)) << "under 0.01 Hz keeps the coefficients";
    EXPECT_NE (render (500.0f, 500.5f), render (500.0f, 500.0f));
    // A 5 Hz request matches a split built at 20 Hz, so requests are held at a 20 Hz floor. The 1
    // MHz request likewise matches 0.45 × the rate.
    EXPECT_EQ (render (500.0f, 5.0f), render (20.0f, 20.0f)) << "held at 20 Hz";
    EXPECT_EQ (render (500.0f, 1.0e6f), render (39690.0f, 39690.0f)) << "held at 0.45 x the rate";
}

// splitPair runs two splits in one SSE vector. Lanes (x, x, y, y) go in, and (first low, first
// high, second low, second high) come out. Each lane must equal the same split run alone on one
// float.
TEST (LinkwitzRileySplit, APairRunTogetherGivesEachItsOwnBands)
{
    const auto input = stereoNoise (6000, noiseSeed, 2.0f);
    LinkwitzRileySplit first { 150.0f }, second { 3000.0f }, firstAlone { 150.0f }, secondAlone { 3000.0f };
    for (auto* split : { &first, &second, &firstAlone, &secondAlone })
        split->prepare (sampleRate);

    for (size_t i = 0; i < input.left.size(); ++i)
    {
        const auto x = input.left[i], y = input.right[i];
        // _mm_store_ps needs a 16-byte aligned destination.
        alignas (16) float bands[4];
        _mm_store_ps (bands, LinkwitzRileySplit::splitPair (first, second, _mm_setr_ps (x, x, y, y)));
        const auto firstBands = firstAlone.split (x);
        const auto secondBands = secondAlone.split (y);
        ASSERT_EQ (bands[0], firstBands.low) << "sample " << i;
        ASSERT_EQ (bands[1], firstBands.high) << "sample " << i;
        ASSERT_EQ (bands[2], secondBands.low) << "sample " << i;
        ASSERT_EQ (bands[3], secondBands.high) << "sample " << i;
    }
}

// The frequencies take in both crossovers and points well inside each band. All must come back
// within 0.2 dB.
TEST (MultibandDrive, UndrivenBandsSumBackToTheInput)
{
    for (const auto frequency : { 40.0, 200.0, 700.0, 2200.0, 6000.0, 15000.0 })
    {
        auto drive = makeDrive();
        EXPECT_NEAR (decibels (gainAt ([&] (float x)
                                       { return drive.process (x); },
                                       frequency, sampleRate)),
                     0.0, 0.2)
            << frequency << " Hz";
    }
}

// Two bypass routes are tried: disabled at full mix, and enabled at mix 0. Both must return the
// input exactly. After resuming, the drive must match one that never saw the first 3000 samples,
// so the bypassed samples leave no trace in its state.
TEST (MultibandDrive, DisabledOrDryLeavesTheSignalAndItsCrossoversAlone)
{
    const auto input = congruentialNoise (6000, noiseSeed);
    // Each pair is (enabled, mix).
    for (const auto& [enabled, mix] : { std::pair { false, 1.0f }, std::pair { true, 0.0f } })
    {
        // Both drives get the same +18 dB on every band, so only the bypassed stretch differs
        // between them.
        auto paused = makeDrive();
        auto fresh = makeDrive();
        for (auto* drive : { &paused, &fresh })
            for (int band = 0; band < MultibandDrive::numBands; ++band)
                drive->setBandDrive (band, 18.0f);

        paused.setEnabled (enabled);
        paused.setMix (mix);
        for (size_t i = 0; i < 3000; ++i)
            ASSERT_EQ (paused.process (input[i]), input[i]);

        // Back on, it resumes exactly as a drive that never ran.
        paused.setEnabled (true);
        paused.setMix (1.0f);
        for (size_t i = 3000; i < input.size(); ++i)
            ASSERT_EQ (paused.process (input[i]), fresh.process (input[i])) << "sample " << i;
    }
}

// With crossovers at 200 and 2200 Hz, each frequency sits well inside one band. A driven band must
// lose more than 6 dB at its own frequency and stay within 0.5 dB at a frequency in another band.
TEST (MultibandDrive, DrivesOnlyItsOwnBand)
{
    struct BandCase
    {
        int drivenBand;
        double frequency;
        bool changed;
    };
    const BandCase cases[] = {
        { MultibandDrive::lowBand, 80.0, true },
        { MultibandDrive::lowBand, 6000.0, false },
        { MultibandDrive::midBand, 800.0, true },
        { MultibandDrive::midBand, 25.0, false },
        { MultibandDrive::highBand, 9000.0, true },
        { MultibandDrive::highBand, 300.0, false },
    };

    for (const auto& c : cases)
    {
        auto drive = makeDrive();
        // Soft drive without make-up: a loud sine in the driven band comes out far quieter.
        drive.setBandDrive (c.drivenBand, 24.0f);
        const auto gain = decibels (gainAt ([&] (float x)
                                            { return drive.process (x); },
                                            c.frequency, sampleRate, 0.2f));
        if (c.changed)
            EXPECT_LT (gain, -6.0) << "band " << c.drivenBand << " at " << c.frequency << " Hz";
        else
            EXPECT_NEAR (gain, 0.0, 0.5) << "band " << c.drivenBand << " at " << c.frequency << " Hz";
    }
}

// half and wet share settings and input, but wet runs at full mix. The half-mix output must be the
// dry input plus half the distance to the wet output, within 1e-6.
TEST (MultibandDrive, MixBlendsTheDrivenSumWithTheDrySignal)
{
    const auto input = congruentialNoise (3000, noiseSeed);
    auto wet = makeDrive(), half = makeDrive();
    for (auto* drive : { &wet, &half })
        drive->setBandDrive (MultibandDrive::midBand, 20.0f);
    half.setMix (0.5f);
    for (const auto x : input)
        ASSERT_NEAR (half.process (x), x + 0.5f * (wet.process (x) - x), 1.0e-6f);
}

// followMainDrive hands back the main drive's mode. Each fixed band choice gives its own mode
// whatever the main mode is.
TEST (MultibandDrive, BandModesFollowTheMainDriveOrTakeTheirOwn)
{
    struct ModeCase
    {
        int choice, mainMode, expected;
    };
    const ModeCase cases[] = {
        { MultibandDrive::followMainDrive, DriveStage::foldMode, DriveStage::foldMode },
        { MultibandDrive::followMainDrive, DriveStage::diodeMode, DriveStage::diodeMode },
        { MultibandDrive::softBand, DriveStage::foldMode, DriveStage::softMode },
        { MultibandDrive::diodeBand, DriveStage::softMode, DriveStage::diodeMode },
        { MultibandDrive::foldBand, DriveStage::softMode, DriveStage::foldMode },
    };
    for (const auto& c : cases)
        EXPECT_EQ (MultibandDrive::bandModeFor (c.choice, c.mainMode), c.expected) << "choice " << c.choice;
}

TEST (MultibandDrive, EveryModeAtFullDriveStaysFiniteAndBounded)
{
    // A signal far louder than the voice makes, every band at +24 dB: each band's shaper
    // passes no more than about its input, so the sum stays in proportion.
    constexpr float amplitude = 300.0f;
    // Every band runs the same mode in each pass.
    for (const auto mode : { DriveStage::softMode, DriveStage::diodeMode, DriveStage::foldMode })
    {
        // Crossovers at 60 and 8000 Hz give each band a wide share of the noise.
        auto drive = makeDrive (60.0f, 8000.0f);
        for (int band = 0; band < MultibandDrive::numBands; ++band)
        {
            drive.setBandMode (band, mode);
            drive.setBandDrive (band, 24.0f);
        }

        auto peak = 0.0f;
        // One second of noise: the rate cast to a count gives 88200 samples.
        for (const auto x : congruentialNoise ((size_t) sampleRate, noiseSeed))
        {
            const auto y = drive.process (amplitude * x);
            ASSERT_TRUE (std::isfinite (y)) << "mode " << mode;
            peak = std::max (peak, std::abs (y));
        }
        // Three bands each passing about their input bound the sum near 3 × amplitude, so the peak
        // must stay below that.
        EXPECT_LT (peak, 3.0f * amplitude) << "mode " << mode;
        // Besides the output, the filter and stage state left after the run must hold no NaN or
        // infinity.
        EXPECT_TRUE (drive.hasFiniteState()) << "mode " << mode;
    }
}

// The drive is its two crossovers, one drive stage per band and the dry mix, in every mode and
// with a band at 0 dB (where the diode bands run side by side).
TEST (MultibandDrive, IsItsCrossoversBandStagesAndMix)
{
    // One case: a mode shared by all bands, and a drive in dB for each band.
    struct DriveCase
    {
        int mode;
        std::array<float, MultibandDrive::numBands> decibels;
    };
    // The third case puts the low band at exactly 0 dB and the high band a hair above it. The
    // fourth puts the fold mid band at 0 dB.
    const DriveCase cases[] = {
        { DriveStage::softMode, { 6.0f, 4.0f, 9.0f } },
        { DriveStage::diodeMode, { 6.0f, 4.0f, 9.0f } },
        { DriveStage::diodeMode, { 0.0f, 24.0f, 1.0e-6f } },
        { DriveStage::foldMode, { 6.0f, 0.0f, 9.0f } },
    };
    constexpr float mix = 0.7f;
    const auto input = congruentialNoise (4000, noiseSeed);
    for (const auto& c : cases)
    {
        auto drive = makeDrive();
        drive.setMix (mix);
        // The reference uses the same 200 and 2200 Hz split frequencies makeDrive gives the drive.
        // The low split yields the low band, and the high split divides the remainder into mid and
        // high.
        LinkwitzRileySplit lowSplit { 200.0f }, highSplit { 2200.0f };
        std::array<DriveStage, MultibandDrive::numBands> stages;
        lowSplit.prepare (sampleRate);
        highSplit.prepare (sampleRate);
        for (int band = 0; band < MultibandDrive::numBands; ++band)
        {
            const auto index = (size_t) band;
            drive.setBandMode (band, c.mode);
            drive.setBandDrive (band, c.decibels[index]);
            stages[index].prepare (sampleRate);
            stages[index].setMode (c.mode);
            // Each reference stage gets its gain from the same dB-to-gain conversion the drive is
            // handed through setBandDrive.
            stages[index].setGain (DriveStage::gainForDrive (c.decibels[index]));
        }

        for (size_t i = 0; i < input.size(); ++i)
        {
            const auto x = 2.0f * input[i];
            const auto [low, rest] = lowSplit.split (x);
            const auto [mid, high] = highSplit.split (rest);
            // The bands are summed low, then mid, then high. Float addition is not associative, so
            // exact equality depends on the drive summing the same way.
            const auto driven = stages[0].process<FastMath> (low) + stages[1].process<FastMath> (mid) + stages[2].process<FastMath> (high);
            // The blend x + mix · (driven − x) is written in the same form the drive must compute,
            // because ASSERT_EQ allows no rounding difference.
            ASSERT_EQ (drive.process<FastMath> (x), x + mix * (driven - x)) << "mode " << c.mode << ", sample " << i;
        }
    }
}

// A pair of drives run together (where the six bands play the diode curve side by side), one
// sample or two at a time, gives, sample for sample, what each drive gives alone, through mode
// fades, bands at 0 dB or a hair above, a side switched off or dry, moved crossovers and a reset.
// Settings change only between the samples taken at once, as they do for their caller.
struct PairChange
{
    // The input index before which apply runs, on both the pair and the lone drives. Entries must
    // be in ascending order, because the loop only moves forward through them.
    size_t at;
    // apply receives the left and right drive of one array, so a change can touch one side or
    // both.
    std::function<void (MultibandDrive& left, MultibandDrive& right)> apply;
};

template <typename Math>
void processTogether (std::array<MultibandDrive, 2>& pair, std::array<float, 2>& left, std::array<float, 2>& right, size_t samplesAtOnce)
{
    // Two samples per side go through processSidesTwice in place. Otherwise only element 0 of each
    // array is processed, through processSides.
    if (samplesAtOnce == 2)
        MultibandDrive::processSidesTwice<Math> (pair[0], pair[1], left, right);
    else
        MultibandDrive::processSides<Math> (pair[0], pair[1], left[0], right[0]);
}

template <typename Math>
void expectPairMatchesEachSideAlone (const std::vector<PairChange>& changes, size_t samplesAtOnce)
{
    const auto input = stereoNoise (9000, noiseSeed, 3.0f);
    std::array<MultibandDrive, 2> pair { makeDrive(), makeDrive() }, alone { makeDrive(), makeDrive() };
    for (auto* drives : { &pair, &alone })
        for (auto& drive : *drives)
            for (int band = 0; band < MultibandDrive::numBands; ++band)
            {
                drive.setBandMode (band, DriveStage::diodeMode);
                // Every band starts on the diode curve at 6, 9 and 12 dB. That is the arrangement
                // in which the bands run side by side.
                drive.setBandDrive (band, 6.0f + 3.0f * (float) band);
            }

    auto next = changes.begin();
    for (size_t i = 0; i < input.left.size(); i += samplesAtOnce)
    {
        // Each change is applied to both arrays, so the pair and the lone drives always hold the
        // same settings.
        for (; next != changes.end() && next->at == i; ++next)
            for (auto* drives : { &pair, &alone })
                next->apply ((*drives)[0], (*drives)[1]);

        const auto last = i + samplesAtOnce - 1; // taken only when two go at once
        // With one sample at a time, last equals i and both elements hold the same sample. Only
        // element 0 is then checked. The 9000-sample input is even, so i + 1 stays in range when
        // stepping by two.
        std::array<float, 2> left { input.left[i], input.left[last] }, right { input.right[i], input.right[last] };
        processTogether<Math> (pair, left, right, samplesAtOnce);
        for (size_t k = 0; k < samplesAtOnce; ++k)
        {
            // The lone drives take one sample per call. Every output of the joint call must equal
            // them exactly.
            ASSERT_EQ (left[k], alone[0].process<Math> (input.left[i + k])) << "left, sample " << i + k << ", " << samplesAtOnce << " at once";
            ASSERT_EQ (right[k], alone[1].process<Math> (input.right[i + k])) << "right, sample " << i + k << ", " << samplesAtOnce << " at once";
        }
    }
}

TEST (MultibandDrive, BothSidesAtOnceMatchEachSideAlone)
{
    // Every index is even, so stepping two at a time still lands on each change. Changes made to
    // one side only leave the two sides with different settings for the rest of the run.
    const std::vector<PairChange> changes {
        { 600, [] (auto& l, auto& r)
          { l.setBandMode (MultibandDrive::midBand, DriveStage::softMode); r.setBandMode (MultibandDrive::midBand, DriveStage::softMode); } },
        { 1400, [] (auto& l, auto& r)
          { l.setBandMode (MultibandDrive::midBand, DriveStage::diodeMode); r.setBandMode (MultibandDrive::midBand, DriveStage::diodeMode); } },
        { 1600, [] (auto& l, auto&)
          { l.setBandMode (MultibandDrive::highBand, DriveStage::foldMode); } },
        { 1700, [] (auto& l, auto&)
          { l.setBandMode (MultibandDrive::highBand, DriveStage::diodeMode); } },
        { 1900, [] (auto& l, auto&)
          { l.setBandDrive (MultibandDrive::lowBand, 0.0f); } },
        { 2000, [] (auto& l, auto&)
          { l.setBandMode (MultibandDrive::lowBand, DriveStage::softMode); } },
        { 2100, [] (auto& l, auto&)
          { l.setBandMode (MultibandDrive::lowBand, DriveStage::diodeMode); } },
        { 2600, [] (auto& l, auto& r)
          { l.setBandDrive (MultibandDrive::lowBand, 1.0e-6f); r.setBandDrive (MultibandDrive::lowBand, 0.0f); } },
        { 2800, [] (auto& l, auto&)
          { l.setBandDrive (MultibandDrive::lowBand, 6.0f); l.setBandDrive (MultibandDrive::midBand, 0.0f); l.setBandDrive (MultibandDrive::highBand, 0.0f); } },
        { 2900, [] (auto& l, auto&)
          { l.setBandDrive (MultibandDrive::lowBand, 0.0f); } },
        { 2950, [] (auto& l, auto&)
          { l.setBandDrive (MultibandDrive::midBand, 4.0f); l.setBandDrive (MultibandDrive::highBand, 9.0f); } },
        { 3000, [] (auto&, auto& r)
          { r.setBandDrive (MultibandDrive::lowBand, 12.0f); } },
        { 3400, [] (auto& l, auto&)
          { l.setEnabled (false); } },
        { 3800, [] (auto& l, auto& r)
          { l.setEnabled (true); r.setMix (0.5f); } },
        { 4200, [] (auto& l, auto& r)
          { l.setCrossovers (90.0f, 5000.0f); r.setCrossovers (400.0f, 1200.0f); } },
        { 4600, [] (auto& l, auto&)
          { l.setMix (0.0f); } },
        { 5000, [] (auto& l, auto&)
          { l.setMix (1.0f); } },
        { 5200, [] (auto& l, auto& r)
          { l.setBandMode (MultibandDrive::lowBand, DriveStage::softMode); r.setBandDrive (MultibandDrive::highBand, 24.0f); } },
        { 5300, [] (auto& l, auto& r)
          { l.reset(); r.reset(); } },
        { 5400, [] (auto& l, auto&)
          { l.setBandMode (MultibandDrive::lowBand, DriveStage::diodeMode); } },
        { 5500, [] (auto& l, auto& r)
          { l.setEnabled (false); r.setEnabled (false); } },
        { 6500, [] (auto& l, auto& r)
          { l.setBandMode (MultibandDrive::lowBand, DriveStage::foldMode); l.setEnabled (true); r.setEnabled (true); } },
        { 6550, [] (auto& l, auto&)
          { l.setBandMode (MultibandDrive::lowBand, DriveStage::diodeMode); } },
        { 7200, [] (auto& l, auto&)
          { l.setEnabled (false); l.setBandMode (MultibandDrive::midBand, DriveStage::softMode); } },
        { 7600, [] (auto& l, auto&)
          { l.setEnabled (true); } },
        { 8100, [] (auto& l, auto&)
          { l.setBandMode (MultibandDrive::midBand, DriveStage::diodeMode); } },
    };
    // Both step sizes run with both math types, each against its own lone drives.
    for (const size_t samplesAtOnce : { 1, 2 })
    {
        expectPairMatchesEachSideAlone<FastMath> (changes, samplesAtOnce);
        expectPairMatchesEachSideAlone<ExactMath> (changes, samplesAtOnce);
    }
}

// One side built from its parts: two crossovers, a drive stage handed every band input, and the mix.
struct DriveFromParts
{
    // The same split frequencies as makeDrive's defaults, so the parts line up with the drive they
    // are compared against.
    LinkwitzRileySplit lowSplit { 200.0f }, highSplit { 2200.0f };
    std::array<DriveStage, MultibandDrive::numBands> stages;

    // Every stage starts in diode mode. Tests later switch a band by calling setMode on its stage
    // directly.
    explicit DriveFromParts (const std::array<float, MultibandDrive::numBands>& decibels)
    {
        lowSplit.prepare (sampleRate);
        highSplit.prepare (sampleRate);
        for (size_t band = 0; band < stages.size(); ++band)
        {
            stages[band].prepare (sampleRate);
            stages[band].setMode (DriveStage::diodeMode);
            stages[band].setGain (DriveStage::gainForDrive (decibels[band]));
        }
    }

    // The same split order, band sum and blend as the drive, written out so a side can be checked
    // bit for bit.
    float process (float x, float mix)
    {
        const auto [low, rest] = lowSplit.split (x);
        const auto [mid, high] = highSplit.split (rest);
        const auto driven = stages[0].process<FastMath> (low) + stages[1].process<FastMath> (mid) + stages[2].process<FastMath> (high);
        return x + mix * (driven - x);
    }
};

// While every band plays the diode curve the bands run side by side, without their stages. A band
// that leaves for a mode whose curve steps from the previous input (soft, fold), comes back and
// leaves again gives what its parts give, sample for sample: each side alone or both at once, one
// sample or two at a time.
TEST (MultibandDrive, ABandLeavingAndRejoiningTheDiodeCurveMatchesItsParts)
{
    struct LeaveCase
    {
        int band, mode;
        size_t samplesAtOnce;
        bool together;
    };
    const LeaveCase cases[] = {
        { MultibandDrive::lowBand, DriveStage::softMode, 1, false },
        { MultibandDrive::midBand, DriveStage::foldMode, 1, true },
        { MultibandDrive::highBand, DriveStage::softMode, 2, true },
        { MultibandDrive::lowBand, DriveStage::foldMode, 2, true },
    };
    // Distinct gains per band make a band that ran through the wrong stage show up in the output.
    constexpr std::array<float, MultibandDrive::numBands> decibels { 9.0f, 5.0f, 14.0f };
    constexpr float mix = 0.8f;
    // All three indices are even, so the step of two still reaches them.
    constexpr size_t leaveAt = 1000, returnAt = 2000, leaveAgainAt = 3000;
    const auto input = stereoNoise (4000, noiseSeed, 2.0f);
    for (const auto& c : cases)
    {
        std::array<MultibandDrive, 2> drives { makeDrive(), makeDrive() };
        std::array<DriveFromParts, 2> parts { DriveFromParts { decibels }, DriveFromParts { decibels } };
        for (auto& drive : drives)
        {
            drive.setMix (mix);
            for (int band = 0; band < MultibandDrive::numBands; ++band)
            {
                drive.setBandMode (band, DriveStage::diodeMode);
                drive.setBandDrive (band, decibels[(size_t) band]);
            }
        }

        for (size_t i = 0; i < input.left.size(); i += c.samplesAtOnce)
        {
            if (i == leaveAt || i == returnAt || i == leaveAgainAt)
            {
                // The band leaves for the case's mode at leaveAt and leaveAgainAt, and returns to
                // diode at returnAt. Drives and parts switch together.
                const auto mode = i == returnAt ? DriveStage::diodeMode : c.mode;
                for (auto& drive : drives)
                    drive.setBandMode (c.band, mode);
                for (auto& side : parts)
                    side.stages[(size_t) c.band].setMode (mode);
            }

            // With one sample at a time, both elements hold the same sample and only element 0 is
            // read.
            std::array<float, 2> left { input.left[i], input.left[i + c.samplesAtOnce - 1] };
            std::array<float, 2> right { input.right[i], input.right[i + c.samplesAtOnce - 1] };
            // The case with together false runs the left side alone and never checks the right
            // side.
            if (!c.together)
                left[0] = drives[0].process<FastMath> (left[0]);
            else if (c.samplesAtOnce == 2)
                MultibandDrive::processSidesTwice<FastMath> (drives[0], drives[1], left, right);
            else
                MultibandDrive::processSides<FastMath> (drives[0], drives[1], left[0], right[0]);

            for (size_t k = 0; k < c.samplesAtOnce; ++k)
            {
                ASSERT_EQ (left[k], parts[0].process (input.left[i + k], mix)) << "band " << c.band << ", left, sample " << i + k;
                if (c.together)
                    ASSERT_EQ (right[k], parts[1].process (input.right[i + k], mix)) << "band " << c.band << ", right, sample " << i + k;
            }
        }
    }
}

// While both sides run together their crossovers wait in the left side's lanes. Whatever reaches
// a side between two such runs (playing it alone, a setting, a copy, a reset, a check of its
// state) sees the crossovers as they are: each side stays the same float as a side run alone.
TEST (MultibandDrive, ASideReachedBetweenRunsTogetherMatchesItsOwnDrive)
{
    using Sides = std::array<MultibandDrive, 2>;
    struct Interruption
    {
        const char* name;
        std::function<void (Sides&, float, float)> apply;
    };
    // Each interruption runs on both arrays, between the processSidesTwice call ending at sample
    // 499 and the one starting at 500. The lambdas take the left and right input at that index.
    const Interruption interruptions[] = {
        { "right played alone", [] (Sides& d, float, float r) { (void) d[1].process<FastMath> (r); } },
        { "left played alone", [] (Sides& d, float l, float) { (void) d[0].process<FastMath> (l); } },
        { "crossovers moved", [] (Sides& d, float, float) { d[1].setCrossovers (300.0f, 3000.0f); } },
        { "band drive moved", [] (Sides& d, float, float) { d[0].setBandDrive (MultibandDrive::midBand, 3.0f); } },
        { "left copied to right", [] (Sides& d, float, float) { d[1] = d[0]; } },
        { "right copied to left", [] (Sides& d, float, float) { d[0] = d[1]; } },
        { "copy played alone", [] (Sides& d, float l, float) { auto copy = d[0]; (void) copy.process<FastMath> (l); d[0] = copy; } },
        { "right reset", [] (Sides& d, float, float) { d[1].reset(); } },
        { "state checked", [] (Sides& d, float, float) { EXPECT_TRUE (d[0].hasFiniteState() && d[1].hasFiniteState()); } },
    };
    // Even, so the loop's step of two lands on it.
    constexpr size_t interruptAt = 500;
    const auto input = stereoNoise (1000, noiseSeed, 2.0f);
    for (const auto& interruption : interruptions)
    {
        // The right side gets different crossovers so the two sides' filters differ. alone is
        // copied before any processing, so both arrays start identical.
        Sides together { makeDrive(), makeDrive (150.0f, 4000.0f) }, alone = together;
        for (auto* drives : { &together, &alone })
            for (auto& drive : *drives)
                for (int band = 0; band < MultibandDrive::numBands; ++band)
                {
                    drive.setBandMode (band, DriveStage::diodeMode);
                    drive.setBandDrive (band, 6.0f + 4.0f * (float) band);
                }

        // The 1000-sample input is even, so i + 1 never runs past the end.
        for (size_t i = 0; i < input.left.size(); i += 2)
        {
            if (i == interruptAt)
                for (auto* drives : { &together, &alone })
                    interruption.apply (*drives, input.left[i], input.right[i]);

            std::array<float, 2> left { input.left[i], input.left[i + 1] }, right { input.right[i], input.right[i + 1] };
            MultibandDrive::processSidesTwice<FastMath> (together[0], together[1], left, right);
            for (size_t k = 0; k < 2; ++k)
            {
                // After the interruption, the together drives must still match the lone drives
                // processed one sample at a time.
                ASSERT_EQ (left[k], alone[0].process<FastMath> (input.left[i + k])) << interruption.name << ", left, sample " << i + k;
                ASSERT_EQ (right[k], alone[1].process<FastMath> (input.right[i + k])) << interruption.name << ", right, sample " << i + k;
            }
        }
    }
}

// A NaN input must leave the state non-finite. reset must restore finite state, after which
// silence must come out as exact zeros for 100 samples.
TEST (MultibandDrive, ResetRecoversFromANonFiniteInput)
{
    auto drive = makeDrive();
    (void) drive.process (std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE (drive.hasFiniteState());
    drive.reset();
    EXPECT_TRUE (drive.hasFiniteState());
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (drive.process (0.0f), 0.0f);
}
} // namespace
} // namespace kestrix::dsp
