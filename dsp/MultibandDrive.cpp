#include "MultibandDrive.h"

#include "Crossfade.h"
#include "DiodeCurve.h"

#include <algorithm>
#include <type_traits>

namespace kestrix::dsp
{

MultibandDrive::MultibandDrive (const MultibandDrive& other) noexcept
    : MultibandDriveMembers (other)
{
    other.crossoverStatesInto (lowSplit, highSplit);
}

MultibandDrive& MultibandDrive::operator= (const MultibandDrive& other) noexcept
{
    giveSidesBack();
    MultibandDriveMembers::operator= (other);
    other.crossoverStatesInto (lowSplit, highSplit);
    return *this;
}

MultibandDrive::~MultibandDrive()
{
    giveSidesBack();
}

void MultibandDrive::prepare (double newSampleRate) noexcept
{
    giveSidesBack();
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    lowSplit.prepare (sampleRate);
    highSplit.prepare (sampleRate);
    for (auto& band : bands)
        band.prepare (sampleRate);
    reset();
}

void MultibandDrive::reset() noexcept
{
    giveSidesBack();
    lowSplit.reset();
    highSplit.reset();
    for (auto& band : bands)
        band.reset();
    samplesUntilFadesEnd = 0;
    refreshDiodeLanes();
}

void MultibandDrive::setEnabled (bool shouldBeEnabled) noexcept
{
    giveSidesBack();
    enabled = shouldBeEnabled;
    refreshDiodeLanes();
}

void MultibandDrive::setMix (float newMix) noexcept
{
    giveSidesBack();
    mixLanes.fill (std::clamp (newMix, 0.0f, 1.0f));
    refreshDiodeLanes();
}

void MultibandDrive::setCrossovers (float lowHz, float highHz) noexcept
{
    giveSidesBack();
    lowSplit.setFrequency (std::clamp (lowHz, 60.0f, 600.0f));
    highSplit.setFrequency (std::clamp (highHz, 800.0f, 8000.0f));
}

namespace
{
// A band's lanes in the per-band arrays of the diode lanes: the mid band, the high band, then the
// low band twice.
template <typename T>
void setBandLanes (std::array<T, 4>& lanes, int band, T value) noexcept
{
    if (band == MultibandDrive::lowBand)
        lanes[2] = lanes[3] = value;
    else
        lanes[(size_t) band - 1] = value;
}
} // namespace

void MultibandDrive::setBandDrive (int band, float driveDecibels) noexcept
{
    giveSidesBack();
    const auto gain = DriveStage::gainForDrive (driveDecibels);
    bands[(size_t) band].setGain (gain);
    setBandLanes (diodeTargetFactors, band, diodeCurveTargetFactor (gain));
    setBandLanes (diodeOutputScales, band, diodeCurveScale (gain));
    refreshDiodeLanes();
}

// A new mode fades in over as many samples as the band's own crossfade: once they have run, the
// band may play the diode curve alone.
void MultibandDrive::setBandMode (int band, int mode) noexcept
{
    giveSidesBack();
    auto& stage = bands[(size_t) band];
    if (mode != stage.getMode())
        samplesUntilFadesEnd = fadeLengthInSamples (sampleRate);
    stage.setMode (mode);
    refreshDiodeLanes();
}

// A band in diode mode that does not play the curve while no fade runs is at 0 dB, where it
// passes its input unchanged: its lane hands the input back instead of the curve. Every change
// that may stop the lanes comes through here, so the bands get their last inputs back here too,
// and the held sides their crossovers and settings.
void MultibandDrive::refreshDiodeLanes() noexcept
{
    giveSidesBack();
    const auto inDiodeMode = std::all_of (bands.begin(), bands.end(), [] (const DriveStage& band)
                                          { return band.getMode() == DriveStage::diodeMode; });
    const auto anyDriven = std::any_of (bands.begin(), bands.end(), [] (const DriveStage& band)
                                        { return band.playsDiodeCurveAlone(); });
    playsDiodeLanes = isActive() && samplesUntilFadesEnd == 0 && inDiodeMode && anyDriven;
    for (int band = 0; band < numBands; ++band)
        setBandLanes (undrivenLanes, band, bands[(size_t) band].playsDiodeCurveAlone() ? 0 : -1);
    drivesEveryBand = std::all_of (bands.begin(), bands.end(), [] (const DriveStage& band)
                                   { return band.playsDiodeCurveAlone(); });
    handBandsTheirLastInputs();
}

// A band's input is always its crossover's output, and both stand still while the drive is off;
// the diode curve itself never reads the previous input, so the lanes may skip handing it over.
void MultibandDrive::handBandsTheirLastInputs() noexcept
{
    const auto [low, rest] = lowSplit.lastBands();
    const auto [mid, high] = highSplit.lastBands();
    bands[lowBand].takeInput (low);
    bands[midBand].takeInput (mid);
    bands[highBand].takeInput (high);
}

namespace
{
// Lanes: the first sample's left and right side, then the last sample's (one sample fills both
// halves).
template <size_t numSamples>
__m128 loadSides (const float* leftSamples, const float* rightSamples) noexcept
{
    static_assert (numSamples == 1 || numSamples == 2);
    if constexpr (numSamples == 2)
        return _mm_unpacklo_ps (_mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (leftSamples)),
                                _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (rightSamples)));
    const auto sides = _mm_unpacklo_ps (_mm_load_ss (leftSamples), _mm_load_ss (rightSamples));
    return _mm_movelh_ps (sides, sides);
}

