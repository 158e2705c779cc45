#include "DriveFilterBlock.h"

#include "Crossfade.h"
#include "DiodeCurve.h"

#include <cstring>
#include <type_traits>

namespace kestrix::dsp
{

void DriveFilterBlock::prepare (double oversampledRate) noexcept
{
    leaveDiodeIntoPhaseModels();
    for (auto& slot : slots)
    {
        for (auto& drive : slot.drives)
            drive.prepare (oversampledRate);
        for (auto& filter : slot.filters)
            filter.prepare (oversampledRate);
        slot.settingsKnown = false;
    }

    fadeLength = fadeLengthInSamples (oversampledRate);
    fadeRemaining = 0;
    previousPosition = position;
}

void DriveFilterBlock::reset() noexcept
{
    leaveDiodeIntoPhaseModels();
    if (isChangingOrder())
        finishOrderChange();

    for (auto& slot : slots)
        clear (slot);
}

void DriveFilterBlock::clear (Slot& slot) noexcept
{
    for (auto& drive : slot.drives)
        drive.reset();
    for (auto& filter : slot.filters)
        filter.reset();
}

void DriveFilterBlock::changePosition (int newPosition) noexcept
{
    if (isChangingOrder() || newPosition == position)
        return;

    leaveDiodeIntoPhaseModels();
    previousPosition = position;
    position = newPosition;
    fadeRemaining = fadeLength;

    // The waiting slot's filters catch up with the settings in use.
    if (activeSlot().settingsKnown)
        applyFilter (waitingSlot(), activeSlot().applied);
}

void DriveFilterBlock::setPosition (int newPosition) noexcept
{
    leaveDiodeIntoPhaseModels();
    if (isChangingOrder())
        finishOrderChange();

    position = newPosition;
    previousPosition = newPosition;
}

// Only while the order changes, when the diode into the phase models never holds.
void DriveFilterBlock::finishOrderChange() noexcept
{
    active = 1 - active;
    clear (waitingSlot());
    fadeRemaining = 0;
    previousPosition = position;
}

void DriveFilterBlock::setDriveMode (int mode, bool crossfade) noexcept
{
    leaveDiodeIntoPhaseModels();
    for (auto& slot : slots)
        for (auto& drive : slot.drives)
            crossfade ? drive.setMode (mode) : drive.setModeWithoutCrossfade (mode);
}

void DriveFilterBlock::setFilterModel (int model, bool crossfade) noexcept
{
    leaveDiodeIntoPhaseModels();
    for (auto& slot : slots)
        for (auto& filter : slot.filters)
            crossfade ? filter.setModel (model) : filter.setModelWithoutCrossfade (model);
}

void DriveFilterBlock::setDrive (float shaperGain, float outputGain, float mix) noexcept
{
    for (auto& slot : slots)
        for (auto& drive : slot.drives)
            drive.setGain (shaperGain);

    driveOutputGain = outputGain;
    driveMix = mix;
    const auto gains = _mm_set1_ps (shaperGain);
    diodeTargetFactors = diodeCurveTargetFactors (gains);
    diodeCurveScales = kestrix::dsp::diodeCurveScales (gains);
    driveOutputGains = _mm_set1_ps (outputGain);
    driveMixes = _mm_set1_ps (mix);
    // Only the gain, the same on every stage, moves here; the diode plays alone only above unity.
    if (!activeSlot().drives[0].playsDiodeCurveAlone())
        leaveDiodeIntoPhaseModels();
}

// The four settings after the cutoff, compared in one register.
bool DriveFilterBlock::holdsAllButTheCutoff (const Slot& slot, const FilterSettings& settings) noexcept
{
    static_assert (offsetof (FilterSettings, phaseSpread) == offsetof (FilterSettings, resonance) + 3 * sizeof (float));
    const auto others = _mm_loadu_ps (&settings.resonance);
    const auto held = _mm_loadu_ps (&slot.applied.resonance);
    return slot.settingsKnown && _mm_movemask_ps (_mm_cmpeq_ps (others, held)) == 0xf;
}

// Settings equal to those held (a cutoff at rest) cost a few comparisons and no call; a cutoff
// that moves alone, as while an envelope sweeps it, is passed on here without applyFilter's
// comparisons. == is false for a NaN, so a NaN anywhere takes applyFilter, which passes it on.
// True when applyFilter ran.
[[gnu::always_inline]] inline bool DriveFilterBlock::passOn (Slot& slot, const FilterSettings& settings) noexcept
{
    if (!holdsAllButTheCutoff (slot, settings))
    {
        applyFilter (slot, settings);
        return true;
    }

    if (settings.cutoffHz == slot.applied.cutoffHz)
        return false;

    slot.filters[0].setCutoff (settings.cutoffHz);
    slot.filters[1].setCutoff (settings.cutoffHz);
    slot.applied.cutoffHz = settings.cutoffHz;
    return false;
}

void DriveFilterBlock::setFilter (const FilterSettings& settings) noexcept
{
    auto& slot = activeSlot();
    if (passOn (slot, settings) && diodeIntoPhaseModelsHolds)
        VoiceFilter::holdPhaseModelSettings (slot.filters[0], slot.filters[1], heldPhaseModels);
    if (isChangingOrder())
        (void) passOn (waitingSlot(), settings);
}

void DriveFilterBlock::applyFilter (Slot& slot, const FilterSettings& settings) noexcept
{
    // Each group of settings is passed on only when it moved: while an envelope sweeps, the cutoff
    // alone changes. != is true for a NaN, so the filters see whatever arrives.
    const auto& held = slot.applied;
    const auto all = !slot.settingsKnown;

    if (all || settings.resonance != held.resonance)
        for (auto& filter : slot.filters)
            filter.setResonance (settings.resonance);

    if (all || settings.phaseMix != held.phaseMix || settings.phaseNotch != held.phaseNotch)
        for (auto& filter : slot.filters)
        {
            filter.setPhaseMix (settings.phaseMix);
            filter.setPhaseNotch (settings.phaseNotch);
        }

    if (all || settings.phaseSpread != held.phaseSpread)
    {
        slot.filters[0].setPhaseSpread (-settings.phaseSpread);
        slot.filters[1].setPhaseSpread (settings.phaseSpread);
    }

    if (all || settings.cutoffHz != held.cutoffHz)
        for (auto& filter : slot.filters)
            filter.setCutoff (settings.cutoffHz);

    slot.applied = settings;
    slot.settingsKnown = true;
}

// The left side always runs first: the right one then shares its filter coefficients when the
// two stand at the same settings, as they do without phase spread.
template <typename Math>
float DriveFilterBlock::runFilter (Slot& slot, std::size_t side, float x, float filterMix) noexcept
{
    auto& filter = slot.filters[side];
    if (side == 1)
        filter.takePhaseCoefficientsOf (slot.filters[0]);
    return x + filterMix * (filter.process<Math> (x) - x);
}

// x + w (drive(x) G - x). At unit output gain, with the stage passing its input through, that is
// x + 0 for every x but an infinite one (which then gives NaN, and the block is reset either way):
// one addition instead of the three operations the filter would wait for.
template <typename Math>
float DriveFilterBlock::runDrive (DriveStage& drive, float x) const noexcept
{
    if (driveOutputGain == 1.0f && drive.passesInputThrough())
    {
        drive.takeInput (x);
        return x + 0.0f;
    }
    return x + driveMix * (drive.process<Math> (x) * driveOutputGain - x);
}

template <typename Math>
float DriveFilterBlock::runOrder (Slot& slot, std::size_t side, int order, float x, float filterMix) noexcept
{
    auto& drive = slot.drives[side];
    if (order == driveAfterFilter)
        return runDrive<Math> (drive, runFilter<Math> (slot, side, x, filterMix));
    return runFilter<Math> (slot, side, runDrive<Math> (drive, x), filterMix);
}

// runFilter of both sides; two phase models run side by side in one register.
template <typename Math>
StereoSample DriveFilterBlock::runFilters (Slot& slot, StereoSample x, float filterMix) noexcept
{
    auto& [left, right] = slot.filters;
    if (!left.playsPhaseModelAlone() || !right.playsPhaseModelAlone())
        return { runFilter<Math> (slot, 0, x.left, filterMix), runFilter<Math> (slot, 1, x.right, filterMix) };

    const auto y = VoiceFilter::processPhaseModels<Math> (left, right, { x.left, x.right });
    return { x.left + filterMix * (y[0] - x.left), x.right + filterMix * (y[1] - x.right) };
}

// The fast form's diode curves of both sides at the gain setDrive() gave every drive stage, from
// the factors it kept: the floats diodeCurvePair() gives, without working the factors out anew.
std::array<float, 2> DriveFilterBlock::diodeCurvesAtDriveGain (StereoSample x) const noexcept
{
    const auto curves = diodeCurveLanes (_mm_setr_ps (x.left, x.right, 0.0f, 0.0f), diodeTargetFactors, diodeCurveScales);
    return { _mm_cvtss_f32 (curves), _mm_cvtss_f32 (_mm_shuffle_ps (curves, curves, _MM_SHUFFLE (1, 1, 1, 1))) };
}

// The drive of both sides, with the two diode curves (the costliest step) side by side.
template <typename Math>
StereoSample DriveFilterBlock::runDrives (Slot& slot, StereoSample x) noexcept
{
    auto& [left, right] = slot.drives;
    if (!left.playsDiodeCurveAlone() || !right.playsDiodeCurveAlone())
        return { runDrive<Math> (left, x.left), runDrive<Math> (right, x.right) };

    std::array<float, 2> curves;
    if constexpr (std::is_same_v<Math, FastMath>)
        curves = diodeCurvesAtDriveGain (x);
    else
        curves = diodeCurvePair<Math> (x.left, x.right, left.getGain(), right.getGain());
    left.takeInput (x.left);
    right.takeInput (x.right);
    return { x.left + driveMix * (curves[0] * driveOutputGain - x.left), x.right + driveMix * (curves[1] * driveOutputGain - x.right) };
}

// runOrder of both sides at the current order; the sides are independent, so each stage runs
// for both before the next.
template <typename Math>
StereoSample DriveFilterBlock::runOrderBothSides (Slot& slot, StereoSample x, float filterMix) noexcept
{
    if (position == driveAfterFilter)
        return runDrives<Math> (slot, runFilters<Math> (slot, x, filterMix));
    return runFilters<Math> (slot, runDrives<Math> (slot, x), filterMix);
}

// A driven diode before the phase model, on both sides, while order and modes stand: each
// side's drive and filter operation for operation as runOrderBothSides gives them, both sides'
// mixes in the lanes that hold them from the drive's input to the filter's output.
bool DriveFilterBlock::playsDiodeIntoPhaseModels() const noexcept
{
    const auto& slot = activeSlot();
    return !isChangingOrder() && position == driveBeforeFilter && slot.drives[0].playsDiodeCurveAlone() && slot.drives[1].playsDiodeCurveAlone() && slot.filters[0].playsPhaseModelAlone() && slot.filters[1].playsPhaseModelAlone();
}

void DriveFilterBlock::takeUpDiodeIntoPhaseModels() noexcept
{
    diodeIntoPhaseModelsHolds = playsDiodeIntoPhaseModels();
    if (diodeIntoPhaseModelsHolds)
        VoiceFilter::holdPhaseModels (activeSlot().filters[0], activeSlot().filters[1], heldPhaseModels);
}

void DriveFilterBlock::leaveDiodeIntoPhaseModels() noexcept
{
    if (!diodeIntoPhaseModelsHolds)
        return;

    VoiceFilter::givePhaseModelsBack (heldPhaseModels, activeSlot().filters[0], activeSlot().filters[1]);
    diodeIntoPhaseModelsHolds = false;
}

namespace
{
// A StereoSample comes and goes in the low half of a register: moved there as one 64-bit lane, it
// needs no unpacking.
static_assert (sizeof (StereoSample) == sizeof (double));

__m128 lanesOf (StereoSample sample) noexcept
{
    double both;
    std::memcpy (&both, &sample, sizeof (both));
    return _mm_castpd_ps (_mm_set_sd (both));
}

StereoSample sampleOf (__m128 lanes) noexcept
{
    const auto both = _mm_cvtsd_f64 (_mm_castps_pd (lanes));
    StereoSample sample;
    std::memcpy (static_cast<void*> (&sample), &both, sizeof (sample));
    return sample;
}
} // namespace

StereoSample DriveFilterBlock::diodeIntoPhaseModels (StereoSample input, float filterMix) noexcept
{
    using fastmath::FloatLanes;
    auto& slot = activeSlot();
    auto& [leftDrive, rightDrive] = slot.drives;
    // Every drive stage holds the gain setDrive() gave them all.
    const auto x = (FloatLanes) lanesOf (input);
    const auto curves = (FloatLanes) diodeCurveLanes ((__m128) x, diodeTargetFactors, diodeCurveScales);
    leftDrive.takeInput (input.left);
    rightDrive.takeInput (input.right);
    const auto driven = x + (FloatLanes) driveMixes * (curves * (FloatLanes) driveOutputGains - x);

    const auto filtered = (FloatLanes) VoiceFilter::processHeldPhaseModels<FastMath> (slot.filters[0], slot.filters[1], heldPhaseModels, (__m128) driven);
    return sampleOf ((__m128) (driven + filterMix * (filtered - driven)));
}

// The common heavy case above holds few general registers: alone here, it saves and restores
// none, which the flattened paths for every other case would cost each sample.
template <typename Math>
[[gnu::flatten]] StereoSample DriveFilterBlock::process (StereoSample input, float filterMix) noexcept
{
    if constexpr (std::is_same_v<Math, FastMath>)
    {
        if (!diodeIntoPhaseModelsHolds)
            takeUpDiodeIntoPhaseModels();
        if (diodeIntoPhaseModelsHolds)
            return diodeIntoPhaseModels (input, filterMix);
    }
    else
    {
        leaveDiodeIntoPhaseModels();
    }

    return processInAnyCase<Math> (input, filterMix);
}

// Flattened: the drive, the filter models and their crossfades compile into these two loops,
// which run twice per host sample, instead of four levels of calls per sample and side.
template <typename Math>
[[gnu::noinline, gnu::flatten]] StereoSample DriveFilterBlock::processInAnyCase (StereoSample input, float filterMix) noexcept
{
    if (isChangingOrder())
        return processWhileChangingOrder<Math> (input, filterMix);

    return runOrderBothSides<Math> (activeSlot(), input, filterMix);
}

// The common case, an undriven ladder while the order stands, needs few registers: alone here, it
// saves and restores none, which the flattened paths for every other case would cost each sample.
// Its drive is runDrive() of a stage known to pass its input through.
template <typename Math>
[[gnu::flatten]] float DriveFilterBlock::processLeftSide (float input, float filterMix) noexcept
{
    auto& slot = activeSlot();
    auto& drive = slot.drives[0];
    auto& filter = slot.filters[0];
    if (isChangingOrder() || !drive.passesInputThrough() || !filter.playsLadderAlone())
        return processLeftSideInAnyCase<Math> (input, filterMix);

    const auto driven = [this, &drive] (float x)
    {
        drive.takeInput (x);
        return driveOutputGain == 1.0f ? x + 0.0f : x + driveMix * (x * driveOutputGain - x);
    };
    const auto filtered = [&filter, filterMix] (float x)
    { return x + filterMix * (filter.processLadder<Math> (x) - x); };
    return position == driveAfterFilter ? driven (filtered (input)) : filtered (driven (input));
}

template <typename Math>
[[gnu::noinline, gnu::flatten]] float DriveFilterBlock::processLeftSideInAnyCase (float input, float filterMix) noexcept
{
    leaveDiodeIntoPhaseModels();
    if (isChangingOrder())
        return processLeftSideWhileChangingOrder<Math> (input, filterMix);

    return runOrder<Math> (activeSlot(), 0, position, input, filterMix);
}

// The 5 ms of an order change stay out of line, so that the common path above is not burdened
// with the registers of two slots.
template <typename Math>
[[gnu::noinline, gnu::flatten]] StereoSample DriveFilterBlock::processWhileChangingOrder (StereoSample input, float filterMix) noexcept
{
    auto& current = activeSlot();
    auto& incoming = waitingSlot();
    const auto fade = equalPowerFade (fadeRemaining, fadeLength);
    const StereoSample output {
        fade.outgoing * runOrder<Math> (current, 0, previousPosition, input.left, filterMix) + fade.incoming * runOrder<Math> (incoming, 0, position, input.left, filterMix),
        fade.outgoing * runOrder<Math> (current, 1, previousPosition, input.right, filterMix) + fade.incoming * runOrder<Math> (incoming, 1, position, input.right, filterMix)
    };

    if (--fadeRemaining == 0)
        finishOrderChange();

    return output;
}

template <typename Math>
[[gnu::noinline, gnu::flatten]] float DriveFilterBlock::processLeftSideWhileChangingOrder (float input, float filterMix) noexcept
{
    const auto fade = equalPowerFade (fadeRemaining, fadeLength);
    const auto output = fade.outgoing * runOrder<Math> (activeSlot(), 0, previousPosition, input, filterMix) + fade.incoming * runOrder<Math> (waitingSlot(), 0, position, input, filterMix);

    if (--fadeRemaining == 0)
        finishOrderChange();

    return output;
}

void DriveFilterBlock::copyLeftSideToRight() noexcept
{
    leaveDiodeIntoPhaseModels();
    for (auto& slot : slots)
    {
        slot.drives[1] = slot.drives[0];
        slot.filters[1] = slot.filters[0];
        if (slot.settingsKnown)
            slot.filters[1].setPhaseSpread (slot.applied.phaseSpread);
    }
}

bool DriveFilterBlock::hasFiniteState() const noexcept
{
    if (diodeIntoPhaseModelsHolds && !heldPhaseModels.hasFiniteState())
        return false;
    for (const auto& slot : slots)
    {
        for (const auto& drive : slot.drives)
            if (!drive.hasFiniteState())
                return false;
        for (const auto& filter : slot.filters)
            if (!filter.hasFiniteState())
                return false;
    }
    return true;
}

template StereoSample DriveFilterBlock::process<ExactMath> (StereoSample, float) noexcept;
template StereoSample DriveFilterBlock::process<FastMath> (StereoSample, float) noexcept;
template float DriveFilterBlock::processLeftSide<ExactMath> (float, float) noexcept;
template float DriveFilterBlock::processLeftSide<FastMath> (float, float) noexcept;

} // namespace kestrix::dsp
