#pragma once

#include "DiodeCurve.h"
#include "DriveStage.h"
#include "LinkwitzRileySplit.h"

#include <array>
#include <cstdint>

#include <emmintrin.h>

namespace kestrix::dsp
{

// Three-band drive for one channel: two Linkwitz-Riley crossovers split the signal into
// low, mid and high, each band passes its own drive stage, and the driven sum is mixed with
// the dry signal. Disabled or at mix 0 it leaves the signal untouched and its crossovers stand
// still.
class MultibandDrive
{
public:
    enum Band : int
    {
        lowBand = 0,
        midBand,
        highBand
    };

    static constexpr int numBands = 3;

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
    static void splitSides (MultibandDrive& left, MultibandDrive& right, __m128 samples, __m128 (&lowSplits)[numSamples], __m128 (&highSplits)[numSamples]) noexcept;
    // Both sides' bands on the diode curve side by side, from their crossovers' outputs as
    // splitSides() gives them, mixed with the samples: lanes as splitSides() takes them.
    // With EveryBandDriven, no band of either side is at 0 dB: every lane takes its curve.
    template <size_t numSamples, bool EveryBandDriven>
    [[nodiscard]] static __m128 playDiodeLanes (MultibandDrive& left, MultibandDrive& right, __m128 samples, const __m128 (&lowSplits)[numSamples], const __m128 (&highSplits)[numSamples]) noexcept;
    // processSides() of two samples in turn. Kept out of processSidesTwice(), so that the diode
    // lanes' path there saves no registers for it.
    template <typename Math>
    [[gnu::noinline]] static void processSidesInTurn (MultibandDrive& left, MultibandDrive& right, std::array<float, 2>& leftSamples, std::array<float, 2>& rightSamples) noexcept;
    // splitSides() and playDiodeLanes() in one piece of code, so that what passes between them
    // stays in registers.
    template <size_t numSamples, bool EveryBandDriven>
    [[gnu::flatten]] static void splitAndPlayDiodeLanes (MultibandDrive& left, MultibandDrive& right, float* leftSamples, float* rightSamples) noexcept;
    // splitAndPlayDiodeLanes() for the bands both sides drive.
    template <size_t numSamples>
    static void splitAndPlayDiodeLanesOf (MultibandDrive& left, MultibandDrive& right, float* leftSamples, float* rightSamples) noexcept;
    // The diode lanes leave the bands' previous inputs behind; they are the crossovers' last outputs.
    void handBandsTheirLastInputs() noexcept;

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
    // Each band's half drive gain and diode output scale 2 / max (gain, 1) x curveOutputFactor,
    // as the diode curve's lanes take them, in the lanes mid, high, low, low (see sidesLanes()).
    alignas (16) std::array<float, 4> diodeTargetFactors { 0.5f, 0.5f, 0.5f, 0.5f };
    static constexpr float unityOutputScale = 2.0f * diodelanes::curveOutputFactor;
    alignas (16) std::array<float, 4> diodeOutputScales { unityOutputScale, unityOutputScale, unityOutputScale, unityOutputScale };
    // All bits set in the lanes of bands at 0 dB, lanes as above.
    alignas (16) std::array<std::int32_t, 4> undrivenLanes {};
    LinkwitzRileySplit lowSplit { 200.0f }, highSplit { 2200.0f };
    std::array<DriveStage, numBands> bands;
};

} // namespace kestrix::dsp
