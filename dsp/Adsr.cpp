#include "Adsr.h"

#include <cassert>
#include <cstddef>

namespace kestrix::dsp
{

void Adsr::setSampleRate (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    updateRates();
}

float Adsr::ratePerSample (float levelChange, float seconds) const noexcept
{
    if (seconds <= 0.0f || sampleRate <= 0.0)
        return rateOff;

    return static_cast<float> (static_cast<double> (levelChange) / (static_cast<double> (seconds) * sampleRate));
}

void Adsr::updateRates() noexcept
{
    attackRate = ratePerSample (1.0f, settings.attack);
    decayRate = ratePerSample (1.0f - settings.sustain, settings.decay);

    // A running release keeps falling from where it is: taking the slope from the sustain
    // instead would freeze a release at sustain 0 and leave the voice droning.
    const auto releaseFrom = stage == Stage::release ? level : settings.sustain;
    releaseRate = ratePerSample (releaseFrom, settings.release);

    if (stage == Stage::attack && !isOn (attackRate))
    {
        moveToStageAfterAttack();
    }
    else if (stage == Stage::decay && (!isOn (decayRate) || settings.sustain >= level))
    {
        stage = Stage::sustain;
    }
    else if (stage == Stage::release && !isOn (releaseRate))
    {
        level = 0.0f;
        stage = Stage::idle;
    }
}

void Adsr::moveToStageAfterAttack() noexcept
{
    stage = isOn (decayRate) ? Stage::decay : Stage::sustain;
}

void Adsr::start() noexcept
{
    if (isOn (attackRate))
    {
        stage = Stage::attack;
    }
    else if (isOn (decayRate))
    {
        level = 1.0f;
        stage = Stage::decay;
    }
    else
    {
        level = settings.sustain;
        stage = Stage::sustain;
    }
}

void Adsr::release() noexcept
{
    if (stage == Stage::idle)
        return;

    if (settings.release > 0.0f)
    {
        stage = Stage::release;
        releaseRate = ratePerSample (level, settings.release);
    }
    else
    {
        level = 0.0f;
        stage = Stage::idle;
    }
}

void AdsrGroup::add (Adsr& envelope) noexcept
{
    assert (numMembers < maximumMembers);

    if (numMembers < maximumMembers)
        members[static_cast<std::size_t> (numMembers++)] = &envelope;
}

void AdsrGroup::apply (const AdsrSettings& newSettings) noexcept
{
    for (int i = 0; i < numMembers; ++i)
    {
        auto& envelope = *members[static_cast<std::size_t> (i)];
        envelope.setSettings (newSettings);
        envelope.updateRates();
    }

    lastApplied = newSettings;
    applied = true;
}

void AdsrGroup::refresh (const AdsrSettings& current) noexcept
{
    if (!applied || differsFromApplied (current))
        apply (current);
}

bool AdsrGroup::differsFromApplied (const AdsrSettings& current) const noexcept
{
    // != is true for a NaN, so a NaN always counts as a change.
    return current.attack != lastApplied.attack || current.decay != lastApplied.decay || current.sustain != lastApplied.sustain || current.release != lastApplied.release;
}

} // namespace kestrix::dsp