template <size_t numSamples>
void storeSides (__m128 sides, float* leftSamples, float* rightSamples) noexcept
{
    if constexpr (numSamples == 2)
    {
        _mm_storel_pi (reinterpret_cast<__m64*> (leftSamples), _mm_shuffle_ps (sides, sides, _MM_SHUFFLE (2, 0, 2, 0)));
        _mm_storel_pi (reinterpret_cast<__m64*> (rightSamples), _mm_shuffle_ps (sides, sides, _MM_SHUFFLE (3, 1, 3, 1)));
    }
    else
    {
        _mm_store_ss (leftSamples, sides);
        _mm_store_ss (rightSamples, _mm_shuffle_ps (sides, sides, _MM_SHUFFLE (1, 1, 1, 1)));
    }
}

// Both sides' per-band lanes, as MultibandDrive::SidesLanes lays them out.
template <typename SidesLanes, typename T>
SidesLanes sidesLanes (const std::array<T, 4>& left, const std::array<T, 4>& right) noexcept
{
    static_assert (sizeof (T) == sizeof (float));
    const auto* leftLanes = reinterpret_cast<const float*> (left.data());
    const auto* rightLanes = reinterpret_cast<const float*> (right.data());
    return { _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (leftLanes)), reinterpret_cast<const __m64*> (rightLanes)),
             _mm_unpackhi_ps (_mm_load_ps (leftLanes), _mm_load_ps (rightLanes)) };
}
} // namespace

MultibandDrive::HeldSides& MultibandDrive::heldSides (MultibandDrive& left, MultibandDrive& right) noexcept
{
    if (!left.holdsSidesWith (right))
        holdSides (left, right);
    return left.held;
}

void MultibandDrive::holdSides (MultibandDrive& left, MultibandDrive& right) noexcept
{
    left.giveSidesBack();
    right.giveSidesBack();
    left.held = { LinkwitzRileySplit::lanesOfPair (left.lowSplit, right.lowSplit),
                  LinkwitzRileySplit::lanesOfPair (left.highSplit, right.highSplit),
                  sidesLanes<SidesLanes> (left.diodeTargetFactors, right.diodeTargetFactors),
                  sidesLanes<SidesLanes> (left.diodeOutputScales, right.diodeOutputScales),
                  sidesLanes<SidesLanes> (left.undrivenLanes, right.undrivenLanes),
                  _mm_unpacklo_ps (_mm_load_ps (left.mixLanes.data()), _mm_load_ps (right.mixLanes.data())),
                  left.playsDiodeLanes && right.playsDiodeLanes,
                  left.drivesEveryBand && right.drivesEveryBand };
    left.partner = &right;
    right.partner = &left;
    left.holdsSides = true;
}

