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

    // Lanes: left low, left rest, right low, right rest; then left mid, left high, right mid,
    // right high. Each side's bands gather as low, mid, high and the high band again, unread.
    const auto lowSplits = LinkwitzRileySplit::splitPair (left.lowSplit, right.lowSplit, _mm_setr_ps (leftSample, leftSample, rightSample, rightSample));
    const auto highSplits = LinkwitzRileySplit::splitPair (left.highSplit, right.highSplit, _mm_shuffle_ps (lowSplits, lowSplits, _MM_SHUFFLE (3, 3, 1, 1)));
    const auto leftBands = _mm_unpacklo_ps (lowSplits, highSplits);
    const auto rightBands = _mm_unpackhi_ps (lowSplits, highSplits);
    const __m128 bands[2] = { _mm_shuffle_ps (leftBands, leftBands, _MM_SHUFFLE (3, 3, 1, 0)), _mm_shuffle_ps (rightBands, rightBands, _MM_SHUFFLE (3, 3, 1, 0)) };
    alignas (16) float inputs[8];
    _mm_store_ps (inputs, bands[0]);
    _mm_store_ps (inputs + 4, bands[1]);

    if constexpr (std::is_same_v<Math, FastMath>)
        if (left.playsDiodeLanes && right.playsDiodeLanes)
        {
            for (size_t band = 0; band < numBands; ++band)
            {
                left.bands[band].takeInput (inputs[band]);
                right.bands[band].takeInput (inputs[4 + band]);
            }
            playDiodeLanes (left, right, bands, leftSample, rightSample);
            return;
        }

    leftSample = left.driveBands<Math> (leftSample, inputs[lowBand], inputs[midBand], inputs[highBand]);
    rightSample = right.driveBands<Math> (rightSample, inputs[4 + lowBand], inputs[4 + midBand], inputs[4 + highBand]);
}

// The same floats as each side's bands' diode curves summed and mixed alone.
void MultibandDrive::playDiodeLanes (const MultibandDrive& left, const MultibandDrive& right, const __m128 (&inputs)[2], float& leftSample, float& rightSample) noexcept
{
    __m128 curves[2] = { _mm_mul_ps (_mm_load_ps (left.diodeTargetFactors.data()), inputs[0]), _mm_mul_ps (_mm_load_ps (right.diodeTargetFactors.data()), inputs[1]) };
    const __m128 scales[2] = { _mm_load_ps (left.diodeOutputScales.data()), _mm_load_ps (right.diodeOutputScales.data()) };
    diodelanes::curves (curves, scales);
    const __m128 bands[2] = { diodelanes::select (left.undrivenLanesMask(), inputs[0], curves[0]),
                              diodelanes::select (right.undrivenLanesMask(), inputs[1], curves[1]) };

    // Lanes 0 and 1: each side's (low + mid) + high, then mixed with its dry sample.
    const auto lowAndMid = _mm_unpacklo_ps (bands[0], bands[1]);
    const auto driven = _mm_add_ps (_mm_add_ps (lowAndMid, _mm_movehl_ps (lowAndMid, lowAndMid)), _mm_unpackhi_ps (bands[0], bands[1]));
    const auto dry = _mm_unpacklo_ps (_mm_set_ss (leftSample), _mm_set_ss (rightSample));
    const auto mixes = _mm_unpacklo_ps (_mm_set_ss (left.mix), _mm_set_ss (right.mix));
    const auto mixed = _mm_add_ps (dry, _mm_mul_ps (mixes, _mm_sub_ps (driven, dry)));
    leftSample = _mm_cvtss_f32 (mixed);
    rightSample = _mm_cvtss_f32 (_mm_shuffle_ps (mixed, mixed, _MM_SHUFFLE (1, 1, 1, 1)));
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

} // namespace kestrix::dsp
