#pragma once

#include "DiodeCurve.h"
#include "DriveStage.h"
#include "LinkwitzRileySplit.h"

#include <array>
#include <cstdint>

#include <emmintrin.h>

namespace kestrix::dsp
{

namespace detail
{
// MultibandDrive's settings and state, which a copy takes as they are.
struct MultibandDriveMembers
{
    static constexpr int numBands = 3;

    double sampleRate = 44100.0;
    bool enabled = false;
    // Whether this side's bands may run their diode curves side by side: derived
    // from the settings when one changes and when the last mode fade has run out, so that the
    // sample loop only reads it.
    bool playsDiodeLanes = false;
    // Whether every band plays its curve (none at 0 dB): then the lanes need not pick the bands'
    // inputs back for any.
    bool drivesEveryBand = false;
    int samplesUntilFadesEnd = 0;
    // The dry / driven mix in every lane, as the sides' lanes take it.
    alignas (16) std::array<float, 4> mixLanes { 1.0f, 1.0f, 1.0f, 1.0f };
    // Each band's diode target factor and output scale (diodeCurveTargetFactor() and
    // diodeCurveScale() of its gain), as the diode curve's lanes take them, in the lanes mid, high,
    // low, low (see MultibandDrive::SidesLanes).
    static constexpr float unityTargetFactor = diodecurve::inputScale;
    alignas (16) std::array<float, 4> diodeTargetFactors { unityTargetFactor, unityTargetFactor, unityTargetFactor, unityTargetFactor };
    static constexpr float unityOutputScale = diodecurve::unityOutputScale;
    alignas (16) std::array<float, 4> diodeOutputScales { unityOutputScale, unityOutputScale, unityOutputScale, unityOutputScale };
    // All bits set in the lanes of bands at 0 dB, lanes as above.
    alignas (16) std::array<std::int32_t, 4> undrivenLanes {};
    LinkwitzRileySplit lowSplit { 200.0f }, highSplit { 2200.0f };
    std::array<DriveStage, numBands> bands;
};
} // namespace detail

// Three-band drive for one channel: two Linkwitz-Riley crossovers split the signal into
// low, mid and high, each band passes its own drive stage, and the driven sum is mixed with
// the dry signal. Disabled or at mix 0 it leaves the signal untouched and its crossovers stand
// still.
class MultibandDrive : private detail::MultibandDriveMembers
{
public:
    enum Band : int
    {
        lowBand = 0,
        midBand,
        highBand
    };

    using MultibandDriveMembers::numBands;

    MultibandDrive() noexcept = default;
    MultibandDrive (const MultibandDrive& other) noexcept;
    MultibandDrive& operator= (const MultibandDrive& other) noexcept;
    ~MultibandDrive();

    // Equal to the choice index of a band's mode parameter: "follow" takes the main drive's mode.
    enum BandModeChoice : int
    {
        followMainDrive = 0,
        softBand,
        diodeBand,
        foldBand
    };

    // Rate in Hz (44100 when 0 or less).
    void prepare (double sampleRate) noexcept;

    // Clears the crossovers and each band's previous input and running crossfade.
    void reset() noexcept;

    void setEnabled (bool shouldBeEnabled) noexcept;
    // Dry / driven mix, held within 0..1.
    void setMix (float newMix) noexcept;
    // Crossovers in Hz, held within 60..600 Hz (low) and 800..8000 Hz (high).
    void setCrossovers (float lowHz, float highHz) noexcept;
    // A band's drive in dB, held within 0..24 dB; 0 dB passes the band unchanged.
    void setBandDrive (int band, float driveDecibels) noexcept;
    // A band's drive mode (a `DriveStage::Mode`); a change crossfades for 5 ms.
    void setBandMode (int band, int mode) noexcept;

    // The drive mode a band's mode choice stands for, given the main drive's current mode.
    [[nodiscard]] static constexpr int bandModeFor (int bandModeChoice, int mainDriveMode) noexcept
    {
        switch (bandModeChoice)
        {
            case softBand: return DriveStage::softMode;
            case diodeBand: return DriveStage::diodeMode;
            case foldBand: return DriveStage::foldMode;
            default: return mainDriveMode;
        }
    }

    template <typename Math = ExactMath>
    [[nodiscard]] float process (float x) noexcept;

    // process() of a left and a right channel at once; where every band of both is in diode mode
    // (and no mode fade runs), their curves run side by side.
    template <typename Math = ExactMath>
    static void processSides (MultibandDrive& left, MultibandDrive& right, float& leftSample, float& rightSample) noexcept;

    // processSides() of two samples in turn, for a caller whose settings hold for both. Where the
    // six bands play the diode curve side by side, the two samples' twelve curves run in one batch:
    // the curves of the second sample do not wait for those of the first, and their latencies
    // overlap. Each output is the same float as from two calls.
    template <typename Math = ExactMath>
    static void processSidesTwice (MultibandDrive& left, MultibandDrive& right, std::array<float, 2>& leftSamples, std::array<float, 2>& rightSamples) noexcept;

