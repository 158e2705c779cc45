#include "MultibandDrive.h"

#include "Crossfade.h"
#include "DiodeCurve.h"

#include <algorithm>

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
    bands[(size_t) band].setGain (DriveStage::gainForDrive (driveDecibels));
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

bool MultibandDrive::bandsPlayDiodeCurveAlone() const noexcept
{
    return std::all_of (bands.begin(), bands.end(), [] (const DriveStage& band)
                        { return band.playsDiodeCurveAlone(); });
}

void MultibandDrive::refreshDiodeLanes() noexcept
{
    playsDiodeLanes = isActive() && bandsPlayDiodeCurveAlone();
}

// The diode curve is the costliest of the three: with both sides' six bands on it, all six run
// side by side in two registers.
template <typename Math>
void MultibandDrive::processSides (MultibandDrive& left, MultibandDrive& right, float& leftSample, float& rightSample) noexcept
{
    if (!(left.playsDiodeLanes && right.playsDiodeLanes))
    {
        leftSample = left.process<Math> (leftSample);
        rightSample = right.process<Math> (rightSample);
        return;
    }

    std::array<float, 8> inputs {}, gains {}, outputs {};
    for (auto* channel : { &left, &right })
    {
        const auto first = channel == &left ? size_t { 0 } : size_t { 4 };
        const auto x = channel == &left ? leftSample : rightSample;
        const auto [low, rest] = channel->lowSplit.split (x);
        const auto [mid, high] = channel->highSplit.split (rest);
        inputs[first + lowBand] = low;
        inputs[first + midBand] = mid;
        inputs[first + highBand] = high;
        gains[first + 3] = 2.0f;
        for (size_t band = 0; band < numBands; ++band)
        {
            gains[first + band] = channel->bands[band].getGain();
            channel->bands[band].takeInput (inputs[first + band]);
        }
    }

    diodeCurveLanes<Math> (inputs, gains, outputs);

    leftSample += left.mix * (outputs[lowBand] + outputs[midBand] + outputs[highBand] - leftSample);
    rightSample += right.mix * (outputs[4 + lowBand] + outputs[4 + midBand] + outputs[4 + highBand] - rightSample);
}

template <typename Math>
float MultibandDrive::process (float x) noexcept
{
    if (!enabled || mix <= 0.0f)
        return x;

    const auto [low, rest] = lowSplit.split (x);
    const auto [mid, high] = highSplit.split (rest);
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
