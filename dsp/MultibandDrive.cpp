#include "MultibandDrive.h"

#include "Crossfade.h"
#include "DiodeCurve.h"

#include <algorithm>
#include <type_traits>

namespace kestrix::dsp
{

void MultibandDrive::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    lowSplit.prepare (sampleRate);
    highSplit.prepare (sampleRate);
    for (auto& band : bands)
        band.prepare (sampleRate);
    reset();
}

void MultibandDrive::reset() noexcept
{
    lowSplit.reset();
    highSplit.reset();
    for (auto& band : bands)
        band.reset();
    samplesUntilFadesEnd = 0;
    refreshDiodeLanes();
}

void MultibandDrive::setEnabled (bool shouldBeEnabled) noexcept
{
    enabled = shouldBeEnabled;
    refreshDiodeLanes();
}

void MultibandDrive::setMix (float newMix) noexcept
{
    mix = std::clamp (newMix, 0.0f, 1.0f);
    refreshDiodeLanes();
}

void MultibandDrive::setCrossovers (float lowHz, float highHz) noexcept
{
    lowSplit.setFrequency (std::clamp (lowHz, 60.0f, 600.0f));
    highSplit.setFrequency (std::clamp (highHz, 800.0f, 8000.0f));
}

void MultibandDrive::setBandDrive (int band, float driveDecibels) noexcept
{
    const auto index = (size_t) band;
    const auto gain = DriveStage::gainForDrive (driveDecibels);
    bands[index].setGain (gain);
    diodeTargetFactors[index] = 0.5f * gain;
    diodeOutputScales[index] = 2.0f / std::max (gain, 1.0f);
    refreshDiodeLanes();
}

// A new mode fades in over as many samples as the band's own crossfade: once they have run, the
// band may play the diode curve alone.
void MultibandDrive::setBandMode (int band, int mode) noexcept
{
    auto& stage = bands[(size_t) band];
    if (mode != stage.getMode())
        samplesUntilFadesEnd = fadeLengthInSamples (sampleRate);
    stage.setMode (mode);
    refreshDiodeLanes();
}

// A band in diode mode that does not play the curve while no fade runs is at 0 dB, where it
// passes its input unchanged: its lane hands the input back instead of the curve.
void MultibandDrive::refreshDiodeLanes() noexcept
{
    const auto inDiodeMode = std::all_of (bands.begin(), bands.end(), [] (const DriveStage& band)
                                          { return band.getMode() == DriveStage::diodeMode; });
    const auto anyDriven = std::any_of (bands.begin(), bands.end(), [] (const DriveStage& band)
                                        { return band.playsDiodeCurveAlone(); });
    playsDiodeLanes = isActive() && samplesUntilFadesEnd == 0 && inDiodeMode && anyDriven;
    for (size_t band = 0; band < numBands; ++band)
        undrivenLanes[band] = bands[band].playsDiodeCurveAlone() ? 0 : -1;
}

// Lanes: left low, left rest, right low, right rest; then left mid, left high, right mid, right
// high. Each side's bands gather as low, mid, high and the high band again, unread.
void MultibandDrive::splitSides (MultibandDrive& left, MultibandDrive& right, float leftSample, float rightSample, __m128* bands) noexcept
{
    const auto lowSplits = LinkwitzRileySplit::splitPair (left.lowSplit, right.lowSplit, _mm_setr_ps (leftSample, leftSample, rightSample, rightSample));
    const auto highSplits = LinkwitzRileySplit::splitPair (left.highSplit, right.highSplit, _mm_shuffle_ps (lowSplits, lowSplits, _MM_SHUFFLE (3, 3, 1, 1)));
    const auto leftBands = _mm_unpacklo_ps (lowSplits, highSplits);
    const auto rightBands = _mm_unpackhi_ps (lowSplits, highSplits);
    bands[0] = _mm_shuffle_ps (leftBands, leftBands, _MM_SHUFFLE (3, 3, 1, 0));
    bands[1] = _mm_shuffle_ps (rightBands, rightBands, _MM_SHUFFLE (3, 3, 1, 0));
}