void MultibandDrive::giveSidesBack() noexcept
{
    if (partner == nullptr)
        return;

    auto& other = *partner;
    crossoverStatesInto (lowSplit, highSplit);
    other.crossoverStatesInto (other.lowSplit, other.highSplit);
    partner = other.partner = nullptr;
    holdsSides = other.holdsSides = false;
}

void MultibandDrive::crossoverStatesInto (LinkwitzRileySplit& low, LinkwitzRileySplit& high) const noexcept
{
    if (partner == nullptr)
        return;

    const auto& holder = holdsSides ? *this : *partner;
    const auto side = holdsSides ? 0 : 1;
    low.takeStateFrom (holder.held.lowSplits, side);
    high.takeStateFrom (holder.held.highSplits, side);
}

template <size_t numSamples>
void MultibandDrive::splitSides (HeldSides& sides, __m128 samples, __m128 (&lowSplits)[numSamples], __m128 (&highSplits)[numSamples]) noexcept
{
    __m128 inputs[numSamples], rests[numSamples];
    inputs[0] = _mm_shuffle_ps (samples, samples, _MM_SHUFFLE (1, 1, 0, 0));
    if constexpr (numSamples == 2)
        inputs[1] = _mm_shuffle_ps (samples, samples, _MM_SHUFFLE (3, 3, 2, 2));
    LinkwitzRileySplit::splitHeldPairs (sides.lowSplits, inputs, lowSplits);
    for (size_t i = 0; i < numSamples; ++i)
        rests[i] = _mm_shuffle_ps (lowSplits[i], lowSplits[i], _MM_SHUFFLE (3, 3, 1, 1));
    LinkwitzRileySplit::splitHeldPairs (sides.highSplits, rests, highSplits);
}

// Registers: each sample's mid and high bands (left mid, left high, right mid, right high), then
// the low bands of both samples (left, right, left, right; a single sample fills both halves). The
// curve is the same operations in every lane, so each band is the same float as the band's own.
template <size_t numSamples, bool EveryBandDriven>
__m128 MultibandDrive::playDiodeLanes (const HeldSides& sides, __m128 samples, const __m128 (&lowSplits)[numSamples], const __m128 (&highSplits)[numSamples]) noexcept
{
    constexpr auto last = numSamples - 1;
    constexpr auto lowsRegister = numSamples;
    const auto& targetFactors = sides.targetFactors;

    __m128 inputs[numSamples + 1], curves[numSamples + 1];
    for (size_t i = 0; i < numSamples; ++i)
    {
        inputs[i] = highSplits[i];
        curves[i] = _mm_mul_ps (targetFactors.midsAndHighs, inputs[i]);
    }
    inputs[lowsRegister] = _mm_shuffle_ps (lowSplits[0], lowSplits[last], _MM_SHUFFLE (2, 0, 2, 0));
    curves[lowsRegister] = _mm_mul_ps (targetFactors.lows, inputs[lowsRegister]);
    diodelanes::unscaledCurves (curves);

    const auto& outputScales = sides.outputScales;
    for (size_t i = 0; i < numSamples; ++i)
        curves[i] = _mm_mul_ps (outputScales.midsAndHighs, curves[i]);
    curves[lowsRegister] = _mm_mul_ps (outputScales.lows, curves[lowsRegister]);

    if constexpr (!EveryBandDriven)
    {
        const auto& undrivenMasks = sides.undrivenMasks;
        for (size_t i = 0; i < numSamples; ++i)
            curves[i] = diodelanes::select (undrivenMasks.midsAndHighs, inputs[i], curves[i]);
        curves[lowsRegister] = diodelanes::select (undrivenMasks.lows, inputs[lowsRegister], curves[lowsRegister]);
    }
    const auto firstBands = curves[0], lastBands = curves[last], lows = curves[lowsRegister];
    const auto mids = _mm_shuffle_ps (firstBands, lastBands, _MM_SHUFFLE (2, 0, 2, 0));
    const auto highs = _mm_shuffle_ps (firstBands, lastBands, _MM_SHUFFLE (3, 1, 3, 1));

    // Each side's (low + mid) + high, mixed with its dry sample.
    const auto driven = _mm_add_ps (_mm_add_ps (lows, mids), highs);
    return _mm_add_ps (samples, _mm_mul_ps (sides.mixes, _mm_sub_ps (driven, samples)));
}