    [[nodiscard]] bool hasFiniteState() const noexcept;

private:
    // Both sides' per-band lanes (mid, high, low, low) laid out as the curves' registers take them:
    // the mid and high bands as a high crossover pair gives them, and the low bands left, right,
    // left, right.
    struct SidesLanes
    {
        __m128 midsAndHighs, lows;
    };

    // While two sides run together, the first holds both sides' crossovers and the diode lanes'
    // settings here, in the lanes they run in, and each side knows the other. Whatever else reads
    // or changes a side's state or settings first gives them back (giveSidesBack()); a copy takes
    // the state as held, so holding is never seen from outside.
    struct HeldSides
    {
        LinkwitzRileySplit::PairLanes lowSplits, highSplits;
        SidesLanes targetFactors, outputScales, undrivenMasks;
        __m128 mixes;
        // Both sides' playsDiodeLanes and drivesEveryBand, which only change as the sides are given back.
        bool diodeLanesPlay, everyBandDriven;
    };

    [[nodiscard]] bool isActive() const noexcept { return enabled && mix() > 0.0f; }
    [[nodiscard]] float mix() const noexcept { return mixLanes[0]; }
    void refreshDiodeLanes() noexcept;

    // The bands' drive stages on the crossovers' outputs, mixed with the dry input x.
    template <typename Math>
    [[nodiscard]] float driveBands (float x, float low, float mid, float high) noexcept;

    // driveBands() where every band is in diode mode: their curves side by side in one register.
    [[nodiscard]] float playDiodeLanes (float x, float low, float mid, float high) noexcept;
    // Both sides' crossovers for one or two samples, two sides to a register. samples holds each
    // sample's left and right side in turn; lowSplits holds, sample by sample, the left low band,
    // the left rest, the right low band and the right rest; highSplits the left mid and high band,
    // then the right ones.
    template <size_t numSamples>
    static void splitSides (HeldSides& sides, __m128 samples, __m128 (&lowSplits)[numSamples], __m128 (&highSplits)[numSamples]) noexcept;
    // Both sides' bands on the diode curve side by side, from their crossovers' outputs as
    // splitSides() gives them, mixed with the samples: lanes as splitSides() takes them.
    // With EveryBandDriven, no band of either side is at 0 dB: every lane takes its curve.
    template <size_t numSamples, bool EveryBandDriven>
    [[nodiscard]] static __m128 playDiodeLanes (const HeldSides& sides, __m128 samples, const __m128 (&lowSplits)[numSamples], const __m128 (&highSplits)[numSamples]) noexcept;
    // processSides() of two samples in turn. Kept out of processSidesTwice(), so that the diode
    // lanes' path there saves no registers for it.
    template <typename Math>
    [[gnu::noinline]] static void processSidesInTurn (MultibandDrive& left, MultibandDrive& right, std::array<float, 2>& leftSamples, std::array<float, 2>& rightSamples) noexcept;
    // splitSides() and playDiodeLanes() in one piece of code, so that what passes between them
    // stays in registers.
    template <size_t numSamples, bool EveryBandDriven>
    [[gnu::flatten]] static void splitAndPlayDiodeLanes (HeldSides& sides, float* leftSamples, float* rightSamples) noexcept;
    // splitAndPlayDiodeLanes() for the bands both sides drive.
    template <size_t numSamples>
    static void splitAndPlayDiodeLanesOf (HeldSides& sides, float* leftSamples, float* rightSamples) noexcept;
    // The diode lanes leave the bands' previous inputs behind; they are the crossovers' last outputs.
    void handBandsTheirLastInputs() noexcept;

    // Both sides' crossovers and settings held in the left's lanes, taken up if they are not yet.
    [[nodiscard]] static HeldSides& heldSides (MultibandDrive& left, MultibandDrive& right) noexcept;
    [[gnu::noinline]] static void holdSides (MultibandDrive& left, MultibandDrive& right) noexcept;
    [[nodiscard]] bool holdsSidesWith (const MultibandDrive& right) const noexcept { return holdsSides && partner == &right; }
    // Out of processSidesTwice(), so that its path with the sides held saves no registers for it.
    template <typename Math>
    [[gnu::noinline]] static void holdSidesThenProcessTwice (MultibandDrive& left, MultibandDrive& right, std::array<float, 2>& leftSamples, std::array<float, 2>& rightSamples) noexcept;
    void giveSidesBack() noexcept;
    // This side's crossovers' state, as held if it is, into low and high.
    void crossoverStatesInto (LinkwitzRileySplit& low, LinkwitzRileySplit& high) const noexcept;

    MultibandDrive* partner = nullptr;
    bool holdsSides = false;
    HeldSides held {};
};

} // namespace kestrix::dsp