// The same floats as each side's bands' diode curves summed and mixed alone.
template <size_t numSamples>
void MultibandDrive::playDiodeLanes (MultibandDrive& left, MultibandDrive& right, const __m128 (&inputs)[2 * numSamples], float* leftSamples, float* rightSamples) noexcept
{
    const auto targetFactors = std::array { _mm_load_ps (left.diodeTargetFactors.data()), _mm_load_ps (right.diodeTargetFactors.data()) };
    const auto outputScales = std::array { _mm_load_ps (left.diodeOutputScales.data()), _mm_load_ps (right.diodeOutputScales.data()) };
    const auto undrivenMasks = std::array { left.undrivenLanesMask(), right.undrivenLanesMask() };
    __m128 curves[2 * numSamples], scales[2 * numSamples];
    for (size_t r = 0; r < 2 * numSamples; ++r)
    {
        curves[r] = _mm_mul_ps (targetFactors[r % 2], inputs[r]);
        scales[r] = outputScales[r % 2];
    }
    diodelanes::curves (curves, scales);

    for (size_t i = 0; i < numSamples; ++i)
    {
        const auto& leftInputs = inputs[2 * i];
        const auto& rightInputs = inputs[2 * i + 1];
        alignas (16) float bandInputs[8];
        _mm_store_ps (bandInputs, leftInputs);
        _mm_store_ps (bandInputs + 4, rightInputs);
        for (size_t band = 0; band < numBands; ++band)
        {
            left.bands[band].takeInput (bandInputs[band]);
            right.bands[band].takeInput (bandInputs[4 + band]);
        }

        const auto leftBands = diodelanes::select (undrivenMasks[0], leftInputs, curves[2 * i]);
        const auto rightBands = diodelanes::select (undrivenMasks[1], rightInputs, curves[2 * i + 1]);

        // Lanes 0 and 1: each side's (low + mid) + high, then mixed with its dry sample.
        const auto lowAndMid = _mm_unpacklo_ps (leftBands, rightBands);
        const auto driven = _mm_add_ps (_mm_add_ps (lowAndMid, _mm_movehl_ps (lowAndMid, lowAndMid)), _mm_unpackhi_ps (leftBands, rightBands));
        const auto dry = _mm_unpacklo_ps (_mm_set_ss (leftSamples[i]), _mm_set_ss (rightSamples[i]));
        const auto mixes = _mm_unpacklo_ps (_mm_set_ss (left.mix), _mm_set_ss (right.mix));
        const auto mixed = _mm_add_ps (dry, _mm_mul_ps (mixes, _mm_sub_ps (driven, dry)));
        leftSamples[i] = _mm_cvtss_f32 (mixed);
        rightSamples[i] = _mm_cvtss_f32 (_mm_shuffle_ps (mixed, mixed, _MM_SHUFFLE (1, 1, 1, 1)));
    }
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

    __m128 bands[2];
    splitSides (left, right, leftSample, rightSample, bands);

    if constexpr (std::is_same_v<Math, FastMath>)
        if (left.playsDiodeLanes && right.playsDiodeLanes)
        {
            playDiodeLanes<1> (left, right, bands, &leftSample, &rightSample);
            return;
        }

    alignas (16) float inputs[8];
    _mm_store_ps (inputs, bands[0]);
    _mm_store_ps (inputs + 4, bands[1]);
    leftSample = left.driveBands<Math> (leftSample, inputs[lowBand], inputs[midBand], inputs[highBand]);
    rightSample = right.driveBands<Math> (rightSample, inputs[4 + lowBand], inputs[4 + midBand], inputs[4 + highBand]);
}

// Where the diode lanes play, no mode fade runs, so they still play for the second sample.
template <typename Math>
void MultibandDrive::processSidesTwice (MultibandDrive& left, MultibandDrive& right, std::array<float, 2>& leftSamples, std::array<float, 2>& rightSamples) noexcept
{
    if constexpr (std::is_same_v<Math, FastMath>)
        if (left.playsDiodeLanes && right.playsDiodeLanes)
        {
            __m128 bands[4];
            splitSides (left, right, leftSamples[0], rightSamples[0], bands);
            splitSides (left, right, leftSamples[1], rightSamples[1], bands + 2);
            playDiodeLanes<2> (left, right, bands, leftSamples.data(), rightSamples.data());
            return;
        }

    for (size_t i = 0; i < 2; ++i)
        processSides<Math> (left, right, leftSamples[i], rightSamples[i]);
}

template <typename Math>
float MultibandDrive::process (float x) noexcept
{
    if (!isActive())
        return x;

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
    bands[lowBand].takeInput (low);
    bands[midBand].takeInput (mid);
    bands[highBand].takeInput (high);
    const auto inputs = _mm_setr_ps (low, mid, high, high);
    __m128 curve[1] = { _mm_mul_ps (_mm_load_ps (diodeTargetFactors.data()), inputs) };
    const __m128 scale[1] = { _mm_load_ps (diodeOutputScales.data()) };
    diodelanes::curves (curve, scale);
    alignas (16) float driven[4];
    _mm_store_ps (driven, diodelanes::select (undrivenLanesMask(), inputs, curve[0]));
    return x + mix * (driven[lowBand] + driven[midBand] + driven[highBand] - x);
}

template <typename Math>
float MultibandDrive::driveBands (float x, float low, float mid, float high) noexcept
{
    const auto driven = bands[lowBand].process<Math> (low) + bands[midBand].process<Math> (mid) + bands[highBand].process<Math> (high);
    if (samplesUntilFadesEnd > 0 && --samplesUntilFadesEnd == 0)
        refreshDiodeLanes();
    return x + mix * (driven - x);
}

bool MultibandDrive::hasFiniteState() const noexcept
{
    return lowSplit.hasFiniteState() && highSplit.hasFiniteState() && std::all_of (bands.begin(), bands.end(), [] (const DriveStage& band)
                                                                                   { return band.hasFiniteState(); });
}

template float MultibandDrive::process<ExactMath> (float) noexcept;
template float MultibandDrive::process<FastMath> (float) noexcept;
template void MultibandDrive::processSides<ExactMath> (MultibandDrive&, MultibandDrive&, float&, float&) noexcept;
template void MultibandDrive::processSides<FastMath> (MultibandDrive&, MultibandDrive&, float&, float&) noexcept;
template void MultibandDrive::processSidesTwice<ExactMath> (MultibandDrive&, MultibandDrive&, std::array<float, 2>&, std::array<float, 2>&) noexcept;
template void MultibandDrive::processSidesTwice<FastMath> (MultibandDrive&, MultibandDrive&, std::array<float, 2>&, std::array<float, 2>&) noexcept;

} // namespace kestrix::dsp
