#include "MultibandDrive.h"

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
}

void MultibandDrive::setMix (float newMix) noexcept
{
    mix = std::clamp (newMix, 0.0f, 1.0f);
}

void MultibandDrive::setCrossovers (float lowHz, float highHz) noexcept
{
    lowSplit.setFrequency (std::clamp (lowHz, 60.0f, 600.0f));
    highSplit.setFrequency (std::clamp (highHz, 800.0f, 8000.0f));
}

void MultibandDrive::setBandDrive (int band, float driveDecibels) noexcept
{
    bands[(size_t) band].setGain (DriveStage::gainForDrive (driveDecibels));
}

void MultibandDrive::setBandMode (int band, int mode) noexcept
{
    bands[(size_t) band].setMode (mode);
}

int MultibandDrive::bandModeFor (int bandModeChoice, int mainDriveMode) noexcept
{
    switch (bandModeChoice)
    {
        case softBand: return DriveStage::softMode;
        case diodeBand: return DriveStage::diodeMode;
        case foldBand: return DriveStage::foldMode;
        default: return mainDriveMode;
    }
}

template <typename Math>
float MultibandDrive::process (float x) noexcept
{
    if (!enabled || mix <= 0.0f)
        return x;

    const auto [low, rest] = lowSplit.split (x);
    const auto [mid, high] = highSplit.split (rest);
    const auto driven = bands[lowBand].process<Math> (low) + bands[midBand].process<Math> (mid) + bands[highBand].process<Math> (high);
    return x + mix * (driven - x);
}

bool MultibandDrive::hasFiniteState() const noexcept
{
    return lowSplit.hasFiniteState() && highSplit.hasFiniteState() && std::all_of (bands.begin(), bands.end(), [] (const DriveStage& band)
                                                                                   { return band.hasFiniteState(); });
}

template float MultibandDrive::process<ExactMath> (float) noexcept;
template float MultibandDrive::process<FastMath> (float) noexcept;

} // namespace kestrix::dsp