template <size_t numSamples, bool EveryBandDriven>
void MultibandDrive::splitAndPlayDiodeLanes (HeldSides& sides, float* leftSamples, float* rightSamples) noexcept
{
    const auto samples = loadSides<numSamples> (leftSamples, rightSamples);
    __m128 lowSplits[numSamples], highSplits[numSamples];
    splitSides (sides, samples, lowSplits, highSplits);
    storeSides<numSamples> (playDiodeLanes<numSamples, EveryBandDriven> (sides, samples, lowSplits, highSplits), leftSamples, rightSamples);
}

template <size_t numSamples>
void MultibandDrive::splitAndPlayDiodeLanesOf (HeldSides& sides, float* leftSamples, float* rightSamples) noexcept
{
    if (sides.everyBandDriven)
        splitAndPlayDiodeLanes<numSamples, true> (sides, leftSamples, rightSamples);
    else
        splitAndPlayDiodeLanes<numSamples, false> (sides, leftSamples, rightSamples);
}

// Both sides' crossovers run in one register. The diode curve is the costliest of the three
// shapes: with both sides' six bands on it, all six run side by side in two registers.
template <typename Math>
void MultibandDrive::processSides (MultibandDrive& left, MultibandDrive& right, float& leftSample, float& rightSample) noexcept
{
    if (!(left.isActive() && right.isActive()))
    {
        leftSample = left.process<Math> (leftSample);
        rightSample = right.process<Math> (rightSample);
        return;
    }

    auto& sides = heldSides (left, right);
    if constexpr (std::is_same_v<Math, FastMath>)
        if (sides.diodeLanesPlay)
        {
            splitAndPlayDiodeLanesOf<1> (sides, &leftSample, &rightSample);
            return;
        }

    __m128 lowSplits[1], highSplits[1];
    splitSides (sides, loadSides<1> (&leftSample, &rightSample), lowSplits, highSplits);
    alignas (16) float lowAndRest[4], midAndHigh[4];
    _mm_store_ps (lowAndRest, lowSplits[0]);
    _mm_store_ps (midAndHigh, highSplits[0]);
    leftSample = left.driveBands<Math> (leftSample, lowAndRest[0], midAndHigh[0], midAndHigh[1]);
    rightSample = right.driveBands<Math> (rightSample, lowAndRest[2], midAndHigh[2], midAndHigh[3]);
}

// Where the diode lanes play, no mode fade runs, so they still play for the second sample: the
// twelve curves of both samples run in three registers.
template <typename Math>
void MultibandDrive::processSidesTwice (MultibandDrive& left, MultibandDrive& right, std::array<float, 2>& leftSamples, std::array<float, 2>& rightSamples) noexcept
{
    if constexpr (std::is_same_v<Math, FastMath>)
    {
        if (!left.holdsSidesWith (right))
        {
            holdSidesThenProcessTwice<Math> (left, right, leftSamples, rightSamples);
            return;
        }
        if (left.held.diodeLanesPlay)
        {
            splitAndPlayDiodeLanesOf<2> (left.held, leftSamples.data(), rightSamples.data());
            return;
        }
    }

    processSidesInTurn<Math> (left, right, leftSamples, rightSamples);
}

