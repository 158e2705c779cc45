#pragma once

#include "DiodeCurve.h"
#include "DriveStage.h"
#include "VoiceFilter.h"

#include <array>
#include <cstddef>

#include <emmintrin.h>

namespace kestrix::dsp
{

struct StereoSample
{
    float left = 0.0f;
    float right = 0.0f;
};

// The voice's drive and filter, both sides, in either order, at the oversampled rate. The
// active slot runs the current order. When the order changes, the other slot runs the new
// order beside it for a 5 ms equal-power crossfade; then the slots change places and the one
// left behind is cleared, so that the next change starts it from rest.
class DriveFilterBlock
{
public:
    // Equal to the choice index of the drive position parameter.
    enum Position : int
    {
        driveBeforeFilter = 0,
        driveAfterFilter
    };

    struct FilterSettings
    {
        float cutoffHz = 20000.0f;
        float resonance = 0.0f;   // 0..1
        float phaseMix = 0.0f;    // 0..1
        float phaseNotch = 0.0f;  // 0..1
        float phaseSpread = 0.0f; // 0..1 octaves: left -spread, right +spread

        [[nodiscard]] bool operator== (const FilterSettings& other) const noexcept
        {
            return cutoffHz == other.cutoffHz && resonance == other.resonance && phaseMix == other.phaseMix && phaseNotch == other.phaseNotch && phaseSpread == other.phaseSpread;
        }
    };

    void prepare (double oversampledRate) noexcept;

    // Clears every drive and filter state and finishes a running order change (used when a
    // value stops being finite).
    void reset() noexcept;

    // A new order fades in over 5 ms. A change asked for while one runs waits: the caller asks
    // again once isChangingOrder() is false.
    void changePosition (int newPosition) noexcept;
    // A new order at once (a note-on); a running order change is finished first.
    void setPosition (int newPosition) noexcept;
    [[nodiscard]] int getPosition() const noexcept { return position; }
    [[nodiscard]] bool isChangingOrder() const noexcept { return fadeRemaining > 0; }

    // Applied to all four stages of both slots; with crossfade a changed mode fades in over 5 ms.
    void setDriveMode (int mode, bool crossfade) noexcept;
    void setFilterModel (int model, bool crossfade) noexcept;
    // The active slot's left drive mode, which the make-up gain and the multiband's "follow" use.
    [[nodiscard]] int getDriveMode() const noexcept { return activeSlot().drives[0].getMode(); }

    // Shaper gain a (linear), output gain G (linear) and mix w (0..1): y = x + w (drive(x) G - x).
    void setDrive (float shaperGain, float outputGain, float mix) noexcept;
    // Once per host sample. The slot that waits for the next order change takes the settings only
    // when that change starts and while it runs, which keeps the cost of its coefficients off the
    // common path.
    void setFilter (const FilterSettings& settings) noexcept;

    // filterMix e (0..1): how much of the filtered signal is heard, x + e (filter(x) - x); the
    // filter runs either way.
    template <typename Math = ExactMath>
    [[nodiscard]] StereoSample process (StereoSample input, float filterMix) noexcept;

    // The left side alone, for while both sides receive the same input and settings; the right
    // side then stands still until copyLeftSideToRight().
    template <typename Math = ExactMath>
    [[nodiscard]] float processLeftSide (float input, float filterMix) noexcept;

    // Gives the right side the left side's drive and filter states; each filter keeps its own
    // phase spread.
    void copyLeftSideToRight() noexcept;

    [[nodiscard]] bool hasFiniteState() const noexcept;

private:
    struct Slot
    {
        std::array<DriveStage, 2> drives;   // left, right
        std::array<VoiceFilter, 2> filters; // left, right
        // The settings the filters hold. Recomputing the coefficients costs a dozen tangents and
        // the cutoff stands still for seconds, so unchanged settings are not passed on again.
        FilterSettings applied;
        bool settingsKnown = false;
    };