template <typename Math>
void MultibandDrive::holdSidesThenProcessTwice (MultibandDrive& left, MultibandDrive& right, std::array<float, 2>& leftSamples, std::array<float, 2>& rightSamples) noexcept
{
    holdSides (left, right);
    processSidesTwice<Math> (left, right, leftSamples, rightSamples);
}

template <typename Math>
void MultibandDrive::processSidesInTurn (MultibandDrive& left, MultibandDrive& right, std::array<float, 2>& leftSamples, std::array<float, 2>& rightSamples) noexcept
{
    for (size_t i = 0; i < 2; ++i)
        processSides<Math> (left, right, leftSamples[i], rightSamples[i]);
}

template <typename Math>
float MultibandDrive::process (float x) noexcept
{
    if (!isActive())
        return x;

    giveSidesBack();
    const auto [low, rest] = lowSplit.split (x);
    const auto [mid, high] = highSplit.split (rest);
    if constexpr (std::is_same_v<Math, FastMath>)
        if (playsDiodeLanes)
            return playDiodeLanes (x, low, mid, high);
    return driveBands<Math> (x, low, mid, high);
}

// The three bands' diode curves in one register: the same floats as each band's own.
float MultibandDrive::playDiodeLanes (float x, float low, float mid, float high) noexcept
{
    const auto inputs = _mm_setr_ps (mid, high, low, low);
    __m128 curve[1] = { _mm_mul_ps (_mm_load_ps (diodeTargetFactors.data()), inputs) };
    diodelanes::unscaledCurves (curve);
    curve[0] = _mm_mul_ps (_mm_load_ps (diodeOutputScales.data()), curve[0]);
    const auto undriven = _mm_castsi128_ps (_mm_load_si128 (reinterpret_cast<const __m128i*> (undrivenLanes.data())));
    alignas (16) float driven[4];
    _mm_store_ps (driven, diodelanes::select (undriven, inputs, curve[0]));
    return x + mix() * (driven[2] + driven[0] + driven[1] - x);
}

template <typename Math>
float MultibandDrive::driveBands (float x, float low, float mid, float high) noexcept
{
    const auto driven = bands[lowBand].process<Math> (low) + bands[midBand].process<Math> (mid) + bands[highBand].process<Math> (high);
    if (samplesUntilFadesEnd > 0 && --samplesUntilFadesEnd == 0)
        refreshDiodeLanes();
    return x + mix() * (driven - x);
}

bool MultibandDrive::hasFiniteState() const noexcept
{
    // The crossovers as they are held, if they are.
    auto low = lowSplit, high = highSplit;
    crossoverStatesInto (low, high);
    return low.hasFiniteState() && high.hasFiniteState() && std::all_of (bands.begin(), bands.end(), [] (const DriveStage& band)
                                                                         { return band.hasFiniteState(); });
}

template float MultibandDrive::process<ExactMath> (float) noexcept;
template float MultibandDrive::process<FastMath> (float) noexcept;
template void MultibandDrive::processSides<ExactMath> (MultibandDrive&, MultibandDrive&, float&, float&) noexcept;
template void MultibandDrive::processSides<FastMath> (MultibandDrive&, MultibandDrive&, float&, float&) noexcept;
template void MultibandDrive::processSidesTwice<ExactMath> (MultibandDrive&, MultibandDrive&, std::array<float, 2>&, std::array<float, 2>&) noexcept;
template void MultibandDrive::processSidesTwice<FastMath> (MultibandDrive&, MultibandDrive&, std::array<float, 2>&, std::array<float, 2>&) noexcept;

} // namespace kestrix::dsp