    [[nodiscard]] Slot& activeSlot() noexcept { return slots[static_cast<std::size_t> (active)]; }
    [[nodiscard]] const Slot& activeSlot() const noexcept { return slots[static_cast<std::size_t> (active)]; }
    [[nodiscard]] Slot& waitingSlot() noexcept { return slots[static_cast<std::size_t> (1 - active)]; }

    [[nodiscard]] bool playsDiodeIntoPhaseModels() const noexcept;
    void takeUpDiodeIntoPhaseModels() noexcept;
    void leaveDiodeIntoPhaseModels() noexcept;
    [[nodiscard]] StereoSample diodeIntoPhaseModels (StereoSample input, float filterMix) noexcept;
    template <typename Math>
    [[nodiscard]] StereoSample processInAnyCase (StereoSample input, float filterMix) noexcept;
    template <typename Math>
    [[nodiscard]] static float runFilter (Slot& slot, std::size_t side, float x, float filterMix) noexcept;
    template <typename Math>
    [[nodiscard]] float runDrive (DriveStage& drive, float x) const noexcept;
    template <typename Math>
    [[nodiscard]] float runOrder (Slot& slot, std::size_t side, int order, float x, float filterMix) noexcept;
    template <typename Math>
    [[nodiscard]] StereoSample processWhileChangingOrder (StereoSample input, float filterMix) noexcept;
    template <typename Math>
    [[nodiscard]] float processLeftSideInAnyCase (float input, float filterMix) noexcept;
    template <typename Math>
    [[nodiscard]] float processLeftSideWhileChangingOrder (float input, float filterMix) noexcept;
    template <typename Math>
    [[nodiscard]] static StereoSample runFilters (Slot& slot, StereoSample x, float filterMix) noexcept;
    template <typename Math>
    [[nodiscard]] StereoSample runDrives (Slot& slot, StereoSample x) noexcept;
    [[nodiscard]] std::array<float, 2> diodeCurvesAtDriveGain (StereoSample x) const noexcept;
    template <typename Math>
    [[nodiscard]] StereoSample runOrderBothSides (Slot& slot, StereoSample x, float filterMix) noexcept;
    [[nodiscard]] static bool passOn (Slot& slot, const FilterSettings& settings) noexcept;
    [[nodiscard]] static bool holdsAllButTheCutoff (const Slot& slot, const FilterSettings& settings) noexcept;
    static void applyFilter (Slot& slot, const FilterSettings& settings) noexcept;
    static void clear (Slot& slot) noexcept;
    void finishOrderChange() noexcept;

    std::array<Slot, 2> slots;
    int active = 0;
    int position = driveBeforeFilter, previousPosition = driveBeforeFilter;
    int fadeLength = 1, fadeRemaining = 0;
    float driveOutputGain = 1.0f, driveMix = 1.0f;
    // The diode curve's target factor and output scale for the drive gain (see
    // diodeCurveTargetFactors() and diodeCurveScales()), in four lanes each: taken once per
    // setDrive() instead of at every sample; the output gain and the mix spread across the lanes
    // there too.
    __m128 diodeTargetFactors = _mm_set1_ps (diodecurve::inputScale), diodeCurveScales = _mm_set1_ps (diodecurve::unityOutputScale);
    __m128 driveOutputGains = _mm_set1_ps (1.0f), driveMixes = _mm_set1_ps (1.0f);
    // playsDiodeIntoPhaseModels() held when last asked, and nothing that could change it ran since:
    // modes, gains, order and slots change only through the calls that leave it, and nothing fades
    // while it holds. It spares the fast path its checks, twice per host sample.
    bool diodeIntoPhaseModelsHolds = false;
    // While it holds, the active slot's phase models keep their states here, in the lanes the pair
    // runs in; leaveDiodeIntoPhaseModels() gives them back before anything else may run them.
    PhaseModel::PairLanes heldPhaseModels {};
};

} // namespace kestrix::dsp
